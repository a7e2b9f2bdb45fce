// SPDX-License-Identifier: GPL-3.0-or-later
// The windows where they were designed, moved at their first showing only as
// far as needed to lie within the screen's available area. This program runs
// on a 1600 x 1200 screen at QT_SCALE_FACTOR=2: 800 x 600 in the windows'
// pixels, narrower than the editor's and the drill window's designed places.
// (The other window tests run on a large screen at 96 dpi and check that
// there nothing moves.)
#include "support/FormFixture.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WindowPlacementTest : public testsupport::FormTest {};

TEST_F(WindowPlacementTest, EachWindowLiesWithinTheScreenMovedNoFurtherThanNeeded)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 800, 600)); // the screen this program asks for
    Start();
    // Where each was designed, and where it stands once shown.
    const struct {
        const char* name;
        QWidget* window;
        QPoint designed;
    } windows[] = {
        {"main window", form.get(), QPoint(464, 126)},
        {"editor", form->Editor(), QPoint(499, 122)},
        {"drill", Form3, QPoint(583, 164)},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        const QRect frame = w.window->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Only as far as the screen's edge: moved left to it (within the
        // few pixels a window's frame and size settle by when it appears),
        // not down.
        if (w.designed.x() + frame.width() > area.width())
            EXPECT_GE(frame.right(), area.right() - 4);
        else
            EXPECT_EQ(frame.x(), w.designed.x());
        EXPECT_EQ(frame.y(), w.designed.y());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LEXIDRIL_TEST_SUPPORT "/screen-1600x1200.json");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // Settings of this run only, never the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
