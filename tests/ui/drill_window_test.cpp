// SPDX-License-Identifier: GPL-3.0-or-later
// The drill window, driven from the main window's "Test" through real clicks
// and keys.
#include "ui/DrillPictures.h"
#include "speech/Voice.h"
#include "ui/Unit3.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QWindow>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using testsupport::WriteFile;

namespace {

const QColor kYellow(255, 255, 0);
const char* const kCourse = "kurz";

class DrillWindowTest : public testsupport::FormTest {
protected:
    // Writes a course "kurz" listed in dir.txt with the given lesson files.
    void MakeCourse(std::initializer_list<std::pair<const char*, const char*>> lessons)
    {
        WriteFile(File("dir.txt"), std::string(kCourse) + "\r\n");
        fs::create_directory(File(kCourse));
        for (const auto& [name, bytes] : lessons)
            WriteFile(File(std::string(kCourse) + "/" + name), bytes);
    }

    // Starts the program and a drill of lesson 1, both kinds.
    TForm3& StartDrill()
    {
        Start();
        Test();
        return *Form3;
    }

    void Test() { QTest::mouseClick(form->Button5, Qt::LeftButton); }

    // A key as the drill window receives it: at the control that has the focus.
    static void Key(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        testsupport::PressKey(Target(), key, modifiers, text);
    }
    static void Char(char c) { testsupport::TypeChar(Target(), QLatin1Char(c)); }
    static QWidget* Target() { return Form3->focusWidget() ? Form3->focusWidget() : Form3; }

    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void ChooseDirection(int index)
    {
        QRadioButton* item = form->RG3->button(index);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
        ASSERT_EQ(form->RG3->ItemIndex(), index);
    }

    struct View {
        QString question, answer, position, total;
        bool yellow;
        bool nextEnabled;
        bool visible;
    };
    static View Look()
    {
        return {Form3->ST1->text(), Form3->st2->text(), Form3->st3->text(), Form3->st4->text(),
            Form3->st2->color() == kYellow, Form3->BitBtn2->isEnabled(), Form3->isVisible()};
    }
    static void ExpectHidden(const View& view, const QString& position, const QString& total)
    {
        EXPECT_EQ(view.answer, QString());
        EXPECT_EQ(Form3->st2->color(), widgets::ButtonFace());
        EXPECT_EQ(view.position, position);
        EXPECT_EQ(view.total, total);
        EXPECT_FALSE(view.nextEnabled);
    }
    // The repeat mark of the item on show, as the pool holds it.
    static std::string Mark() { return Form3->Session().Pool().CurrentItem()->marked ? "x" : ""; }
};

// Czech side -> English side of the three-item lesson below.
const std::map<QString, QString> kThree = {
    {QStringLiteral("pes"), QStringLiteral("dog")},
    {QStringLiteral("dům"), QStringLiteral("house")},
    {QStringLiteral("kočka"), QStringLiteral("cat")},
};
// The same in Windows-1250.
const char* const kThreeFile = "dog;pes\r\nhouse;d\xF9m\r\ncat;ko\xE8ka\r\n";

TEST_F(DrillWindowTest, DesignedWindowSettledAndFixed)
{
    Start();
    TForm3& drill = *Form3;
    ASSERT_NE(Form3, nullptr);
    EXPECT_FALSE(drill.isVisible());
    EXPECT_EQ(drill.parentWidget(), form.get());
    EXPECT_TRUE(drill.isWindow());
    EXPECT_EQ(drill.windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(drill.pos(), QPoint(583, 164));

    drill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drill));
    // Fitted: everything moved up by 2; the lines 15 narrower than the
    // outer width, and never wider than the rest of the content.
    EXPECT_EQ(drill.size(), QSize(455, 96));
    const int line = std::min(455, drill.frameGeometry().width() - 15);
    struct Expected {
        const char* name;
        QRect geometry;
    };
    const Expected controls[] = {
        {"ST1", {0, 0, line, 24}},
        {"st2", {0, 26, line, 24}},
        {"st3", {355, 55, 44, 24}},
        {"st4", {411, 55, 44, 24}},
        {"BitBtn1", {8, 54, 42, 42}},
        {"BitBtn2", {64, 54, 42, 42}},
        {"BitBtn3", {168, 54, 49, 41}},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        auto* control = drill.findChild<QWidget*>(QString::fromLatin1(expected.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), expected.geometry);
        EXPECT_TRUE(control->isVisible());
        EXPECT_EQ(control->font().pixelSize(), widgets::DesignFont(12, true).pixelSize());
        EXPECT_TRUE(control->font().bold());
    }

