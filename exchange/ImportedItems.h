// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The items of a file to import, as a reader found them: those a lesson can
// hold kept compactly as their Windows-1250 bytes (so a large file costs
// little more than its size), those it cannot hold listed with the reason,
// and where the file's own lessons begin. The user's choices (which column is
// English, a header row, the lesson size) are applied when the items are
// asked for, so changing them needs no second reading.
//
// Texts are shown (Preview, LeftOut) cut to their first line and kShown
// characters, and only that much of a text left out is kept: a stray quote
// that makes one text of a million lines costs no more than the file.
#include "exchange/TextDecoding.h"
#include "storage/ItemTable.h"
#include "storage/LessonRows.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

struct ImportChoice {
    bool swap = false;   // the first column read is the Czech one
    bool header = false; // the first record of a table names its columns
    int lessonSize = 50; // items a lesson, for tables without lessons of their own
};

// An item of the file that a lesson cannot hold.
struct LeftOutItem {
    std::size_t record = 0; // the line of a table, the entry of a document, from 1
    QString english;        // as shown (see above)
    QString czech;
    QString reason; // which side, and why
};

// One lesson to write: items [from, to) of the table.
struct LessonSpan {
    std::size_t from = 0;
    std::size_t to = 0;
};

class ImportedItems {
public:
    // The most left-out items kept for the list; the rest are counted only.
    static constexpr std::size_t kListed = 1000;
    // The most characters of a text shown, "…" included.
    static constexpr qsizetype kShown = 200;

    // How the choices apply: a table's first record may be a header and is
    // cut into lessons of the chosen size unless it marks lessons itself.
    void SetTable(bool table) { table_ = table; }
    void SetSizedLessons(bool sized) { sized_ = sized; }
    void SetSuggestions(bool header, bool swap)
    {
        suggestHeader_ = header;
        suggestSwap_ = swap;
    }

    // The items added from now on belong to a new lesson of the file.
    void BeginLesson();
    // Judges an item read from the file at record (which counts up) and
    // keeps it or lists it. Raises std::length_error when the texts pass
    // what one table holds.
    void Add(std::size_t record, QStringView first, QStringView second);
    // The same for texts as bytes of the file that decoding reads; a text
    // with bytes that are no character there is listed (TextDecoding::Fault).
    // Neither this nor Add holds a whole long text as characters.
    void AddBytes(std::size_t record, std::string_view first, std::string_view second, const TextDecoding& decoding);

    // The encoding the texts were read in, and a note on which of a
    // document's languages was taken as English and why (empty when there
    // was nothing to choose).
    void SetEncoding(FileEncoding encoding) { encoding_ = encoding; }
    FileEncoding Encoding() const { return encoding_; }
    void SetLanguageNote(QString note) { languageNote_ = std::move(note); }
    const QString& LanguageNote() const { return languageNote_; }

    bool IsTable() const { return table_; }
    bool SizedLessons() const { return table_ && sized_; }
    bool SuggestHeader() const { return suggestHeader_; }
    bool SuggestSwap() const { return suggestSwap_; }

    // The lessons to write, in order, none of them empty.
    std::vector<LessonSpan> Lessons(const ImportChoice& choice) const;
    std::size_t ItemCount(const ImportChoice& choice) const;
    // Items as they will be stored, English first, as shown.
    std::vector<std::pair<QString, QString>> Preview(const ImportChoice& choice, std::size_t count) const;
    // What is left out, as listed (at most kListed), and how many in all.
    std::vector<LeftOutItem> LeftOut(const ImportChoice& choice) const;
    std::size_t LeftOutCount(const ImportChoice& choice) const;

    // The rows of one lesson, English first, as the lesson writer reads them.
    // Valid while this object lives unchanged.
    class Rows final : public storage::LessonRows {
    public:
        Rows(const storage::ItemTable& items, LessonSpan span, bool swap)
            : items_(items)
            , span_(span)
            , swap_(swap)
        {
        }
        std::size_t size() const override { return span_.to - span_.from; }
        const storage::ItemTable* Whole() const override { return nullptr; }
        std::optional<std::string_view> Held(std::size_t i, bool english) const override
        {
            return english != swap_ ? items_.English(span_.from + i) : items_.Czech(span_.from + i);
        }
        void Text(std::size_t i, bool english, const Put& put) const override { put(*Held(i, english)); }

    private:
        const storage::ItemTable& items_;
        LessonSpan span_;
        bool swap_;
    };
    Rows LessonRows(LessonSpan span, const ImportChoice& choice) const { return Rows(items_, span, choice.swap); }

private:
    struct Fault {
        std::size_t record;
        QString first;
        QString second;
        QString firstReason;
        QString secondReason;
    };
    class Side;
    void Record(std::size_t record);
    void Judge(std::size_t record, Side& first, Side& second);
    // Whether the header choice drops item 0 / fault 0.
    bool HeaderIsItem(const ImportChoice& choice) const;
    bool HeaderIsFault(const ImportChoice& choice) const;

    storage::ItemTable items_;
    std::vector<std::size_t> lessonStarts_;
    std::vector<Fault> faults_;
    std::size_t faultCount_ = 0;
    std::size_t firstRecord_ = 0; // 0 until a record came
    bool firstRecordKept_ = false;
    bool table_ = false;
    bool sized_ = true;
    bool suggestHeader_ = false;
    bool suggestSwap_ = false;
    FileEncoding encoding_ = FileEncoding::Utf8;
    QString languageNote_;
};

// text as shown: its first line, and at most ImportedItems::kShown
// characters, the last of them "…" when it was cut.
QString ShownText(QStringView text);

} // namespace exchange
