// The drill's counters: a number of up to eight digits shows whole in the
// designed 44-pixel counter, in a smaller size only when it must.
#include "widgets/Controls.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(StaticText, FittedTextShrinksOnlyAsFarAsItMust)
{
    QWidget form;
    widgets::ApplyFormLook(&form, widgets::DesignFont(12, true));
    auto* counter = new widgets::StaticText(&form, Qt::AlignRight);
    counter->setGeometry(411, 57, 44, 24);
    const QFont designed = counter->font();
    const auto fits = [&] {
        return QFontMetrics(counter->font()).horizontalAdvance(counter->text()) <= counter->contentsRect().width();
    };

    for (const char* number : {"7", "65970", "1065970", "12345678"}) {
        SCOPED_TRACE(number);
        counter->setFittedText(QString::fromLatin1(number));
        EXPECT_EQ(counter->text(), QString::fromLatin1(number));
        EXPECT_TRUE(fits());
    }
    EXPECT_LT(QFontInfo(counter->font()).pixelSize(), QFontInfo(designed).pixelSize());
    counter->setFittedText(QStringLiteral("12"));
    EXPECT_EQ(counter->font(), designed);
}

} // namespace
