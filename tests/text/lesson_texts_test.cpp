// SPDX-License-Identifier: GPL-3.0-or-later
// A lesson's texts as the grid asks for them, without the grid.
#include "text/LessonTexts.h"
#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storage::Item;

// "žluťoučký kůň", "čeština" in Windows-1250, a byte of no character (0x81),
// and a row of two empty texts.
const std::vector<Item> kLesson = {
    {"yellow horse", "\x9elu\x9dou\xe8k\xfd k\xf9\xf2"},
    {"Czech", "\350e\x9atina"},
    {"odd \x81 byte", "x"},
    {"", ""},
};

// Whether a cell still holds a text is answered without decoding the whole
// cell: a long one is compared a piece at a time, and must agree with the
// text the cell shows, to the last character and across the pieces' edges.
TEST(LessonTextsEquals, AgreesWithTheDecodedText)
{
    std::string longCzech;
    while (longCzech.size() < 200000)
        longCzech += "\x9elu\x9dou\xe8k\xfd k\xf9\xf2 ";
    std::vector<Item> lesson = kLesson;
    lesson.push_back({"long", longCzech});
    const text::LessonTexts texts(storage::ItemTable::From(lesson));
    for (int row = 0; row < texts.rowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
            const QString shown = texts.text(col, row);
            EXPECT_TRUE(texts.equals(col, row, shown));
            EXPECT_FALSE(texts.equals(col, row, shown + QLatin1Char('x')));
            if (shown.isEmpty())
                continue;
            EXPECT_FALSE(texts.equals(col, row, shown.chopped(1)));
            for (const qsizetype at : {qsizetype{0}, qsizetype{65535}, qsizetype{65536}, shown.size() - 1}) {
                if (at >= shown.size())
                    continue;
                QString changed = shown;
                changed[at] = changed[at] == u'a' ? u'b' : u'a';
                EXPECT_FALSE(texts.equals(col, row, changed)) << "changed at " << at;
            }
        }
    }
}

} // namespace
