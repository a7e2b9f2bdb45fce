// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TableReader.h"

#include "exchange/LanguageName.h"
#include "exchange/TextDecoding.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace exchange {

namespace {

// Splits bytes into records of fields. A field is a view of the bytes where
// it stands whole in them; one with a doubled quote or text after its closing
// quote is copied, into a buffer made once at its size and reused.
class RecordScanner {
public:
    // The scanner keeps a view of bytes, not a copy, so bytes must outlive it. Each field view
    // points into bytes or into a buffer that is reused by the same slot in the next record, so a
    // field is good only until the next call to Next.
    RecordScanner(std::string_view bytes, char separator)
        : bytes_(bytes)
        , separator_(separator)
    {
    }

    // The next record that is not a blank line; false at the end.
    bool Next()
    {
        // Each pass reads one line's record. record_ takes line_ before reading, so Record() is
        // the 1-based line on which the record starts, even when quoted line ends carry it over
        // several lines.
        while (pos_ < bytes_.size()) {
            record_ = line_;
            count_ = 0;
            bool more = true;
            while (more) {
                // NewField raises count_ before ReadField runs, and ReadField depends on that to
                // pick buffers_[count_ - 1] for its copy.
                std::string_view& field = NewField();
                field = ReadField();
                // A separator just before a line end still asks for one more field, so "a,b,"
                // gives three fields, the last one empty.
                more = pos_ < bytes_.size() && bytes_[pos_] == separator_;
                if (more)
                    ++pos_;
            }
            SkipLineEnd();
            // A blank line reads as one empty field and is skipped. A line holding only "," has
            // two empty fields and is kept.
            if (count_ > 1 || !fields_[0].empty())
                return true;
        }
        return false;
    }

    std::size_t Record() const { return record_; }
    std::size_t Count() const { return count_; }
    std::string_view Field(std::size_t i) const { return fields_[i]; }
    std::size_t Position() const { return pos_; }

private:
    std::string_view& NewField()
    {
        if (fields_.size() <= count_) {
            fields_.emplace_back();
            buffers_.emplace_back();
        }
        // fields_ and buffers_ grow together, one slot for each field index, so they end up as
        // large as the widest record seen so far.
        return fields_[count_++];
    }

    // Only call this when pos_ < bytes_.size().
    bool AtLineEnd() const { return bytes_[pos_] == '\n' || bytes_[pos_] == '\r'; }

    void SkipLineEnd()
    {
        if (pos_ >= bytes_.size())
            return;
        // CR LF is one line end, and so is a lone CR or a lone LF; each one raises line_ by one.
        if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
        ++line_;
    }

    // Whether the quote at pos_ is closed by a lone quote later on. Once one
    // is not, every later opening quote is (see below), so the search to
    // the end is made at most once.
    bool QuoteCloses()
    {
        // pos_ only moves forward. An opening quote after the known unclosed one starts a run of
        // even length, and the last quote of that run closes it.
        if (unclosedFrom_ != std::string_view::npos)
            return pos_ > unclosedFrom_;
        std::size_t at = pos_ + 1;
        for (;;) {
            const std::size_t quote = bytes_.find('"', at);
            if (quote == std::string_view::npos) {
                // Every run of quotes after here is of even length; an
                // opening quote further on starts such a run, so the run's
                // last quote closes it.
                unclosedFrom_ = pos_;
                return false;
            }
            // A doubled quote is skipped as a pair; the first lone quote closes the field.
            if (quote + 1 < bytes_.size() && bytes_[quote + 1] == '"')
                at = quote + 2;
            else
                return true;
        }
    }

