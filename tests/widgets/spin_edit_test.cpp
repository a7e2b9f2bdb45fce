// SPDX-License-Identifier: GPL-3.0-or-later
// The number box's rules, case by case, through real keys and clicks.
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"
#include "support/GuiHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

// The two ends of the 32-bit range, used as cases where reading, limiting or stepping must neither
// wrap around nor fail.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A shown, active window with the box and a second control to leave it for.
class SpinEditTest : public ::testing::Test {
protected:
    // Activation is only recorded here; SetUp then fails the case if the window never became
    // active, so every case starts with key and focus events reaching the box.
    SpinEditTest()
    {
        // Both controls are children of window_, which deletes them with itself; the raw pointers
        // are never deleted here.
        box_ = new TSpinEdit(&window_);
        other_ = new QLineEdit(&window_);
        box_->setGeometry(54, 5, 57, 26); // as the lesson number boxes are placed
        other_->setGeometry(54, 40, 100, 24);
        window_.resize(200, 80);
        window_.show();
        window_.activateWindow();
        active_ = QTest::qWaitForWindowActive(&window_);
    }

    void SetUp() override { ASSERT_TRUE(active_); }

    // Limits are set before the text, and setting the text does not limit it, so a case can start
    // from a text outside its own limits.
    void setUp(std::int32_t min, std::int32_t max, const QString& text)
    {
        box_->setMinValue(min);
        box_->setMaxValue(max);
        box_->setText(text);
    }

    QWidget window_;
    TSpinEdit* box_;
    QLineEdit* other_;
    bool active_ = false;
};

// --- reading Value

struct ValueCase {
    // The box's text, its limits, and what Value must give for that text.
    const char* text;
    std::int32_t min, max;
    std::int32_t expected;
};

// Lets gtest name a failing case by its text and limits instead of printing raw bytes.
std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << '"' << c.text << "\" in " << c.min << ".." << c.max;
}

class SpinEditValueTest : public SpinEditTest, public ::testing::WithParamInterface<ValueCase> {};

// Value reads the text as a whole number without applying the limits, and falls back to MinValue
// when it cannot.
TEST_P(SpinEditValueTest, ReadsTheTextOrGivesMinValue)
{
    const ValueCase& c = GetParam();
    setUp(c.min, c.max, QString::fromUtf8(c.text));
    EXPECT_EQ(box_->Value(), c.expected);
}

// "2147483648" is one past kMax, so it is not a 32-bit number and reads as MinValue 1 rather than
// wrapping around to kMin.
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditValueTest,
    ::testing::Values(ValueCase{"5", 1, 999, 5}, ValueCase{"-7", 1, 999, -7}, ValueCase{"+12", 1, 999, 12},
        ValueCase{"0005", 1, 999, 5},
        // Reading does not limit.
        ValueCase{"1234", 1, 999, 1234},
        // Not a whole number: MinValue.
        ValueCase{"", 3, 999, 3}, ValueCase{"abc", 3, 999, 3}, ValueCase{"1.5", 3, 999, 3}, ValueCase{"1,5", 3, 999, 3},
        ValueCase{"-", 3, 999, 3}, ValueCase{"+", 3, 999, 3}, ValueCase{"+-5", 3, 999, 3}, ValueCase{"--5", 3, 999, 3},
        ValueCase{"5-", 3, 999, 3}, ValueCase{"5 ", 3, 999, 3}, ValueCase{"12ž", 3, 999, 3},
        // The ends of 32 bits, and just beyond.
        ValueCase{"2147483647", 1, 999, kMax}, ValueCase{"-2147483648", 1, 999, kMin},
        ValueCase{"2147483648", 1, 999, 1}, ValueCase{"-2147483649", 1, 999, 1},
        ValueCase{"99999999999999999999", 1, 999, 1}));

// --- the limiting step, through setValue

struct LimitCase {
    std::int32_t min, max, value;
    std::int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c)
{
    return os << c.value << " in " << c.min << ".." << c.max;
}

class SpinEditLimitTest : public SpinEditTest, public ::testing::WithParamInterface<LimitCase> {};

