// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard text to editor rows and back: separators, quoted fields, line
// ends, and the first row that refuses the whole paste.
#include "text/ClipboardRows.h"
#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

namespace {

using text::ParsedRows;
using Fault = ParsedRows::Fault;

// When fault is None, rows holds the expected result. Otherwise rows stays empty and badLine is
// the 1-based line of the first bad row.
struct Case {
    const char* what;
    QString text;
    std::vector<QStringList> rows; // expected when the fault is None
    Fault fault = Fault::None;
    int badLine = 0;
};

// This lets GoogleTest print a case by its description instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// Refuses what holds an "x", saying which field it was.
QString NoX(const QString& field)
{
    // A non-empty return refuses the field, and the string becomes ParsedRows::reason.
    return field.contains(u'x') ? QStringLiteral("x in ") + field : QString();
}

class ParseRowsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseRowsTest, RowsOrFirstBadLine)
{
    const Case& c = GetParam();
    const ParsedRows parsed = text::ParseRows(c.text, NoX);
    EXPECT_EQ(parsed.fault, c.fault);
    EXPECT_EQ(parsed.badLine, c.badLine);
    // Rows are compared even when there is a fault, so a parse that fails must return no rows at
    // all.
    EXPECT_EQ(parsed.rows, c.rows);
}

const QString kDog = QStringLiteral("dog");
const QString kPes = QStringLiteral("pes");
const QString kHorse = QStringLiteral("horse");
const QString kKun = QStringLiteral("kůň");

INSTANTIATE_TEST_SUITE_P(Cases, ParseRowsTest,
    ::testing::Values(Case{"nothing", QString(), {}},
        Case{"tab, one row without line end", QStringLiteral("dog\tpes"), {{kDog, kPes}}},
        Case{"semicolon rows, CR LF, final line end adds no row", QStringLiteral("dog;pes\r\nhorse;kůň\r\n"),
            {{kDog, kPes}, {kHorse, kKun}}},
        Case{"LF line ends", QStringLiteral("dog\tpes\nhorse\tkůň\n"), {{kDog, kPes}, {kHorse, kKun}}},
        Case{"CR line ends", QStringLiteral("dog\tpes\rhorse\tkůň\r"), {{kDog, kPes}, {kHorse, kKun}}},
        Case{"CR CR LF is one line end", QStringLiteral("dog;pes\r\r\nhorse;kůň\r\r\nsnow\r\r\n"), {}, Fault::Fields,
            3},
        Case{"blank lines are no rows, wherever they are", QStringLiteral("\r\ndog;pes\r\n\r\n\n\rhorse;kůň\r\n\r\n"),
            {{kDog, kPes}, {kHorse, kKun}}},
        Case{"half rows, empty rows and spaces are kept as they are", QStringLiteral("dog\t\n\t pes \n;\n\t"),
            {{kDog, QString()}, {QString(), QStringLiteral(" pes ")}, {QString(), QString()}, {QString(), QString()}}},
        Case{"each line picks its own separator", QStringLiteral("dog;pes\nhorse\tkůň\n"),
            {{kDog, kPes}, {kHorse, kKun}}},
        Case{"a semicolon in a spreadsheet cell is the cell's", QStringLiteral("to be\tbýt; jsem"),
            {{QStringLiteral("to be"), QStringLiteral("být; jsem")}}},
        Case{"quoted fields hold tabs, line ends and doubled quotes",
            QStringLiteral("\"say \"\"hi\"\"\"\t\"a\tb\r\nc\"\n\"\"\t\"\"\n"),
            {{QStringLiteral("say \"hi\""), QStringLiteral("a\tb\r\nc")}, {QString(), QString()}}},
        Case{"quotes inside a field are its own; an unclosed quote is a character",
            QStringLiteral("say \"hi\"\tpes\n\"open;end"),
            {{QStringLiteral("say \"hi\""), kPes}, {QStringLiteral("\"open"), QStringLiteral("end")}}},
        Case{"text after a closing quote belongs to the field", QStringLiteral("\"a;b\"c;d"),
            {{QStringLiteral("a;bc"), QStringLiteral("d")}}},
        Case{"a quoted semicolon field", QStringLiteral("\"to be;\";\"být\"\r\n"),
            {{QStringLiteral("to be;"), QStringLiteral("být")}}},
        Case{"a line without a separator", QStringLiteral("dog;pes\nhorse\n"), {}, Fault::Fields, 2},
        Case{"one empty field", QStringLiteral("dog;pes\n\"\"\n"), {}, Fault::Fields, 2},
        Case{"three spreadsheet columns", QStringLiteral("dog\tpes\tanimal"), {}, Fault::Fields, 1},
        Case{"two semicolons", QStringLiteral("a;b;c"), {}, Fault::Fields, 1},
        Case{"a field the filter refuses", QStringLiteral("dog;pes\r\nhorse;kůň\r\nfox;liška\r\n"), {}, Fault::Refused,
            3},
        Case{"the first bad row counts, whatever its fault", QStringLiteral("dog;pes\nfox;liška\nx\n"), {},
            Fault::Refused, 2},
        Case{"line numbers count the line ends in quotes and skipped lines",
            QStringLiteral("\"a\r\nb\";c\r\n\r\nd;e\r\nf\r\n"), {}, Fault::Fields, 5}));

