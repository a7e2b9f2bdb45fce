// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lesson editor's rules without a window: what an opening sets, and what
// "Uložit", Ctrl+S, "Načti" and closing do to the lesson files. The editor
// window holds one EditorSession, hands it the number box's text and the
// grid's rows at every call, and then shows its getters, as the drill window
// does with drill::DrillSession.
//
//   main window's editor command   OpenNew / OpenCorrection
//   "Uložit", Ctrl+S               Button1Click (only while SaveEnabled())
//   "Načti"                        Button2Click (only while LoadEnabled())
//   "Konec", the close box, an
//   editor command while open      FormClose: hide the window when true
//
// Rows are the grid's rows from row 1 down, as Windows-1250 items; texts
// shown to the user are UTF-8.
//
// A correction saved over the lesson as this opening last read or wrote it,
// in a course that has review logs (storage/ReviewLog.h), appends a rename
// line to this device's log for each row whose texts it changed in place
// (editor/RowRenames.h), so that the item's history follows the fixed texts.
// A course without logs gets none, and no log folder.
#include "storage/FileStamp.h"
#include "storage/ItemTable.h"
#include "storage/LessonFiles.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace editor {

// How the session speaks to the user; the window answers with message boxes,
// tests with a script.
class Conversation {
public:
    virtual ~Conversation() = default;
    // A message with one OK button; returns once it was confirmed.
    virtual void ShowMessage(const std::string& text) = 0;
    // True for "Ano", false for "Ne" (the default answer).
    virtual bool AskYesNo(const std::string& text) = 0;
    // The general error report of a failure.
    virtual void ReportFailure(std::exception_ptr failure) = 0;
};

// The questions the session asks, besides the messages of the design.
inline constexpr const char* kCloseUnsaved = "Lekce nebyla uložena. Zavřít bez uložení?";
inline constexpr const char* kCloseAfterFailure = "Lekci se nepodařilo uložit. Zavřít bez uložení?";
inline constexpr const char* kOverwrite = "Lekce byla mezitím změněna jinde. Přepsat ji?";
inline constexpr const char* kReplaceTyped = "Načtená lekce nahradí napsané řádky. Načíst ji?";

// The lesson number box as an opening sets it, in this order.
struct NumberBox {
    std::int32_t max;
    std::int32_t min;
    std::int32_t value;
};

// What a save came to.
enum class Saved {
    Written,        // the lesson file holds the complete rows
    Created,        // the same, in a lesson file that this save created
    NothingToWrite, // a new lesson without a complete row: no file was left
    Stopped,        // a message ended it; nothing was written
    NotOverwritten, // the user chose not to overwrite a lesson changed elsewhere
    RowsKept,       // the user chose not to drop rows or lines the save would drop
};

class EditorSession {
public:
    explicit EditorSession(Conversation& user);

    // A new opening: the rows are empty (the window empties its grid), the
    // number box enabled, and loads and saves go to the course given here
    // for the whole opening. count: the lessons of that kind in the course.
    // A new lesson is offered count + 1, or the next number after it that
    // names no lesson; "Uložit" and FNotLoaded stay as they were.
    NumberBox OpenNew(std::string course, storage::LessonKind kind, std::int32_t count);
    // A correction is offered the lesson count, from 1 to count; "Načti" is
    // enabled, "Uložit" disabled, and nothing is saved until a load.
    NumberBox OpenCorrection(std::string course, storage::LessonKind kind, std::int32_t count);

    // The time of the rename lines (seconds since 1970-01-01 UTC); the
    // system's clock until set.
    void SetClock(std::function<std::int64_t()> now) { now_ = std::move(now); }

    // "Uložit" and Ctrl+S: SaveNewLesson or SaveCorrectedLesson. A failure of
    // the file system is raised; the lesson file and the state stay as they
    // were, but for FNotLoaded, which is cleared first. Rename lines that
    // cannot be written after the lesson was are reported (ReportFailure),
    // and the save stands.
    Saved Button1Click(const std::string& number, const storage::LessonRows& rows);

