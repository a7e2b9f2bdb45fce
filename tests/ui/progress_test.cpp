// SPDX-License-Identifier: GPL-3.0-or-later
// Learning between days through the windows: the review's key and menu, the
// drill's answers recorded, and the overview.
#include "ui/ProgressModule.h"
#include "ui/Unit3.h"
#include "support/FixedClock.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::kDay;
using testsupport::kMonday;
using testsupport::WriteFile;

namespace {

class ProgressTest : public testsupport::FormTest {
protected:
    testsupport::FixedClock clock{kMonday};

    // A course "kurz" with one word lesson of ten items "w1;c1" ... "w10;c10".
    TForm1& StartWithCourse()
    {
        WriteFile(File("dir.txt"), "kurz\r\n");
        fs::create_directory(File("kurz"));
        std::string lesson;
        for (int i = 1; i <= 10; ++i)
            lesson += "w" + std::to_string(i) + ";c" + std::to_string(i) + "\r\n";
        WriteFile(File("kurz/1.slo"), lesson);
        Start();
        form->SetClock(clock);
        return *form;
    }

    // "o" typed on the main window, away from the course box.
    void TypeO() { Type(form->Button7, QStringLiteral("o")); }

    static QWidget* DrillTarget() { return Form3->focusWidget() ? Form3->focusWidget() : Form3; }
    static void DrillChar(char c) { testsupport::TypeChar(DrillTarget(), QLatin1Char(c)); }

    // The English texts of the drill's pool.
    static std::set<std::string> PoolItems()
    {
        std::set<std::string> items;
        const drill::QuestionPool& pool = Form3->Session().Pool();
        for (std::int32_t r = 1; r <= pool.RowCount(); ++r)
            items.insert(std::string(pool.Row(r).english));
        return items;
    }

    // Reveals every item of the pass, marking those in marked; returns the
    // items marked.
    static std::set<std::string> AnswerPass(int mark)
    {
        std::set<std::string> marked;
        const int count = Form3->st4->text().toInt();
        for (int i = 0; i < count; ++i) {
            DrillChar(' ');
            if (i < mark) {
                DrillChar(' ');
                marked.insert(Form3->Session().SpeechText());
            }
            DrillChar('d');
        }
        return marked;
    }

    void OpenMenu()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 230), form->mapToGlobal(QPoint(5, 230)));
        QApplication::sendEvent(form.get(), &event);
    }
};

} // namespace

// One "o" a day: on the first day the ten items are new (each asked in
// Czech, then in English), three cards are marked; the next day "o" asks
// those three; later the menu counts what "o" then asks; the overview shows
// the cards.
TEST_F(ProgressTest, OneReviewADayIsTheWholeDaysWork)
{
    StartWithCourse();
    EXPECT_EQ(form->NewItemsAction()->text(), QStringLiteral("Nové položky na den: 10…"));
    TypeO();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("20"));
    EXPECT_EQ(Form3->ST1->text(), QStringLiteral("c1")) << "new items in lesson order, Czech asked first";
    const std::set<std::string> marked = AnswerPass(3);
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(Form3->isVisible()); // the repeat pass of the three
    AnswerPass(0);
    EXPECT_FALSE(Form3->isVisible());

    TypeO();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Dnes není nic k opakování. Další opakování: zítra.")});

    clock.Advance(kDay);
    TypeO();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("3"));
    EXPECT_EQ(PoolItems(), marked);
    AnswerPass(0);
    EXPECT_FALSE(Form3->isVisible());

    // The menu opens before its count is made, and the count fills in; the
    // next time, with the files as they were, it is there at once.
    clock.Advance(2 * kDay);
    OpenMenu();
    EXPECT_TRUE(form->ContextMenu()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->ReviewAction()->text().endsWith(QStringLiteral("(…)")); }));
    const QString text = form->ReviewAction()->text();
    form->ContextMenu()->hide();
    OpenMenu();
    EXPECT_EQ(form->ReviewAction()->text(), text);
    form->ContextMenu()->hide();
    form->ReviewAction()->trigger();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(text, QStringLiteral("Opakovat, co je dnes na řadě (%1)").arg(Form3->st4->text()));
    EXPECT_GE(Form3->st4->text().toInt(), 17);

    form->OverviewAction()->trigger();
    ui::ProgressView* overview = form->ProgressView();
    ASSERT_NE(overview, nullptr);
    QWidget* window = overview->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Přehled učení – kurz"));
    EXPECT_EQ(overview->Overview().seen, 20);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("dueToday"))->text(),
        QStringLiteral("Na řadě dnes: %1").arg(overview->Overview().dueToday));
    const auto* lessons = window->findChild<QTableWidget*>(QStringLiteral("lessons"));
    ASSERT_EQ(lessons->rowCount(), 1);
    EXPECT_EQ(lessons->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_NE(window->findChild<QChartView*>(QStringLiteral("dueChart"))->chart(), nullptr);
    EXPECT_EQ(window->findChild<QChartView*>(QStringLiteral("answerChart"))->chart()->series().size(), 2);
}