// The text starts as "x" so that the test can see whether setValue writes the limited number into
// the box.
TEST_P(SpinEditLimitTest, SetValueShowsTheLimitedValue)
{
    const LimitCase& c = GetParam();
    setUp(c.min, c.max, QStringLiteral("x"));
    // CheckValue is the limiting step alone; setValue must show exactly the number it returns.
    EXPECT_EQ(box_->CheckValue(c.value), c.expected);
    box_->setValue(c.value);
    EXPECT_EQ(box_->text(), QString::number(c.expected));
}

// Tracing the reversed limits: {1, 0, 7} gives 0, since 7 is not below MinValue 1; {1000, 5, 999}
// gives 1000, since 999 is below MinValue 1000.
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditLimitTest,
    ::testing::Values(LimitCase{1, 999, 500, 500}, LimitCase{1, 999, 0, 1}, LimitCase{1, 999, 1000, 999},
        LimitCase{1, 999, 1, 1}, LimitCase{1, 999, 999, 999},
        // MinValue == MaxValue: no limit at all.
        LimitCase{5, 5, -3, -3}, LimitCase{5, 5, 1000, 1000}, LimitCase{0, 0, kMin, kMin},
        // MaxValue below MinValue: below MinValue gives MinValue, anything
        // else MaxValue.
        LimitCase{1, 0, -4, 1}, LimitCase{1, 0, 1, 0}, LimitCase{1, 0, 7, 0}, LimitCase{1000, 5, 999, 1000},
        LimitCase{1000, 5, 1000, 5}));

// The limits change after the text, in the order max 10 then min 50, and the text stays 1234 until
// setValue runs the limiting step over it.
TEST_F(SpinEditTest, SettingALimitLeavesTheTextUntilValueIsSet)
{
    setUp(1, 999, QStringLiteral("1234"));
    box_->setMaxValue(10);
    box_->setMinValue(50);
    EXPECT_EQ(box_->text(), "1234");
    EXPECT_EQ(box_->Value(), 1234);
    box_->setValue(box_->Value());
    EXPECT_EQ(box_->text(), "10"); // 1234 is not below 50, so MaxValue
}

// --- stepping

enum class Step { UpKey, DownKey, UpArrow, DownArrow };

struct StepCase {
    std::int32_t min, max;
    const char* text;
    Step step;
    const char* expected;
};

// The names follow the order of Step's values, since the enum value is used as the index.
std::ostream& operator<<(std::ostream& os, const StepCase& c)
{
    static const char* const names[] = {"Up key", "Down key", "up arrow", "down arrow"};
    return os << names[static_cast<int>(c.step)] << " on \"" << c.text << "\" in " << c.min << ".." << c.max;
}

class SpinEditStepTest : public SpinEditTest, public ::testing::WithParamInterface<StepCase> {};

// Each step works from Value, so an unreadable box steps from MinValue. The result then goes
// through the limiting step. No step may beep, not even one held at a limit.
TEST_P(SpinEditStepTest, StepsThroughTheLimitingStep)
{
    const StepCase& c = GetParam();
    setUp(c.min, c.max, QString::fromUtf8(c.text));
    box_->setFocus();
    // Read before the key or click, so that only beeps caused by this step are counted.
    const int beeps = widgets::BeepCount();
    switch (c.step) {
    case Step::UpKey:
        QTest::keyClick(box_->edit(), Qt::Key_Up);
        break;
    case Step::DownKey:
        QTest::keyClick(box_->edit(), Qt::Key_Down);
        break;
    case Step::UpArrow:
        QTest::mouseClick(box_->upButton(), Qt::LeftButton);
        break;
    case Step::DownArrow:
        QTest::mouseClick(box_->downButton(), Qt::LeftButton);
        break;
    }
    EXPECT_EQ(box_->text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(widgets::BeepCount(), beeps);
}

// With limits 1..10, a Down key on "50" gives 49, which is limited to 10. With limits 0..0 there
// is no limit, yet Up on kMax still gives kMax rather than wrapping to kMin.
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditStepTest,
    ::testing::Values(StepCase{1, 999, "5", Step::UpKey, "6"}, StepCase{1, 999, "5", Step::DownKey, "4"},
        StepCase{1, 999, "5", Step::UpArrow, "6"}, StepCase{1, 999, "5", Step::DownArrow, "4"},
        StepCase{1, 999, "999", Step::UpKey, "999"}, StepCase{1, 999, "1", Step::DownArrow, "1"},
        // An empty or unreadable box steps from MinValue.
        StepCase{1, 999, "", Step::UpArrow, "2"}, StepCase{1, 999, "", Step::DownKey, "1"},
        StepCase{1, 999, "x", Step::UpKey, "2"},
        // A box above a lowered limit keeps its number until stepped.
        StepCase{1, 10, "50", Step::DownKey, "10"}, StepCase{5, 1000, "0", Step::UpArrow, "5"},
        // No limit when MinValue == MaxValue; the ends of 32 bits hold.
        StepCase{1, 1, "1", Step::UpKey, "2"}, StepCase{1, 1, "1", Step::DownArrow, "0"},
        StepCase{0, 0, "2147483647", Step::UpKey, "2147483647"},
        StepCase{0, 0, "-2147483648", Step::DownKey, "-2147483648"},
        // MaxValue below MinValue.
        StepCase{1, 0, "0", Step::UpKey, "0"}, StepCase{1, 0, "5", Step::DownKey, "0"}));

