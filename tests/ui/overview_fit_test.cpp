// SPDX-License-Identifier: GPL-3.0-or-later
// The learning overview on small screens. ctest runs this program on each:
// a 1366 x 768 laptop at 96 dpi, and 1600 x 1200 at twice the scale (800 x
// 600 in the windows' pixels); see tests/CMakeLists.txt.
#include "support/FormFixture.h"
#include "support/GuiHelpers.h"
#include "ui/ProgressView.h"

#include <QChartView>
#include <QScreen>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class OverviewFitTest : public testsupport::FormTest {};

TEST_F(OverviewFitTest, TheOverviewFitsTheScreenOverTheMainWindowAndScrollsToWhatItHides)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(area == QRect(0, 0, 1366, 768) || area == QRect(0, 0, 800, 600))
        << area.width() << "x" << area.height();
    testsupport::WriteFile(File("dir.txt"), "kurz\r\n");
    std::filesystem::create_directory(File("kurz"));
    for (int lesson = 1; lesson <= 40; ++lesson)
        testsupport::WriteFile(File("kurz/" + std::to_string(lesson) + ".slo"), "dog;pes\r\n");
    Start();
    form->OverviewAction()->trigger();
    QWidget* window = form->ProgressView()->Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(window->minimumWidth(), area.width() / 2);
    EXPECT_LE(window->minimumHeight(), area.height() / 2);
    // Over the main window: centred on it, as far as the screen allows.
    const QPoint offCentre = frame.center() - form->frameGeometry().center();
    if (frame.left() > area.left() && frame.right() < area.right()) {
        EXPECT_LE(std::abs(offCentre.x()), 1);
    }
    if (frame.top() > area.top() && frame.bottom() < area.bottom()) {
        EXPECT_LE(std::abs(offCentre.y()), 1);
    }

    // Nothing sticks out at the right; what is below is scrolled to.
    auto* lessons = window->findChild<QTableWidget*>(QStringLiteral("lessons"));
    for (QWidget* part : {static_cast<QWidget*>(window->findChild<QChartView*>(QStringLiteral("dueChart"))),
             static_cast<QWidget*>(window->findChild<QChartView*>(QStringLiteral("answerChart"))),
             static_cast<QWidget*>(lessons)}) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_LE(part->mapTo(window, QPoint(part->width(), 0)).x(), window->width());
    }
    window->findChild<QWidget*>(QStringLiteral("answerChart"))->setFocus();
    testsupport::PressKey(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), lessons);
    // Scrolled to, down to its first row.
    const QRect firstRow = lessons->visualRect(lessons->model()->index(0, 0));
    const QPoint rowBottom = lessons->viewport()->mapTo(window, firstRow.bottomLeft());
    EXPECT_GE(lessons->mapTo(window, QPoint(0, 0)).y(), 0);
    EXPECT_LT(rowBottom.y(), window->height()) << "first row's bottom at " << rowBottom.y();
}

} // namespace
