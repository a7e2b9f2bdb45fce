// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of every window has a name a screen reader can read, and the
// drill announces a revealed answer.
#include "ui/Unit5.h"
#include "ui/Unit3.h"
#include "ui/Unit2.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include <vector>

namespace {

using testsupport::WriteFile;

class AccessibilityTest : public testsupport::FormTest {};

// A widget with no accessible interface gets an empty name, so it fails the check as nameless.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(AccessibilityTest, EveryControlHasAName)
{
    Start();
    for (QWidget* window : std::vector<QWidget*>{form.get(), form->Editor(), Form3, AboutBox}) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // Besides buttons, line edits, combo boxes and item views, labels whose object name
            // starts with s or S also count as controls, such as the answer label st2.
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
                || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget)
                || (qobject_cast<QLabel*>(widget) && widget->objectName().startsWith(u's', Qt::CaseInsensitive));
            // Unnamed widgets are skipped, and so are widgets that take no focus, except the
            // labels chosen above, which are checked even without focus.
            if (!control || widget->objectName().isEmpty()
                || (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QLabel*>(widget)))
                continue;
            SCOPED_TRACE(qPrintable(
                window->objectName() + "/" + widget->objectName() + " " + widget->metaObject()->className()));
            EXPECT_FALSE(AccessibleName(widget).isEmpty());
        }
    }
    // The three drill buttons are checked by their exact names, not just for having one.
    EXPECT_EQ(AccessibleName(Form3->findChild<QWidget*>("BitBtn1")), "Předchozí");
    EXPECT_EQ(AccessibleName(Form3->findChild<QWidget*>("BitBtn2")), "Další");
    EXPECT_EQ(AccessibleName(Form3->findChild<QWidget*>("BitBtn3")), "Přečíst");
}

TEST_F(AccessibilityTest, RevealedAnswerIsAnnounced)
{
    // One course K with a single lesson of one item, so the drill has only dog and pes to show.
    WriteFile(File("dir.txt"), "K\r\n");
    std::filesystem::create_directory(File("K"));
    WriteFile(File("K/1.slo"), "dog;pes\r\n");
    Start();
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    // The test stops here if Button5 did not bring up the drill window.
    ASSERT_TRUE(Form3->isVisible());
    auto* answer = Form3->findChild<QLabel*>("st2");
    EXPECT_EQ(AccessibleName(answer), "Odpověď");
    // Before the answer is revealed, the label has no description.
    EXPECT_TRUE(answer->accessibleDescription().isEmpty());

    // The answer line describes itself by the answer once it shows (with an
    // alert event for the screen reader, which needs a desktop bus to see).
    QTest::mouseClick(answer, Qt::LeftButton);
    // Clicking the answer label reveals the English side of the only item.
    EXPECT_EQ(answer->text(), "dog");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(answer);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), "dog");
}

} // namespace
