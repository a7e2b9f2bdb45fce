// SPDX-License-Identifier: GPL-3.0-or-later
// Learning between days through the windows: the review's key and menu, the
// drill's answers recorded, and the overview.
#include "ui/ProgressModule.h"
#include "ui/Unit3.h"
#include "support/FixedClock.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"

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
#include <set>
#include <string>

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

// Drill ten items marking three; the next day "o" asks those three; three
// days later all ten are due, and the overview shows them.
TEST_F(ProgressTest, ADrillIsRememberedOnTheFollowingDays)
{
    StartWithCourse();
    TypeO();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Zatím není nic k opakování.")});
    EXPECT_FALSE(Form3->isVisible());

    QTest::mouseClick(form->Button5, Qt::LeftButton);
    const std::set<std::string> marked = AnswerPass(3);
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(Form3->isVisible()); // the repeat pass of the three
    Form3->close();

    clock.Advance(kDay);
    TypeO();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("3"));
    EXPECT_EQ(PoolItems(), marked);
    AnswerPass(0);
    EXPECT_FALSE(Form3->isVisible());

    shown.clear();
    TypeO();
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Dnes není nic k opakování. Další opakování: 16. 12. 2026.")});

    clock.Advance(2 * kDay);
    OpenMenu();
    EXPECT_TRUE(form->ContextMenu()->isVisible());
    EXPECT_EQ(form->ReviewAction()->text(), QStringLiteral("Opakovat, co je dnes na řadě (10)"));
    form->ContextMenu()->hide();
    form->ReviewAction()->trigger();
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("10"));

    form->OverviewAction()->trigger();
    ui::ProgressView* overview = form->ProgressView();
    ASSERT_NE(overview, nullptr);
    QWidget* window = overview->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Přehled učení – kurz"));
    EXPECT_EQ(overview->Overview().seen, 10);
    EXPECT_EQ(overview->Overview().dueToday, 10);
    EXPECT_TRUE(
        window->findChild<QLabel*>(QStringLiteral("figures"))->text().contains(QStringLiteral("Na řadě dnes: 10")));
    const auto* lessons = window->findChild<QTableWidget*>(QStringLiteral("lessons"));
    ASSERT_EQ(lessons->rowCount(), 1);
    EXPECT_EQ(lessons->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(lessons->item(0, 2)->text(), QStringLiteral("10"));
    EXPECT_EQ(lessons->item(0, 3)->text(), QStringLiteral("10"));
    EXPECT_NE(window->findChild<QChartView*>(QStringLiteral("dueChart"))->chart(), nullptr);
    EXPECT_EQ(window->findChild<QChartView*>(QStringLiteral("answerChart"))->chart()->series().size(), 2);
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
    EXPECT_EQ(Form3->st4->text(), QStringLiteral("10"));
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

// The review asks the direction RG3 chooses and the kinds RG2 chooses.
TEST_F(ProgressTest, TheReviewFollowsTheMainWindowsChoices)
{
    StartWithCourse();
    fs::create_directories(File("kurz/.lexidril"));
    WriteFile(File("kurz/.lexidril/reviews-other.tsv"),
        "2026-12-10T10:00:00Z\tslo\ten\t3\tw1\tc1\n2026-12-10T10:00:00Z\tfra\ten\t3\tw2\tc2\n");
    TypeO(); // asked in Czech: nothing answered that way
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Zatím není nic k opakování.")});

    QTest::mouseClick(form->RG3->button(1), Qt::LeftButton, {}, QPoint(8, 8));
    TypeO();
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(PoolItems(), std::set<std::string>{"w1"});
    EXPECT_EQ(Form3->ST1->text(), QStringLiteral("w1"));
}

TEST_F(ProgressTest, AnOInTheCourseBoxIsPartOfTheName)
{
    StartWithCourse();
    Type(form->CB1, QStringLiteral("o"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form->CB1->currentText(), QStringLiteral("kurzo"));
}

TEST_F(ProgressTest, AnswersThatCannotBeWrittenAreReportedOncePerDrill)
{
    StartWithCourse();
    ::chmod(File("kurz").c_str(), 0555);
    {
        testsupport::PermissionsObeyed obeyed;
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        AnswerPass(0);
    }
    ::chmod(File("kurz").c_str(), 0755);
    const auto errors = Messages(widgets::DialogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Odpověď se nepodařilo zapsat do záznamu učení")));
    EXPECT_FALSE(Form3->isVisible());
}
