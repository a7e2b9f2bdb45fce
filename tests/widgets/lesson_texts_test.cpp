// SPDX-License-Identifier: GPL-3.0-or-later
// A lesson in the grid: decoded only where it is read, and taken back as the
// same bytes where nothing was typed; typed cells are converted.
#include "text/Encoding.h"
#include "text/LessonTexts.h"
#include "widgets/GridRows.h"
#include "widgets/StringAlignGrid.h"
#include "widgets/StringGridModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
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

class LessonTextsTest : public ::testing::Test {
protected:
    TStringAlignGrid grid{nullptr, 2, 100};
    QAbstractItemModelTester tester{grid.model(), QAbstractItemModelTester::FailureReportingMode::Warning};

    void Load()
    {
        grid.setRowTexts(1, std::make_shared<const text::LessonTexts>(storage::ItemTable::From(kLesson)),
            static_cast<int>(kLesson.size()) + 101);
    }
    // The rows as a save reads them, every text twice: both readings agree.
    std::vector<Item> Saved() const
    {
        const widgets::GridRows rows(grid, 1);
        std::vector<Item> items(rows.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (const bool english : {true, false}) {
                std::string first;
                std::string second;
                rows.Text(i, english, [&](std::string_view piece) { first += piece; });
                rows.Text(i, english, [&](std::string_view piece) { second += piece; });
                EXPECT_EQ(first, second) << "row " << i;
                (english ? items[i].english : items[i].czech) = first;
            }
        }
        return items;
    }
    // The lesson's rows followed by the empty rows below them.
    static std::vector<Item> WithEmptyRows(std::vector<Item> items, std::size_t rows)
    {
        items.resize(rows);
        return items;
    }
};

TEST_F(LessonTextsTest, CellsShowTheDecodedTexts)
{
    Load();
    EXPECT_EQ(grid.RowCount(), 105);
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("žluťoučký kůň"));
    EXPECT_EQ(grid.Cell(1, 2), QStringLiteral("čeština"));
    EXPECT_EQ(grid.Cell(0, 4), QString());
    EXPECT_EQ(grid.Cell(0, 5), QString()); // below the lesson
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::DisplayRole).toString(), QStringLiteral("žluťoučký kůň"));
}

TEST_F(LessonTextsTest, UntouchedCellsGoBackAsTheSameBytes)
{
    Load();
    EXPECT_EQ(Saved(), WithEmptyRows(kLesson, 104));
}

TEST_F(LessonTextsTest, TypedCellsAreConvertedInFrontOfTheLesson)
{
    Load();
    int textsRow = -1;
    EXPECT_NE(grid.loadedCell(0, 2, &textsRow), nullptr);
    EXPECT_EQ(textsRow, 1);
    grid.setCell(0, 2, QStringLiteral("Czech language"));
    grid.setCell(1, 4, QStringLiteral("prázdný"));
    grid.setCell(0, 6, QStringLiteral("below"));
    EXPECT_EQ(grid.loadedCell(0, 2, &textsRow), nullptr);
    EXPECT_NE(grid.loadedCell(1, 2, &textsRow), nullptr);

    std::vector<Item> expected = WithEmptyRows(kLesson, 104);
    expected[1].english = "Czech language";
    expected[3].czech = "pr\xe1zdn\xfd";
    expected[5].english = "below";
    EXPECT_EQ(Saved(), expected);

    // A line feed is no joint between texts.
    grid.setCell(0, 1, QStringLiteral("two\nlines"));
    expected[0].english = "two\nlines";
    EXPECT_EQ(Saved(), expected);
}

// Typed texts go into the table a piece at a time. Against each text
// converted whole: texts of any length, with characters that take a
// substitute, and surrogate pairs and lone ones anywhere, the edge of a piece
// and a text's end too.
TEST_F(LessonTextsTest, TypedTextsOfAnyLengthAreConvertedAsAWhole)
{
    constexpr unsigned kSeed = 4417;
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    std::mt19937 random(kSeed);
    const QString letters = QStringLiteral("aZ ;čŘůžĚ€中");
    const QString pair = QStringLiteral("\U0001F600");
    const auto text = [&]() {
        const qsizetype sizes[] = {0, 1, 7, 65535, 65536, 65537, 200000};
        QString typed;
        const qsizetype size = sizes[random() % std::size(sizes)];
        while (typed.size() < size)
            typed += letters[static_cast<qsizetype>(random() % letters.size())];
        for (int i = static_cast<int>(random() % 3); i > 0 && !typed.isEmpty(); --i) {
            const auto at = static_cast<qsizetype>(random() % typed.size());
            switch (random() % 3) {
            case 0:
                typed.insert(at, pair);
                break;
            case 1:
                typed[at] = pair[0]; // alone
                break;
            default:
                typed.append(pair[0]);
            }
        }
        if (typed.size() > 65536 && random() % 2)
            typed.insert(65535, pair); // across the edge of a piece
        return typed;
    };
    // One text converted alone, with what a lone high surrogate at its end
    // comes to once a text follows.
    const auto whole = [](const QString& typed) {
        std::string bytes = text::ToAnsi(typed + QLatin1Char('\n'));
        bytes.pop_back();
        return bytes;
    };
    for (int trial = 0; trial < 20; ++trial) {
        grid.clearRows(1);
        Load();
        std::vector<Item> expected = WithEmptyRows(kLesson, 104);
        for (int i = 0; i < 4; ++i) {
            const int col = static_cast<int>(random() % 2);
            const int row = 1 + static_cast<int>(random() % 6);
            const QString typed = text();
            grid.setCell(col, row, typed);
            (col == 0 ? expected[row - 1].english : expected[row - 1].czech) = whole(typed);
        }
        ASSERT_TRUE(Saved() == expected) << "trial " << trial;
    }
}

