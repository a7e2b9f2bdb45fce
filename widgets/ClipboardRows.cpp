#include "widgets/ClipboardRows.h"

#include "widgets/Encoding.h"

namespace clipboard {

namespace {

constexpr QChar kTab = u'\t';
constexpr QChar kSemicolon = u';';

// The fields of one line: a tab separates them when the line has one, as a
// spreadsheet's cells may hold semicolons of their own; otherwise the lesson
// file's semicolon does. A lesson text can hold neither.
bool SplitLine(QStringView line, QStringList& row)
{
    if (line.isEmpty()) {
        row = {QString(), QString()};
        return true;
    }
    const QChar separator = line.contains(kTab) ? kTab : kSemicolon;
    const qsizetype at = line.indexOf(separator);
    if (at < 0)
        return false;
    const QStringView english = line.left(at);
    const QStringView czech = line.mid(at + 1);
    for (QStringView field : {english, czech})
        if (field.contains(kTab) || field.contains(kSemicolon))
            return false;
    row = {english.toString(), czech.toString()};
    return true;
}

} // namespace

ParsedRows ParseRows(const QString& text)
{
    ParsedRows parsed;
    // One converter for the whole text: setting one up costs far more than
    // converting a line. Lines are checked one by one only to find the first
    // bad one.
    const bool allAnsi = encoding::IsAnsi(text);
    const QStringView all(text);
    qsizetype from = 0;
    int line = 0;
    while (from < all.size()) {
        qsizetype end = from;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        ++line;
        const QStringView content = all.mid(from, end - from);
        QStringList row;
        const ParsedRows::Fault fault = !SplitLine(content, row) ? ParsedRows::Fault::Separator
            : !allAnsi && !encoding::IsAnsi(content.toString())  ? ParsedRows::Fault::NotAnsi
                                                                 : ParsedRows::Fault::None;
        if (fault != ParsedRows::Fault::None) {
            parsed.rows.clear();
            parsed.fault = fault;
            parsed.badLine = line;
            return parsed;
        }
        parsed.rows.push_back(std::move(row));
        // CR LF is one line end.
        if (end < all.size() && all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
    return parsed;
}

QString FormatRows(const std::vector<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        text += row.join(kTab);
        text += u'\n';
    }
    return text;
}

} // namespace clipboard
