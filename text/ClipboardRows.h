// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of the lesson editor as plain text, to and from the clipboard, so
// that word lists move between the editor, spreadsheets and text files.
//
// The text is read as spreadsheets write it: a row is a line of fields
// separated by TABs, or, in a line without a TAB outside quotes, by ";" (a
// lesson line). A field that starts with a double quote runs to the next
// lone double quote and may hold TABs, semicolons and line ends; "" inside it
// is one double quote, and what follows the closing quote up to the next
// separator belongs to the field too. A quote that is never closed is an
// ordinary character. A line ends at CR LF, LF, CR, or CR CR LF (as some
// programs write it); a blank line is no row, and a line end at the very end
// adds none.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace text {

struct ParsedRows {
    enum class Fault {
        None,
        Fields,  // not exactly two fields
        Refused, // the field filter refused a field
    };
    std::vector<QStringList> rows; // {English, Czech}; empty when there is a fault
    Fault fault = Fault::None;
    int badLine = 0; // the line, from 1, on which the first bad row starts
    QString reason;  // Refused: what the filter said
};

// Why a field may not become a cell's text, or an empty string when it may.
using FieldFilter = std::function<QString(const QString& field)>;

// All rows, or none and the first row that cannot become one.
ParsedRows ParseRows(const QString& text, const FieldFilter& filter = {});

// The cells as TAB-separated lines, each ending in a line feed; a field with
// a TAB, a line end or a double quote goes in double quotes, so that
// ParseRows gives the same rows back.
QString FormatRows(const std::vector<QStringList>& rows);

} // namespace text