// Every figure of the overview is a text a screen reader reads, each chart
// is described in words, all dated by the learning day that the window
// names; Tab reaches them in reading order, and Escape closes the window.
TEST_F(ProgressTest, TheOverviewReadsAsTextAndWorksByKeyboard)
{
    StartWithCourse();
    fs::create_directories(File("kurz/.lexidril"));
    // Answers of 1, 13 and 14 December (the clock's learning day).
    WriteFile(File("kurz/.lexidril/reviews-other.tsv"),
        "2026-12-01T09:00:00Z\tslo\ten\t3\tw4\tc4\n"
        "2026-12-13T09:00:00Z\tslo\ten\t3\tw3\tc3\n"
        "2026-12-14T09:00:00Z\tslo\ten\t3\tw1\tc1\n"
        "2026-12-14T09:00:05Z\tslo\ten\t1\tw2\tc2\n");
    // 03:30 on 15 December: still the learning day of the 14th.
    clock.Set(kMonday + 16 * 3600 + 1800);
    form->OverviewAction()->trigger();
    QWidget* window = form->ProgressView()->Window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto text = [&](const char* name) { return window->findChild<QLabel*>(QLatin1String(name))->text(); };
    EXPECT_EQ(text("learningDay"), QStringLiteral("Den učení: 14. 12. 2026 (den začíná ve 4:00)"));
    EXPECT_EQ(text("seen"), QStringLiteral("Viděné karty: 4"));
    EXPECT_EQ(text("forgottenWeek"), QStringLiteral("Zapomenuté za posledních 7 dní: 1"));
    const auto* dueChart = window->findChild<QChartView*>(QStringLiteral("dueChart"));
    EXPECT_TRUE(dueChart->chart()->title().contains(QStringLiteral("od 14. 12. 2026")));

    // What a screen reader is given.
    const auto reader = [](QWidget* widget, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(widget)->text(kind);
    };
    EXPECT_EQ(reader(window->findChild<QLabel*>(QStringLiteral("dueToday")), QAccessible::Name),
        QStringLiteral("Na řadě dnes: 1"));
    EXPECT_EQ(reader(window->findChild<QChartView*>(QStringLiteral("dueChart")), QAccessible::Description),
        QStringLiteral("Na řadě v příštích 30 dnech: dnes 1, zítra 2, 16. 12. 1, ostatní dny nic."));
    EXPECT_EQ(reader(window->findChild<QChartView*>(QStringLiteral("answerChart")), QAccessible::Description),
        QStringLiteral("Odpovědi za posledních 30 dní: dnes zapamatováno 1, zapomenuto 1 (50 %); "
                       "včera zapamatováno 1, zapomenuto 0 (100 %); "
                       "1. 12. zapamatováno 1, zapomenuto 0 (100 %); ostatní dny žádné."));

    // Tab in reading order, round to the first again.
    const QStringList order{QStringLiteral("learningDay"), QStringLiteral("seen"), QStringLiteral("dueToday"),
        QStringLiteral("dueNextWeek"), QStringLiteral("known"), QStringLiteral("forgottenWeek"),
        QStringLiteral("dueChart"), QStringLiteral("answerChart"), QStringLiteral("lessons"),
        QStringLiteral("learningDay")};
    window->findChild<QWidget*>(order[0])->setFocus();
    QStringList reached{window->focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        testsupport::PressKey(window->focusWidget(), Qt::Key_Tab);
        reached << window->focusWidget()->objectName();
    }
    EXPECT_EQ(reached, order);

    // Escape closes it from any part, the lessons' table too.
    for (const char* part : {"learningDay", "dueChart", "lessons"}) {
        SCOPED_TRACE(part);
        form->OverviewAction()->trigger();
        window->findChild<QWidget*>(QLatin1String(part))->setFocus();
        testsupport::PressKey(window->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

// "lexidril --review kurz" (a click on the desktop reminder): the course is
// put into the box and its review starts once the window is on screen.
TEST_F(ProgressTest, ReviewOfACourseFromTheCommandLine)
{
    StartWithCourse();
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    AnswerPass(10); // all ten marked: due tomorrow
    Form3->close();
    clock.Advance(kDay);
    form->CB1->setEditText(QStringLiteral("jiný"));
    form->ReviewCourse(QStringLiteral("kurz"));
    EXPECT_EQ(form->CB1->currentText(), QStringLiteral("kurz"));
    EXPECT_EQ(form->st1->text(), QStringLiteral("1"));
    EXPECT_FALSE(Form3->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([] { return Form3->isVisible(); }));
    // The ten due cards, then the ten items' other direction as new cards.
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("20"));
}

// "Připomínat opakování" shows and changes the user's autostart entry, the
// one record of whether the reminder runs at login.
TEST_F(ProgressTest, TheReminderEntryTurnsTheAutostartOffAndOn)
{
    const testsupport::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    const std::string entry = config.path() + "/autostart/lexidril-remind.desktop";
    StartWithCourse();
    QAction* remind = form->RemindAction();
    ASSERT_NE(remind, nullptr);
    EXPECT_TRUE(remind->isCheckable());
    EXPECT_EQ(remind->text(), QStringLiteral("Připomínat opakování"));
    OpenMenu();
    EXPECT_TRUE(remind->isChecked());
    form->ContextMenu()->hide();
    remind->trigger();
    EXPECT_FALSE(remind->isChecked());
    EXPECT_NE(testsupport::ReadFile(entry).find("\nHidden=true\n"), std::string::npos);
    remind->trigger();
    EXPECT_FALSE(testsupport::Exists(entry));
    // Turned off elsewhere (another copy of the program): the menu shows it.
    WriteFile(entry, "[Desktop Entry]\nHidden=true\n");
    OpenMenu();
    EXPECT_FALSE(remind->isChecked());
    form->ContextMenu()->hide();
    // An entry that cannot be written is reported, and the check stays.
    fs::remove(entry);
    fs::remove(config.path() + "/autostart");
    WriteFile(config.path() + "/autostart", "a file where the folder should be");
    OpenMenu();
    EXPECT_TRUE(remind->isChecked());
    form->ContextMenu()->hide();
    remind->trigger();
    EXPECT_TRUE(remind->isChecked());
    ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    EXPECT_TRUE(
        Messages(widgets::DialogKind::Error)[0].startsWith(QStringLiteral("Připomínání se nepodařilo vypnout")));
    qunsetenv("XDG_CONFIG_HOME");
}

// The overview's window is a module of its own; one that is missing or is
// no library is reported in Czech and leaves the program as it was.
TEST_F(ProgressTest, AMissingOverviewModuleIsReported)
{
    StartWithCourse();
    WriteFile(File("not-a-module.so"), "text, not a library\n");
    const QStringList places{QString::fromStdString(File("missing.so")),
        QString::fromStdString(File("not-a-module.so"))};
    try {
        ui::MakeProgressView(form.get(), places);
        FAIL() << "no module, yet a window";
    } catch (const std::runtime_error& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Přehled učení nelze otevřít: jeho modul „lexidril-overview.so“ chybí")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(places[1]));
    }
    EXPECT_EQ(form->ProgressView(), nullptr);
    // The program's own places: beside it first.
    EXPECT_EQ(ui::ProgressModulePlaces().value(0),
        QCoreApplication::applicationDirPath() + QStringLiteral("/lexidril-overview.so"));
}

// The review asks every due card its own way, whatever RG2 and RG3 say;
// RG3 says how new items are asked first, and the menu's entry how many.
TEST_F(ProgressTest, TheReviewAsksEachCardItsOwnWayWhateverTheChoices)
{
    StartWithCourse();
    fs::create_directories(File("kurz/.lexidril"));
    WriteFile(File("kurz/.lexidril/reviews-other.tsv"), "2026-12-10T10:00:00Z\tslo\ten\t3\tw1\tc1\n");
    QTest::mouseClick(form->RG2->button(1), Qt::LeftButton, {}, QPoint(8, 8)); // phrases
    TypeO();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->ST1->text(), QStringLiteral("w1")) << "due, asked in English";
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("20")) << "w1 in Czech, w2..w10 both ways";
    Form3->close();

    choices.push_back(QStringLiteral("0"));
    form->NewItemsAction()->trigger();
    EXPECT_EQ(shown.back().kind, widgets::DialogKind::Number);
    EXPECT_EQ(shown.back().initial, QStringLiteral("10"));
    TypeO();
    EXPECT_EQ(PoolItems(), std::set<std::string>{"w1"});
    OpenMenu();
    EXPECT_EQ(form->NewItemsAction()->text(), QStringLiteral("Nové položky na den: 0…"));
    EXPECT_EQ(form->ReviewAction()->text(), QStringLiteral("Opakovat, co je dnes na řadě (1)"));
    form->ContextMenu()->hide();

    // A course with no items at all.
    form->CB1->setEditText(QStringLiteral("prazdny"));
    fs::create_directory(File("prazdny"));
    shown.clear();
    TypeO();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Zatím není nic k opakování.")});
}

