#pragma once
// Rows of the lesson editor as plain text, to and from the clipboard, so
// that word lists move between the editor, spreadsheets and text files.
//
// A row is one line: "English<TAB>Czech" (as spreadsheets copy cells) or
// "English;Czech" (a lesson line). Lines end at CR LF, LF or CR; a line end
// at the very end adds no row, and an empty line is an empty row.
#include <QString>
#include <QStringList>

#include <vector>

namespace clipboard {

struct ParsedRows {
    enum class Fault {
        None,
        NotAnsi,  // a character that Windows-1250 cannot hold
        Separator // not exactly two fields, or a separator inside a field
    };
    std::vector<QStringList> rows; // {English, Czech}; empty when there is a fault
    Fault fault = Fault::None;
    int badLine = 0; // the first line with the fault, from 1
};

// All rows, or none and the first line that cannot become a row.
ParsedRows ParseRows(const QString& text);

// The cells as tab-separated lines, each ending in a line feed.
QString FormatRows(const std::vector<QStringList>& rows);

} // namespace clipboard
