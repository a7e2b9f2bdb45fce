// SPDX-License-Identifier: GPL-3.0-or-later
// The import and export dialogs on small screens: a 1366 x 768 laptop at
// 96 dpi, and 1600 x 1200 at QT_SCALE_FACTOR=2 (800 x 600 in the windows'
// pixels). Each opens within the screen's available area with its buttons in
// sight, its content scrolling where it does not fit. The screen is the
// build's choice (LEXIDRIL_TEST_SCREEN, LEXIDRIL_TEST_SCALE), one program
// for each.
#include "support/FormFixture.h"
#include "support/LessonItems.h"
#include "ui/ExportDialog.h"
#include "ui/ImportDialog.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class ExchangeScreenTest : public testsupport::FormTest {
protected:
    template <class Dialog> Dialog* Open(const char* name)
    {
        form->ContextMenu()->findChild<QAction*>(name)->trigger();
        Dialog* open = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                open = form->findChild<Dialog*>();
                return open && open->isVisible();
            },
            30000);
        return shown && QTest::qWaitForWindowExposed(open) ? open : nullptr;
    }

    // The dialog lies within the available area, and so do its buttons.
    static void ExpectWithinScreen(QWidget* dialog, const std::vector<QPushButton*>& buttons)
    {
        const QRect area = dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in " << area.width() << "x" << area.height();
        for (QPushButton* button : buttons) {
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->geometry().contains(shown)) << button->text().toStdString();
        }
    }
};

TEST_F(ExchangeScreenTest, ImportAndExportDialogsFitTheScreen)
{
    // Enough left-out rows that the list shows at its full height.
    std::string csv = "English,Czech\n";
    for (int i = 1; i <= 40; ++i)
        csv += "word " + std::to_string(i) + (i % 4 == 0 ? ";x" : "") + ",slovo " + std::to_string(i) + "\n";
    testsupport::WriteFile(File("list.csv"), csv);
    Start();
    form->CB1->lineEdit()->clear();
    Type(form->CB1, QStringLiteral("Kurz"));
    QTest::mouseClick(form->Button6, Qt::LeftButton);

    choices.push_back(QString::fromStdString(File("list.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    ASSERT_TRUE(import->LeftOutList->isVisible());
    ExpectWithinScreen(import, {import->ImportButton, import->CancelButton});
    // Over its parent: the dialog's middle within the main window's width.
    EXPECT_GE(import->frameGeometry().center().x(), form->frameGeometry().left());
    EXPECT_LE(import->frameGeometry().center().x(), form->frameGeometry().right());
    // What does not fit is scrolled to, the last choice too.
    import->LeaveOutBox->setFocus();
    QApplication::processEvents();
    const QRect seen(import->Content->viewport()->mapToGlobal(QPoint(0, 0)), import->Content->viewport()->size());
    EXPECT_TRUE(seen.contains(QRect(import->LeaveOutBox->mapToGlobal(QPoint(0, 0)), import->LeaveOutBox->size())));
    import->reject();

    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    ExpectWithinScreen(exportDialog, {exportDialog->ExportButton, exportDialog->CancelButton});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LEXIDRIL_TEST_SUPPORT "/" LEXIDRIL_TEST_SCREEN);
    qputenv("QT_SCALE_FACTOR", LEXIDRIL_TEST_SCALE);
    QApplication app(argc, argv);
    // Settings of this run only, never the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
