// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportedItems.h"

#include "exchange/ItemFault.h"
#include "text/Encoding.h"

#include <QStringList>

#include <algorithm>

namespace exchange {

namespace {

// Characters or bytes judged and converted at a time: a long text is never
// held whole as characters.
constexpr std::size_t kChunk = std::size_t{1} << 16;

QString SideReason(bool english, const QString& reason)
{
    return (english ? QStringLiteral("Anglický text: ") : QStringLiteral("Český text: ")) + reason;
}

// True only for bytes from space to "~" other than ";". With a signed char the bytes from 0x80 are
// negative and fail c < 0x20; with an unsigned char they fail c > 0x7e. Such bytes read the same
// in Windows-1250 and can be stored unchanged.
bool PlainAsciiText(std::string_view text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7e || c == ';')
            return false;
    return true;
}

// text as shown; more: text is only the start of a longer one.
QString ShownStart(QStringView text, bool more)
{
    // At most kShown+1 characters are scanned, stopping at the first line end. A text of exactly
    // kShown characters with no line end is shown whole. A text of kShown+1 characters is cut to
    // kShown-1 characters plus "…", which is kShown in all.
    const qsizetype limit = std::min(text.size(), ImportedItems::kShown + 1);
    qsizetype end = 0;
    while (end < limit && text[end] != u'\n' && text[end] != u'\r')
        ++end;
    more = more || end < text.size();
    if (!more && end <= ImportedItems::kShown)
        return text.toString();
    qsizetype size = std::min(end, ImportedItems::kShown - 1);
    // Drops a high surrogate whose low half would be cut off.
    if (size > 0 && text[size - 1].isHighSurrogate())
        --size;
    return text.first(size).toString() + u'…';
}

// Where a chunk of text from `from` ends: never between the halves of a
// character.
qsizetype ChunkEnd(QStringView text, qsizetype from)
{
    // The end is kChunk (65536) characters on, pulled back by one when that would split a
    // surrogate pair.
    qsizetype end = std::min(text.size(), from + static_cast<qsizetype>(kChunk));
    if (end < text.size() && text[end - 1].isHighSurrogate())
        --end;
    return end;
}

} // namespace

QString ShownText(QStringView text)
{
    return ShownStart(text, false);
}

// One side of an item: characters, or bytes of the file with their
// decoding. Fault judges it; a short text keeps what it converted meanwhile
// for PutAnsi.
class ImportedItems::Side {
public:
    // Side holds views only, so the text or bytes must outlive it.
    explicit Side(QStringView text)
        : text_(text)
    {
    }
    Side(std::string_view bytes, const TextDecoding& decoding)
        : bytes_(bytes)
        , decoding_(&decoding)
    {
    }

    QString Fault()
    {
        // An empty side is judged as ItemFault judges an empty text, before any decoding.
        if (decoding_ ? bytes_.empty() : text_.isEmpty())
            return ItemFault(QString());
        if (decoding_) {
            // The decoding's own verdict on the bytes comes first.
            QString fault = decoding_->Fault(bytes_);
            if (!fault.isEmpty())
                return fault;
            // Plain ASCII is stored as its file bytes, with no conversion.
            if (PlainAsciiText(bytes_)) {
                direct_ = true;
                return QString();
            }
            // A short text is decoded once. Judged keeps either the bytes, for Windows-1250, or
            // their conversion, so PutAnsi need not decode again.
            if (bytes_.size() <= kChunk)
                return Judged(decoding_->Decode(bytes_), decoding_->Encoding() == FileEncoding::Windows1250);
            // A long text is judged chunk by chunk, with Prefix choosing each chunk's size in
            // bytes. Nothing converted is kept, and PutAnsi decodes it again.
            for (std::size_t at = 0; at < bytes_.size();) {
                const std::size_t size = decoding_->Prefix(bytes_.substr(at), kChunk);
                fault = ItemFault(decoding_->Decode(bytes_.substr(at, size)));
                if (!fault.isEmpty())
                    return fault;
                at += size;
            }
            // A long Windows-1250 text passes as its own bytes. Any other encoding is reconverted
            // in PutAnsi.
            direct_ = decoding_->Encoding() == FileEncoding::Windows1250;
            return QString();
        }
        // Characters follow the same split: one conversion kept when short, chunked judging when
        // long.
        if (text_.size() <= static_cast<qsizetype>(kChunk))
            return Judged(text_.toString(), false);
        for (qsizetype at = 0; at < text_.size();) {
            const qsizetype end = ChunkEnd(text_, at);
            const QString fault = ItemFault(text_.sliced(at, end - at).toString());
            if (!fault.isEmpty())
                return fault;
            at = end;
        }
        return QString();
    }

