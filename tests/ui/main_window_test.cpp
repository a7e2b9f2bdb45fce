// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, its course catalogue and the About box, driven through
// real keys and clicks.
#include "ui/Unit5.h"
#include "ui/Unit3.h"
#include "ui/Unit2.h"
#include "ui/ProgressView.h"
#include "support/FixedClock.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The course name the window falls back to. Start-up writes it as the only line of a missing
// dir.txt, and it is left as CB1's text when the list is empty or cannot be read.
const QString kDefault = QStringLiteral("Davirudazi dov ezezedu");

class MainWindowTest : public testsupport::FormTest {
protected:
    // Collects every item text of CB1 in order, with empty and repeated names kept, so a test can
    // compare them with dir.txt's lines one for one.
    QStringList ListedCourses() const
    {
        QStringList names;
        for (int i = 0; i < form->CB1->count(); ++i)
            names << form->CB1->itemText(i);
        return names;
    }

    // A course folder holding the named (empty) lesson files.
    void MakeCourse(const std::string& course, std::initializer_list<const char*> files)
    {
        // create_directory leaves an existing folder alone. Every file gets the same single line;
        // the callers only look at how many files of each extension the counts find.
        fs::create_directory(File(course));
        for (const char* name : files)
            WriteFile(File(course + "/" + name), "a;b\r\n");
    }

    // st1 and ST2 texts are compared as strings. A pair of empty strings means start-up stopped
    // before any count was shown.
    std::pair<QString, QString> Counts() const { return {form->st1->text(), form->ST2->text()}; }

    void ClickItem(widgets::RadioGroup* group, int index)
    {
        // Clicks 8 pixels from the item's left edge, halfway down, instead of QTest's default of
        // the widget's centre.
        QTest::mouseClick(group->button(index), Qt::LeftButton, {}, QPoint(8, group->button(index)->height() / 2));
    }
};

TEST_F(MainWindowTest, DesignedControlsAndWindow)
{
    Start();
    struct Expected {
        const char* name;
        QRect geometry;
        QString text;
    };
    // Qt geometry is relative to the parent widget, so children of the panels and group boxes,
    // such as Button1 at (3, 3), are placed within their container.
    const Expected controls[] = {
        {"CB1", {0, 0, 281, 24}, kDefault},
        {"Button6", {288, 0, 57, 25}, "Nový"},
        {"GroupBox1", {0, 22, 349, 98}, "Zkoušení"},
        {"RG1", {0, 33, 167, 65}, {}},
        {"RG2", {165, 0, 184, 99}, {}},
        {"RG3", {0, 113, 166, 41}, {}},
        {"Panel3", {166, 121, 189, 34}, {}},
        {"Label1", {7, 9, 43, 16}, "Lekce"},
        {"ELe1", {54, 5, 57, 26}, {}},
        {"Ele2", {124, 5, 57, 26}, {}},
        {"Label2", {27, 157, 77, 16}, "počet lekcí"},
        {"Label3", {7, 177, 65, 16}, "Lexidril:"},
        {"st1", {75, 176, 38, 21}, {}},
        {"Label4", {28, 199, 44, 16}, "Fráze:"},
        {"ST2", {75, 197, 38, 21}, {}},
        {"Button5", {166, 157, 107, 44}, "Test"},
        {"Button7", {287, 157, 65, 25}, "Autor"},
        {"Panel1", {52, 245, 117, 57}, {}},
        {"Button1", {3, 3, 111, 25}, "Nová slovíčka"},
        {"Button2", {3, 28, 111, 25}, "Nové fráze"},
        {"Panel2", {166, 245, 140, 57}, {}},
        {"Button3", {3, 3, 133, 25}, "Oprava slovíček"},
        {"Button4", {3, 28, 133, 25}, "Oprava frází"},
    };
    // Each named control must exist with its designed rectangle. Texts are compared only where an
    // expected text is given.
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        // Buttons get 4 pixels of slack for their frame, so a caption's advance must be at most
        // the width minus 4.
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (!c.text.isEmpty()) {
                EXPECT_EQ(button->text(), c.text);
            }
            // Every caption fits its control in the designed font.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), widget->width() - 4);
        }
        // Labels have no frame, so their text must fit within the full width.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !c.text.isEmpty()) {
            EXPECT_EQ(label->text(), c.text);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), widget->width());
        }
    }
    EXPECT_EQ(form->windowTitle(), "Lexidril");
    EXPECT_EQ(form->size(), QSize(355, 302));
    // Button6 stays disabled until CB1 is edited, and Ele2 stays hidden until RG1's second item is
    // chosen. The later tests rely on both starting states.
    EXPECT_FALSE(form->Button6->isEnabled());
    EXPECT_FALSE(form->Ele2->isVisible());
    EXPECT_EQ(form->RG1->ItemIndex(), 0);
    EXPECT_EQ(form->RG2->ItemIndex(), 2);
    EXPECT_EQ(form->RG3->ItemIndex(), 0);
    EXPECT_EQ(form->ELe1->toolTip(), "Číslo zkoušené lekce (od)");
    EXPECT_EQ(form->Ele2->toolTip(), "Číslo zkoušené lekce (do)");
    EXPECT_EQ(form->Button5->toolTip(), "Spuštění testu");
    EXPECT_TRUE(form->GroupBox1->title() == "Zkoušení");
    EXPECT_EQ(form->RG2->button(2)->text(), "Lexidril i fráze");
    EXPECT_EQ(form->RG3->button(1)->text(), "Anglicky");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The other windows exist, hidden, owned by the main window; the editor
    // is made on its first use.
    ASSERT_TRUE(Form3 && AboutBox);
    // Form2 is still null here. The first Editor() call makes it, stores it in Form2, gives it the
    // main window as parent and returns that same pointer.
    EXPECT_EQ(Form2, nullptr);
    ASSERT_EQ(form->Editor(), Form2);
    EXPECT_EQ(Form2->parentWidget(), form.get());
    EXPECT_FALSE(Form2->isVisible() || Form3->isVisible() || AboutBox->isVisible());
}

