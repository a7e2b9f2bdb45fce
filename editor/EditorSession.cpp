// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorSession.h"

#include "editor/RowRenames.h"
#include "storage/CourseFolders.h"
#include "storage/PathLookup.h"
#include "storage/ReviewLog.h"
#include "storage/StorageError.h"
#include "storage/Windows1250.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace editor {

namespace {

constexpr char kEndOfFile = 26; // Ctrl+Z at the start of a line ends a lesson's reading
constexpr std::int32_t kHighestNewNumber = 1000;

// Line numbers as a reader says them: "3", "3 a 7", "3, 7 a 9", and past the
// listed ones "3, 7, 9, 12, 15, … (celkem 40)".
std::string NumberList(const std::vector<std::size_t>& listed, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i > 0)
            text += (i + 1 == listed.size() && count == listed.size()) ? " a " : ", ";
        text += std::to_string(listed[i]);
    }
    if (count > listed.size())
        text += ", … (celkem " + std::to_string(count) + ")";
    return text;
}

std::string NumberList(const storage::SkippedLines::Lines& lines)
{
    return NumberList(lines.first, lines.count);
}

std::uint64_t Mixed(std::uint64_t value)
{
    // The finaliser of splitmix64: every bit of the input moves every bit.
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

std::uint64_t Combined(std::uint64_t seed, std::uint64_t value)
{
    return Mixed(seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// A hash of bytes handed over in pieces: the same bytes give the same hash
// however they are cut. Eight bytes at a time, for lessons of hundreds of MB.
class PieceHash {
public:
    void Add(std::string_view bytes)
    {
        length_ += bytes.size();
        while (filled_ != 0 && !bytes.empty()) {
            AddByte(bytes.front());
            bytes.remove_prefix(1);
        }
        const bool longPiece = bytes.size() >= 8;
        for (; bytes.size() >= 8; bytes.remove_prefix(8))
            AddWord(WordAt(bytes.data(), 8));
        if (bytes.empty())
            return;
        filled_ = static_cast<unsigned>(bytes.size());
        if (longPiece && std::endian::native == std::endian::little) {
            // The last eight bytes of the piece, less those already added.
            word_ = WordAt(bytes.data() + bytes.size() - 8, 8) >> (8 * (8 - bytes.size()));
        } else {
            word_ = WordAt(bytes.data(), bytes.size());
        }
    }
    std::uint64_t Length() const { return length_; }
    std::uint64_t Finish() const
    {
        // MurmurHash64A's tail and finish, with the length last.
        std::uint64_t hash = hash_ ^ (length_ * kM);
        if (filled_ != 0)
            hash = (hash ^ word_) * kM;
        hash ^= hash >> 47;
        hash *= kM;
        return hash ^ (hash >> 47);
    }

private:
    static constexpr std::uint64_t kM = 0xc6a4a7935bd1e995ULL;

    // MurmurHash64A's step: the word is mixed apart from the hash, so only
    // an xor and a multiply wait for the word before.
    static std::uint64_t Step(std::uint64_t hash, std::uint64_t word)
    {
        word *= kM;
        word ^= word >> 47;
        word *= kM;
        return (hash ^ word) * kM;
    }
    // Up to eight bytes as one number, the first byte lowest, as AddByte
    // gathers them.
    static std::uint64_t WordAt(const char* bytes, std::size_t size)
    {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes, size);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
        }
        return word;
    }
    void AddWord(std::uint64_t word) { hash_ = Step(hash_, word); }
    void AddByte(char c)
    {
        word_ |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * filled_);
        if (++filled_ == 8) {
            AddWord(word_);
            word_ = 0;
            filled_ = 0;
        }
    }

    std::uint64_t hash_ = 0;
    std::uint64_t word_ = 0;
    unsigned filled_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace

EditorSession::EditorSession(Conversation& user)
    : user_(user)
{
}

// --- Openings

void EditorSession::StartOpening(std::string course, storage::LessonKind kind)
{
    course_ = std::move(course);
    FWords = kind == storage::LessonKind::Words;
    numberEnabled_ = true;
    onDisk_.reset();
    savedRows_ = 0; // the window empties its grid
    skipped_ = {};
    halfRowsAgreed_.clear();
    skippedAgreed_ = false;
}

NumberBox EditorSession::OpenNew(std::string course, storage::LessonKind kind, std::int32_t count)
{
    StartOpening(std::move(course), kind);
    FNew = true;
    loadEnabled_ = false;
    // A number taken by a lesson that the count misses (lessons 1 and 3 count
    // 2) would only meet "Lekce už existuje".
    const std::int32_t offered = storage::NextFreeLessonNumber(course_, kind, count);
    return {std::max(kHighestNewNumber, offered), count + 1, offered};
}

NumberBox EditorSession::OpenCorrection(std::string course, storage::LessonKind kind, std::int32_t count)
{
    StartOpening(std::move(course), kind);
    FNew = false;
    FNotLoaded = true;
    loadEnabled_ = true;
    saveEnabled_ = false;
    return {count, 1, count};
}

// --- The lesson routines

std::optional<std::string> EditorSession::LessonPath(const std::string& number)
{
    // An empty name would put the lesson at the top of the file system.
    if (course_.empty()) {
        user_.ShowMessage("Napiš název kurzu");
        return std::nullopt;
    }
    storage::EnsureCourseFolder(course_);
    if (number.empty()) {
        user_.ShowMessage("Napiš číslo lekce");
        return std::nullopt;
    }
    // A lesson found in another letter case ("1.SLO") is the one loaded,
    // checked and saved over, under its own name.
    return storage::FindPath(storage::LessonFileName(course_, number, Kind()));
}

std::optional<std::string> EditorSession::ExistingLessonPath(const std::string& number)
{
    std::optional<std::string> path = LessonPath(number);
    if (path && !storage::LessonExists(*path)) {
        user_.ShowMessage("Lekce neexistuje");
        path.reset();
    }
    return path;
}

std::optional<Saved> EditorSession::RefuseOrAsk(const storage::LessonRows& rows)
{
    std::vector<std::size_t> halfRows;
    const storage::ItemTable* table = rows.Whole();
    const auto outline = [&](std::size_t i, bool english) {
        if (!table)
            return storage::OutlineOf(rows, i, english);
        const std::string_view text = english ? table->English(i) : table->Czech(i);
        return storage::TextOutline{text.size(), text.empty() ? '\0' : text.front()};
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const storage::TextOutline english = outline(i, true);
        const bool czechEmpty = outline(i, false).size == 0;
        if ((english.size == 0) != czechEmpty) {
            halfRows.push_back(i);
        } else if (english.size != 0 && english.front == kEndOfFile) {
            // Read back, the lesson would end before this line.
            user_.ShowMessage("Lekce nebyla uložena: řádek " + std::to_string(i + 1)
                + " začíná znakem Ctrl+Z, u kterého by čtení lekce skončilo.");
            return Saved::Stopped;
        }
    }

    const bool newHalfRows = !std::includes(halfRowsAgreed_.begin(), halfRowsAgreed_.end(), halfRows.begin(),
        halfRows.end());
    const bool newSkipped = !skipped_.empty() && !skippedAgreed_;
    if (!newHalfRows && !newSkipped)
        return std::nullopt;

    std::string question = "Uložením se ztratí:";
    if (!halfRows.empty()) {
        std::vector<std::size_t> listed;
        for (std::size_t i = 0; i < halfRows.size() && i < storage::SkippedLines::Lines::kListed; ++i)
            listed.push_back(halfRows[i] + 1);
        question += halfRows.size() == 1
            ? "\n• řádek " + NumberList(listed, 1) + ", který má vyplněný jen jeden text"
            : "\n• řádky " + NumberList(listed, halfRows.size()) + ", které mají vyplněný jen jeden ze dvou textů";
    }
    if (skipped_.blank.count == 1)
        question += "\n• prázdný řádek " + NumberList(skipped_.blank) + " souboru lekce";
    else if (skipped_.blank.count > 1)
        question += "\n• prázdné řádky " + NumberList(skipped_.blank) + " souboru lekce";
    if (skipped_.extraFields.count > 0)
        question += std::string("\n• text za druhým středníkem na ")
            + (skipped_.extraFields.count == 1 ? "řádku " : "řádcích ") + NumberList(skipped_.extraFields)
            + " souboru lekce";
    if (skipped_.loneCRs.count == 1)
        question += "\n• znak CR uprostřed řádku " + NumberList(skipped_.loneCRs) + " souboru lekce";
    else if (skipped_.loneCRs.count > 1)
        question += "\n• znaky CR uprostřed řádků " + NumberList(skipped_.loneCRs) + " souboru lekce";
    if (skipped_.endMark > 0)
        question += "\n• vše za znakem Ctrl+Z na řádku " + std::to_string(skipped_.endMark) + " souboru lekce";
    question += "\nPřesto uložit?";
    if (!user_.AskYesNo(question))
        return Saved::RowsKept;
    halfRowsAgreed_ = std::move(halfRows);
    skippedAgreed_ = true;
    return std::nullopt;
}

Saved EditorSession::SaveNewLesson(const std::string& number, const storage::LessonRows& rows)
{
    const std::optional<std::string> path = LessonPath(number);
    if (!path)
        return Saved::Stopped;
    if (storage::LessonExists(*path)) {
        user_.ShowMessage("Lekce už existuje");
        return Saved::Stopped;
    }
    if (const std::optional<Saved> stop = RefuseOrAsk(rows))
        return *stop;
    storage::FileStamp stamp;
    // The look above answers at once; only the creation itself is sure that
    // no lesson of this number was written meanwhile, by another copy of
    // the program say, and it never replaces one.
    const std::optional<int> written = storage::CreateLessonItems(*path, rows, &stamp);
    if (!written) {
        user_.ShowMessage("Lekce už existuje");
        return Saved::Stopped;
    }
    if (*written == 0)
        return Saved::NothingToWrite; // nothing complete to keep: no file
    NoteOnDisk(*path, stamp, RowsFingerprint(rows));
    // From now on this opening corrects the lesson just written.
    numberEnabled_ = false;
    FNew = false;
    return Saved::Created;
}

Saved EditorSession::SaveCorrectedLesson(const std::string& number, const storage::LessonRows& rows)
{
    const std::optional<std::string> path = ExistingLessonPath(number);
    if (!path)
        return Saved::Stopped;
    if (const std::optional<Saved> stop = RefuseOrAsk(rows))
        return *stop;
    const bool asOnDisk = AsOnDisk(*path);
    if (!asOnDisk && !user_.AskYesNo(kOverwrite))
        return Saved::NotOverwritten;
    // Rows keep their places only over the lesson the grid was filled from.
    const std::optional<storage::ItemTable> before = asOnDisk ? ItemsWithHistory(*path) : std::nullopt;
    // An empty grid leaves an empty lesson, which still counts as one.
    storage::FileStamp stamp;
    storage::WriteLessonItems(*path, rows, &stamp);
    NoteOnDisk(*path, stamp, RowsFingerprint(rows));
    if (before)
        RecordRenames(*before, rows);
    return Saved::Written;
}

storage::ItemTable EditorSession::LoadLesson(const std::string& path)
{
    storage::ItemTable items;
    storage::FileStamp stamp;
    storage::SkippedLines skipped;
    storage::ReadLessonItems(path, items, &stamp, &skipped);
    NoteOnDisk(path, stamp, RowsFingerprint(items));
    skipped_ = std::move(skipped);
    skippedAgreed_ = false;
    return items;
}

bool EditorSession::AsOnDisk(const std::string& path) const
{
    return onDisk_ && onDisk_->path == path && storage::StampOf(path) == onDisk_->stamp;
}

std::optional<storage::ItemTable> EditorSession::ItemsWithHistory(const std::string& path) const
{
    if (storage::ReviewLogPaths(storage::FindPath(course_)).empty())
        return std::nullopt;
    try {
        storage::ItemTable items;
        storage::ReadLessonItems(path, items);
        return items;
    } catch (const storage::StorageError&) {
        return std::nullopt; // the save itself says what is wrong
    }
}

void EditorSession::RecordRenames(const storage::ItemTable& before, const storage::LessonRows& rows)
{
    const std::vector<RowRename> renames = FindRenames(before, rows);
    if (renames.empty())
        return;
    try {
        storage::ReviewLogWriter log(storage::DeviceLogPath(storage::FindPath(course_)));
        const std::int64_t now = now_
            ? now_()
            : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        for (const RowRename& row : renames) {
            const std::string texts[] = {storage::ToUtf8(row.oldEnglish), storage::ToUtf8(row.oldCzech),
                storage::ToUtf8(row.newEnglish), storage::ToUtf8(row.newCzech)};
            log.Append(storage::FormatRenameLine({now, Kind(), texts[0], texts[1], texts[2], texts[3]}));
        }
        log.Sync();
    } catch (const storage::StorageError&) {
        user_.ReportFailure(std::current_exception());
    }
}

void EditorSession::NoteOnDisk(const std::string& path, const storage::FileStamp& stamp, std::uint64_t fingerprint)
{
    onDisk_ = LessonVersion{path, stamp};
    savedRows_ = fingerprint;
    // The file now holds what the rows show; a load's losses are behind us.
    skipped_ = {};
}

bool EditorSession::RowsChanged(const storage::LessonRows& rows) const
{
    return RowsFingerprint(rows) != savedRows_;
}

std::uint64_t EditorSession::RowsFingerprint(const storage::LessonRows& rows)
{
    std::uint64_t fingerprint = 0;
    PieceHash texts;
    const storage::LessonRows::Put add = [&texts](std::string_view piece) { texts.Add(piece); };
    const storage::ItemTable* table = rows.Whole();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        texts = PieceHash();
        std::uint64_t englishSize = 0;
        if (table) {
            // A table keeps a row's two texts one after the other.
            const std::string_view english = table->English(row);
            const std::string_view czech = table->Czech(row);
            englishSize = english.size();
            texts.Add({english.data(), english.size() + czech.size()});
        } else {
            rows.Text(row, true, add);
            englishSize = texts.Length();
            rows.Text(row, false, add);
        }
        if (texts.Length() == 0)
            continue;
        // Texts, their order and the boundaries between them all count: the
        // row's place and where its English text ends go in as one number
        // (texts are shorter than 2^31 bytes), then both texts.
        fingerprint = Combined(fingerprint, (static_cast<std::uint64_t>(row) << 32) | englishSize);
        fingerprint = Combined(fingerprint, texts.Finish());
    }
    return fingerprint;
}