// After the answer is out, 1 to 4 grade the card and step on; Ctrl+H shows
// the next letter of a hidden answer and bounds the grade to 2. The log
// has each grade; the context menu lists the grades and the hint.
TEST_F(ProgressTest, KeysOneToFourGradeTheCardAndCtrlHGivesAHint)
{
    StartWithCourse();
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    ASSERT_TRUE(Form3->isVisible());
    std::map<std::string, int> expected;
    const auto english = [] { return Form3->Session().SpeechText(); };

    DrillChar('2'); // nothing before the answer is out
    EXPECT_EQ(Form3->st3->text(), QStringLiteral("1"));
    testsupport::PressKey(DrillTarget(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Form3->st2->text(), QStringLiteral("w…"));
    expected[english()] = 2;
    DrillChar(' ');
    DrillChar('4');
    EXPECT_EQ(Form3->st3->text(), QStringLiteral("2"));
    for (const int grade : {1, 3, 4}) {
        expected[english()] = grade;
        DrillChar(' ');
        DrillChar(static_cast<char>('0' + grade));
    }
    EXPECT_EQ(Form3->st3->text(), QStringLiteral("5"));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Form3->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Form3, &event);
    ASSERT_TRUE(Form3->ContextMenu()->isVisible());
    EXPECT_EQ(Form3->GradeAction(4)->text(), QStringLiteral("Hodnotit: Snadné\t4"));
    EXPECT_FALSE(Form3->GradeAction(2)->isEnabled()) << "hidden";
    EXPECT_TRUE(Form3->HintAction()->isEnabled());
    Form3->ContextMenu()->hide();
    Form3->HintAction()->trigger();
    EXPECT_EQ(Form3->st2->text(), QStringLiteral("w…"));
    DrillChar(' ');
    expected[english()] = 2;
    Form3->GradeAction(2)->trigger();
    Form3->close();

    std::map<std::string, int> logged;
    for (const auto& entry : fs::directory_iterator(File("kurz/.lexidril"))) {
        std::istringstream lines(testsupport::ReadFile(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            logged[fields.at(4)] = std::stoi(fields.at(3));
        }
    }
    EXPECT_EQ(logged, expected);
}

TEST_F(ProgressTest, AnOInTheCourseBoxIsPartOfTheName)
{
    StartWithCourse();
    Type(form->CB1, QStringLiteral("o"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form->CB1->currentText(), QStringLiteral("kurzo"));
}

// A lesson that cannot be read is passed over: the rest is reviewed, and
// the lesson is named once, after the review has opened.
TEST_F(ProgressTest, AnUnreadableLessonIsNamedOnceAndTheRestReviewed)
{
    StartWithCourse();
    WriteFile(File("kurz/2.slo"), "w11;c11\r\n");
    fs::create_directories(File("kurz/.lexidril"));
    WriteFile(File("kurz/.lexidril/reviews-other.tsv"),
        "2026-12-10T10:00:00Z\tslo\tcs\t1\tw1\tc1\n2026-12-10T10:00:00Z\tslo\tcs\t1\tw11\tc11\n");
    ::chmod(File("kurz/2.slo").c_str(), 0);
    {
        testsupport::PermissionsObeyed obeyed;
        TypeO();
        ASSERT_TRUE(Form3->isVisible());
        const std::set<std::string> asked = PoolItems();
        EXPECT_TRUE(asked.count("w1"));
        EXPECT_FALSE(asked.count("w11"));
        const auto messages = Messages(widgets::DialogKind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Tyto lekce nejde přečíst")));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("2.slo: Přístup byl odepřen.")));
        Form3->close();
        TypeO();
        EXPECT_EQ(Messages(widgets::DialogKind::Message).size(), 1u);
        EXPECT_TRUE(Messages(widgets::DialogKind::Error).empty());
    }
    ::chmod(File("kurz/2.slo").c_str(), 0644);
}

// Answers that cannot be written are told of once per course while the
// program runs, when a drill has ended: a box between a question and its
// answer would take the next space press, which is meant to reveal it.
TEST_F(ProgressTest, AnswersThatCannotBeWrittenAreToldOnceAfterTheDrill)
{
    StartWithCourse();
    bool drillShownAtTheBox = false;
    widgets::SetDialogResponder([&](const widgets::DialogRequest& request) -> widgets::DialogAnswer {
        shown.push_back(request);
        drillShownAtTheBox = drillShownAtTheBox || Form3->isVisible();
        return true;
    });
    ::chmod(File("kurz").c_str(), 0555);
    {
        testsupport::PermissionsObeyed obeyed;
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        DrillChar(' ');
        DrillChar('d'); // the first answer is recorded here, and fails
        EXPECT_TRUE(shown.empty());
        DrillChar(' ');
        EXPECT_FALSE(Form3->st2->text().isEmpty());
        DrillChar('d');
        for (int i = 2; i < 10; ++i) { // the rest of the pass, then past its end
            DrillChar(' ');
            DrillChar('d');
        }
        EXPECT_FALSE(Form3->isVisible());
        const auto errors = Messages(widgets::DialogKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(
            QStringLiteral("Odpovědi zkoušení kurzu kurz se nepodařilo zapsat do záznamu učení.\n")))
            << errors[0].toStdString();
        EXPECT_FALSE(drillShownAtTheBox);

        // The next drills of the course, the one left for another included,
        // say nothing more.
        shown.clear();
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        DrillChar(' ');
        DrillChar('d');
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        AnswerPass(0);
        EXPECT_FALSE(Form3->isVisible());
    }
    ::chmod(File("kurz").c_str(), 0755);
    EXPECT_TRUE(shown.empty());
}
