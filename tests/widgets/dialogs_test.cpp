// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box: a long path in it, and where it stands.
#include "widgets/Dialogs.h"
#include "support/GuiHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, LongPathWrapsInsteadOfWideningTheBox)
{
    const QString path = QStringLiteral("/home/uživatel/") + QString(120, u'k') + QStringLiteral("/dlouhý název kurzu/")
        + QString(200, u'x') + QStringLiteral("/1.slo");
    const QString text = path + QStringLiteral(": Přístup byl odepřen.");
    int width = 0;
    bool whole = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        width = box->width();
        // Every line fits: the label is as high as its text needs at its width.
        whole = label->width() >= label->minimumSizeHint().width()
            && label->height() >= label->heightForWidth(label->width());
        shown = label->text();
        box->accept();
    });
    widgets::ReportError(text);
    EXPECT_LE(width, 520);
    EXPECT_TRUE(whole);
    shown.remove(QChar(0x200B)); // the invisible break opportunities
    EXPECT_EQ(shown, text);
}

TEST(MessageBox, StandsOverItsWindowWhenNoWindowIsActive)
{
    // A main window and a window it owns, away from the screen's middle; then
    // the user goes to another program.
    QWidget main;
    main.setGeometry(10, 10, 300, 200);
    QWidget owned(&main, Qt::Window);
    owned.setGeometry(40, 300, 400, 250);
    main.show();
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    other.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));

    QPoint centre;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        centre = box->frameGeometry().center();
        box->reject();
    });
    EXPECT_FALSE(widgets::AskYesNo(QStringLiteral("Zavřít?")));
    EXPECT_LE((centre - owned.frameGeometry().center()).manhattanLength(), 4);
}

} // namespace