    // The text as Windows-1250 bytes, in pieces; after Fault said none.
    template <class Put> void PutAnsi(const Put& put) const
    {
        // The cheapest source available is used: file bytes, then the kept conversion, then fresh
        // conversion by chunks.
        if (direct_) {
            put(bytes_);
        } else if (converted_) {
            put(ansi_);
        } else if (decoding_) {
            for (std::size_t at = 0; at < bytes_.size();) {
                const std::size_t size = decoding_->Prefix(bytes_.substr(at), kChunk);
                put(text::ToAnsi(decoding_->Decode(bytes_.substr(at, size))));
                at += size;
            }
        } else {
            for (qsizetype at = 0; at < text_.size();) {
                const qsizetype end = ChunkEnd(text_, at);
                put(text::ToAnsi(text_.sliced(at, end - at).toString()));
                at = end;
            }
        }
    }

    QString Shown() const
    {
        if (!decoding_)
            return ShownText(text_);
        // Four bytes a character at most, and one more to tell a cut.
        const std::size_t size = decoding_->Prefix(bytes_, 4 * static_cast<std::size_t>(kShown) + 4);
        return ShownStart(decoding_->Decode(bytes_.substr(0, size)), size < bytes_.size());
    }

private:
    // direct: the bytes are Windows-1250 already.
    QString Judged(const QString& text, bool direct)
    {
        // A fault keeps nothing. A fine Windows-1250 text marks its bytes for direct use, and any
        // other fine text keeps its ToAnsi conversion.
        QString fault = ItemFault(text);
        if (fault.isEmpty() && direct) {
            direct_ = true;
        } else if (fault.isEmpty()) {
            ansi_ = text::ToAnsi(text);
            converted_ = true;
        }
        return fault;
    }

    QStringView text_;
    std::string_view bytes_;
    const TextDecoding* decoding_ = nullptr;
    bool direct_ = false; // the bytes are the lesson's bytes
    bool converted_ = false;
    std::string ansi_;
};

void ImportedItems::BeginLesson()
{
    // Repeated calls with no item between record one start, so no empty lesson is made.
    if (lessonStarts_.empty() || lessonStarts_.back() != items_.size())
        lessonStarts_.push_back(items_.size());
}

void ImportedItems::Record(std::size_t record)
{
    // 0 stands for no record seen yet, so only the first record number passed is kept.
    if (firstRecord_ == 0)
        firstRecord_ = record;
}

void ImportedItems::Judge(std::size_t record, Side& first, Side& second)
{
    Record(record);
    // Both sides are judged even when the first fails, so a listed fault carries both reasons.
    QString firstReason = first.Fault();
    QString secondReason = second.Fault();
    if (firstReason.isEmpty() && secondReason.isEmpty()) {
        // Tells HeaderIsItem that the first record became an item.
        if (record == firstRecord_)
            firstRecordKept_ = true;
        // Items added before any BeginLesson form a lesson that starts at 0.
        if (lessonStarts_.empty())
            lessonStarts_.push_back(0);
        items_.AppendPieces([&first](const auto& put) { first.PutAnsi(put); },
            [&second](const auto& put) { second.PutAnsi(put); });
        return;
    }
    // Every fault is counted, but only the first kListed are kept for listing.
    ++faultCount_;
    if (faults_.size() < kListed)
        faults_.push_back(
            Fault{record, first.Shown(), second.Shown(), std::move(firstReason), std::move(secondReason)});
}

void ImportedItems::Add(std::size_t record, QStringView first, QStringView second)
{
    Side firstSide(first);
    Side secondSide(second);
    Judge(record, firstSide, secondSide);
}

void ImportedItems::AddBytes(std::size_t record, std::string_view first, std::string_view second,
    const TextDecoding& decoding)
{
    Side firstSide(first, decoding);
    Side secondSide(second, decoding);
    Judge(record, firstSide, secondSide);
}

