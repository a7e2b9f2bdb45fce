// SPDX-License-Identifier: GPL-3.0-or-later
// The drill window on its own, without the main window: it is handed its
// options (and the language chosen meanwhile), keeps the course it was started on
// and reports lessons it saved through its signal.
#include "ui/Unit3.h"
#include "speech/Voice.h"
#include "support/GuiHelpers.h"
#include "support/RecordingVoice.h"
#include "support/TempDir.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class DrillAloneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every request is recorded in shown. Questions take the next answer from the answers
        // queue, while other kinds, and questions asked once the queue is empty, get true.
        widgets::SetDialogResponder([this](const widgets::DialogRequest& request) {
            shown.push_back(request);
            if (request.kind != widgets::DialogKind::Question || answers.empty())
                return true;
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Each voice writes to a log nobody reads, so nothing reaches a sound device.
        speech::SetVoiceMaker(
            [] { return std::make_unique<testsupport::RecordingVoice>(std::make_shared<testsupport::SpeechLog>()); });
        drill = std::make_unique<TForm3>(nullptr);
    }

    // The drill is destroyed before the dialog and voice hooks are cleared.
    void TearDown() override
    {
        drill.reset();
        widgets::SetDialogResponder({});
        speech::SetVoiceMaker({});
    }

    static void MakeLessons(const std::string& course, std::initializer_list<std::pair<const char*, const char*>> files)
    {
        // Paths are relative to the temporary folder, which the fixture made the current folder.
        fs::create_directories(course);
        for (const auto& [name, bytes] : files)
            WriteFile(course + "/" + name, bytes);
    }

    // A drill of lesson 1 of course, words only, Czech asked.
    void Start(const std::string& course)
    {
        drill::DrillOptions options;
        options.lessons.course = course;
        options.lessons.phrases = false;
        drill->BuildPool(options);
    }

    // Keys go to the focused widget, or to the window itself when nothing has focus.
    void Char(char c) { testsupport::TypeChar(Target(), QLatin1Char(c)); }
    QWidget* Target() const { return drill->focusWidget() ? drill->focusWidget() : drill.get(); }

    // Reveals and marks every item of the pass, ending on the last one.
    void MarkAll()
    {
        // st4 holds the item count of the pass. For each item, the first space reveals it and the
        // second marks it, and 'd' moves on before every item but the first.
        const int count = drill->st4->text().toInt();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                Char('d');
            Char(' ');
            Char(' ');
        }
    }

    std::vector<QString> Texts(widgets::DialogKind kind) const
    {
        std::vector<QString> texts;
        for (const widgets::DialogRequest& request : shown)
            if (request.kind == kind)
                texts.push_back(request.text);
        return texts;
    }

    // Built when the fixture is built and destroyed last, after TearDown, so the test runs in the
    // temporary folder the whole time.
    testsupport::TempDir dir{testsupport::TempDir::Chdir::Yes};
    std::vector<widgets::DialogRequest> shown;
    // Answers are taken from the front, one for each question asked.
    std::deque<bool> answers;
    std::unique_ptr<TForm3> drill;
};

TEST_F(DrillAloneTest, ALanguageChosenMeanwhileAppliesFromTheNextShowingOrRevealing)
{
    MakeLessons("kurz", {{"1.slo", "dog;pes\r\n"}});
    Start("kurz");
    // Czech is asked, so the question shows pes.
    EXPECT_EQ(drill->ST1->text(), QStringLiteral("pes"));
    // Switching to English does not change the question already shown; it applies from the next
    // reveal.
    drill->SetLanguage(drill::Direction::English);
    Char(' '); // the answer shows the side opposite to the one asked for now
    EXPECT_EQ(drill->st2->text(), QStringLiteral("pes"));
    // The next showing of the only item now asks the English side.
    Char('p');
    EXPECT_EQ(drill->ST1->text(), QStringLiteral("dog"));
}

