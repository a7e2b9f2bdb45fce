// SPDX-License-Identifier: GPL-3.0-or-later
// "Importovat do kurzu…" and "Exportovat kurz…" from the main window's
// context menu: the file dialogs answered in advance, the import and export
// dialogs driven by clicks, the lessons and files they leave.
#include "exchange/ImportFile.h"
#include "support/FormFixture.h"
#include "support/LessonItems.h"
#include "text/Encoding.h"
#include "ui/ExportDialog.h"
#include "ui/ImportDialog.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using storage::Item;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class ExchangeWindowTest : public testsupport::FormTest {
protected:
    // Starts the main window on a new course made with "Nový".
    void StartOnNewCourse(const QString& name)
    {
        Start();
        form->CB1->lineEdit()->clear();
        Type(form->CB1, name);
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        ASSERT_TRUE(fs::is_directory(File(name.toStdString())));
    }

    QAction* Command(const char* name) const { return form->ContextMenu()->findChild<QAction*>(name); }

    template <class Dialog> Dialog* Open(const char* command)
    {
        Command(command)->trigger();
        // A dialog closed before is hidden until it is deleted.
        for (Dialog* dialog : form->findChildren<Dialog*>())
            if (dialog->isVisible())
                return dialog;
        ADD_FAILURE() << "no dialog open";
        return nullptr;
    }

    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6)); }

    std::pair<QString, QString> Counts() const { return {form->st1->text(), form->ST2->text()}; }
};