TEST_F(MainWindowTest, CreatesMissingCourseList)
{
    Start();
    // A missing list is written with the default name and a CRLF ending. No course folder exists
    // for it, so both counts are "0" and no message appears.
    EXPECT_EQ(ReadFile(File("dir.txt")), "Davirudazi dov ezezedu\r\n");
    EXPECT_EQ(ListedCourses(), QStringList{kDefault});
    EXPECT_EQ(form->CB1->currentText(), kDefault);
    EXPECT_EQ(Counts(), std::make_pair(QString("0"), QString("0")));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowTest, EmptyCourseListIsReadAndNotWritten)
{
    WriteFile(File("dir.txt"), "");
    Start();
    // An empty list is left as zero bytes. The default name is only CB1's text, not an item, so
    // nothing is written back.
    EXPECT_EQ(ReadFile(File("dir.txt")), "");
    EXPECT_TRUE(ListedCourses().isEmpty());
    EXPECT_EQ(form->CB1->currentText(), kDefault);
}

TEST_F(MainWindowTest, CourseListLineEnds)
{
    // Each pass writes "A", an empty line and "B" with one kind of line ending. All three kinds
    // must give the same three items, with the empty line kept as an item.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        WriteFile(File("dir.txt"), std::string("A") + end + end + "B" + end);
        Start();
        EXPECT_EQ(ListedCourses(), (QStringList{"A", "", "B"}));
        EXPECT_EQ(form->CB1->currentText(), "A");
        // Resetting the form ends each pass, so the next Start() reads the rewritten file afresh.
        form.reset();
    }
}

TEST_F(MainWindowTest, CzechCourseNamesAreWindows1250InListAndUtf8OnDisk)
{
    WriteFile(File("dir.txt"), "Ku\xf8\x61tka\r\n"); // "Kuřatka" in Windows-1250
    MakeCourse("Kuřatka", {"1.slo", "2.slo", "1.fra"});
    Start();
    // The name is read from the list's bytes but found on disk under its UTF-8 name. The two .slo
    // files and one .fra file give the counts 2 and 1.
    EXPECT_EQ(form->CB1->currentText(), "Kuřatka");
    EXPECT_EQ(Counts(), std::make_pair(QString("2"), QString("1")));
}

TEST_F(MainWindowTest, UnreadableCourseListIsReportedAndStartUpGoesOn)
{
    // A folder where dir.txt should be makes the read fail. That gives one error; the counts stay
    // empty and the lesson limits stay at 1 to 999.
    fs::create_directory(File("dir.txt"));
    WriteFile(File("Davirudazi dov ezezedu"), ""); // would be counted if start-up went on
    Start();
    ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    EXPECT_EQ(form->CB1->currentText(), kDefault);
    EXPECT_EQ(Counts(), std::make_pair(QString(), QString()));
    EXPECT_EQ(form->ELe1->MinValue(), 1);
    EXPECT_EQ(form->ELe1->MaxValue(), 999);
    EXPECT_EQ(form->Ele2->MaxValue(), 999);
    EXPECT_TRUE(Form3 && AboutBox);
    // An editor made later is as it would have been made at start.
    EXPECT_EQ(form->Editor()->ELekce->MaxValue(), 999);
}

TEST_F(MainWindowTest, CountsFollowEveryKeystroke)
{
    // Of these entries, 1.slo, 2.SLO and x.slo count as lessons (3), and 1.fra counts as phrases
    // (1). The hidden .3.slo, notes.txt and the folder dir.slo are passed over.
    MakeCourse("abc", {"1.slo", "2.SLO", "x.slo", ".3.slo", "1.fra", "notes.txt"});
    fs::create_directory(File("abc/dir.slo"));
    Start();
    form->CB1->lineEdit()->clear();
    // "ab" names no folder, so both counts read 0. Button6 is enabled by the edit alone, whether
    // or not a folder exists.
    Type(form->CB1, "ab");
    EXPECT_EQ(Counts(), std::make_pair(QString("0"), QString("0")));
    EXPECT_TRUE(form->Button6->isEnabled());
    Type(form->CB1, "c");
    // Folders and hidden files do not count; any letter case and any name do.
    EXPECT_EQ(Counts(), std::make_pair(QString("3"), QString("1")));
    // An empty box counts nothing and searches nothing.
    form->CB1->lineEdit()->selectAll();
    // Backspace over the selected text empties the box through a real key, so the counts are
    // cleared by the same path typing takes.
    QTest::keyClick(form->CB1, Qt::Key_Backspace);
    EXPECT_EQ(form->CB1->currentText(), "");
    EXPECT_EQ(Counts(), std::make_pair(QString("0"), QString("0")));
}