    // The field at pos_, for slot count_ - 1.
    std::string_view ReadField()
    {
        // When the quote is never closed, the field is read as plain text that starts with the
        // quote itself.
        if (pos_ < bytes_.size() && bytes_[pos_] == '"' && QuoteCloses()) {
            const std::size_t start = pos_ + 1;
            std::size_t close = start;
            std::size_t doubled = 0;
            for (;;) {
                // QuoteCloses has already found a lone quote under the same pairing rule, so this
                // search succeeds.
                close = bytes_.find('"', close);
                // For "a""b"x the quoted part is a""b, doubled is 1 and after is "x", so size is 4
                // - 1 + 1 = 4 and the field becomes a"bx.
                if (close + 1 < bytes_.size() && bytes_[close + 1] == '"') {
                    ++doubled;
                    close += 2;
                } else {
                    break;
                }
            }
            const std::string_view quoted = bytes_.substr(start, close - start);
            // Line ends inside quotes still count, so the records after this one get their true
            // line numbers.
            CountLineEnds(quoted);
            pos_ = close + 1;
            const std::string_view after = RestOfField();
            if (doubled == 0 && after.empty())
                return quoted;
            // The buffer belongs to this field's slot, so a field copied from an earlier slot of
            // the same record stays whole.
            std::string& buffer = buffers_[count_ - 1];
            const std::size_t size = quoted.size() - doubled + after.size();
            buffer.clear();
            // A buffer that is too small is freed and a new one is reserved at exactly size, so
            // the appends below never reallocate.
            if (buffer.capacity() < size) {
                std::string().swap(buffer);
                buffer.reserve(size);
            }
            // Inside quoted every quote is the first of a pair, so one quote is written and two
            // are skipped. At the end quote equals the size, and from jumps past the end, which
            // stops the loop.
            for (std::size_t from = 0; from < quoted.size();) {
                const std::size_t quote = std::min(quoted.find('"', from), quoted.size());
                buffer.append(quoted.substr(from, quote - from));
                if (quote < quoted.size())
                    buffer += '"';
                from = quote + 2;
            }
            buffer.append(after);
            return buffer;
        }
        return RestOfField();
    }

    // From pos_ to the next separator or line end.
    std::string_view RestOfField()
    {
        const std::size_t from = pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != separator_ && !AtLineEnd())
            ++pos_;
        return bytes_.substr(from, pos_ - from);
    }

    void CountLineEnds(std::string_view piece)
    {
        // An LF counts, and so does a CR not followed by an LF, so CR LF counts once. A CR at the
        // end of the piece is followed by the closing quote and counts as lone.
        for (std::size_t i = 0; i < piece.size(); ++i)
            if (piece[i] == '\n' || (piece[i] == '\r' && (i + 1 >= piece.size() || piece[i + 1] != '\n')))
                ++line_;
    }

    std::string_view bytes_;
    char separator_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t record_ = 1;
    // The position of the opening quote that was found unclosed; npos until one is found.
    std::size_t unclosedFrom_ = std::string_view::npos;
    std::vector<std::string_view> fields_;
    // In a deque, adding a string never moves the existing ones, so views into their short-string
    // storage stay good.
    std::deque<std::string> buffers_; // by slot; a new one moves none
    std::size_t count_ = 0;
};

// Anki's header lines.
struct AnkiHeader {
    // Set only by a "#separator:" line; it stays empty when the name is not known.
    std::optional<char> separator;
    bool html = false;
    QStringList columns;
    // Raw bytes after the colon, decoded later in the file's encoding.
    std::string columnsLine;
    std::vector<int> metaColumns; // from 0
    int tagsColumn = -1;          // from 0
    // The offset of the first byte after the last header line.
    std::size_t end = 0;          // where the records start
    // Count of header lines, added to the scanner's line numbers so they become line numbers of
    // the file.
    std::size_t lines = 0;
};

// Names match in any case once trimmed. Otherwise the untrimmed value must be one ASCII character:
// ";" gives ';', but " ;" gives nullopt and the separator is then detected.
std::optional<char> SeparatorNamed(const QString& name)
{
    static const std::array<std::pair<const char*, char>, 6> names{
        {{"comma", ','}, {"semicolon", ';'}, {"tab", '\t'}, {"space", ' '}, {"pipe", '|'}, {"colon", ':'}}};
    const QString lower = name.trimmed().toLower();
    for (const auto& [word, separator] : names)
        if (lower == QLatin1StringView(word))
            return separator;
    if (name.size() == 1 && name[0].unicode() < 128)
        return static_cast<char>(name[0].unicode());
    return std::nullopt;
}

