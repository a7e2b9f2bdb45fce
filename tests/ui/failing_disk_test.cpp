// SPDX-License-Identifier: GPL-3.0-or-later
// Failing disks and hostile lesson files, through the real windows: a save
// that fails ends with the error report and leaves the previous file byte for
// byte, with no temporary file behind; files nobody wrote with this program
// are drilled and loaded as far as they can be, and never written to.
#include "ui/Unit3.h"
#include "ui/Unit2.h"
#include "support/FormFixture.h"
#include "storage/LessonFiles.h"
#include "support/KilledSave.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"
#include "widgets/StringAlignGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using testsupport::FileSizeLimit;
using testsupport::PermissionsObeyed;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kLesson = "dog;pes\r\ncat;ko\xe8ka\r\nhouse;d\xf9m\r\n";

// Entries of a folder whose names start with "." (where a save keeps its
// temporary file).
int HiddenEntries(const std::string& folder)
{
    const std::vector<std::string> names = testsupport::Entries(folder);
    return static_cast<int>(
        std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.front() == '.'; }));
}

struct Failure {
    const char* name;
    // Makes the next save into folder fail; returns what undoes it (or keeps
    // the failure alive while the returned object lives).
    std::function<std::shared_ptr<void>(const std::string& folder, const std::string& file)> inject;
};

const Failure kFailures[] = {
    {"write fails part-way (file-size limit)",
        [](const std::string&, const std::string&) { return std::make_shared<FileSizeLimit>(40); }},
    {"read-only folder, so written in place, and that fails part-way",
        [](const std::string& folder, const std::string&) {
            chmod(folder.c_str(), 0555);
            auto limit = std::make_shared<FileSizeLimit>(40);
            return std::shared_ptr<void>(new PermissionsObeyed, [folder, limit](void* p) {
                delete static_cast<PermissionsObeyed*>(p);
                chmod(folder.c_str(), 0755);
            });
        }},
};

class FailingDiskTest : public testsupport::FormTest {
protected:
    // Journals of saves in place into a read-only folder.
    const testsupport::StateHome stateHome{File("state")};

    void Course(const std::string& lessonName, const std::string& bytes)
    {
        WriteFile(File("dir.txt"), "K\r\n");
        fs::create_directory(File("K"));
        WriteFile(File("K/" + lessonName), bytes);
    }
};

TEST_F(FailingDiskTest, FailedLessonSaveKeepsThePreviousLesson)
{
    for (const Failure& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        Course("1.slo", kLesson);
        Start();
        QTest::mouseClick(form->Button3, Qt::LeftButton);  // "Oprava slovíček"
        QTest::mouseClick(Form2->Button2, Qt::LeftButton); // "Načti"
        ASSERT_EQ(Form2->SAG1->Cell(0, 3), "house");
        Form2->SAG1->setCell(1, 1, QString(200, u'x')); // a longer lesson than the limit allows
        {
            const auto active = failure.inject(File("K"), File("K/1.slo"));
            QTest::mouseClick(Form2->Button1, Qt::LeftButton); // "Uložit"
        }
        EXPECT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
        EXPECT_EQ(ReadFile(File("K/1.slo")), kLesson);
        EXPECT_EQ(HiddenEntries(File("K")), 0);
        shown.clear();
        form.reset();
        fs::remove_all(File("K"));
    }
}