// --- Commands

Saved EditorSession::Button1Click(const std::string& number, const storage::LessonRows& rows)
{
    FNotLoaded = false;
    return FNew ? SaveNewLesson(number, rows) : SaveCorrectedLesson(number, rows);
}

std::optional<storage::ItemTable> EditorSession::Button2Click(const std::string& number,
    const storage::LessonRows& rows)
{
    // A load that fails, or that the user calls off, leaves everything as
    // before the press, so nothing of it can later be saved over the lesson.
    const bool notLoaded = FNotLoaded;
    FNotLoaded = false;
    std::optional<storage::ItemTable> items;
    try {
        if (const std::optional<std::string> path = ExistingLessonPath(number)) {
            if (RowsChanged(rows) && !user_.AskYesNo(kReplaceTyped)) {
                FNotLoaded = notLoaded;
                return std::nullopt;
            }
            items = LoadLesson(*path);
        }
    } catch (...) {
        FNotLoaded = notLoaded;
        throw;
    }
    // Switched also after "Napiš číslo lekce" or "Lekce neexistuje".
    saveEnabled_ = true;
    loadEnabled_ = false;
    numberEnabled_ = false;
    return items;
}

bool EditorSession::FormClose(const std::string& number, const storage::LessonRows& rows)
{
    try {
        // Looking at a lesson never rewrites it: whatever the reading dropped
        // stays in the file until the user changes something.
        if (!RowsChanged(rows))
            return true;
        // A correction opening without a load never writes its grid, but the
        // rows typed into it are not thrown away unasked.
        if (!FNew && FNotLoaded)
            return user_.AskYesNo(kCloseUnsaved);
        switch (FNew ? SaveNewLesson(number, rows) : SaveCorrectedLesson(number, rows)) {
        case Saved::Written:
        case Saved::Created:
        case Saved::NothingToWrite:
            return true;
        case Saved::RowsKept:
        case Saved::Stopped:
        case Saved::NotOverwritten:
            break;
        }
        // Whatever kept the rows from being written ("Ne" to what the save
        // would drop included), closing without them is the way out.
        return user_.AskYesNo(kCloseUnsaved);
    } catch (...) {
        user_.ReportFailure(std::current_exception());
    }
    return user_.AskYesNo(kCloseAfterFailure);
}

} // namespace editor