TEST_F(ExchangeWindowTest, CommandsAreInTheContextMenu)
{
    Start();
    QStringList texts;
    for (QAction* action : form->ContextMenu()->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Importovat do kurzu…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Exportovat kurz…")));
}

TEST_F(ExchangeWindowTest, CsvOf120ItemsBecomesThreeLessonsAndComesBackFromKvtml)
{
    std::string csv = "English,Czech\r\n";
    for (int i = 1; i <= 120; ++i)
        csv += "word " + std::to_string(i) + ",slovíčko " + std::to_string(i) + "\r\n";
    WriteFile(File("slovicka.csv"), csv);
    StartOnNewCourse(QStringLiteral("Kurz"));

    choices.push_back(QString::fromStdString(File("slovicka.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    EXPECT_EQ(shown.back().kind, widgets::DialogKind::OpenFile);
    EXPECT_TRUE(shown.back().filter.contains(QStringLiteral("Tabulka CSV (*.csv)")));
    // The header row is taken for one; twenty items are shown as stored.
    EXPECT_TRUE(import->HeaderBox->isChecked());
    ASSERT_EQ(import->Preview->rowCount(), 20);
    EXPECT_EQ(import->Preview->item(19, 1)->text(), QStringLiteral("slovíčko 20"));
    EXPECT_EQ(import->LessonSize->value(), 50);
    EXPECT_EQ(import->Summary->text(), QStringLiteral("Položek k importu: 120, lekcí: 3."));
    Click(import->ImportButton);

    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Importováno 120 položek do lekcí 1–3 kurzu Kurz."));
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("3"), QStringLiteral("0")));
    EXPECT_EQ(testsupport::ReadLessonItems(File("Kurz/3.slo")).back(),
        (Item{"word 120", text::ToAnsi(QStringLiteral("slovíčko 120"))}));

    // Out as KVTML, and the same items in the same lessons come back.
    choices.push_back(QString::fromStdString(File("kurz")));
    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    Click(exportDialog->WordsButton);
    Click(exportDialog->KvtmlButton);
    Click(exportDialog->ExportButton);
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Exportováno do souboru kurz.kvtml: lekcí 3 (slovíčka 1, 2, 3), položek 120."));
    const exchange::ImportedItems back = exchange::ReadImportFile(File("kurz.kvtml"));
    const std::vector<exchange::LessonSpan> lessons = back.Lessons({});
    ASSERT_EQ(lessons.size(), 3u);
    for (std::size_t n = 0; n < lessons.size(); ++n) {
        storage::ItemTable table;
        const auto rows = back.LessonRows(lessons[n], {});
        for (std::size_t i = 0; i < rows.size(); ++i)
            table.Append(*rows.Held(i, true), *rows.Held(i, false));
        EXPECT_EQ(table.ToItems(), testsupport::ReadLessonItems(File("Kurz/" + std::to_string(n + 1) + ".slo")));
    }
}

// A lesson that cannot be read is named, and the rest is exported only
// when the user agrees.
TEST_F(ExchangeWindowTest, ExportAsksBeforeLeavingOutAnUnreadableLesson)
{
    fs::create_directory(File("Kurz"));
    WriteFile(File("Kurz/1.slo"), "dog;pes\r\n");
    WriteFile(File("Kurz/2.slo"), "cat;kocka\r\n");
    WriteFile(File("Kurz/4.slo"), "owl;sova\r\n");
    StartOnNewCourse(QStringLiteral("Kurz"));
    ASSERT_EQ(::chmod(File("Kurz/2.slo").c_str(), 0), 0);
    {
        testsupport::PermissionsObeyed obeyed;
        for (const bool agree : {false, true}) {
            answers.push_back(agree);
            if (agree)
                choices.push_back(QString::fromStdString(File("kurz")));
            auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
            ASSERT_TRUE(exportDialog);
            Click(exportDialog->CsvButton);
            Click(exportDialog->ExportButton);
            const auto questions = Messages(widgets::DialogKind::Question);
            ASSERT_FALSE(questions.empty());
            EXPECT_TRUE(questions.back().contains(QStringLiteral("2.slo: Přístup byl odepřen.")))
                << questions.back().toStdString();
            EXPECT_EQ(fs::exists(File("kurz.csv")), agree);
        }
    }
    ::chmod(File("Kurz/2.slo").c_str(), 0644);
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Exportováno do souboru kurz.csv: lekcí 2 (slovíčka 1, 4), položek 2."));
}

TEST_F(ExchangeWindowTest, ItemsALessonCannotHoldAreLeftOutOnlyWithAgreement)
{
    WriteFile(File("list.txt"), "dog\tpes\nsemi;colon\tx\ncat\tkočka\nowl\t\n");
    fs::create_directory(File("Kurz"));
    WriteFile(File("Kurz/1.fra"), "a;b\r\n");
    StartOnNewCourse(QStringLiteral("Kurz"));

    choices.push_back(QString::fromStdString(File("list.txt")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    ASSERT_EQ(import->LeftOutList->count(), 2);
    EXPECT_EQ(import->LeftOutList->item(0)->text(),
        QStringLiteral("řádek 2: semi;colon – x: Anglický text: Znak „;“ nelze v lekci uložit, odděluje v ní "
                       "anglický text od českého."));
    EXPECT_EQ(import->LeftOutList->item(1)->text(), QStringLiteral("řádek 4: owl – : Český text: Prázdný text."));
    EXPECT_FALSE(import->ImportButton->isEnabled());
    Click(import->LeaveOutBox);
    EXPECT_TRUE(import->ImportButton->isEnabled());

    // As phrases, Czech first: the next free phrase lesson.
    Click(import->PhrasesButton);
    Click(import->SwapBox);
    EXPECT_EQ(import->Preview->item(0, 0)->text(), QStringLiteral("pes"));
    Click(import->ImportButton);
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Importovány 2 položky do lekce 2 kurzu Kurz."));
    EXPECT_EQ(testsupport::ReadLessonItems(File("Kurz/2.fra")),
        (std::vector<Item>{{"pes", "dog"}, {text::ToAnsi(QStringLiteral("kočka")), "cat"}}));
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("0"), QStringLiteral("2")));
}

TEST_F(ExchangeWindowTest, ExportReplacesAFileOnlyAfterTheQuestion)
{
    StartOnNewCourse(QStringLiteral("Kurz"));
    WriteFile(File("Kurz/1.slo"), "dog;pes\r\n");
    WriteFile(File("old.csv"), "old");

    for (const bool replace : {false, true}) {
        answers.push_back(replace);
        choices.push_back(QString::fromStdString(File("old.csv")));
        auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
        ASSERT_TRUE(exportDialog);
        Click(exportDialog->CsvButton);
        Click(exportDialog->ExportButton);
        EXPECT_EQ(Messages(widgets::DialogKind::Question).back(),
            QStringLiteral("Soubor %1 už existuje. Nahradit ho?").arg(QString::fromStdString(File("old.csv"))));
        EXPECT_EQ(ReadFile(File("old.csv")),
            replace ? "\xEF\xBB\xBF"
                      "English,Czech\r\ndog,pes\r\n"
                    : "old");
    }
}

TEST_F(ExchangeWindowTest, BrokenFileIsReportedAndNothingIsMade)
{
    WriteFile(File("broken.kvtml"), "<kvtml version=\"2.0\"><entries>");
    StartOnNewCourse(QStringLiteral("Kurz"));
    choices.push_back(QString::fromStdString(File("broken.kvtml")));
    Command("ImportAction")->trigger();
    EXPECT_EQ(form->findChild<ui::ImportDialog*>(), nullptr);
    ASSERT_FALSE(Messages(widgets::DialogKind::Error).empty());
    EXPECT_TRUE(Messages(widgets::DialogKind::Error).back().startsWith(QStringLiteral("Soubor KVTML je poškozený")));
    EXPECT_TRUE(testsupport::Entries(File("Kurz")).empty());
}

} // namespace