TEST_F(MainWindowTest, PickingFromTheListCounts)
{
    WriteFile(File("dir.txt"), "A\r\nB\r\n");
    MakeCourse("B", {"1.slo", "2.slo"});
    Start();
    form->CB1->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's pick, so the test
    // emits it by hand to reach the same handler. Course B holds two lessons and no phrases.
    emit form->CB1->activated(1);
    EXPECT_EQ(Counts(), std::make_pair(QString("2"), QString("0")));
    EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(MainWindowTest, RefusesCourseNameCharactersDirTxtCannotHold)
{
    Start();
    form->CB1->lineEdit()->clear();
    // The beep counter is read before typing so that exactly one beep can be asserted. "ř" is kept
    // and "ø" is dropped with that single beep.
    const int beeps = widgets::BeepCount();
    Type(form->CB1, QString::fromUtf8("Kuřø"));
    EXPECT_EQ(form->CB1->currentText(), "Kuř");
    EXPECT_EQ(widgets::BeepCount(), beeps + 1);
}

TEST_F(MainWindowTest, NewCourseCases)
{
    WriteFile(File("dir.txt"), "Listed\nGone\n");
    fs::create_directory(File("Listed"));
    fs::create_directory(File("Unlisted"));
    Start();
    // Each press starts from an emptied box. Button6 must be enabled after typing and disabled
    // again after the press, whatever the press did to the list.
    auto pressNew = [&](const QString& name) {
        form->CB1->lineEdit()->clear();
        Type(form->CB1, name);
        EXPECT_TRUE(form->Button6->isEnabled());
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        EXPECT_FALSE(form->Button6->isEnabled());
    };

    pressNew("Listed"); // exists and listed: nothing changes
    // Neither of the first two presses writes the list, which keeps its original LF endings byte
    // for byte.
    EXPECT_EQ(ReadFile(File("dir.txt")), "Listed\nGone\n");
    pressNew("Unlisted"); // exists, not listed: not added
    EXPECT_EQ(ListedCourses(), (QStringList{"Listed", "Gone"}));

    // The folder is made again and the name is appended even though it is already listed. The
    // rewrite turns every line ending into CRLF.
    pressNew("Gone"); // listed but its folder is gone: made again, listed twice
    EXPECT_TRUE(fs::is_directory(File("Gone")));
    EXPECT_EQ(ListedCourses(), (QStringList{"Listed", "Gone", "Gone"}));
    EXPECT_EQ(ReadFile(File("dir.txt")), "Listed\r\nGone\r\nGone\r\n");

    pressNew(QString::fromUtf8("Nová")); // a new name: made and listed, list in Windows-1250
    EXPECT_TRUE(fs::is_directory(File("Nová")));
    // "á" is written as the single byte \xe1. The new name is appended last and becomes CB1's
    // current text.
    EXPECT_EQ(ReadFile(File("dir.txt")), "Listed\r\nGone\r\nGone\r\nNov\xe1\r\n");
    EXPECT_EQ(form->CB1->currentText(), QString::fromUtf8("Nová"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowTest, AListWithAByteOrderMarkIsUtf8AndStaysSo)
{
    // A leading UTF-8 byte order mark makes the whole list read as UTF-8. The two .slo files and
    // one .fra file in that folder give the counts 2 and 1.
    const std::string mark = "\xEF\xBB\xBF";
    const std::string zacinam = "Za\xC4\x8D\xC3\xADn\xC3\xA1me"; // "Začínáme" in UTF-8
    WriteFile(File("dir.txt"), mark + zacinam + "\r\n");
    MakeCourse(zacinam, {"1.slo", "2.slo", "1.fra"});
    Start();
    EXPECT_EQ(ListedCourses(), QStringList{QStringLiteral("Začínáme")});
    EXPECT_EQ(form->CB1->currentText(), QStringLiteral("Začínáme"));
    EXPECT_EQ(Counts(), std::make_pair(QString("2"), QString("1")));

    // A name Windows-1250 has no bytes for is typed and listed, in UTF-8.
    form->CB1->lineEdit()->clear();
    Type(form->CB1, QStringLiteral("Škola Øja"));
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    // The mark is kept at the front on rewrite. The new name is appended in UTF-8, and its folder
    // is made under the same bytes.
    EXPECT_EQ(ReadFile(File("dir.txt")), mark + zacinam + "\r\n\xC5\xA0kola \xC3\x98ja\r\n");
    EXPECT_TRUE(fs::is_directory(File("\xC5\xA0kola \xC3\x98ja")));
    EXPECT_EQ(ListedCourses(), (QStringList{QStringLiteral("Začínáme"), QStringLiteral("Škola Øja")}));
    EXPECT_TRUE(shown.empty());

    // The list rewritten in Windows-1250 meanwhile: such a name is refused
    // at "Nový", and nothing is made.
    WriteFile(File("dir.txt"), "A\r\n");
    form->CB1->lineEdit()->clear();
    Type(form->CB1, QStringLiteral("Øja"));
    // The encoding is decided again from dir.txt as it is at the press, not as it was read at
    // start. The message names the refused character and its code point, and Button6 stays
    // enabled.
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    EXPECT_EQ(Messages(widgets::DialogKind::Message),
        std::vector<QString>{QStringLiteral("Kurz „Øja“ nelze vytvořit: seznam kurzů dir.txt je v kódování "
                                            "Windows-1250, které znak „Ø“ (U+00D8) nezná.")});
    EXPECT_EQ(ReadFile(File("dir.txt")), "A\r\n");
    EXPECT_FALSE(Exists(File("\xC3\x98ja")));
    EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(MainWindowTest, ACourseNameThatIsNoFolderOfTheDataFolderIsRefused)
{
    WriteFile(File("dir.txt"), "A\r\n../venku\r\n");
    Start();
    // Names the program refuses to use are still listed as items. The check happens only when a
    // command uses the name.
    EXPECT_EQ(ListedCourses(), (QStringList{"A", "../venku"})); // still shown
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"../venku", QStringLiteral("název nesmí obsahovat znak „/“, kurz je jedna složka v datové složce.")},
        {"A/vnoreny", QStringLiteral("název nesmí obsahovat znak „/“, kurz je jedna složka v datové složce.")},
        {"..", QStringLiteral("název nesmí být „.“ ani „..“, kurz je jedna složka v datové složce.")},
        {".skryty", QStringLiteral("název nesmí začínat tečkou, skryté složky patří programu.")},
    };
    // The folder listing taken once before the loop must match after every case, so no refused
    // name may make a folder or touch a file.
    const auto entries = testsupport::Entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        form->CB1->lineEdit()->clear();
        Type(form->CB1, name);
        shown.clear();
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        EXPECT_TRUE(form->Button6->isEnabled());
        // Nor does a drill or the editor use it.
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        // Each name yields three messages in order. "Nový" gives one "cannot create" message, then
        // Button5 and Button3 each give the same "cannot use" message with the same reason.
        const QString unusable = QStringLiteral("Název kurzu „%1“ nelze použít: %2").arg(name, c.reason);
        EXPECT_EQ(Messages(widgets::DialogKind::Message),
            (std::vector<QString>{QStringLiteral("Kurz „%1“ nelze vytvořit: %2").arg(name, c.reason), unusable,
                unusable}));
        EXPECT_FALSE(Form3->isVisible());
        // Form2 may still be null here, since the editor is only made on first use.
        EXPECT_TRUE(!Form2 || !Form2->isVisible());
        EXPECT_EQ(ReadFile(File("dir.txt")), "A\r\n../venku\r\n");
        EXPECT_EQ(testsupport::Entries(dir.path()), entries);
    }
}

// Every command that reads or writes a course runs one check on the course
// box's name first: a name that is no folder of the data folder is refused
// with one message, the menu shows no count for it, and nothing is read or
// written, in the data folder or outside it.
TEST_F(MainWindowTest, EveryCommandChecksTheCourseNameFirst)
{
    // The data folder lies inside the test's own, and so does "../venku".
    const std::string data = File("data");
    // A lesson and an answer due on Monday wherever a name could lead.
    for (const std::string& folder : {data, data + "/Kurz", data + "/a/b", data + "/.skryty", File("venku")}) {
        // Every place a name could lead gets a lesson file and a review entry. A command that read
        // through a refused name would find them, and one that wrote there would change tree().
        fs::create_directories(folder + "/.lexidril");
        WriteFile(folder + "/1.slo", "dog;pes\r\n");
        WriteFile(folder + "/.lexidril/reviews-other.tsv", "2026-12-10T10:00:00Z\tslo\tcs\t3\tdog\tpes\n");
    }
    WriteFile(File("import.csv"), "cat,kočka\r\n");
    // The working folder becomes the data folder, so the relative name "../venku" resolves to
    // File("venku"), outside it but still inside the test folder.
    ASSERT_EQ(::chdir(data.c_str()), 0);
    // The fixed clock is handed to the window right after Start(), before any count is asked for,
    // so every review count in this test is taken on the same day.
    testsupport::FixedClock clock(testsupport::kMonday);
    Start();
    form->SetClock(clock);

    // Every entry below the test's folder, with its size and time.
    const auto tree = [&] {
        // Each entry's path maps to its size (0 for anything but a regular file) and its last
        // write time. Comparing the maps before and after a command shows any create, delete,
        // write or touch.
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path()))
            entries[entry.path()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
        return entries;
    };
    const auto dialogOpen = [&] {
        // True when any QDialog child of the window is visible. Import and export are judged by
        // this because they open a file dialog rather than one of the named windows.
        const QList<QDialog*> dialogs = form->findChildren<QDialog*>();
        return std::any_of(dialogs.begin(), dialogs.end(), [](QDialog* d) { return d->isVisible(); });
    };
    // Closes every window a command could open and rejects leftover dialogs. Clearing choices
    // keeps an unused queued file choice from being consumed by a later command.
    const auto closeAll = [&] {
        Form3->close();
        if (Form2)
            Form2->close();
        if (form->ProgressView())
            form->ProgressView()->Window()->close();
        for (QDialog* dialog : form->findChildren<QDialog*>())
            dialog->reject();
        choices.clear();
    };
    const struct {
        const char* name;
        std::function<void()> run;
        std::function<bool()> opened; // what it opens on a course
    } commands[] = {
        {"Test", [&] { QTest::mouseClick(form->Button5, Qt::LeftButton); }, [] { return Form3->isVisible(); }},
        {"Nová slovíčka", [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); },
            [] { return Form2 && Form2->isVisible(); }},
        {"Oprava frází", [&] { QTest::mouseClick(form->Button4, Qt::LeftButton); },
            [] { return Form2 && Form2->isVisible(); }},
        {"o", [&] { Type(form->Button7, QStringLiteral("o")); }, [] { return Form3->isVisible(); }},
        {"Přehled učení…", [&] { form->OverviewAction()->trigger(); },
            [&] { return form->ProgressView() && form->ProgressView()->Window()->isVisible(); }},
        {"Importovat do kurzu…",
            [&] {
                // The file choice is queued before the action fires, so the import's file dialog
                // is answered with import.csv.
                choices.push_back(QString::fromStdString(File("import.csv")));
                form->ContextMenu()->findChild<QAction*>(QStringLiteral("ImportAction"))->trigger();
            },
            dialogOpen},
        {"Exportovat kurz…",
            [&] { form->ContextMenu()->findChild<QAction*>(QStringLiteral("ExportAction"))->trigger(); }, dialogOpen},
    };
    const auto menuText = [&] {
        // A synthetic context-menu event at (5, 230) opens the window's menu without a real click.
        // The wait then lasts until the review item's text loses its "(…)" placeholder.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 230), form->mapToGlobal(QPoint(5, 230)));
        QApplication::sendEvent(form.get(), &event);
        // A count not known yet is filled in when its worker is done.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ReviewAction()->text().endsWith(QStringLiteral("(…)")); }));
        form->ContextMenu()->hide();
        return form->ReviewAction()->text();
    };

    const QString slash = QStringLiteral("název nesmí obsahovat znak „/“, kurz je jedna složka v datové složce.");
    const QString dots = QStringLiteral("název nesmí být „.“ ani „..“, kurz je jedna složka v datové složce.");
    const struct {
        QString name;
        QString reason; // empty for a name that is no fault
    } names[] = {
        {QStringLiteral("../venku"), slash},
        {QString::fromStdString(File("venku")), slash},
        {QStringLiteral("a/b"), slash},
        {QStringLiteral("."), dots},
        {QStringLiteral(".."), dots},
        {QStringLiteral(".skryty"), QStringLiteral("název nesmí začínat tečkou, skryté složky patří programu.")},
        {QString(), QString()},
        {QStringLiteral("Kurz"), QString()},
    };
    // Only "Kurz" is a usable course. The empty name has no reason, so it expects neither a
    // message nor an opened window, only an unchanged tree.
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        form->CB1->lineEdit()->clear();
        Type(form->CB1, n.name);
        const auto before = tree();
        const bool course = !n.name.isEmpty() && n.reason.isEmpty();
        // A course's count is what "o" asks: its item, both ways.
        EXPECT_EQ(menuText(),
            course ? QStringLiteral("Opakovat, co je dnes na řadě (2)")
                   : QStringLiteral("Opakovat, co je dnes na řadě"));
        for (const auto& command : commands) {
            SCOPED_TRACE(command.name);
            shown.clear();
            command.run();
            if (course) {
                // Import reads its file in the background before its dialog.
                EXPECT_TRUE(QTest::qWaitFor(command.opened, 10000));
                closeAll();
                continue;
            }
            // A refused name produces exactly one shown dialog, of the Message kind, with the same
            // wording for every command. The command's own window stays closed.
            if (!n.reason.isEmpty()) {
                // The one message, and no file dialog after it.
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].kind, widgets::DialogKind::Message);
                EXPECT_EQ(shown[0].text, QStringLiteral("Název kurzu „%1“ nelze použít: %2").arg(n.name, n.reason));
                EXPECT_FALSE(command.opened());
            }
            closeAll();
            // Checked only for non-course names: closing everything must leave every entry below
            // the test folder as it was.
            EXPECT_EQ(tree(), before);
        }
    }
}

