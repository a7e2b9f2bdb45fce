// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/ClipboardRows.h"

namespace text {

namespace {

constexpr QChar kTab = u'\t';
constexpr QChar kSemicolon = u';';
constexpr QChar kQuote = u'"';

// The length of the line end at `at`, or 0 where none starts.
qsizetype LineEnd(QStringView text, qsizetype at)
{
    // The end of the text is no line end, so a last row without one still ends cleanly.
    if (at >= text.size())
        return 0;
    if (text[at] == u'\n')
        return 1;
    if (text[at] != u'\r')
        return 0;
    if (at + 1 < text.size() && text[at + 1] == u'\n')
        return 2;
    // CR CR LF is one line end of three characters. CR followed by anything else is one character
    // long: "\r\rx" gives 1 here, and the second CR is then read as a line end of its own.
    if (at + 2 < text.size() && text[at + 1] == u'\r' && text[at + 2] == u'\n')
        return 3;
    return 1;
}

// One row read by ReadRecord: its fields, where reading resumes, and how many text lines it
// spanned.
struct Record {
    QStringList fields;
    qsizetype end = 0; // after the line end that closed it
    int lines = 0;     // line ends it took, its own included
};

// One row from `from` on, its fields separated by `separator`.
Record ReadRecord(QStringView text, qsizetype from, QChar separator)
{
    Record record;
    qsizetype at = from;
    for (;;) {
        QString field;
        // Only a quote that opens the field starts a quoted part; a quote later in the field is
        // ordinary text.
        if (at < text.size() && text[at] == kQuote) {
            // Quoted: up to the quote that is not doubled.
            QString quoted;
            int lines = 0;
            bool closed = false;
            qsizetype i = at + 1;
            while (i < text.size()) {
                qsizetype next = i;
                // This copies plain text up to the next quote or line end. A line end inside the
                // quotes is kept as written and counted, so ParseRows can still number later lines
                // correctly.
                while (next < text.size() && text[next] != kQuote && text[next] != u'\r' && text[next] != u'\n')
                    ++next;
                quoted += text.mid(i, next - i);
                i = next;
                if (i >= text.size())
                    break;
                if (const qsizetype end = LineEnd(text, i)) {
                    quoted += text.mid(i, end);
                    i += end;
                    ++lines;
                } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
                    quoted += kQuote;
                    i += 2;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            // If the quote never closes, the whole quoted scan is dropped and at stays on the
            // opening quote. The field is then read as plain text, quote included: `"ab;c` with
            // ";" gives the fields `"ab` and `c`.
            if (closed) {
                field = std::move(quoted);
                at = i;
                record.lines += lines;
            }
        }
        qsizetype end = at;
        while (end < text.size() && text[end] != separator && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Text after the closing quote, up to the separator, joins the field: `"a"b` gives `ab`.
        field += text.mid(at, end - at);
        record.fields.push_back(std::move(field));
        at = end;
        // A separator always starts another field, so "a;b;" reads as three fields, the last one
        // empty.
        if (at < text.size() && text[at] == separator) {
            ++at;
            continue;
        }
        break;
    }
    // This is the line end that closes the row. At the very end of the text there is none, and
    // lines is not increased.
    if (const qsizetype end = LineEnd(text, at)) {
        at += end;
        ++record.lines;
    }
    record.end = at;
    return record;
}

bool NeedsQuotes(const QString& field)
{
    // A semicolon needs no quotes: a row of two fields always carries a TAB between them,
    // ParseRows tries TABs first, and so a semicolon inside a field stays there.
    for (QChar c : field)
        if (c == kTab || c == u'\r' || c == u'\n' || c == kQuote)
            return true;
    return false;
}

} // namespace

ParsedRows ParseRows(const QString& text, const FieldFilter& filter)
{
    ParsedRows parsed;
    const QStringView all(text);
    qsizetype at = 0;
    int line = 1;
    // fail drops every row read so far and records the line on which the failing row starts.
    const auto fail = [&](ParsedRows::Fault fault, QString reason = QString()) {
        parsed.rows.clear();
        parsed.fault = fault;
        parsed.badLine = line;
        parsed.reason = std::move(reason);
        return parsed;
    };
    while (at < all.size()) {
        // Blank lines give no row but still count toward line.
        if (const qsizetype end = LineEnd(all, at)) {
            // A blank line: no row.
            at += end;
            ++line;
            continue;
        }
        // A TAB separates the fields where the line has one: a spreadsheet's
        // cells may hold semicolons of their own.
        Record record = ReadRecord(all, at, kTab);
        // If TABs split the line into fewer than two fields, it is read again with ";". A TAB read
        // of three or more fields is not retried: "a;b" gives two fields, while "a\tb\tc" fails
        // with Fields.
        if (record.fields.size() < 2)
            record = ReadRecord(all, at, kSemicolon);
        if (record.fields.size() != 2)
            return fail(ParsedRows::Fault::Fields);
        // Each field goes through the filter in order, and the first refusal ends the parse with
        // the filter's reason.
        if (filter)
            for (const QString& field : record.fields)
                if (QString why = filter(field); !why.isEmpty())
                    return fail(ParsedRows::Fault::Refused, std::move(why));
        parsed.rows.push_back(std::move(record.fields));
        at = record.end;
        // The row may span several lines through quoted line ends, and line moves past all of
        // them.
        line += record.lines;
    }
    return parsed;
}

QString FormatRows(const std::vector<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += kTab;
            if (NeedsQuotes(row[i])) {
                QString quoted = row[i];
                // Each quote inside the field is doubled, which ReadRecord turns back into one.
                quoted.replace(kQuote, QStringLiteral("\"\""));
                text += kQuote + quoted + kQuote;
            } else {
                text += row[i];
            }
        }
        // Every row ends in LF, the last one too; ParseRows adds no row for that final line end.
        text += u'\n';
    }
    return text;
}

} // namespace text