// A huge cell is not gathered with the others: a loaded one is handed over
// where the grid keeps it, a typed one converted while it is read. Both come
// out as the same bytes as a short cell would.
TEST_F(LessonTextsTest, HugeCellsAreReadWhereTheyLie)
{
    const std::size_t huge = widgets::GridRows::kHuge;
    std::string loadedHuge;
    while (loadedHuge.size() < huge)
        loadedHuge += "\x9elu\x9dou\xe8k\xfd k\xf9\xf2 ";
    std::vector<Item> lesson = kLesson;
    lesson.push_back({"huge", loadedHuge});
    grid.setRowTexts(1, std::make_shared<const text::LessonTexts>(storage::ItemTable::From(lesson)),
        static_cast<int>(lesson.size()) + 101);
    QString typedHuge;
    while (static_cast<std::size_t>(typedHuge.size()) < huge + 3)
        typedHuge += QStringLiteral("čeština ");
    grid.setCell(0, 2, typedHuge);

    const widgets::GridRows rows(grid, 1);
    EXPECT_EQ(rows.Whole(), nullptr);
    const std::optional<std::string_view> heldLoaded = rows.Held(4, false);
    ASSERT_TRUE(heldLoaded);
    EXPECT_EQ(*heldLoaded, loadedHuge);
    EXPECT_FALSE(rows.Held(1, true)); // made only while it is read

    std::vector<Item> expected = WithEmptyRows(lesson, 105);
    expected[1].english = text::ToAnsi(typedHuge);
    EXPECT_TRUE(Saved() == expected);
}

TEST_F(LessonTextsTest, ClearingAndShrinkingDropTheLoadedRows)
{
    Load();
    grid.setRowCount(3);
    EXPECT_EQ(Saved(), (std::vector<Item>{kLesson[0], kLesson[1]}));
    grid.setRowCount(10); // what was dropped does not come back
    EXPECT_EQ(grid.Cell(0, 3), QString());
    grid.clearRows(2);
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("žluťoučký kůň"));
    EXPECT_EQ(grid.Cell(1, 2), QString());
    grid.clearRows(1);
    EXPECT_EQ(grid.Cell(1, 1), QString());
    int textsRow = 0;
    EXPECT_EQ(grid.loadedCell(1, 1, &textsRow), nullptr);
}

TEST_F(LessonTextsTest, AnotherLoadOverOnlySomeRowsKeepsTheRest)
{
    Load();
    grid.setCell(0, 3, QStringLiteral("typed"));
    grid.setRowTexts(3, std::make_shared<const text::LessonTexts>(storage::ItemTable::From({{"new", "nov\xfd"}})));
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("žluťoučký kůň"));
    EXPECT_EQ(grid.Cell(0, 3), QStringLiteral("new"));
    EXPECT_EQ(grid.Cell(1, 4), QString());
    EXPECT_EQ(grid.RowCount(), 105);
}

TEST_F(LessonTextsTest, LongTextsAreShownOnlyAsFarAsTheyCanShow)
{
    std::vector<Item> lesson = {{std::string(1'000'000, 'e'), "kr\xe1tk\xfd"}};
    grid.setRowTexts(1, std::make_shared<const text::LessonTexts>(storage::ItemTable::From(lesson)));
    const QString shown = grid.model()->index(0, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), widgets::StringGridModel::kDisplayLimit);
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::EditRole).toString().size(), 1'000'000);
    grid.setCell(1, 1, QString(2'000'000, u'c'));
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::DisplayRole).toString().size(),
        widgets::StringGridModel::kDisplayLimit);
    EXPECT_EQ(grid.Cell(1, 1).size(), 2'000'000);
}

} // namespace