    // "Načti": the lesson's items, which replace all rows of the grid (the
    // grid gets them and 100 empty rows); nothing when the rows stay. Rows
    // typed since the opening are replaced only when the user agrees. The
    // buttons switch (see the getters) even after "Napiš číslo lekce" or
    // "Lekce neexistuje", but not when the user kept the rows. A failure of
    // the file system is raised and leaves the session as before the call.
    std::optional<storage::ItemTable> Button2Click(const std::string& number, const storage::LessonRows& rows);

    // Closing, and an editor command while the window is open: saves rows
    // changed since the last load or save, as the state says. True when the
    // window may close. Rows the user typed are never dropped without
    // asking: when the save ended at a message, when the user said "Ne" to
    // what the save would drop or to overwriting, or when a correction was
    // not loaded, the user is asked whether to close without saving ("Ano"
    // closes and writes nothing); a failure is reported and the user is
    // asked the same. Every question thus has an answer that closes.
    bool FormClose(const std::string& number, const storage::LessonRows& rows);

    // The rows' fingerprint: equal for rows with equal texts in every row
    // (but for a chance of one in 2^64). Rows without text count by their
    // place only, so empty rows below the last text do not matter.
    static std::uint64_t RowsFingerprint(const storage::LessonRows& rows);

    // What the window shows.
    bool NumberEnabled() const { return numberEnabled_; } // ELekce
    bool LoadEnabled() const { return loadEnabled_; }     // "Načti"
    bool SaveEnabled() const { return saveEnabled_; }     // "Uložit" and Ctrl+S
    bool New() const { return FNew; }
    bool NotLoaded() const { return FNotLoaded; }
    bool Words() const { return FWords; }
    const std::string& Course() const { return course_; }

private:
    void StartOpening(std::string course, storage::LessonKind kind);
    // The steps the lesson routines share: the lesson's path, or nothing
    // when a message ended the routine.
    std::optional<std::string> LessonPath(const std::string& number);
    std::optional<std::string> ExistingLessonPath(const std::string& number);
    Saved SaveNewLesson(const std::string& number, const storage::LessonRows& rows);
    Saved SaveCorrectedLesson(const std::string& number, const storage::LessonRows& rows);
    // Reads the lesson at path; its items become the rows.
    storage::ItemTable LoadLesson(const std::string& path);
    // The checks before a write: a line that would start with an end mark
    // is refused, and what the write would drop is asked about.
    std::optional<Saved> RefuseOrAsk(const storage::LessonRows& rows);
    // The lesson at path as this opening last read or wrote it.
    bool AsOnDisk(const std::string& path) const;
    // The items of the lesson at path, when the course has review logs.
    std::optional<storage::ItemTable> ItemsWithHistory(const std::string& path) const;
    // Appends the rename lines for rows saved over before.
    void RecordRenames(const storage::ItemTable& before, const storage::LessonRows& rows);
    // The file at path now holds the rows of this fingerprint.
    void NoteOnDisk(const std::string& path, const storage::FileStamp& stamp, std::uint64_t fingerprint);
    bool RowsChanged(const storage::LessonRows& rows) const;
    storage::LessonKind Kind() const { return FWords ? storage::LessonKind::Words : storage::LessonKind::Phrases; }

    // The lesson file as this opening last read or wrote it.
    struct LessonVersion {
        std::string path;
        storage::FileStamp stamp;
    };

    Conversation& user_;
    // The design's own names, kept; the other members follow the plain-class
    // rule.
    bool FNotLoaded = false; // a correction opening in which nothing was loaded
    bool FNew = false;       // a new lesson not yet written
    bool FWords = true;      // word lesson (.slo) rather than phrase lesson (.fra)
    bool numberEnabled_ = true;
    bool loadEnabled_ = true;
    bool saveEnabled_ = true;
    std::string course_;
    std::optional<LessonVersion> onDisk_;
    std::uint64_t savedRows_ = 0; // fingerprint of the rows last loaded or saved (or of none)
    // What the last load could not show, until a save has written the rows.
    storage::SkippedLines skipped_;
    // What the user has agreed to drop in this opening: the half-filled rows
    // (indexes into the rows), and the lines the load skipped.
    std::vector<std::size_t> halfRowsAgreed_;
    bool skippedAgreed_ = false;
    std::function<std::int64_t()> now_;
};

} // namespace editor