TEST_F(FailingDiskTest, ALessonTornByAKilledSaveIsCompletedAndALaterEditKept)
{
    // A second link makes saves go in place; a shorter lesson leaves the old
    // lesson's tail after the new bytes until the file is cut.
    Course("1.slo", kLesson);
    ASSERT_EQ(link(File("K/1.slo").c_str(), File("K/linked").c_str()), 0);
    const auto save = [this] { storage::WriteLessonItems(File("K/1.slo"), {{"a", "b"}}); };
    const std::vector<storage::fileio::SaveStep> steps = testsupport::StepsOf(save);
    const auto written = std::find(steps.begin(), steps.end(), storage::fileio::SaveStep::InPlaceWritten);
    ASSERT_NE(written, steps.end());
    const auto killMidWrite = [&] {
        WriteFile(File("K/1.slo"), kLesson);
        ASSERT_TRUE(testsupport::KillSaveAtStep(save, static_cast<int>(written - steps.begin())));
        ASSERT_TRUE(testsupport::Exists(File("K/.1.slo.lexidril-journal")));
        ASSERT_NE(ReadFile(File("K/1.slo")), kLesson);
    };

    // Torn, and nothing else touched it: "Načti" finds the killed save completed.
    killMidWrite();
    Start();
    QTest::mouseClick(form->Button3, Qt::LeftButton);  // "Oprava slovíček"
    QTest::mouseClick(Form2->Button2, Qt::LeftButton); // "Načti"
    EXPECT_EQ(Form2->SAG1->Cell(0, 1), "a");
    EXPECT_EQ(Form2->SAG1->Cell(1, 1), "b");
    EXPECT_EQ(ReadFile(File("K/1.slo")), "a;b\r\n");
    EXPECT_EQ(HiddenEntries(File("K")), 0);
    EXPECT_TRUE(shown.empty());
    Form2->close();
    form.reset();

    // Torn, then edited in place by another program: the edit stays, and the
    // text from before the interrupted save is kept aside, said once.
    killMidWrite();
    const std::string edited = ReadFile(File("K/1.slo")) + "cow;kr\xE1va\r\n";
    WriteFile(File("K/1.slo"), edited);
    Start();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    EXPECT_EQ(ReadFile(File("K/1.slo")), edited);
    EXPECT_EQ(Form2->SAG1->Cell(0, 1), "a");
    ASSERT_EQ(Messages(widgets::DialogKind::Message).size(), 1u);
    const QString message = Messages(widgets::DialogKind::Message).front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Uložení souboru „K/1.slo“ bylo přerušeno a soubor se od té doby "
                                                  "změnil, proto zůstal, jak je. Text z doby před přerušeným uložením "
                                                  "je v souboru „K/.1.slo.lexidril-before-")))
        << message.toStdString();
    EXPECT_TRUE(
        message.contains(QStringLiteral(" Text přerušeného uložení je v souboru „K/.1.slo.lexidril-interrupted-")))
        << message.toStdString();
    std::string kept;
    std::string interrupted;
    for (const std::string& name : testsupport::Entries(File("K"))) {
        if (name.starts_with(".1.slo.lexidril-before-"))
            kept = ReadFile(File("K/" + name));
        if (name.starts_with(".1.slo.lexidril-interrupted-"))
            interrupted = ReadFile(File("K/" + name));
    }
    EXPECT_EQ(kept, kLesson);
    EXPECT_EQ(interrupted, "a;b\r\n");
    EXPECT_FALSE(testsupport::Exists(File("K/.1.slo.lexidril-journal")));
    shown.clear();
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    EXPECT_TRUE(Messages(widgets::DialogKind::Message).empty());
}

TEST_F(FailingDiskTest, FolderWhereTheLessonShouldBe)
{
    Course("1.slo", kLesson);
    Start();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    fs::remove(File("K/1.slo"));
    fs::create_directory(File("K/1.slo"));
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    ASSERT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
    EXPECT_EQ(Messages(widgets::DialogKind::Error).front(), QStringLiteral("K/1.slo: Místo souboru je tu složka."));
    EXPECT_TRUE(fs::is_directory(File("K/1.slo")));
    EXPECT_EQ(HiddenEntries(File("K")), 0);
}