AnkiHeader ReadAnkiHeader(std::string_view bytes)
{
    // Keys are lower-case letters and spaces only, so "#Separator:" does not match and ends the
    // header.
    static const QRegularExpression line(QStringLiteral(R"(^#([a-z ]+):(.*)$)"));
    AnkiHeader header;
    std::size_t at = 0;
    // The header is the run of '#' lines at the very start. The first line that does not match, or
    // has an unknown key, ends it and is then read as a record.
    while (at < bytes.size() && bytes[at] == '#') {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view raw = bytes.substr(at, end - at);
        // The line is decoded as UTF-8 only to match the pattern; the columns value is kept as
        // bytes below.
        const QRegularExpressionMatch match = line.match(
            QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
        if (!match.hasMatch())
            break;
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        if (key == QLatin1StringView("separator")) {
            header.separator = SeparatorNamed(value);
        } else if (key == QLatin1StringView("html")) {
            header.html = value.trimmed().toLower() == QLatin1StringView("true");
        } else if (key == QLatin1StringView("columns")) {
            // The key holds no colon, so the first colon is the one after the key.
            const std::size_t colon = raw.find(':');
            header.columnsLine = std::string(raw.substr(colon + 1));
        } else if (key.endsWith(QLatin1StringView(" column"))) {
            bool ok = false;
            // Anki counts columns from 1: "#tags column:3" gives column 2. A value that is not a
            // number, or one below 1, is ignored.
            const int column = value.trimmed().toInt(&ok) - 1;
            if (ok && column >= 0) {
                header.metaColumns.push_back(column);
                if (key == QLatin1StringView("tags column"))
                    header.tagsColumn = column;
            }
        } else if (key != QLatin1StringView("tags") && key != QLatin1StringView("deck")
            && key != QLatin1StringView("notetype")) {
            break;
        }
        // Steps past CR, LF or CR LF.
        at = end;
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
        header.end = at;
        ++header.lines;
    }
    return header;
}

// Anki's HTML fields as plain text: tags go (those that break a line leave
// a space), entities become their characters, runs of white space one space.
QString PlainFromHtml(const QString& html)
{
    // Opening or closing br, div, p, li, tr, td and h1-h6 tags leave a space. The \b keeps "<b>"
    // and "<brx>" out.
    static const QRegularExpression breaking(QStringLiteral(R"(^</?(br|div|p|li|tr|td|h[1-6])\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const std::array<std::pair<const char16_t*, char16_t>, 6> entities{
        {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '}}};
    QString plain;
    plain.reserve(html.size());
    // html.size() means that no unclosed "<" has been found yet.
    qsizetype unclosedFrom = html.size();
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            // Once a "<" has no ">" after it, no later one has: each is
            // looked for at most once, and the text is read once.
            const qsizetype close = i < unclosedFrom ? html.indexOf(u'>', i) : -1;
            if (close < 0) {
                unclosedFrom = std::min(unclosedFrom, i);
                plain += c;
                continue;
            }
            // "a<br>b" gives "a b", while "a<b>x</b>" gives "ax".
            if (breaking.match(html.mid(i, close - i + 1)).hasMatch())
                plain += u' ';
            i = close;
        } else if (c == u'&') {
            // An entity's name is short: its ";" is looked for nearby only.
            const qsizetype near = QStringView(html).sliced(i, std::min<qsizetype>(11, html.size() - i)).indexOf(u';');
            const qsizetype semicolon = near < 0 ? -1 : i + near;
            if (semicolon < 0) {
                plain += c;
                continue;
            }
            const QString name = html.mid(i + 1, semicolon - i - 1);
            std::optional<char32_t> code;
            if (name.startsWith(u'#')) {
                bool ok = false;
                // "&#65;" and "&#x41;" both give "A"; zero, values above 0x10FFFF and numbers that
                // do not parse keep the text as it stands.
                const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
                const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                if (ok && value > 0 && value <= 0x10FFFF)
                    code = value;
            } else {
                // Names match case-sensitively, so "&AMP;" stays as text.
                for (const auto& [entity, character] : entities)
                    if (name == QStringView(entity))
                        code = character;
            }
            if (!code) {
                plain += c;
                continue;
            }
            plain += QString::fromUcs4(&*code, 1);
            i = semicolon;
        } else {
            plain += c;
        }
    }
    // simplified() trims the text and turns each run of white space into one space, including the
    // space left by "&nbsp;".
    return plain.simplified();
}

// Lesson tags of our export: "lekce-3", "fraze-12".
QString LessonTag(std::string_view tags)
{
    // A tag must stand as a whole word among the tags: "lekce-3" matches and "xlekce-3" does not.
    // Only the first match is used.
    static const QRegularExpression tag(QStringLiteral(R"((?:^|\s)((?:lekce|fraze)-\d+)(?:\s|$))"));
    const QRegularExpressionMatch match = tag.match(
        QString::fromUtf8(tags.data(), static_cast<qsizetype>(tags.size())));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// Each candidate scans at most ten non-blank records. If none returns at once, the candidate that
// splits the most records into two or more fields wins; because the test is strict, an earlier
// candidate keeps a tie. For "a;b,c\nd;e", TAB gives one field per record, while ';' gives two in
// each and is returned.
char DetectSeparator(std::string_view bytes)
{
    constexpr std::size_t kRecords = 10;
    constexpr std::array<char, 3> kCandidates{'\t', ';', ','};
    char best = ',';
    std::size_t bestSplit = 0;
    for (const char separator : kCandidates) {
        RecordScanner scanner(bytes, separator);
        std::size_t records = 0;
        std::size_t split = 0;
        std::size_t fields = 0;
        bool same = true;
        while (records < kRecords && scanner.Next()) {
            if (records == 0)
                fields = scanner.Count();
            same = same && scanner.Count() == fields;
            if (scanner.Count() >= 2)
                ++split;
            ++records;
        }
        if (records > 0 && same && fields >= 2)
            return separator;
        if (split > bestSplit) {
            best = separator;
            bestSplit = split;
        }
    }
    return best;
}

ImportedItems ReadTable(std::string bytes, bool tsv, std::optional<FileEncoding> encoding)
{
    // decoding owns the bytes; all, body and every field view point into it.
    const TextDecoding decoding(std::move(bytes), encoding);
    const std::string_view all = decoding.Bytes();
    const AnkiHeader header = ReadAnkiHeader(all);
    const std::string_view body = all.substr(header.end);
    // The order is: the tsv flag, then Anki's "#separator:", then detection over the body only, so
    // the '#' lines do not affect it.
    const char separator = tsv ? '\t' : header.separator ? *header.separator : DetectSeparator(body);

    // The text columns: all but those Anki's header gives to tags and such.
    const auto isText = [&header](std::size_t column) {
        return std::find(header.metaColumns.begin(), header.metaColumns.end(), static_cast<int>(column))
            == header.metaColumns.end();
    };
    // These are the first two columns that Anki's header leaves to text: with "#tags column:1"
    // they are columns 1 and 2.
    std::array<std::size_t, 2> textColumn{0, 1};
    for (std::size_t column = 0, found = 0; found < 2; ++column)
        if (isText(column))
            textColumn[found++] = column;

    ImportedItems items;
    items.SetTable(true);
    items.SetEncoding(decoding.Encoding());
    if (!header.columnsLine.empty()) {
        // A label that is missing reads as an empty string, which names no language.
        QStringList labels = decoding.Decode(header.columnsLine).split(QChar::fromLatin1(separator));
        const auto label = [&labels](std::size_t i) {
            return i < static_cast<std::size_t>(labels.size()) ? labels[static_cast<qsizetype>(i)] : QString();
        };
        items.SetSuggestions(false,
            LanguageNamed(label(textColumn[0])) == Language::Czech
                || LanguageNamed(label(textColumn[1])) == Language::English);
    }

    RecordScanner scanner(body, separator);
    // The empty text a record gets for a column it lacks.
    static constexpr std::string_view kNone;
    QString lesson;
    bool tagged = false;
    bool first = true;
    while (scanner.Next()) {
        const auto field = [&scanner](std::size_t i) { return i < scanner.Count() ? scanner.Field(i) : kNone; };
        const std::string_view english = field(textColumn[0]);
        const std::string_view czech = field(textColumn[1]);
        const std::size_t record = scanner.Record() + header.lines;
        // Only the first record can be a header row, and only when there is no "#columns:" line.
        if (first && header.columnsLine.empty()) {
            // A header cell is a short word; a long first text is no header.
            constexpr std::size_t kLabel = 64;
            // A cell is judged by its size in bytes before it is decoded. Both cells must name a
            // language: "Czech;English" gives a Czech and b English.
            const Language a = english.size() > kLabel ? Language::Other : LanguageNamed(decoding.Decode(english));
            const Language b = czech.size() > kLabel ? Language::Other : LanguageNamed(decoding.Decode(czech));
            if (a != Language::Other && b != Language::Other)
                items.SetSuggestions(true, a == Language::Czech);
        }
        first = false;
        // A lesson begins whenever the tag differs from the previous record's. lesson starts
        // empty, so the first tagged record begins one and an untagged first record does not.
        if (header.tagsColumn >= 0) {
            const QString tag = LessonTag(field(static_cast<std::size_t>(header.tagsColumn)));
            tagged = tagged || !tag.isEmpty();
            if (tag != lesson)
                items.BeginLesson();
            lesson = tag;
        }
        // Fault is empty for single-byte encodings, so with "#html:true" their texts always have
        // tags and entities removed; UTF-8 texts with bad bytes are passed on as bytes.
        if (header.html && decoding.Fault(english).isEmpty() && decoding.Fault(czech).isEmpty()) {
            items.Add(record, PlainFromHtml(decoding.Decode(english)), PlainFromHtml(decoding.Decode(czech)));
        } else {
            items.AddBytes(record, english, czech, decoding);
        }
    }
    // The argument is true only when no record carried a lesson tag.
    items.SetSizedLessons(!tagged);
    return items;
}

} // namespace exchange
