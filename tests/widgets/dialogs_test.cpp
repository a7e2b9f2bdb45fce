// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box with a long path in it.
#include "widgets/Dialogs.h"
#include "support/GuiHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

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

} // namespace