TEST_F(DrillAloneTest, MarkedItemsGoIntoTheCourseTheDrillWasStartedOn)
{
    MakeLessons("kurz", {{"1.slo", "dog;pes\r\n"}});
    MakeLessons("jiny", {{"1.slo", "cat;ko\xE8ka\r\n"}});
    // A folder named 2.slo makes lesson 2 unreadable, so building lessons 1 to 2 of jiny throws.
    fs::create_directory("jiny/2.slo"); // a lesson that cannot be read
    Start("kurz");
    MarkAll();

    // A drill that could not start leaves the drill under way, course and all.
    drill::DrillOptions failing;
    failing.lessons.course = "jiny";
    failing.lessons.first = 1;
    failing.lessons.last = 2;
    failing.language = drill::Direction::English;
    EXPECT_ANY_THROW(drill->BuildPool(failing));
    // After the failed build, the course and the question are still those of the drill under way.
    EXPECT_EQ(drill->Course(), "kurz");
    EXPECT_EQ(drill->ST1->text(), QStringLiteral("pes"));

    // The lessons are counted when saving: one written meanwhile is passed over.
    WriteFile("kurz/2.slo", "sun;slunce\r\n");
    // The spy counts each lessonsSaved emission during the save below.
    QSignalSpy saved(drill.get(), &TForm3::lessonsSaved);
    drill->SaveMarkedAction()->trigger();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(Texts(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Uloženo do kurzu kurz jako lekce 3.")});
    // kurz now holds 1.slo and 2.slo, so the marked item is saved as lesson 3.
    EXPECT_EQ(ReadFile("kurz/3.slo"), "dog;pes\r\n");
    // Nothing is written into the course of the failed build.
    EXPECT_FALSE(Exists("jiny/3.slo"));
}

TEST_F(DrillAloneTest, ItemsWithOneTextAreAskedAboutFirst)
{
    // The question names the two incomplete items by the one text each has filled.
    const std::string question = "Uložením se ztratí:\n• označené položky „nic“ a „house“, které mají vyplněný jen "
                                 "jeden ze dvou textů\nPřesto uložit?";
    struct Case {
        const char* name;
        std::deque<bool> answers;
        const char* lesson; // what lesson 2 holds afterwards; null: none
        std::vector<QString> messages;
        int saves; // lessonsSaved emitted
    };
    // When the answer is no, nothing is written, no message is shown and no signal is sent; when
    // it is yes, only dog;pes is written, as lesson 2.
    const Case cases[] = {
        {"no: nothing written", {false}, nullptr, {}, 0},
        {"yes: the complete ones", {true}, "dog;pes\r\n", {QStringLiteral("Uloženo do kurzu kurz jako lekce 2.")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh course folder and an empty dialog log.
        fs::remove_all("kurz");
        shown.clear();
        MakeLessons("kurz", {{"1.slo", ";nic\r\nhouse;\r\ndog;pes\r\n"}});
        Start("kurz");
        MarkAll();
        answers = c.answers;
        QSignalSpy saved(drill.get(), &TForm3::lessonsSaved);
        drill->SaveMarkedAction()->trigger();
        EXPECT_EQ(Texts(widgets::DialogKind::Question), std::vector<QString>{QString::fromStdString(question)});
        EXPECT_EQ(Texts(widgets::DialogKind::Message), c.messages);
        EXPECT_EQ(saved.count(), c.saves);
        if (c.lesson)
            EXPECT_EQ(ReadFile("kurz/2.slo"), c.lesson);
        else
            EXPECT_FALSE(Exists("kurz/2.slo"));
    }

    // Only incomplete ones: agreed to, nothing is left to write.
    fs::remove_all("kurz");
    shown.clear();
    MakeLessons("kurz", {{"1.slo", "house;\r\n"}});
    Start("kurz");
    MarkAll();
    drill->SaveMarkedAction()->trigger();
    // With a single incomplete item, the question takes its singular wording.
    EXPECT_EQ(Texts(widgets::DialogKind::Question),
        std::vector<QString>{
            QStringLiteral("Uložením se ztratí:\n• označená položka „house“, která má vyplněný jen jeden text\n"
                           "Přesto uložit?")});
    // After agreeing to the question, nothing complete is left, so a message says nothing was
    // saved and no file is created.
    EXPECT_EQ(Texts(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Nic nebylo uloženo: označeným položkám chybí anglický nebo český text.")});
    EXPECT_FALSE(Exists("kurz/2.slo"));
}

TEST_F(DrillAloneTest, KeysOpenTheContextMenuAsARightClickDoes)
{
    MakeLessons("kurz", {{"1.slo", "dog;pes\r\n"}});
    Start("kurz");
    drill->show();
    // The window is shown and exposed first, so the key presses reach a visible window and the
    // menu can appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drill.get()));
    QMenu* menu = drill->ContextMenu();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Case cases[] = {
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
        {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
        {"F10 alone", Qt::Key_F10, Qt::NoModifier, false},
        {"Ctrl+Shift+F10", Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shift+F10 and the Menu key open the menu; F10 alone and Ctrl+Shift+F10 do not.
        testsupport::PressKey(Target(), c.key, c.modifiers);
        EXPECT_EQ(menu->isVisible(), c.opens);
        // Hiding the menu after each case makes every case start with it closed.
        menu->hide();
    }
    // Only the menu's saving action is checked here, before anything has been marked.
    EXPECT_FALSE(drill->SaveMarkedAction()->isEnabled()); // nothing marked yet
}

} // namespace
