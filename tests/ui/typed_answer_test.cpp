// SPDX-License-Identifier: GPL-3.0-or-later
// Typed answers in the drill window: the mode from its context menu, the
// input line, Enter, and how the answer line shows each outcome. A lesson of
// one item fixes the drill's order.
#include "ui/Unit3.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::WriteFile;

namespace {

const QColor kYellow(255, 255, 0);

// What the answer line shows, letter by letter.
struct Shown {
    QString text;
    QString bold;       // "^" under each bold letter
    QString background; // "#" under each letter on a background of its own
    std::vector<QColor> colors;
    std::vector<int> pixels;
};

Shown Look(const widgets::StaticText* line)
{
    Shown shown;
    if (line->textFormat() != Qt::RichText) {
        shown.text = line->text();
        return shown;
    }
    QTextDocument document;
    document.setDefaultFont(line->font());
    document.setHtml(line->text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            shown.text += text;
            const int pixels = format.font().pixelSize() > 0 ? format.font().pixelSize() : line->font().pixelSize();
            for (qsizetype i = 0; i < text.size(); ++i) {
                shown.bold += format.fontWeight() >= QFont::Bold ? u'^' : u' ';
                shown.background += format.background().style() != Qt::NoBrush ? u'#' : u' ';
                shown.colors.push_back(format.foreground().color());
                shown.pixels.push_back(pixels);
            }
        }
    }
    shown.text.replace(QChar::Nbsp, u' ');
    while (shown.bold.endsWith(u' '))
        shown.bold.chop(1);
    while (shown.background.endsWith(u' '))
        shown.background.chop(1);
    return shown;
}

class TypedDrillWindowTest : public testsupport::FormTest {
protected:
    // A course "kurz" whose lesson 1 holds the one item given.
    void MakeLesson(const char* bytes)
    {
        WriteFile(File("dir.txt"), "kurz\r\n");
        fs::create_directory(File("kurz"));
        WriteFile(File("kurz/1.slo"), bytes);
    }

    void Test() { QTest::mouseClick(form->Button5, Qt::LeftButton); }