// The arrow is clicked while other_ holds the focus; after the click the box's edit must have the
// focus and show the stepped number.
TEST_F(SpinEditTest, PressingAnArrowPutsTheFocusIntoTheBox)
{
    setUp(1, 999, QStringLiteral("5"));
    other_->setFocus();
    QTest::mouseClick(box_->upButton(), Qt::LeftButton);
    EXPECT_TRUE(box_->edit()->hasFocus());
    EXPECT_EQ(box_->text(), "6");
}

// --- leaving the box

struct LeaveCase {
    std::int32_t min, max;
    const char* text;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const LeaveCase& c)
{
    return os << '"' << c.text << "\" in " << c.min << ".." << c.max;
}

class SpinEditLeaveTest : public SpinEditTest, public ::testing::WithParamInterface<LeaveCase> {};

// The focus goes into the box before its text is set, so leaving it with Tab is what applies the
// limiting step. The text is rewritten only when the limited value differs from Value.
TEST_P(SpinEditLeaveTest, RewritesOnlyWhenTheLimitedValueDiffers)
{
    const LeaveCase& c = GetParam();
    box_->setFocus();
    setUp(c.min, c.max, QString::fromUtf8(c.text));
    QTest::keyClick(box_->edit(), Qt::Key_Tab);
    // If Tab did not move the focus, the box was never left, and the text check below would prove
    // nothing.
    ASSERT_TRUE(other_->hasFocus());
    EXPECT_EQ(box_->text(), QString::fromUtf8(c.expected));
}

// "007" reads as 7, which is within 1..999, so it stays as typed. With limits 1..0 an empty box
// reads as MinValue 1, and 1 is not below MinValue, so the limiting step gives MaxValue 0.
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditLeaveTest,
    ::testing::Values(LeaveCase{1, 999, "0", "1"}, LeaveCase{1, 999, "1000", "999"}, LeaveCase{1, 999, "-3", "1"},
        // Within the limits the text stays as typed.
        LeaveCase{1, 999, "007", "007"}, LeaveCase{1, 999, "+5", "+5"},
        // Not a number reads as MinValue, which needs no limiting: the text
        // stays, and an empty box stays empty.
        LeaveCase{1, 999, "", ""}, LeaveCase{1, 999, "1.5", "1.5"},
        // No limit when MinValue == MaxValue.
        LeaveCase{5, 5, "-100", "-100"},
        // MaxValue below MinValue: even an empty box reads as MinValue,
        // which the limiting step turns into MaxValue.
        LeaveCase{1, 0, "", "0"}, LeaveCase{1, 0, "7", "0"}, LeaveCase{1, 0, "-7", "1"}));