TEST_F(MainWindowTest, NewCourseWithEmptyBoxCreatesNothing)
{
    Start();
    form->CB1->lineEdit()->clear();
    Type(form->CB1, "x");
    QTest::keyClick(form->CB1, Qt::Key_Backspace);
    // After the box is emptied, pressing Button6 leaves it disabled. The list stays the single
    // default name, both in CB1 and on disk.
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    EXPECT_FALSE(form->Button6->isEnabled());
    EXPECT_EQ(ListedCourses(), QStringList{kDefault});
    EXPECT_EQ(ReadFile(File("dir.txt")), "Davirudazi dov ezezedu\r\n");
}

TEST_F(MainWindowTest, NewCourseAddsToTheListAsItIsOnDisk)
{
    WriteFile(File("dir.txt"), "Mine\r\n");
    Start();
    WriteFile(File("dir.txt"), "Mine\r\nTheirs\r\n"); // another copy of the program adds a course
    form->CB1->lineEdit()->clear();
    Type(form->CB1, "Fresh");
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    // The list is read again at the press, so "Theirs", written after start by another copy, is
    // kept before "Fresh". It also joins CB1's items.
    EXPECT_EQ(ReadFile(File("dir.txt")), "Mine\r\nTheirs\r\nFresh\r\n");
    EXPECT_EQ(ListedCourses(), (QStringList{"Mine", "Theirs", "Fresh"}));
    EXPECT_EQ(form->CB1->currentText(), "Fresh");
    EXPECT_FALSE(form->Button6->isEnabled());
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowTest, NewCourseNeverShrinksTheList)
{
    struct Case {
        const char* name;
        std::optional<std::string> onDisk; // dir.txt just before "Nový"; none: deleted
        std::string written;
    };
    // With the list deleted, the file becomes the names known at start plus the new one. With a
    // shorter list on disk, the disk's lines come first (Beta, Cizi), then the start-time names
    // missing from it (Alfa), then Gama.
    const Case cases[] = {
        {"list deleted", std::nullopt, "Alfa\r\nBeta\r\nGama\r\n"},
        {"shorter list written", "Beta\nCizi\n", "Beta\r\nCizi\r\nAlfa\r\nGama\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File("dir.txt"), "Alfa\r\nBeta\r\n");
        Start();
        if (c.onDisk)
            WriteFile(File("dir.txt"), *c.onDisk);
        else
            fs::remove(File("dir.txt"));
        form->CB1->lineEdit()->clear();
        Type(form->CB1, "Gama");
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        EXPECT_EQ(ReadFile(File("dir.txt")), c.written);
        // CB1's items after the press are exactly the file's lines, so the box and dir.txt cannot
        // drift apart.
        EXPECT_EQ(ListedCourses(), QString::fromStdString(c.written).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        EXPECT_TRUE(shown.empty());
        form.reset();
        // The folder is removed so that "Gama" is a new name again on the next pass.
        fs::remove(File("Gama"));
    }
}

TEST_F(MainWindowTest, ACourseListThatCannotBeReadIsNeverReplaced)
{
    const std::string list = "Mine\r\nOther\r\n";
    WriteFile(File("dir.txt"), list);
    // Mode 0 makes the list unreadable, so start-up cannot read it.
    chmod(File("dir.txt").c_str(), 0);
    {
        testsupport::PermissionsObeyed obeyed;
        Start(); // the box is left with the default course only
        EXPECT_EQ(ListedCourses(), QStringList{kDefault});
        form->CB1->lineEdit()->clear();
        Type(form->CB1, "Fresh");
        QTest::mouseClick(form->Button6, Qt::LeftButton);
    }
    const std::vector<QString> errors = Messages(widgets::DialogKind::Error);
    // There are two errors: the first from start-up's read, the second from the press. The second
    // carries the same Czech access-denied sentence that FailureText gives EACCES.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], QStringLiteral("dir.txt: Přístup byl odepřen."));
    EXPECT_FALSE(Exists(File("Fresh")));
    // The press makes no folder and leaves Button6 enabled, so a later press retries once the list
    // can be read.
    EXPECT_TRUE(form->Button6->isEnabled());

    // Readable again: the course joins the user's list.
    chmod(File("dir.txt").c_str(), 0644);
    // Once readable again, the press re-reads the user's names and appends to them, instead of
    // writing a list built from the default name.
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    EXPECT_EQ(ReadFile(File("dir.txt")), list + "Fresh\r\n");
    EXPECT_EQ(ListedCourses(), (QStringList{"Mine", "Other", "Fresh"}));
}

TEST_F(MainWindowTest, NewCourseWhoseListCannotBeWritten)
{
    Start();
    form->CB1->lineEdit()->clear();
    Type(form->CB1, "Fresh");
    fs::remove(File("dir.txt"));
    // Replacing dir.txt with a folder after start makes the rewrite fail. The box keeps only the
    // default name, and the course folder is removed again.
    fs::create_directory(File("dir.txt")); // the list can no longer be replaced
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    EXPECT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    // The folder made for the course is gone again, so the next press retries.
    EXPECT_FALSE(Exists(File("Fresh")));
    EXPECT_EQ(ListedCourses(), QStringList{kDefault});
    EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(MainWindowTest, LessonLimitsFollowTheKindOfLessons)
{
    WriteFile(File("dir.txt"), "C\r\n");
    MakeCourse("C", {"1.slo", "2.slo", "3.slo", "4.slo", "5.slo", "1.fra", "2.fra", "3.fra"});
    Start();
    struct Case {
        int item;
        int limit;
    };
    // With five .slo and three .fra files, RG2 item 0 caps every lesson box at 5 and item 1 at 3.
    // Item 2, both kinds, also gets 3 here, which is both the phrase count and the smaller of the
    // two.
    for (const Case c : {Case{0, 5}, Case{1, 3}, Case{2, 3}}) {
        ClickItem(form->RG2, c.item);
        EXPECT_EQ(form->RG2->ItemIndex(), c.item);
        EXPECT_EQ(form->ELe1->MaxValue(), c.limit);
        EXPECT_EQ(form->Ele2->MaxValue(), c.limit);
        EXPECT_EQ(form->Editor()->ELekce->MaxValue(), c.limit);
    }
    // A number above a new limit stays until the box is stepped or left.
    ClickItem(form->RG2, 0);
    form->ELe1->setValue(5);
    ClickItem(form->RG2, 1);
    // Lowering the maximum does not clamp the shown value, so "5" survives the switch to a maximum
    // of 3.
    EXPECT_EQ(form->ELe1->text(), "5");
    form->ELe1->setFocus();
    QTest::keyClick(form->ELe1->edit(), Qt::Key_Down);
    // Stepping Down from 5 with a maximum of 3 gives 3, not 4: the value is brought into range
    // before or instead of being decremented.
    EXPECT_EQ(form->ELe1->text(), "3");
}

TEST_F(MainWindowTest, RangeBoxShowsAndHidesKeepingItsValue)
{
    Start();
    ClickItem(form->RG1, 1);
    // Ele2 is shown by RG1 item 1 and hidden by item 0. Hiding it keeps its text, so "7" is back
    // when it shows again.
    EXPECT_TRUE(form->Ele2->isVisible());
    form->Ele2->setText("7");
    ClickItem(form->RG1, 0);
    EXPECT_FALSE(form->Ele2->isVisible());
    ClickItem(form->RG1, 1);
    EXPECT_EQ(form->Ele2->text(), "7");
}

TEST_F(MainWindowTest, LetterTIsPartOfACourseNameAndStartsTheTestElsewhere)
{
    Start();
    form->CB1->lineEdit()->clear();
    Type(form->CB1, QStringLiteral("CesTování"));
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(form->CB1->currentText(), QStringLiteral("CesTování"));
    // No drill ran on a half-typed name, so no folder was made for one.
    EXPECT_EQ(testsupport::Entries(dir.path()), std::vector<std::string>{"dir.txt"});
    EXPECT_TRUE(form->Button6->isEnabled());

    // Anywhere else the letter starts a drill and then reaches the control.
    const int beeps = widgets::BeepCount();
    // Outside CB1, "T" starts a drill and is still delivered to ELe1. The number box rejects the
    // letter with one beep and keeps "1".
    Type(form->ELe1, "T");
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_EQ(form->ELe1->text(), "1"); // the number box refuses the letter
    EXPECT_EQ(widgets::BeepCount(), beeps + 1);
    Form3->hide();
    // Lowercase "t" on Button7 also starts the drill and does not press the button, so the About
    // box stays hidden.
    Type(form->Button7, "t");
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_FALSE(AboutBox->isVisible());
}

// --- keys as on Windows

TEST_F(MainWindowTest, EnterPressesTheFocusedButton)
{
    Start();
    form->activateWindow();
    // Both Return and the keypad Enter must press the focused button: Autor opens the About box,
    // and its OK button closes it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        form->Button7->setFocus();
        testsupport::PressKey(form->Button7, key);
        EXPECT_TRUE(AboutBox->isVisible());
        testsupport::PressKey(AboutBox->OKButton, key);
        EXPECT_FALSE(AboutBox->isVisible());
    }
    form->Button5->setFocus();
    testsupport::PressKey(form->Button5, Qt::Key_Return);
    EXPECT_TRUE(Form3->isVisible());
}

TEST_F(MainWindowTest, TabEntersARadioGroupAtItsSelectedItem)
{
    Start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickItem(form->RG1, 1);
    form->Button4->setFocus();
    // Presses Tab, or Shift+Tab, on whatever has focus and returns the widget that has focus
    // afterwards.
    const auto tab = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    };
    // Tab enters RG1 at its selected item (1), not its first, and the next Tab lands on RG2's
    // selected item (2). ELe1 is expected through its focus proxy when it has one.
    EXPECT_EQ(tab(), form->RG1->button(1));
    EXPECT_EQ(tab(), form->RG2->button(2));
    EXPECT_EQ(tab(), form->ELe1->focusProxy() ? form->ELe1->focusProxy() : form->ELe1);
    EXPECT_EQ(tab(Qt::ShiftModifier), form->RG2->button(2));
    EXPECT_EQ(tab(Qt::ShiftModifier), form->RG1->button(1));
    // The arrows move within the group and select as they go.
    testsupport::PressKey(form->RG1->button(1), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form->RG1->button(0));
    EXPECT_EQ(form->RG1->ItemIndex(), 0);
    EXPECT_FALSE(form->Ele2->isVisible()); // as a click on the item would
    EXPECT_EQ(tab(Qt::ShiftModifier), form->Button4);
    // Shift+Tab leaves the group back to Button4, and Tab re-enters at item 0, the item now
    // selected.
    EXPECT_EQ(tab(), form->RG1->button(0));
}

TEST_F(MainWindowTest, AltWithALetterTypesNothingAndStartsNoDrill)
{
    Start();
    form->CB1->lineEdit()->clear();
    Type(form->CB1, "ku");
    for (const QChar c : {u't', u'T', u'k'})
        testsupport::PressKey(form->CB1, Qt::Key(c.toUpper().unicode()), Qt::AltModifier, QString(c));
    EXPECT_EQ(form->CB1->currentText(), "ku");
    EXPECT_FALSE(Form3->isVisible());
    // Shift+T is typed as an ordinary capital into CB1 and starts no drill there.
    testsupport::PressKey(form->CB1, Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(form->CB1->currentText(), "kuT");
}

TEST_F(MainWindowTest, LetterTWithTheCourseListOpen)
{
    MakeCourse("kurz", {"1.slo"});
    WriteFile(File("dir.txt"), "kurz\r\nanglick\xe1 slov\xed\xe8ka\r\n");
    Start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->CB1->setFocus();
    form->CB1->showPopup();
    ASSERT_TRUE(form->CB1->view()->isVisible());
    // The key goes where a user's key goes: to the list that has dropped down.
    // The box has the focus, so the letter goes to the name.
    testsupport::PressKey(QApplication::focusWidget(), Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_FALSE(form->CB1->view()->isVisible());
    EXPECT_EQ(form->CB1->currentText(), "kurzt");
    EXPECT_EQ(Counts(), std::make_pair(QString("0"), QString("0"))); // a change of the box
    EXPECT_TRUE(form->Button6->isEnabled());
}

TEST_F(MainWindowTest, CourseListRowsAndTheRowOfTheText)
{
    WriteFile(File("dir.txt"),
        "prvn\xed\r\nDruh\xfd\r\nt\xf8"
        "et\xed\r\n"); // první, Druhý, třetí
    Start();
    // Sets the edit text, opens the list and returns the current row, or -1 when the text matches
    // no item.
    const auto highlighted = [this](const QString& text) {
        form->CB1->setEditText(text);
        form->CB1->showPopup();
        const int row = form->CB1->view()->currentIndex().row();
        form->CB1->hidePopup();
        return row;
    };
    EXPECT_EQ(highlighted(QStringLiteral("třetí")), 2);
    // "druhý" matches the listed "Druhý", so the match ignores letter case, including for Czech
    // letters.
    EXPECT_EQ(highlighted(QStringLiteral("druhý")), 1); // in any letter case
    EXPECT_EQ(highlighted(QStringLiteral("čtvrtý")), -1);
    EXPECT_EQ(highlighted(QStringLiteral("první")), 0);
    form->CB1->showPopup();
    QAbstractItemView* list = form->CB1->view();
    // Every row of the dropped-down list is 16 pixels tall.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).height(), 16);
    form->CB1->hidePopup();
}

TEST_F(MainWindowTest, AutorWithTheAboutBoxOpenOnlyBringsItToTheFront)
{
    Start();
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    ASSERT_TRUE(AboutBox->isVisible());
    AboutBox->move(10, 20);
    const QPoint moved = AboutBox->pos();
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    // A second click on Autor while the box is open brings it to the front without moving it back
    // to the centre.
    EXPECT_EQ(AboutBox->pos(), moved);
    // Shown anew after "OK", it is centred again.
    QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    // After OK hides it, showing it again centres it anew, so it no longer sits at the moved
    // position.
    EXPECT_NE(AboutBox->pos(), moved);
}

TEST_F(MainWindowTest, AboutBoxIsCentredAndHidesOnOk)
{
    Start();
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    ASSERT_TRUE(AboutBox->isVisible());
    // The About box is not modal, so the main window stays usable while it is open.
    EXPECT_FALSE(AboutBox->isModal());
    EXPECT_EQ(AboutBox->windowTitle(), "About");
    EXPECT_EQ(AboutBox->size(), QSize(224, 153));
    EXPECT_EQ(AboutBox->Label3->text(), "ver. 1.11");
    EXPECT_EQ(AboutBox->Label4->text(), "17. 12. 2006");
    const QPoint screenCentre = AboutBox->screen()->geometry().center();
    // The frame's centre may be off the screen's centre by up to 2 pixels in Manhattan distance,
    // leaving room for rounding of odd sizes.
    EXPECT_LE((AboutBox->frameGeometry().center() - screenCentre).manhattanLength(), 2);
    // OK is the default button, so Return closes the box. Closing the window another way hides it
    // as well.
    EXPECT_TRUE(AboutBox->OKButton->isDefault());
    QTest::keyClick(AboutBox->OKButton, Qt::Key_Return);
    EXPECT_FALSE(AboutBox->isVisible());
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    AboutBox->close();
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(MainWindowTest, ContextMenuOpensByRightClickAndKeysOnceItHoldsACommand)
{
    Start();
    QMenu* menu = form->ContextMenu();
    ASSERT_NE(menu, nullptr);
    const auto rightClick = [&] {
        const QPoint at = form->Label2->mapTo(form.get(), form->Label2->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"right click", rightClick},
        {"Shift+F10", [&] { testsupport::PressKey(form->focusWidget(), Qt::Key_F10, Qt::ShiftModifier); }},
        {"Menu key", [&] { testsupport::PressKey(form->focusWidget(), Qt::Key_Menu); }},
    };
    // Empty (the commands it holds hidden), it is not shown.
    for (QAction* own : menu->actions())
        own->setVisible(false);
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        open();
        EXPECT_FALSE(menu->isVisible());
    }
    // One visible action is enough for each of the three ways to open the menu.
    QAction* command = menu->addAction(QStringLiteral("Příkaz"));
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        open();
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    }
    // From the keyboard, the course box and the lesson boxes open the
    // window's menu too; a right click over their text, their editing menu.
    form->RG1->button(1)->click();
    for (QLineEdit* field : {form->CB1->lineEdit(), form->ELe1->edit(), form->Ele2->edit()}) {
        SCOPED_TRACE(field->parentWidget()->objectName().toStdString());
        field->setFocus();
        testsupport::PressKey(field, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        menu->hide();
        // A right click over a field's text opens a different popup, the field's own editing menu,
        // not the window's menu.
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, field->mapTo(form.get(), field->rect().center()));
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_FALSE(menu->isVisible());
        ASSERT_NE(popup, nullptr);
        popup->close();
    }
    // Hiding the only added action makes the menu empty again, so a right click shows nothing.
    command->setVisible(false);
    rightClick();
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
