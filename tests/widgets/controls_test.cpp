// SPDX-License-Identifier: GPL-3.0-or-later
// The drill's counters: a number of up to eight digits shows whole in the
// designed 44-pixel counter, in a smaller size only when it must.
#include "widgets/Controls.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// The counter keeps its designed 44-pixel width. setFittedText must show every digit and make the
// font smaller only for numbers that would not fit at the designed size.
TEST(StaticText, FittedTextShrinksOnlyAsFarAsItMust)
{
    QWidget form;
    widgets::ApplyFormLook(&form, widgets::DesignFont(12, true));
    auto* counter = new widgets::StaticText(&form, Qt::AlignRight);
    counter->setGeometry(411, 57, 44, 24);
    const QFont designed = counter->font();
    // Measured against contentsRect rather than the whole widget, so any frame or margin counts
    // against the room the text has.
    const auto fits = [&] {
        return QFontMetrics(counter->font()).horizontalAdvance(counter->text()) <= counter->contentsRect().width();
    };

    // The numbers grow from one digit to eight. Each must fit and stay whole, and only the longer
    // ones are expected to need a smaller font.
    for (const char* number : {"7", "65970", "1065970", "12345678"}) {
        SCOPED_TRACE(number);
        counter->setFittedText(QString::fromLatin1(number));
        EXPECT_EQ(counter->text(), QString::fromLatin1(number));
        EXPECT_TRUE(fits());
    }
    // After the eight-digit number, the font must really have shrunk.
    EXPECT_LT(QFontInfo(counter->font()).pixelSize(), QFontInfo(designed).pixelSize());
    // A short number afterwards restores the exact designed font, so a shrink from an earlier
    // number does not linger.
    counter->setFittedText(QStringLiteral("12"));
    EXPECT_EQ(counter->font(), designed);
}

// setFittedLine with 8 may shrink the font no further than 8 points. A text too long even at that
// size is cut and ends in an ellipsis instead.
TEST(StaticText, FittedLineShrinksToEightPointsThenEndsInAnEllipsis)
{
    QWidget form;
    widgets::ApplyFormLook(&form, widgets::DesignFont(12, true));
    auto* line = new widgets::StaticText(&form);
    line->setGeometry(0, 0, 440, 24);
    const int designed = QFontInfo(line->font()).pixelSize();
    // The pixel size of the 8-point design font is the floor that no case may go below.
    const int smallest = widgets::DesignFont(8, true).pixelSize();
    const auto width = [&] { return QFontMetrics(line->font()).horizontalAdvance(line->text()); };

    struct Case {
        const char* name;
        QString text;
        bool smaller; // than the designed font
        bool cut;     // ends in "…"
    };
    const QString phrase = QStringLiteral("Excuse me, could you tell me how to get to the railway station, please?");
    const Case cases[] = {
        {"fits", QStringLiteral("dog"), false, false},
        {"a long phrase", phrase, true, false},
        {"too long even at 8 points", phrase + u' ' + phrase, true, true},
        {"fits again", QStringLiteral("pes"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->setFittedLine(c.text, 8);
        const int pixels = QFontInfo(line->font()).pixelSize();
        EXPECT_EQ(pixels < designed, c.smaller);
        EXPECT_GE(pixels, smallest);
        EXPECT_LE(width(), line->contentsRect().width());
        if (c.cut) {
            EXPECT_EQ(pixels, smallest);
            EXPECT_TRUE(line->text().endsWith(u'…'));
            // chopped(1) drops the ellipsis; the text that remains must be the beginning of the
            // original, so the text is cut only at its end.
            EXPECT_TRUE(c.text.startsWith(line->text().chopped(1)));
        } else {
            EXPECT_EQ(line->text(), c.text);
        }
        // Shrunk a step further, the shown text would fit: only as small as it must.
        if (c.smaller && !c.cut) {
            QFont larger = line->font();
            larger.setPixelSize(pixels + 1);
            EXPECT_GT(QFontMetrics(larger).horizontalAdvance(c.text), line->contentsRect().width() - 2);
        }
    }
    // Fitting changes only the font and the text, never the widget's place or size.
    EXPECT_EQ(line->geometry(), QRect(0, 0, 440, 24));
}

} // namespace