    // The user cannot resize it, nor can the program.
    EXPECT_EQ(drill.minimumSize(), QSize(455, 96));
    EXPECT_EQ(drill.maximumSize(), QSize(455, 96));
    drill.resize(600, 200);
    EXPECT_EQ(drill.size(), QSize(455, 96));
    EXPECT_EQ(drill.ST1->width(), line);
    // Nor a window manager that ignores the fixed size.
    drill.windowHandle()->resize(600, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drill.windowHandle()->size() == QSize(455, 96); }));
    EXPECT_EQ(drill.size(), QSize(455, 96));
    EXPECT_EQ(drill.ST1->width(), line);

    // Texts, alignment, cursors, hints and the start state.
    for (widgets::StaticText* text : {drill.ST1, drill.st2, drill.st3, drill.st4}) {
        EXPECT_EQ(text->text(), QString());
        EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(drill.ST1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(drill.st2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(drill.st3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(drill.st4->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(drill.st2->color(), widgets::ButtonFace());
    EXPECT_EQ(drill.ST1->toolTip(), QString());
    EXPECT_EQ(drill.st2->toolTip(),
        QStringLiteral("Kliknutím nebo mezerníkem se zobrazí text\r\n"
                       "Dalším kliknutím nebo mezerníkem  se označí věta pro "
                       "opakované zkoušení."));
    EXPECT_EQ(drill.st3->toolTip(), QStringLiteral("Aktuální otázka"));
    EXPECT_EQ(drill.st4->toolTip(), QStringLiteral("Celkový počet otázek"));
    EXPECT_EQ(drill.ST1->cursor().shape(), Qt::ArrowCursor);
    for (QWidget* hand : {static_cast<QWidget*>(drill.st2), static_cast<QWidget*>(drill.BitBtn1),
             static_cast<QWidget*>(drill.BitBtn2), static_cast<QWidget*>(drill.BitBtn3)})
        EXPECT_EQ(hand->cursor().shape(), Qt::PointingHandCursor);
    for (QPushButton* button : {drill.BitBtn1, drill.BitBtn2, drill.BitBtn3}) {
        EXPECT_EQ(button->text(), QString());
        EXPECT_EQ(button->toolTip(), QString());
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_TRUE(drill.BitBtn1->isEnabled());
    EXPECT_FALSE(drill.BitBtn2->isEnabled());
    EXPECT_TRUE(drill.BitBtn3->isEnabled());
    EXPECT_EQ(drill.BitBtn1->nextInFocusChain(), drill.BitBtn2);
    EXPECT_EQ(drill.BitBtn2->nextInFocusChain(), drill.BitBtn3);

    // Closing only hides.
    drill.close();
    EXPECT_FALSE(drill.isVisible());
    EXPECT_EQ(Form3, &drill);
}

TEST_F(DrillWindowTest, LongTextsShowWholeInASmallerFontWithinTheFittedWindow)
{
    const std::string phrase = "Excuse me, could you tell me how to get to the railway station, please?";
    const std::string czech = "Promi\xf2te, jak se dostanu na n\xe1"
                              "dra\x9e\xed, pros\xedm?";
    MakeCourse({{"1.fra", (phrase + ";" + czech + "\r\n").c_str()}});
    Start();
    form->RG3->setItemIndex(1); // English questions
    Test();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3));
    const QSize fitted = Form3->size();
    const QRect line = Form3->ST1->geometry();
    EXPECT_EQ(Look().question, QString::fromStdString(phrase));
    EXPECT_LT(Form3->ST1->font().pixelSize(), widgets::DesignFont(12, true).pixelSize());
    EXPECT_GE(Form3->ST1->font().pixelSize(), widgets::DesignFont(8, true).pixelSize());
    Char(' ');
    EXPECT_EQ(Look().answer, QStringLiteral("Promiňte, jak se dostanu na nádraží, prosím?"));
    EXPECT_EQ(Form3->st2->font().pixelSize(), widgets::DesignFont(12, true).pixelSize()); // it fits as designed
    EXPECT_EQ(Form3->size(), fitted);
    EXPECT_EQ(Form3->ST1->geometry(), line);
}

TEST_F(DrillWindowTest, ArrowTilesAreOneTileTurnedHalfAround)
{
    const QImage previous = ui::PreviousPicture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage next = ui::NextPicture().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(previous.size(), QSize(32, 32));
    EXPECT_EQ(next, previous.mirrored(true, true));
    const QColor maroon(64, 0, 0);
    // Edges: maroon top and left, white bottom and right; grey ground.
    EXPECT_EQ(previous.pixelColor(16, 0), maroon);
    EXPECT_EQ(previous.pixelColor(0, 16), maroon);
    EXPECT_EQ(previous.pixelColor(16, 31), QColor(Qt::white));
    EXPECT_EQ(previous.pixelColor(31, 16), QColor(Qt::white));
    EXPECT_EQ(previous.pixelColor(5, 5), QColor(192, 192, 192));
    // The triangle points left: its tip row is filled left of its base only.
    EXPECT_EQ(previous.pixelColor(11, 16), maroon);
    EXPECT_EQ(previous.pixelColor(24, 16), QColor(192, 192, 192));
    EXPECT_EQ(previous.pixelColor(20, 9), maroon);
    EXPECT_EQ(previous.pixelColor(11, 9), QColor(192, 192, 192));

    const QImage speak = ui::SpeakPicture().toImage();
    EXPECT_EQ(speak.size(), QSize(32, 32));
    EXPECT_EQ(speak.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(DrillWindowTest, ThreeItemsEachOnceThenThePassEnds)
{
    MakeCourse({{"1.slo", kThreeFile}});
    StartDrill();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Messages(widgets::DialogKind::Error).empty());

    std::set<QString> asked;
    for (int position = 1; position <= 3; ++position) {
        SCOPED_TRACE(position);
        const View before = Look();
        ExpectHidden(before, QString::number(position), QStringLiteral("3"));
        ASSERT_EQ(kThree.count(before.question), 1u) << before.question.toStdString();
        asked.insert(before.question);
        Click(Form3->st2);
        const View after = Look();
        EXPECT_EQ(after.question, before.question);
        EXPECT_EQ(after.answer, kThree.at(before.question));
        EXPECT_FALSE(after.yellow);
        EXPECT_TRUE(after.nextEnabled);
        Click(Form3->BitBtn2);
    }
    EXPECT_EQ(asked.size(), 3u);
    // Nothing marked: the step forward from position 3 ended the drill.
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(DrillWindowTest, MarkedItemsComeBackInARepeatPassUntilNoneIsMarked)
{
    MakeCourse({{"1.slo", "dog;pes\r\n"}});
    StartDrill();
    ExpectHidden(Look(), "1", "1");
    EXPECT_EQ(Look().question, QStringLiteral("pes"));
    Char(' ');
    Char(' ');
    EXPECT_TRUE(Look().yellow);
    Char('d');
    // The repeat pass: the same item, unmarked, answer hidden.
    ASSERT_TRUE(Form3->isVisible());
    ExpectHidden(Look(), "1", "1");
    EXPECT_EQ(Look().question, QStringLiteral("pes"));
    EXPECT_EQ(Mark(), "");
    Char('o');
    EXPECT_EQ(Look().answer, QStringLiteral("dog"));
    Char('d');
    EXPECT_FALSE(Form3->isVisible());

    // Of three, the two marked ones come back, unmarked, in a pass of two.
    MakeCourse({{"1.slo", kThreeFile}});
    Test();
    std::set<QString> marked;
    for (int position = 1; position <= 3; ++position) {
        const QString question = Look().question;
        Char(' ');
        if (position != 2) {
            Char(' ');
            marked.insert(question);
        }
        Char('D');
    }
    ASSERT_TRUE(Form3->isVisible());
    std::set<QString> repeated;
    for (int position = 1; position <= 2; ++position) {
        ExpectHidden(Look(), QString::number(position), "2");
        repeated.insert(Look().question);
        Char(' ');
        EXPECT_FALSE(Look().yellow);
        EXPECT_EQ(Mark(), "");
        Char('d');
    }
    EXPECT_EQ(repeated, marked);
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(DrillWindowTest, NextWaitsForTheAnswerWhilePreviousAlwaysWorks)
{
    MakeCourse({{"1.slo", kThreeFile}});
    StartDrill();
    const QString first = Look().question;
    Char(' ');
    Click(Form3->BitBtn2);
    const QString second = Look().question;
    ASSERT_EQ(Look().position, "2");

    // Answer hidden: the next button, the right arrow and "D"/"d" do nothing;
    // nor do keys the window does not know.
    Click(Form3->BitBtn2);
    Key(Qt::Key_Right);
    Char('d');
    Char('D');
    Key(Qt::Key_Return, "\r");
    Key(Qt::Key_Up);
    Char('x');
    Char('t');
    EXPECT_EQ(Look().position, "2");
    EXPECT_EQ(Look().question, second);
    EXPECT_EQ(Look().answer, QString());

    // The previous button, the left arrow (whatever the modifiers) and "P"/"p".
    Click(Form3->BitBtn1);
    EXPECT_EQ(Look().position, "1");
    EXPECT_EQ(Look().question, first);
    // At position 1, previous shows the same item again, hidden.
    for (auto step : {+[] { Key(Qt::Key_Left, {}, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier); },
             +[] { Char('p'); }, +[] { Char('P'); }, +[] { Click(Form3->BitBtn1); }}) {
        Char(' ');
        Char(' ');
        ASSERT_TRUE(Look().nextEnabled);
        step();
        ExpectHidden(Look(), "1", "3");
        EXPECT_EQ(Look().question, first);
    }

    // Revealed, the right arrow steps on whatever the modifiers, and so do
    // "d" and "D"; left steps back.
    Char(' ');
    Key(Qt::Key_Right, {}, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Look().position, "2");
    Key(Qt::Key_Left, {}, Qt::ControlModifier);
    EXPECT_EQ(Look().position, "1");
    Char(' ');
    Char('d');
    EXPECT_EQ(Look().position, "2");
    Char('o');
    Char('D');
    EXPECT_EQ(Look().position, "3");
}

TEST_F(DrillWindowTest, MarkTogglesWithItsColour)
{
    MakeCourse({{"1.slo", kThreeFile}});
    StartDrill();
    const QString question = Look().question;
    // A focused button does not act on the window's keys as well.
    Form3->BitBtn1->setFocus();
    ASSERT_EQ(Form3->focusWidget(), Form3->BitBtn1);
    Click(Form3->st2);
    EXPECT_EQ(Look().answer, kThree.at(question));
    EXPECT_FALSE(Look().yellow);
    EXPECT_EQ(Mark(), "");
    // Each further action on the shown answer toggles mark and colour.
    const std::string marks[] = {"x", "", "x", "", "x"};
    bool yellow = false;
    int i = 0;
    for (auto action : {+[] { Click(Form3->st2); }, +[] { Char(' '); }, +[] { Char('o'); }, +[] { Char('O'); },
             +[] { Click(Form3->st2); }}) {
        action();
        yellow = !yellow;
        EXPECT_EQ(Look().yellow, yellow);
        EXPECT_EQ(Form3->st2->color(), yellow ? kYellow : widgets::ButtonFace());
        EXPECT_EQ(Mark(), marks[i++]);
        EXPECT_TRUE(Look().nextEnabled);
        EXPECT_EQ(Look().answer, kThree.at(question));
    }
}

TEST_F(DrillWindowTest, MarkedItemReachedAgainShowsPlainAndTheNextActionClearsIt)
{
    MakeCourse({{"1.slo", kThreeFile}});
    StartDrill();
    const QString first = Look().question;
    Char(' ');
    Char(' ');
    ASSERT_TRUE(Look().yellow);
    Char('d');
    Char('p');
    EXPECT_EQ(Look().question, first);
    ExpectHidden(Look(), "1", "3");
    EXPECT_EQ(Mark(), "x");
    Char(' ');
    EXPECT_FALSE(Look().yellow);
    EXPECT_EQ(Mark(), "x");
    Char(' ');
    EXPECT_FALSE(Look().yellow);
    EXPECT_EQ(Mark(), "");
    Char(' ');
    EXPECT_TRUE(Look().yellow);
    EXPECT_EQ(Mark(), "x");
}

TEST_F(DrillWindowTest, TestAgainRebuildsFromTheOptionsOfTheMoment)
{
    MakeCourse({{"1.slo", kThreeFile}, {"2.fra", "one;jedna\r\ntwo;dva\r\n"}, {"2.slo", "sun;slunce\r\n"}});
    StartDrill();
    Char(' ');
    Char('d');
    Char(' ');
    Char(' ');
    ASSERT_EQ(Look().position, "2");
    ASSERT_TRUE(Look().yellow);

    // Lesson 2, phrases only, in English; "t" typed in the main window.
    form->ELe1->setText(QStringLiteral("2"));
    QTest::mouseClick(form->RG2->button(1), Qt::LeftButton, {}, QPoint(8, form->RG2->button(1)->height() / 2));
    ChooseDirection(1);
    Form3->hide();
    Type(form->Button7, "t");
    ASSERT_TRUE(Form3->isVisible());
    ExpectHidden(Look(), "1", "2");
    EXPECT_TRUE(Look().question == "one" || Look().question == "two") << Look().question.toStdString();
    EXPECT_EQ(Mark(), "");

    // A range of lessons, both kinds, while the answer is shown.
    Char(' ');
    form->RG1->setItemIndex(1);
    form->ELe1->setText(QStringLiteral("1"));
    form->Ele2->setText(QStringLiteral("2"));
    QTest::mouseClick(form->RG2->button(2), Qt::LeftButton, {}, QPoint(8, form->RG2->button(2)->height() / 2));
    Test();
    ExpectHidden(Look(), "1", "6");
    EXPECT_TRUE(Form3->isVisible());
}

TEST_F(DrillWindowTest, DirectionIsReadAtEachShowingAndRevealing)
{
    MakeCourse({{"1.slo", "dog;pes\r\nhouse;d\xF9m\r\n"}});
    StartDrill();
    const QString czech = Look().question;
    ASSERT_TRUE(czech == "pes" || czech == QStringLiteral("dům"));
    // Switched between showing and revealing: the reveal shows the same side
    // as the question line.
    ChooseDirection(1);
    EXPECT_EQ(Look().question, czech);
    Char(' ');
    EXPECT_EQ(Look().answer, czech);
    // The next showing asks in English.
    Char('d');
    const QString english = Look().question;
    EXPECT_TRUE(english == "dog" || english == "house");
    Char(' ');
    EXPECT_EQ(Look().answer, english == "dog" ? QStringLiteral("pes") : QStringLiteral("dům"));
    // Back to Czech through the previous action.
    ChooseDirection(0);
    Char('p');
    EXPECT_EQ(Look().question, czech);
}

TEST_F(DrillWindowTest, EmptyOrderOpensAndTheFirstStepEndsIt)
{
    struct Case {
        const char* name;
        QString course;
    };
    const Case cases[] = {
        {"no lesson file", QStringLiteral("kurz")},
        {"missing course folder", QStringLiteral("novy")},
        {"empty course box", QString()},
    };
    MakeCourse({{"2.slo", "dog;pes\r\n"}});
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->CB1->setEditText(c.course);
        const auto entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        Test();
        ASSERT_TRUE(Form3->isVisible());
        const View view = Look();
        EXPECT_EQ(view.question, QString());
        ExpectHidden(view, "1", "0");
        Char(' ');
        EXPECT_EQ(Look().answer, QString());
        EXPECT_TRUE(Look().nextEnabled);
        Char(' ');
        EXPECT_TRUE(Look().yellow);
        Click(Form3->st2);
        EXPECT_FALSE(Look().yellow);
        Click(Form3->BitBtn3); // nothing to speak
        Click(Form3->BitBtn2);
        EXPECT_FALSE(Form3->isVisible());
        // The drill only reads: no folder is made for a missing course.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), entries);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(DrillWindowTest, UnreadableLessonIsReportedAndTheDrillStaysAsItWas)
{
    MakeCourse({{"2.slo", kThreeFile}});
    fs::create_directory(File("kurz/1.slo"));
    Start();
    // Hidden window: the report, and the window stays hidden.
    Test();
    EXPECT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    EXPECT_FALSE(Form3->isVisible());

    // A drill under way keeps its order and position.
    form->ELe1->setText(QStringLiteral("2"));
    Test();
    ASSERT_TRUE(Form3->isVisible());
    Char(' ');
    Char('d');
    const View before = Look();
    form->ELe1->setText(QStringLiteral("1"));
    Test();
    EXPECT_EQ(Messages(widgets::DialogKind::Error).size(), 2u);
    const View after = Look();
    EXPECT_EQ(after.position, "2");
    EXPECT_EQ(after.total, "3");
    EXPECT_EQ(after.question, before.question);
    Char(' ');
    EXPECT_EQ(Look().answer, kThree.at(before.question));
}

TEST_F(DrillWindowTest, TheSpeakButtonSendsTheEnglishSideAsUtf8)
{
    MakeCourse({{"1.slo", "caf\xe9;kav\xe1rna\r\n"}});
    StartDrill();
    ASSERT_TRUE(Form3->isVisible());
    Click(Form3->BitBtn3); // the Czech question shown
    Char(' ');
    Click(Form3->BitBtn3); // the answer shown too
    EXPECT_EQ(speechLog->spoken, (std::vector<std::string>{"caf\xc3\xa9", "caf\xc3\xa9"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(DrillWindowTest, WithoutASpeechEngineTheSpeakButtonReportsEachTime)
{
    MakeCourse({{"1.slo", "dog;pes\r\n;nic\r\n"}});
    // The engine is taken: the drill window cannot make its voice.
    speech::SetVoiceMaker([]() -> std::unique_ptr<speech::Voice> {
        throw speech::SpeechError(speech::SpeechError::Failure::InUse, "another voice holds the engine");
    });
    Start();
    // The engine is started on a worker once the event loop runs; its failure
    // is reported when it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Messages(widgets::DialogKind::Error).size() == 1u; }));
    Test();
    ASSERT_TRUE(Form3->isVisible());
    // The item without an English side speaks nothing and says nothing; the
    // other one is spoken in either direction, answer shown or not.
    int expected = 1;
    for (int step = 0; step < 2; ++step) {
        const bool silent = Look().question == QStringLiteral("nic");
        Click(Form3->BitBtn3);
        if (!silent)
            ++expected;
        ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), static_cast<std::size_t>(expected));
        if (!silent) {
            EXPECT_TRUE(Messages(widgets::DialogKind::Error).back().startsWith(QStringLiteral("Hlasový výstup není")));
            Char(' ');
            Click(Form3->BitBtn3);
            ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), static_cast<std::size_t>(++expected));
        } else {
            Char(' ');
        }
        Char('d');
    }
    // Nothing else changed: the drill ran its pass to the end.
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(DrillWindowTest, ContextMenuKeepsTheMarkedItemsAsNewLessons)
{
    MakeCourse({{"1.slo", kThreeFile}, {"1.fra", "Good morning;Dobr\xE9 r\xE1no\r\n"}});
    Start();
    Test();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3)); // a right-click goes through the window
    QMenu* menu = Form3->ContextMenu();
    QAction* save = Form3->SaveMarkedAction();
    // Through the window, as the platform delivers it: the right button then
    // asks for a context menu.
    const auto rightClick = [](QWidget* where) {
        const QPoint at = where->mapTo(Form3, where->rect().center());
        QTest::mouseClick(Form3->windowHandle(), Qt::RightButton, {}, at);
    };
    const auto choose = [&] {
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
        EXPECT_FALSE(menu->isVisible());
    };

    // Nothing marked: the command is there, disabled.
    rightClick(Form3->ST1);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(save->text(), QStringLiteral("Uložit označené jako novou lekci"));
    EXPECT_FALSE(save->isEnabled());
    Key(Qt::Key_Space, QStringLiteral(" ")); // the open menu takes the keys
    EXPECT_EQ(Look().answer, QString());
    menu->hide();

    // Every item of the pass marked, then saved: words and phrases apart.
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            Char('d');
        Char(' ');
        Char(' ');
    }
    const View before = Look();
    ASSERT_TRUE(before.yellow);
    rightClick(Form3->st2);
    EXPECT_TRUE(save->isEnabled());
    choose();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Uloženo do kurzu kurz jako lekce 2 (slovíčka) a 2 (fráze).")});
    EXPECT_EQ(testsupport::ReadFile(File("kurz/2.slo")), kThreeFile); // in lesson and line order
    EXPECT_EQ(testsupport::ReadFile(File("kurz/2.fra")), "Good morning;Dobr\xE9 r\xE1no\r\n");
    EXPECT_EQ(form->st1->text(), QStringLiteral("2")); // counted again
    EXPECT_EQ(form->ST2->text(), QStringLiteral("2"));
    // The drill goes on, marks and all.
    EXPECT_TRUE(Form3->isVisible());
    const View after = Look();
    EXPECT_EQ(after.question, before.question);
    EXPECT_EQ(after.position, QStringLiteral("4"));
    EXPECT_TRUE(after.yellow);
    EXPECT_EQ(Form3->Session().Pool().MarkedCount(), 4);

    // One kind only: its number alone.
    shown.clear();
    Char('d'); // the repeat pass of the four
    Char(' ');
    Char(' ');
    const bool phrase = Form3->Session().Pool().CurrentItem()->kind == storage::LessonKind::Phrases;
    rightClick(Form3);
    choose();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Uloženo do kurzu kurz jako lekce 3.")});
    EXPECT_EQ((phrase ? form->ST2 : form->st1)->text(), QStringLiteral("3"));
    EXPECT_EQ((phrase ? form->st1 : form->ST2)->text(), QStringLiteral("2"));
}

TEST_F(DrillWindowTest, MarkedItemsStayWithTheDrillsCourseWhateverTheBoxHoldsNow)
{
    MakeCourse({{"1.slo", "dog;pes\r\n"}});
    StartDrill();
    Char(' ');
    Char(' ');
    // A course name half typed in the main window meanwhile.
    form->CB1->setFocus();
    form->CB1->lineEdit()->selectAll();
    testsupport::TypeText(form->CB1->lineEdit(), QStringLiteral("Ji"));
    ASSERT_EQ(form->CB1->currentText(), QStringLiteral("Ji"));
    Form3->SaveMarkedAction()->trigger();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Uloženo do kurzu kurz jako lekce 2.")});
    EXPECT_EQ(testsupport::ReadFile(File("kurz/2.slo")), "dog;pes\r\n");
    EXPECT_FALSE(testsupport::Exists(File("Ji")));
    EXPECT_EQ(form->st1->text(), QStringLiteral("0")); // the main window counts the box's course
}

} // namespace