TEST_F(FailingDiskTest, FailedCourseListRewriteKeepsTheList)
{
    const std::string list = "First\r\nSecond course with a long name\r\n";
    for (const Failure& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        // The list lies in a folder of its own, reached through a link, so
        // that the failure can take that folder while the course folder is
        // still made beside dir.txt.
        fs::create_directory(File("lists"));
        WriteFile(File("lists/dir.txt"), list);
        fs::create_symlink("lists/dir.txt", File("dir.txt"));
        Start();
        form->CB1->lineEdit()->clear();
        Type(form->CB1, "New");
        {
            const auto active = failure.inject(File("lists"), File("lists/dir.txt"));
            QTest::mouseClick(form->Button6, Qt::LeftButton); // "Nový"
        }
        EXPECT_EQ(Messages(widgets::DialogKind::Error).size(), 1u);
        EXPECT_EQ(ReadFile(File("dir.txt")), list);
        EXPECT_EQ(HiddenEntries(File("lists")), 0);
        // The folder made for it is gone again, so the next press retries.
        EXPECT_FALSE(fs::exists(File("New")));
        EXPECT_TRUE(form->Button6->isEnabled());
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        EXPECT_EQ(ReadFile(File("dir.txt")), list + "New\r\n");
        EXPECT_EQ(form->CB1->itemText(form->CB1->count() - 1), "New");
        shown.clear();
        form.reset();
        for (const char* entry : {"lists", "New", "dir.txt"})
            fs::remove_all(File(entry));
    }
}

// Lesson files nobody wrote with this program.
struct Hostile {
    const char* name;
    std::string bytes;
    int items; // what a drill of it holds
};

const Hostile kHostile[] = {
    {"binary bytes", std::string("\x01\xff\x80;\x9a\x00\x7f\r\n\x02;\x03", 12), 2},
    {"NUL bytes in texts", std::string("do\0g;p\0es\r\n", 11), 1},
    {"a 4 MB line", std::string(4 << 20, 'a') + ";b\r\nc;d\r\n", 2},
    {"byte 26 at the start of a line ends the lesson",
        "a;b\r\n\x1a"
        "c;d\r\n",
        1},
    {"byte 26 inside a line", "a;b\x1a\r\nc;d\r\n", 2},
    {"lone CRs", "a\r;b\r\rc;d", 1},
    {"no semicolons, blank lines", "\r\n\r\nword\r\n", 3},
};

TEST_F(FailingDiskTest, HostileLessonsAreDrilledAndLoadedButNeverWritten)
{
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        Course("1.slo", h.bytes);
        struct stat before {};
        stat(File("K/1.slo").c_str(), &before);
        Start();

        QTest::mouseClick(form->Button5, Qt::LeftButton); // "Test"
        ASSERT_TRUE(Form3->isVisible());
        EXPECT_EQ(Form3->findChild<QLabel*>("st4")->text(), QString::number(h.items));
        for (int i = 0; i < h.items; ++i) { // reveal and step through every item
            QTest::mouseClick(Form3->findChild<QLabel*>("st2"), Qt::LeftButton);
            QTest::mouseClick(Form3->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        }
        EXPECT_FALSE(Form3->isVisible());

        QTest::mouseClick(form->Button3, Qt::LeftButton);  // "Oprava slovíček"
        QTest::mouseClick(Form2->Button2, Qt::LeftButton); // "Načti"
        EXPECT_EQ(Form2->SAG1->RowCount(), h.items + 101);
        Form2->hide(); // leave without the automatic save

        struct stat after {};
        stat(File("K/1.slo").c_str(), &after);
        EXPECT_EQ(ReadFile(File("K/1.slo")), h.bytes);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_TRUE(Messages(widgets::DialogKind::Error).empty());
        shown.clear();
        form.reset();
        fs::remove_all(File("K"));
    }
}

TEST_F(FailingDiskTest, LessonThatVanishesAfterCounting)
{
    Course("1.slo", kLesson);
    WriteFile(File("K/2.slo"), "a;b\r\n");
    Start();
    EXPECT_EQ(form->st1->text(), "2");
    fs::remove(File("K/1.slo"));

    QTest::mouseClick(form->RG1->button(1), Qt::LeftButton); // "Více lekcí"
    form->Ele2->setText("2");
    QTest::mouseClick(form->Button5, Qt::LeftButton); // the missing lesson is passed over
    EXPECT_EQ(Form3->findChild<QLabel*>("st4")->text(), "1");

    QTest::mouseClick(form->Button3, Qt::LeftButton);
    Form2->ELekce->setText("1");
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    EXPECT_EQ(Messages(widgets::DialogKind::Message), std::vector<QString>{"Lekce neexistuje"});
    EXPECT_TRUE(Messages(widgets::DialogKind::Error).empty());
}

} // namespace