TEST_F(SpinEditTest, SwitchingWindowsIsNotLeavingTheBox)
{
    setUp(1, 999, QStringLiteral("0"));
    box_->setFocus();
    // Losing the focus to another window or to a popup must leave "0" alone. Only a real move to
    // another control, as with the mouse below, limits it to 1.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box_->edit(), &deactivated);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(box_->edit(), &popup);
    EXPECT_EQ(box_->text(), "0");

    other_->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(box_->text(), "1");
}

// --- typed characters

struct KeyCase {
    // The characters typed, the box's text afterwards, and how many of them were refused with a
    // beep.
    const char* typed;
    const char* expected; // text after typing into "1"
    int beeps;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    return os << '"' << c.typed << '"';
}

class SpinEditKeyTest : public SpinEditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SpinEditKeyTest, AcceptsDigitsAndSignsAndRefusesTheRestWithABeep)
{
    const KeyCase& c = GetParam();
    setUp(1, 999, QStringLiteral("1"));
    box_->setFocus();
    // Moves the cursor to the end without selecting, so typed characters follow the "1" instead of
    // replacing it.
    box_->edit()->end(false);
    const int beeps = widgets::BeepCount();
    testsupport::TypeText(box_->edit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(box_->text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(widgets::BeepCount() - beeps, c.beeps);
}

// In "2x3" only the x is refused, with a single beep, and the digits on either side still go in,
// giving "123".
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditKeyTest,
    ::testing::Values(KeyCase{"0123456789", "10123456789", 0}, KeyCase{"+-", "1+-", 0}, KeyCase{"a", "1", 1},
        KeyCase{"T", "1", 1}, KeyCase{" ", "1", 1}, KeyCase{";", "1", 1}, KeyCase{"2x3", "123", 1},
        KeyCase{"ě", "1", 1}));

// The current locale's decimal point is accepted when typed, even though Value reads a text such
// as "1.5" as MinValue.
TEST_F(SpinEditTest, AcceptsTheDecimalSeparator)
{
    setUp(1, 999, QStringLiteral("1"));
    box_->setFocus();
    box_->edit()->end(false);
    const int beeps = widgets::BeepCount();
    testsupport::TypeText(box_->edit(), QLocale().decimalPoint());
    EXPECT_EQ(box_->text(), "1" + QLocale().decimalPoint());
    EXPECT_EQ(widgets::BeepCount(), beeps);
}

// Return and Enter beep once each. Backspace, Home and Delete are not refused: "12" loses its 2,
// the cursor goes to the start, and Delete removes the 1.
TEST_F(SpinEditTest, EnterIsRefusedWithABeepAndControlKeysWork)
{
    setUp(1, 999, QStringLiteral("12"));
    box_->setFocus();
    box_->edit()->end(false);
    const int beeps = widgets::BeepCount();
    QTest::keyClick(box_->edit(), Qt::Key_Return);
    QTest::keyClick(box_->edit(), Qt::Key_Enter);
    EXPECT_EQ(widgets::BeepCount() - beeps, 2);

    QTest::keyClick(box_->edit(), Qt::Key_Backspace);
    QTest::keyClick(box_->edit(), Qt::Key_Home);
    QTest::keyClick(box_->edit(), Qt::Key_Delete);
    EXPECT_EQ(box_->text(), "");
    EXPECT_EQ(widgets::BeepCount() - beeps, 2);
}

TEST_F(SpinEditTest, PastedTextObeysTheSameCharacterRule)
{
    // The editor uses the box's text in a file name: a pasted path must not
    // slip past the rule that typing obeys.
    setUp(1, 999, QStringLiteral("12"));
    box_->setFocus();
    // Everything is selected, so an accepted paste replaces the whole text. The refused "../x"
    // leaves "12" and beeps once.
    box_->edit()->selectAll();
    const int beeps = widgets::BeepCount();
    QApplication::clipboard()->setText(QStringLiteral("../x"));
    box_->edit()->paste();
    EXPECT_EQ(box_->text(), "12");
    EXPECT_EQ(widgets::BeepCount() - beeps, 1);

    // "-7" is made only of characters the rule allows, and it ends up replacing all of "12".
    QApplication::clipboard()->setText(QStringLiteral("-7"));
    box_->edit()->paste();
    EXPECT_EQ(box_->text(), "-7");
}

} // namespace