    static QAction* Mode() { return Form3->TypedModeAction(); }
    static QLineEdit* Input() { return Form3->AnswerInput(); }
    static QWidget* Target() { return Form3->focusWidget() ? Form3->focusWidget() : Form3; }
    static void Type(const QString& text) { testsupport::TypeText(Target(), text); }
    static void Enter() { testsupport::PressKey(Target(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    static bool Marked() { return Form3->Session().Pool().CurrentItem()->marked; }
    static bool Typing() { return Input()->isVisible() && Form3->focusWidget() == Input(); }
};

TEST_F(TypedDrillWindowTest, TheModeIsAMenuCommandRememberedAcrossStarts)
{
    MakeLesson("dog;pes\r\n");
    Start();
    const QList<QAction*> commands = Form3->ContextMenu()->actions();
    ASSERT_EQ(commands.size(), 8); // then a separator, the four grades and the hint
    EXPECT_EQ(commands[0], Form3->SaveMarkedAction());
    EXPECT_EQ(commands[1], Mode());
    EXPECT_EQ(commands[7], Form3->HintAction());
    EXPECT_EQ(Mode()->text(), QStringLiteral("Psát odpověď"));
    EXPECT_TRUE(Mode()->isCheckable());
    EXPECT_FALSE(Mode()->isChecked()); // off until the user turns it on

    // Off: the flash card as ever, Enter does nothing.
    Test();
    EXPECT_FALSE(Input()->isVisible());
    Enter();
    EXPECT_EQ(Form3->st2->text(), QString());
    Type(QStringLiteral(" "));
    EXPECT_EQ(Form3->st2->text(), QStringLiteral("dog"));

    // On in the middle of a revealed card: the next card asks for typing.
    Mode()->trigger();
    EXPECT_FALSE(Input()->isVisible());
    Type(QStringLiteral("p"));
    EXPECT_TRUE(Typing());
    EXPECT_EQ(Input()->geometry(), Form3->st2->geometry());
    EXPECT_EQ(Input()->font(), Form3->st2->font());
    EXPECT_EQ(Form3->st2->text(), QString());

    // Shift+F10 opens the window's menu, not the input line's.
    testsupport::PressKey(Target(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(Form3->ContextMenu()->isVisible());
    Form3->ContextMenu()->close();
    EXPECT_EQ(Input()->text(), QString());

    // Still on after a restart.
    form.reset();
    Start();
    EXPECT_TRUE(Mode()->isChecked());
    Test();
    EXPECT_TRUE(Typing());

    // Off again while an answer is awaited: the card goes back to hidden.
    Mode()->trigger();
    EXPECT_FALSE(Input()->isVisible());
    form.reset();
    Start();
    EXPECT_FALSE(Mode()->isChecked());
}

TEST_F(TypedDrillWindowTest, EachOutcomeShowsOnTheAnswerLine)
{
    // Czech questions: the answer is the English side.
    MakeLesson("good spot;dobr\xE9 m\xEDsto\r\n");
    Start();
    Mode()->trigger();

    struct Case {
        const char* typed;
        QString text;
        QString bold;
        QColor color; // of the letters not bold
        bool marked;
    };
    const QColor green(0, 128, 0);
    const QColor orange(214, 110, 0);
    const Case cases[] = {
        {"Good  spot.", QStringLiteral("good spot"), QString(), green, false},
        {"bad spit", QStringLiteral("good spot  bad spit"), QStringLiteral("^^^    ^"), Qt::black, true},
        {"goad spot", QStringLiteral("Skoro good spot"), QStringLiteral("        ^"), orange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Test();
        ASSERT_TRUE(Typing());
        EXPECT_EQ(Form3->ST1->text(), QStringLiteral("dobré místo"));
        // Letters and the space bar are the input's, not commands.
        Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(Input()->text(), QString::fromLatin1(c.typed));
        EXPECT_FALSE(Form3->Session().Revealed());
        EXPECT_FALSE(Form3->BitBtn2->isEnabled());

        Enter();
        EXPECT_FALSE(Input()->isVisible());
        EXPECT_TRUE(Form3->BitBtn2->isEnabled());
        const Shown shown = Look(Form3->st2);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.bold, c.bold);
        // The differing letters stand on a background.
        EXPECT_EQ(shown.background, QString(c.bold).replace(u'^', u'#'));
        for (qsizetype i = 0; i < QStringLiteral("good spot").size(); ++i) {
            const qsizetype at = i + c.text.indexOf(QStringLiteral("good spot"));
            const bool bold = at < shown.bold.size() && shown.bold[at] == u'^';
            // The differing letters of a wrong answer are red.
            EXPECT_EQ(shown.colors[at], bold && c.marked ? QColor(204, 0, 0) : c.color) << at;
        }
        if (c.marked) { // what was typed, smaller, after the answer
            EXPECT_LT(shown.pixels.back(), shown.pixels.front());
        }
        EXPECT_EQ(Marked(), c.marked);
        EXPECT_EQ(Form3->st2->color() == kYellow, c.marked);
    }

    // Nearly right: the space bar marks it as on any card.
    EXPECT_TRUE(Form3->isVisible());
    Type(QStringLiteral(" "));
    EXPECT_TRUE(Marked());
    EXPECT_EQ(Form3->st2->color(), kYellow);
}

// A wrong answer too long for one line goes on two, the answer over what was
// typed, both in one font that the line's height holds twice; a mark that
// differs shows on its background. A short one stays on one line.
TEST_F(TypedDrillWindowTest, ALongWrongAnswerWrapsBeforeItShrinks)
{
    MakeLesson("a mother-in-law who lives with the family of her son;tchyn\xEC\r\n");
    Start();
    Mode()->trigger();
    struct Case {
        const char* typed;
        bool wrapped;
    };
    const Case cases[] = {
        {"a mother in law who lives with the family of his daughter", true},
        {"a mother in law who lives with the family of her son and his dog", true},
        {"mother", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Test();
        Type(QString::fromLatin1(c.typed));
        Enter();
        const Shown shown = Look(Form3->st2);
        const QString expected = QStringLiteral("a mother-in-law who lives with the family of her son");
        ASSERT_TRUE(shown.text.startsWith(expected)) << shown.text.toStdString();
        if (c.wrapped) {
            EXPECT_EQ(shown.text, expected + QChar::LineSeparator + QString::fromLatin1(c.typed));
            QTextDocument lines;
            lines.setDocumentMargin(0);
            lines.setDefaultFont(Form3->st2->font());
            lines.setHtml(Form3->st2->text());
            EXPECT_LE(lines.size().height(), Form3->st2->contentsRect().height());
            EXPECT_EQ(*std::min_element(shown.pixels.begin(), shown.pixels.end()), Form3->st2->font().pixelSize());
            EXPECT_GE(Form3->st2->font().pixelSize(), 8);
        } else {
            EXPECT_FALSE(shown.text.contains(QChar::LineSeparator));
        }
        EXPECT_EQ(shown.background, QString(shown.bold).replace(u'^', u'#'));
        EXPECT_TRUE(shown.background.contains(u'#'));
    }
}

TEST_F(TypedDrillWindowTest, AWrongAnswerComesBackInARepeatPassAndARightOneEndsTheDrill)
{
    MakeLesson("dog;pes\r\n");
    Start();
    Mode()->trigger();
    Test();
    ASSERT_TRUE(Typing());
    Enter(); // nothing typed: wrong, and revealed
    EXPECT_EQ(Look(Form3->st2).text, QStringLiteral("dog  "));
    EXPECT_EQ(Look(Form3->st2).bold, QStringLiteral("^^^"));
    EXPECT_TRUE(Marked());

    Enter(); // on
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->st3->text(), QStringLiteral("1"));
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("1"));
    EXPECT_FALSE(Marked());
    ASSERT_TRUE(Typing());
    EXPECT_EQ(Input()->text(), QString());

    Type(QStringLiteral("dog"));
    Enter();
    EXPECT_EQ(Look(Form3->st2).text, QStringLiteral("dog"));
    EXPECT_FALSE(Marked());
    // After the check the drill's keys are as ever: back, then on.
    Type(QStringLiteral("p"));
    ASSERT_TRUE(Typing());
    Type(QStringLiteral("dog"));
    Enter();
    Type(QStringLiteral("d"));
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(TypedDrillWindowTest, CzechAnswersAreComparedAsTheLessonHoldsThem)
{
    MakeLesson("cat;ko\xE8ka\r\n");
    Start();
    Mode()->trigger();
    QRadioButton* english = form->RG3->button(1); // "Anglicky": the answer is the Czech side
    QTest::mouseClick(english, Qt::LeftButton, {}, QPoint(8, english->height() / 2));
    // As typed on a Czech keyboard, and with the háček as a combining mark.
    for (const QString& typed : {QStringLiteral("kočka"), QStringLiteral("koc\u030Cka")}) {
        Test();
        ASSERT_TRUE(Typing());
        Type(typed);
        Enter();
        EXPECT_EQ(Look(Form3->st2).text, QStringLiteral("kočka"));
        EXPECT_EQ(Form3->Session().Checked()->outcome, drill::TypedOutcome::Right);
    }
}

} // namespace
