# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the benchmark table from the JSON files of scripts/bench."""
import json
import re
import sys
from pathlib import Path

out = Path(sys.argv[1])


TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def medians(name):
    """Median real time in ms of each benchmark of one program, by name."""
    data = json.loads((out / f"{name}.json").read_text())
    return {b["run_name"].removesuffix("/real_time"): b["real_time"] * TO_MS[b["time_unit"]]
            for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


storage = medians("storage_bench")
drill = medians("drill_bench")
editor = medians("editor_bench")
test = medians("test_command_bench")
grid = medians("grid_bench")
progress = medians("progress_bench")
history = medians("history_bench")
progress_window = medians("progress_window_bench")
exchange = medians("exchange_bench")
remind = medians("remind_bench")


def median_counter(name, benchmark, counter):
    """The median of one counter of a benchmark, over its repetitions."""
    data = json.loads((out / f"{name}.json").read_text())
    return next(b[counter] for b in data["benchmarks"]
                if b["run_name"].startswith(benchmark) and b.get("aggregate_name") == "median")


spoken = median_counter("speech_bench", "BM_SpeakLongestText", "audio_s")
phrase = median_counter("speech_bench", "BM_SpeakPhrase", "audio_s")


def startup_figures(name):
    """Median of each figure of each program of a start-up probe's run: {(program, figure): value}."""
    return {(Path(m.group(1)).name, m.group(2)): float(m.group(3)) for m in
            re.finditer(r"^(\S+)\s+(time|instr|idle-cpu)\s+median\s+([\d.]+)", (out / name).read_text(), re.M)}


startup = startup_figures("startup.txt")
lexidril = startup[("lexidril", "time")]
peer = startup[("startup_peer", "time")]
text_floor = startup_figures("startup-text.txt")


def find(table, name):
    return table[name]


rows = [
    # what, figure ms, floor/peer name, floor ms, target ratio or None, absolute target ms or None
    ("ReadLessonItems, 50,000 lines in 1,000 files", find(storage, "BM_ReadLessonItems"),
     "read whole + split at LF", find(storage, "BM_ReadFloor"), 3.0, None),
    ("ReadLessonItems, 10 bytes, end mark, 1 GiB after it", find(storage, "BM_ReadBeforeEndMark"),
     "", None, None, 10.0),
    ("CountLessons, 10,000 lesson files", find(storage, "BM_CountLessons"), "", None, None, 10.0),
    ("WriteLessonItems, 50,000 rows (atomic, flushed)", find(storage, "BM_WriteLessonItems"),
     "one plain write", find(storage, "BM_WriteFloor"), 3.0, None),
    ("WriteLessonItems, 50,000 rows (atomic, flushed)", find(storage, "BM_WriteLessonItems"),
     "one plain write + fsync", find(storage, "BM_WriteFloorFsync"), None, None),
    ("WriteLessonItems, 50,000 rows (in place, with journal)", find(storage, "BM_WriteLessonItemsInPlace"),
     "one plain write + fsync", find(storage, "BM_WriteFloorFsync"), None, None),
    ("BuildPool, 50,000 items", find(drill, "BM_BuildPool/0"),
     "storage floor", find(drill, "BM_StorageFloor"), 2.0, None),
    ("ShuffleOrder, 1,000,000 items", find(drill, "BM_ShuffleOrder/1000000"),
     "100,000 items", find(drill, "BM_ShuffleOrder/100000"), 10.0 * 1.5, None),
    ("CheckAnswer, wrong answer of 100 letters", find(drill, "BM_CheckAnswer/100"),
     "bare Levenshtein distance", find(drill, "BM_LevenshteinFloor/100"), None, 1.0),
    ("CheckAnswer, 10,000 letters, nothing alike", find(drill, "BM_CheckLongAnswer/10000"),
     "1,000 letters", find(drill, "BM_CheckLongAnswer/1000"), 2.0, None),
    ('"Test": click to first item, 50,000 items', find(test, "BM_TestClickToFirstItem"),
     "storage floor", find(test, "BM_StorageFloor"), 1.6, 100.0),
    ('"Načti" of a 50,000-item lesson', find(editor, "BM_LoadLesson"), "", None, None, 200.0),
    ("Saving a 50,000-item lesson", find(editor, "BM_SaveLesson"), "", None, None, 200.0),
    ('"Vložit" of 50,000 rows from the clipboard, until painted', find(editor, "BM_PasteRows"),
     "parsing the same text alone", find(editor, "BM_ParseClipboardRows"), 3.0, 150.0, "either"),
    ("Keystroke in a 1 MB cell, until painted", find(grid, "BM_KeystrokeInLongCell"), "", None, None, 20.0),
    ("Shift+Ctrl+Right past the cell editor's window, 1 MB cell",
     find(grid, "BM_SelectPastWindowEdge/iterations:3000"), "", None, None, 20.0),
    ("Typing over a selection past the window, and Ctrl+Z, 1 MB cell",
     find(grid, "BM_TypeOverSelectionPastWindowEdge"), "", None, None, 20.0),
    ("Every editing key in turn, 1 MB cell", find(grid, "BM_EveryKeyInLongCell/iterations:230"), "", None, None, 20.0),
    ("Slowest single key of those (processor time)", max(
        median_counter("grid_bench", b, "slowest_ms") for b in
        ("BM_SelectPastWindowEdge", "BM_TypeOverSelectionPastWindowEdge", "BM_EveryKeyInLongCell")),
     "", None, None, 20.0),
    ("Repaint of a grid of 1 MB cells", find(grid, "BM_RepaintLongCells"), "", None, None, 20.0),
    ("Speaking a 1 MB English text: length of the speech", spoken * 1000,
     "an ordinary phrase", phrase * 1000, None, 30000.0),
    ("Start-up to main window on screen", lexidril, "minimal Qt window", peer, 1.5, None),
    ("Start-up to main window on screen", text_floor[("lexidril", "time")],
     "table with header texts", text_floor[("startup_text_peer", "time")], None, None),
    ("Start-up: instructions to the main window mapped (millions)", text_floor[("lexidril", "instr")] / 1e6,
     "table with header texts", text_floor[("startup_text_peer", "instr")] / 1e6, 0.95, None),
    ("Start-up: processor time until idle", text_floor[("lexidril", "idle-cpu")],
     "table with header texts", text_floor[("startup_text_peer", "idle-cpu")], 1.1, None),
    ("Replaying 100,000 answers, due cards of 5,000 items counted", find(progress, "BM_ReplayAndCountDue"),
     "read the log + split lines and fields", find(progress, "BM_LogReadFloor"), 3.0, 30.0),
    ('"o": the daily review chosen and its first card shown, 5,000 items, 100,000 answers',
     find(progress, "BM_DailyReviewFirstCard"), "", None, None, 100.0),
    ("First replay of 1,000,000 answers over 100,000 cards", find(history, "BM_HistoryFirstReplay/1000000"),
     "read the logs + record each field's place", find(history, "BM_HistoryFloor/1000000"), 3.0, None),
    ("First replay, 1,000,000 answers against 100,000", find(history, "BM_HistoryFirstReplay/1000000"),
     "100,000 answers", find(history, "BM_HistoryFirstReplay/100000"), 11.0, None),
    ("Menu's count, first asked: 50,000 items, 1,000,000 answers (worker)", find(history, "BM_MenuFirstCount"),
     "", None, None, None),
    ("Menu's count, second right-click: 50,000 items, 1,000,000 answers", find(history, "BM_MenuSecondCount"),
     "", None, None, 20.0),
    ('"o" after the menu: the review\'s choice, 50,000 items, 1,000,000 answers', find(history, "BM_ReviewAfterMenu"),
     "", None, None, 100.0),
    ("Recording one answer (no fsync)", find(progress, "BM_RecordOneAnswer"), "", None, None, 1.0),
    ('"Přehled učení" opened and painted, 5,000 items, 100,000 answers', find(progress_window, "BM_OpenOverview"),
     "", None, None, 150.0),
    ("--remind: the day's work of 5,000 items, 100,000 answers, read without writing",
     find(remind, "BM_CountDayWork"), "the same count by the windows' reads", find(remind, "BM_CountByTheWindowsReads"),
     None, 50.0),
    ("--remind over 10 courses of 5,000 items, 100,000 answers each: per course",
     find(remind, "BM_RemindTenCourses") / 10, "", None, None, 50.0),
    ("Import of 50,000 items, KVTML, into 1,000 new lessons", find(exchange, "BM_Import/0"),
     "saving them as the lessons", find(exchange, "BM_SaveLessonsFloor"), 2.0, None),
    ("Import of 50,000 items, CSV, into 1,000 new lessons", find(exchange, "BM_Import/1"),
     "saving them as the lessons", find(exchange, "BM_SaveLessonsFloor"), 2.0, None),
    ("Import of 50,000 items, Anki's text, into 1,000 new lessons", find(exchange, "BM_Import/2"),
     "saving them as the lessons", find(exchange, "BM_SaveLessonsFloor"), 2.0, None),
    ("Reading a KVTML file of 50,000 items", find(exchange, "BM_ReadImport/0"),
     "read whole + split at LF", find(exchange, "BM_ReadSplitFloor/0"), 15.0, None),
    ("Reading a CSV file of 50,000 items", find(exchange, "BM_ReadImport/1"),
     "read whole + split at LF", find(exchange, "BM_ReadSplitFloor/1"), None, None),
    ("Reading Anki's text of 50,000 items", find(exchange, "BM_ReadImport/2"),
     "read whole + split at LF", find(exchange, "BM_ReadSplitFloor/2"), None, None),
    ("Export of 50,000 items, KVTML (made and written atomically)", find(exchange, "BM_Export/0"),
     "one write + fsync of the bytes", find(exchange, "BM_WriteFlushFloor/0"), 3.0, None),
    ("Export of 50,000 items, CSV (made and written atomically)", find(exchange, "BM_Export/1"),
     "one write + fsync of the bytes", find(exchange, "BM_WriteFlushFloor/1"), 3.0, None),
    ("Export of 50,000 items, Anki's text (made and written atomically)", find(exchange, "BM_Export/2"),
     "one write + fsync of the bytes", find(exchange, "BM_WriteFlushFloor/2"), 3.0, None),
]

print("| figure | median ms | floor or peer | median ms | ratio | target | met |")
print("|---|---|---|---|---|---|---|")
for what, figure, floor_name, floor, ratio_target, abs_target, *either in rows:
    # A row marked "either" meets its target when one of its two is met.
    ratio = figure / floor if floor else None
    targets, checks = [], []
    if ratio_target is not None:
        targets.append(f"ratio ≤ {ratio_target:g}")
        checks.append(ratio <= ratio_target)
    if abs_target is not None:
        targets.append(f"≤ {abs_target:g} ms")
        checks.append(figure <= abs_target)
    met = any(checks) if either else all(checks)
    if either:
        targets = [" or ".join(targets)]
    print(f"| {what} | {figure:.2f} | {floor_name} | {'' if floor is None else f'{floor:.2f}'} | "
          f"{'' if ratio is None else f'{ratio:.2f}'} | {', '.join(targets) or 'reference'} | "
          f"{('yes' if met else 'no') if targets else ''} |")


# Peak memory: one line per probe run, "mode kind bytes items before after"
# with the peaks in KiB.
MIB = 1024 * 1024
print()
print("| peak memory | file MiB | items | over the bare program MiB | in all MiB | target | met |")
print("|---|---|---|---|---|---|---|")
WHAT = {("drill", "lineends"): '"Test", 10 MiB of bare line ends',
        ("drill", "large"): '"Test", a 200 MB lesson',
        ("editor", "lineends"): '"Načti", 10 MiB of bare line ends',
        ("editor", "large"): '"Načti", a 200 MB lesson',
        ("editor", "cell"): '"Načti", editing and "Uložit" of one 100 MB cell',
        ("editor", "paste12"): '"Vložit" of 50,000 rows, 12 times (the clipboard text as the file)',
        ("editor", "paste24"): '"Vložit" of 50,000 rows, 24 times (the clipboard text as the file)'}
# The paste probes, by kind: memory over the bare program, in bytes.
pasted = {}
for line in (out / "memory.txt").read_text().split("\n"):
    if not line.strip():
        continue
    mode, kind, size, items, before, after = line.split()
    size, items, before, after = int(size), int(items), int(before) * 1024, int(after) * 1024
    over = after - before
    if mode == "import":
        limit = 4 * size
        name = {"csv": "a CSV file", "kvtml": "a KVTML file", "anki": "Anki's text (HTML)"}[kind]
        print(f"| Import of {name} of {items:,} items | {size / MIB:.1f} | {items:,} | {over / MIB:.1f} | "
              f"{after / MIB:.1f} | ≤ 4× file ({limit / MIB:.0f} MiB) | {'yes' if over <= limit else 'no'} |")
        continue
    if mode == "drill":
        limit = 2 * size + 16 * items
        target, met = "≤ 2× file + 16 B an item", over <= limit
        if kind == "lineends":
            target += ", < 300 MiB in all"
            met &= after < 300 * MIB
    elif kind == "paste24":
        # The undo history is full after some ten pastes: twelve more cost
        # nothing more, but for the heap's noise (at most one pasted text).
        limit = pasted["paste12"] + size
        target, met = "≤ 12 pastes + 1× text", over <= limit
    elif kind in ("large", "cell"):
        limit = 4 * size
        target, met = "≤ 4× file", over <= limit
    else:
        pasted[kind] = over
        print(f"| {WHAT[(mode, kind)]} | {size / MIB:.1f} | {items:,} | {over / MIB:.1f} | {after / MIB:.1f} | "
              f"reference |  |")
        continue
    print(f"| {WHAT[(mode, kind)]} | {size / MIB:.1f} | {items:,} | {over / MIB:.1f} | {after / MIB:.1f} | "
          f"{target} ({limit / MIB:.0f} MiB) | {'yes' if met else 'no'} |")