bool ImportedItems::HeaderIsItem(const ImportChoice& choice) const
{
    // With a header chosen, item 0 is dropped only when the first record was kept as an item.
    return table_ && choice.header && firstRecordKept_ && !items_.empty();
}

bool ImportedItems::HeaderIsFault(const ImportChoice& choice) const
{
    // With a header chosen, the first listed fault is hidden only when it is the first record's.
    return table_ && choice.header && !firstRecordKept_ && !faults_.empty() && faults_.front().record == firstRecord_;
}

std::vector<LessonSpan> ImportedItems::Lessons(const ImportChoice& choice) const
{
    std::vector<LessonSpan> lessons;
    const std::size_t from = HeaderIsItem(choice) ? 1 : 0;
    const std::size_t count = items_.size();
    // Fixed-size lessons start after a header item: 25 items, a size of 10 and a header give
    // [1,11), [11,21) and [21,25). A size below 1 counts as 1.
    if (SizedLessons()) {
        const std::size_t size = static_cast<std::size_t>(std::max(1, choice.lessonSize));
        for (std::size_t at = from; at < count; at += size)
            lessons.push_back(LessonSpan{at, std::min(count, at + size)});
        return lessons;
    }
    for (std::size_t i = 0; i < lessonStarts_.size(); ++i) {
        // A start before from is raised to it, which cuts the header item out of the first lesson.
        // A span left empty is skipped.
        const std::size_t start = std::max(from, lessonStarts_[i]);
        const std::size_t end = i + 1 < lessonStarts_.size() ? lessonStarts_[i + 1] : count;
        if (start < end)
            lessons.push_back(LessonSpan{start, end});
    }
    return lessons;
}

std::size_t ImportedItems::ItemCount(const ImportChoice& choice) const
{
    std::size_t count = 0;
    for (const LessonSpan& span : Lessons(choice))
        count += span.to - span.from;
    return count;
}

std::vector<std::pair<QString, QString>> ImportedItems::Preview(const ImportChoice& choice, std::size_t count) const
{
    // A stored text is Windows-1250, a byte a character.
    const auto shown = [](std::string_view ansi) {
        // One byte per character, so kShown+1 bytes are enough to tell whether the text runs past
        // what is shown.
        const std::size_t size = std::min(ansi.size(), static_cast<std::size_t>(kShown) + 1);
        return ShownStart(text::FromAnsi(std::string(ansi.substr(0, size))), size < ansi.size());
    };
    std::vector<std::pair<QString, QString>> rows;
    for (const LessonSpan& span : Lessons(choice)) {
        // The count limits rows across all lessons, not per lesson.
        for (std::size_t i = span.from; i < span.to && rows.size() < count; ++i) {
            QString first = shown(items_.English(i));
            QString second = shown(items_.Czech(i));
            // With swap the second column is shown first.
            if (choice.swap)
                std::swap(first, second);
            rows.emplace_back(std::move(first), std::move(second));
        }
        if (rows.size() >= count)
            break;
    }
    return rows;
}

std::vector<LeftOutItem> ImportedItems::LeftOut(const ImportChoice& choice) const
{
    std::vector<LeftOutItem> listed;
    const std::size_t from = HeaderIsFault(choice) ? 1 : 0;
    for (std::size_t i = from; i < faults_.size(); ++i) {
        const Fault& fault = faults_[i];
        LeftOutItem item;
        item.record = fault.record;
        // With swap the first side of a record was taken as the Czech text.
        const bool firstIsEnglish = !choice.swap;
        item.english = firstIsEnglish ? fault.first : fault.second;
        item.czech = firstIsEnglish ? fault.second : fault.first;
        QStringList reasons;
        if (!fault.firstReason.isEmpty())
            reasons << SideReason(firstIsEnglish, fault.firstReason);
        if (!fault.secondReason.isEmpty())
            reasons << SideReason(!firstIsEnglish, fault.secondReason);
        // With swap the reasons came Czech first, so reversing them always puts the English reason
        // first.
        if (choice.swap)
            std::reverse(reasons.begin(), reasons.end());
        item.reason = reasons.join(u' ');
        listed.push_back(std::move(item));
    }
    return listed;
}

std::size_t ImportedItems::LeftOutCount(const ImportChoice& choice) const
{
    // A hidden header fault was counted in faultCount_ too, so it is taken off here.
    return faultCount_ - (HeaderIsFault(choice) ? 1 : 0);
}

} // namespace exchange
