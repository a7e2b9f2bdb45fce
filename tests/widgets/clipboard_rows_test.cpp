// Clipboard text to editor rows and back: separators, line ends, and the
// first line that refuses the whole paste.
#include "widgets/ClipboardRows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using clipboard::ParsedRows;
using Fault = ParsedRows::Fault;

// One clipboard text and what parsing must give: either its rows, or the fault and the number of
// the first line it refuses, counted from 1. A faulty case expects no rows at all, because the
// test compares the rows as well.
struct Case {
    const char* what;
    QString text;
    std::vector<QStringList> rows; // expected when the fault is None
    Fault fault = Fault::None;
    int badLine = 0;
};

// GoogleTest calls this to name a parameter in failure messages, so a failing case shows its
// description rather than a dump of its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class ParseRowsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseRowsTest, RowsOrFirstBadLine)
{
    // All three fields are checked, so a refused paste must also leave the rows empty, and a clean
    // one must report badLine 0.
    const Case& c = GetParam();
    const ParsedRows parsed = clipboard::ParseRows(c.text);
    EXPECT_EQ(parsed.fault, c.fault);
    EXPECT_EQ(parsed.badLine, c.badLine);
    EXPECT_EQ(parsed.rows, c.rows);
}

const QString kDog = QStringLiteral("dog");
const QString kPes = QStringLiteral("pes");
const QString kHorse = QStringLiteral("horse");
// Both "ů" and "ň" lie outside ASCII but inside Windows-1250, so kKun passes the NotAnsi check
// that "雪" fails.
const QString kKun = QStringLiteral("kůň");

// Each Case becomes one run. For example, "dog;pes\n\rhorse;kůň" splits at LF and then at CR. The
// empty line between them becomes a row of two empty texts, not a row of one cell, and the last
// line needs no line end.
INSTANTIATE_TEST_SUITE_P(Cases, ParseRowsTest,
    ::testing::Values(Case{"nothing", QString(), {}},
        Case{"tab, one row without line end", QStringLiteral("dog\tpes"), {{kDog, kPes}}},
        Case{"semicolon rows, CR LF, final line end adds no row", QStringLiteral("dog;pes\r\nhorse;kůň\r\n"),
            {{kDog, kPes}, {kHorse, kKun}}},
        Case{"LF line ends", QStringLiteral("dog\tpes\nhorse\tkůň\n"), {{kDog, kPes}, {kHorse, kKun}}},
        Case{"CR line ends", QStringLiteral("dog\tpes\rhorse\tkůň\r"), {{kDog, kPes}, {kHorse, kKun}}},
        Case{"mixed line ends; LF CR is two line ends", QStringLiteral("dog;pes\n\rhorse;kůň"),
            {{kDog, kPes}, {QString(), QString()}, {kHorse, kKun}}},
        Case{"an empty line is an empty row; only the last line end is dropped",
            QStringLiteral("dog;pes\r\n\r\nhorse;kůň\r\n\r\n"),
            {{kDog, kPes}, {QString(), QString()}, {kHorse, kKun}, {QString(), QString()}}},
        Case{"half rows and spaces are kept as they are", QStringLiteral("dog\t\n\t pes \n;"),
            {{kDog, QString()}, {QString(), QStringLiteral(" pes ")}, {QString(), QString()}}},
        Case{"each line picks its own separator", QStringLiteral("dog;pes\nhorse\tkůň\n"),
            {{kDog, kPes}, {kHorse, kKun}}},
        Case{"a line without a separator", QStringLiteral("dog;pes\nhorse\n"), {}, Fault::Separator, 2},
        Case{"three spreadsheet columns", QStringLiteral("dog\tpes\tanimal"), {}, Fault::Separator, 1},
        Case{"a semicolon inside a spreadsheet cell", QStringLiteral("dog\tpes\nto be\tbýt; jsem\n"), {},
            Fault::Separator, 2},
        Case{"two semicolons", QStringLiteral("a;b;c"), {}, Fault::Separator, 1},
        Case{"a character Windows-1250 cannot hold", QStringLiteral("dog;pes\r\nhorse;kůň\r\nsnow;雪\r\n"), {},
            Fault::NotAnsi, 3},
        Case{"the euro sign is Windows-1250", QStringLiteral("€;euro"),
            {{QStringLiteral("€"), QStringLiteral("euro")}}},
        Case{"the first bad line counts, whatever its fault", QStringLiteral("dog;pes\nsnow;雪\nx\n"), {},
            Fault::NotAnsi, 2},
        Case{"line numbers count CR LF once", QStringLiteral("a;b\r\nc;d\r\ne\r\n"), {}, Fault::Separator, 3}));

// FormatRows joins a row's cells with tabs and ends every line with LF, the last line included, so
// the one-cell row {kHorse} becomes "horse\n" with no tab.
TEST(FormatRows, TabSeparatedLinesThatParseBack)
{
    const std::vector<QStringList> rows{{kDog, kPes}, {QString(), kKun}, {kHorse}};
    const QString text = clipboard::FormatRows(rows);
    EXPECT_EQ(text, QStringLiteral("dog\tpes\n\tkůň\nhorse\n"));
    // The round trip uses only two-cell rows, because a one-cell line has no separator, and
    // ParseRows refuses it as the "a line without a separator" case shows.
    EXPECT_EQ(clipboard::ParseRows(clipboard::FormatRows({{kDog, kPes}, {QString(), kKun}})).rows,
        (std::vector<QStringList>{{kDog, kPes}, {QString(), kKun}}));
}

} // namespace