TEST(ParseRows, SaysWhyTheFilterRefused)
{
    const ParsedRows parsed = text::ParseRows(QStringLiteral("a;b\nfox;liška\n"), NoX);
    // The reason comes from the filter for the field fox, which is the first field of that row to
    // hold an x.
    EXPECT_EQ(parsed.reason, QStringLiteral("x in fox"));
}

TEST(FormatRows, TabSeparatedLinesQuotedWhereNeeded)
{
    // A row of one field gives just that field; an empty first field gives a leading tab, and
    // every row ends with LF.
    EXPECT_EQ(text::FormatRows({{kDog, kPes}, {QString(), kKun}, {kHorse}}),
        QStringLiteral("dog\tpes\n\tkůň\nhorse\n"));
    // Only fields holding a quote, a tab or a line end are quoted, with the quotes doubled; x;y
    // stays bare because the separator written is a tab.
    EXPECT_EQ(text::FormatRows({{QStringLiteral("say \"hi\""), QStringLiteral("a\tb")},
                  {QStringLiteral("line\r\nend"), QStringLiteral("x;y")}}),
        QStringLiteral("\"say \"\"hi\"\"\"\t\"a\tb\"\n\"line\r\nend\"\tx;y\n"));
}

// Whatever two cells hold, a copy pastes back as the same rows.
TEST(FormatRows, ParsesBackToTheSameRows)
{
    // A fixed seed makes a failing round repeat, and the trace prints the seed with any failure.
    const unsigned seed = 20240517;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // The pieces include each character that quoting or line splitting deals with, plus a doubled
    // quote.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("ů"), QStringLiteral(" "), QStringLiteral("\t"),
        QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\""), QStringLiteral(";"),
        QStringLiteral("\"\"")};
    // A field takes 0 to 4 pieces, so empty fields and fields made only of separators both occur.
    const auto field = [&] {
        QString text;
        for (int n = std::uniform_int_distribution(0, 4)(random); n > 0; --n)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        std::vector<QStringList> rows;
        // Rows have exactly two fields, because the parse tests refuse any other count with
        // Fault::Fields.
        for (int n = std::uniform_int_distribution(1, 4)(random); n > 0; --n)
            rows.push_back({field(), field()});
        const QString text = text::FormatRows(rows);
        // Called without a filter, so only the structure of the text can fail.
        const ParsedRows parsed = text::ParseRows(text);
        ASSERT_EQ(parsed.fault, Fault::None) << text.toStdString();
        ASSERT_EQ(parsed.rows, rows) << text.toStdString();
    }
}

} // namespace
