#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes a course with a long learning history, to try the program on and to
benchmark with: word lessons of 50 items each, and the review logs of two
devices holding the given number of answers, spread over the three years up
to --now, in time order within each log.

    make_history_course.py FOLDER [--items 50000] [--answers 1000000] [--now EPOCH]

FOLDER is made (the course folder itself); the cards are the items asked
either way, so 50,000 items give 100,000 cards."""
import argparse
import random
import time
from pathlib import Path

ITEMS_PER_LESSON = 50


def english(i):
    return f"word {i}"


def czech(i):
    return f"slovíčko {i}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--items", type=int, default=50000)
    parser.add_argument("--answers", type=int, default=1000000)
    parser.add_argument("--now", type=int, default=int(time.time()))
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    course = Path(args.folder)
    (course / ".lexidril").mkdir(parents=True, exist_ok=True)
    for lesson in range((args.items + ITEMS_PER_LESSON - 1) // ITEMS_PER_LESSON):
        first = lesson * ITEMS_PER_LESSON
        lines = [f"{english(i)};{czech(i)}\r\n" for i in range(first, min(first + ITEMS_PER_LESSON, args.items))]
        (course / f"{lesson + 1}.slo").write_bytes("".join(lines).encode("cp1250"))

    rng = random.Random(args.seed)
    span = 3 * 365 * 86400
    start = args.now - span
    logs = [[], []]
    day_text = {}
    for n in range(args.answers):
        t = start + n * span // args.answers
        day = t // 86400
        if day not in day_text:
            day_text[day] = time.strftime("%Y-%m-%dT", time.gmtime(day * 86400))
        second = t % 86400
        item = rng.randrange(args.items)
        asked = "en" if rng.random() < 0.5 else "cs"
        grade = 1 if rng.random() < 0.2 else rng.choice((2, 3, 3, 4))
        logs[n % 3 == 0].append(f"{day_text[day]}{second // 3600:02}:{second // 60 % 60:02}:{second % 60:02}Z"
                                f"\tslo\t{asked}\t{grade}\t{english(item)}\t{czech(item)}\n")
    for name, lines in zip(("laptop", "desktop"), logs):
        (course / ".lexidril" / f"reviews-{name}.tsv").write_bytes("".join(lines).encode("utf-8"))


if __name__ == "__main__":
    main()
