// SPDX-License-Identifier: GPL-3.0-or-later
// "Importovat do kurzu…" and "Exportovat kurz…" from the main window's
// context menu: the file dialogs answered in advance, the import and export
// dialogs driven by clicks and keys, the progress of long work and its
// "Zrušit", the lessons and files they leave. The files are read and written
// on a thread of their own: a test waits for the dialog or the message that
// tells the work has ended.
#include "exchange/ImportFile.h"
#include "support/FormFixture.h"
#include "support/LessonItems.h"
#include "text/Encoding.h"
#include "ui/ExchangeCommands.h"
#include "ui/ExportDialog.h"
#include "ui/ImportDialog.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using storage::Item;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Gathers what the tests share: running the main window's context-menu commands, waiting on the
// event loop for dialogs, messages and progress, holding the background work at a chosen step, and
// walking the focus with Tab and Alt keys. A test queues its file names in choices and its yes/no
// answers in answers before the command that asks for them, and reads back what was asked through
// shown and Messages.
class ExchangeWindowTest : public testsupport::FormTest {
protected:
    // Starts the main window on a new course made with "Nový".
    void StartOnNewCourse(const QString& name)
    {
        Start();
        // The line is cleared first so that the typed name replaces the text the combo box already
        // holds rather than being added to it.
        form->CB1->lineEdit()->clear();
        Type(form->CB1, name);
        QTest::mouseClick(form->Button6, Qt::LeftButton);
        // An ASSERT in a helper returns only from the helper; the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(fs::is_directory(File(name.toStdString())));
    }

    // Finds the action by its object name among the menu's children. Callers trigger the result at
    // once, so a renamed action ends the test with a null pointer.
    QAction* Command(const char* name) const { return form->ContextMenu()->findChild<QAction*>(name); }

    // Waits for events until done says so (at most half a minute).
    static bool WaitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

    // Waits until count messages of kind were shown.
    bool WaitForMessages(widgets::DialogKind kind, std::size_t count) const
    {
        // The lambda captures kind and count by reference, which holds because qWaitFor calls it
        // only before it returns.
        return WaitUntil([&] { return Messages(kind).size() >= count; });
    }

    // Triggers the command and waits up to half a minute for a visible dialog of that type. A null
    // result is both reported here and returned, so callers still stop on it with ASSERT_TRUE.
    template <class Dialog> Dialog* Open(const char* command)
    {
        Command(command)->trigger();
        // A dialog closed before is hidden until it is deleted.
        Dialog* open = nullptr;
        // Each poll goes through every child of the type and keeps the last visible one, so a
        // closed but not yet deleted dialog that findChild might return first is passed over.
        WaitUntil([&] {
            for (Dialog* dialog : form->findChildren<Dialog*>())
                if (dialog->isVisible())
                    open = dialog;
            return open != nullptr;
        });
        if (!open)
            ADD_FAILURE() << "no dialog open";
        return open;
    }

    // The progress dialog of work held by the step hook, once it shows.
    QProgressDialog* ShownProgress() const
    {
        // Waits for the progress dialog to appear and be visible.
        QProgressDialog* shown = nullptr;
        WaitUntil([&] {
            shown = form->findChild<QProgressDialog*>();
            return shown && shown->isVisible();
        });
        // Checked again because qWaitFor also returns on timeout, when the dialog may be missing
        // or still hidden.
        return shown && shown->isVisible() ? shown : nullptr;
    }

    // Work of an import or export that waits at its step done (reached
    // tells it is there) until the test lets it go on.
    struct HeldWork {
        // Installs a step hook that the work calls with the number of items done. With lessons of
        // 50 items, HeldWork(100) stops the work after its second lesson, and HeldWork(0) stops it
        // before the first item.
        explicit HeldWork(std::size_t at)
        {
            ui::SetExchangeStepHook([this, at](std::size_t done) {
                if (done == at) {
                    reached.release();
                    // The test keeps processing events while the work waits here, so the hook runs
                    // off the GUI thread; blocking it leaves the main window and the progress
                    // dialog working.
                    goOn.acquire();
                }
            });
        }
        ~HeldWork()
        {
            // Releasing here frees work still held when a test failed before letting it go, so the
            // work can end before the hook is removed.
            goOn.release();
            // The work ends before the hook it calls goes.
            EXPECT_TRUE(QTest::qWaitFor([] { return !HasProgress(); }, 30000));
            // The empty function removes the hook, which captured this and must not outlive the
            // object.
            ui::SetExchangeStepHook({});
        }
        // Searches all widgets, hidden ones included, so a progress dialog that is closed but not
        // yet deleted still counts as running work.
        static bool HasProgress()
        {
            for (QWidget* widget : QApplication::allWidgets())
                if (qobject_cast<QProgressDialog*>(widget))
                    return true;
            return false;
        }
        // Consumes the permit the hook released; false after half a minute if the work never
        // reached the step.
        bool Reached()
        {
            return WaitUntil([this] { return reached.tryAcquire(); });
        }
        // Both semaphores start at zero: reached counts arrivals at the step, goOn the permissions
        // to continue.
        QSemaphore reached;
        QSemaphore goOn;
    };

    // The control that has the focus (a spin box for its line).
    static QWidget* Focused()
    {
        QWidget* focus = QApplication::focusWidget();
        // A spin box gives the focus to its inner line edit, so the spin box is returned instead,
        // which tests can compare with LessonSize.
        return focus && qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) ? focus->parentWidget() : focus;
    }

    // Tab pressed at the focus until it comes back where it started: the
    // controls it went through.
    static std::vector<QWidget*> TabChain()
    {
        // The chain starts with the current focus, and pressing stops when Tab brings it back
        // there. For a cycle A, B, C, A the result is {A, B, C}.
        std::vector<QWidget*> chain{Focused()};
        // At most 30 presses, so a focus that never returns to its start cannot loop forever.
        for (int i = 0; i < 30; ++i) {
            // The key goes to the widget that really holds the focus, such as a spin box's line
            // edit, not to the control Focused reports.
            testsupport::PressKey(QApplication::focusWidget(), Qt::Key_Tab);
            if (Focused() == chain.front())
                break;
            chain.push_back(Focused());
        }
        return chain;
    }

    // A key with Alt pressed in window, as the keyboard sends it (through
    // the shortcuts of its mnemonics).
    static void AltKey(QWidget* window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key, Qt::AltModifier); }

    static QString AccessibleName(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // An empty name is returned when no accessible interface exists, which the naming test
        // counts as a failure.
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // Clicks 6 pixels in from the top-left corner rather than at the centre; for a check or radio
    // button wider than its text, the centre may lie outside the part that reacts to clicks.
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6)); }

    // The texts of the two labels. The tests compare them with the number of .slo and .fra
    // lessons, e.g. three word lessons give ("3", "0").
    std::pair<QString, QString> Counts() const { return {form->st1->text(), form->ST2->text()}; }
};

TEST_F(ExchangeWindowTest, CommandsAreInTheContextMenu)
{
    Start();
    // Texts are compared exactly, so the ellipsis must be the single character "…", not three
    // dots.
    QStringList texts;
    for (QAction* action : form->ContextMenu()->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Importovat do kurzu…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Exportovat kurz…")));
}

TEST_F(ExchangeWindowTest, CsvOf120ItemsBecomesThreeLessonsAndComesBackFromKvtml)
{
    // CRLF line ends and a header row; with 120 rows and a lesson size of 50, the split is 50, 50
    // and 20 items.
    std::string csv = "English,Czech\r\n";
    for (int i = 1; i <= 120; ++i)
        csv += "word " + std::to_string(i) + ",slovíčko " + std::to_string(i) + "\r\n";
    WriteFile(File("slovicka.csv"), csv);
    StartOnNewCourse(QStringLiteral("Kurz"));

    // Queued before the command so that the open-file dialog it shows is answered with this file.
    choices.push_back(QString::fromStdString(File("slovicka.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    EXPECT_EQ(shown.back().kind, widgets::DialogKind::OpenFile);
    EXPECT_TRUE(shown.back().filter.contains(QStringLiteral("Tabulka CSV (*.csv)")));
    // The header row is taken for one; twenty items are shown as stored.
    EXPECT_TRUE(import->HeaderBox->isChecked());
    // Only the first 20 of the 120 items appear in the preview.
    ASSERT_EQ(import->Preview->rowCount(), 20);
    EXPECT_EQ(import->Preview->item(19, 1)->text(), QStringLiteral("slovíčko 20"));
    EXPECT_EQ(import->LessonSize->value(), 50);
    // 120 items at 50 a lesson round up to 3 lessons.
    EXPECT_EQ(import->Summary->text(), QStringLiteral("Položek k importu: 120, lekcí: 3."));
    Click(import->ImportButton);

    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Importováno 120 položek do lekcí 1–3 kurzu Kurz."));
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("3"), QStringLiteral("0")));
    // Lesson 3 holds items 101 to 120. The Czech side is expected in the form text::ToAnsi gives,
    // while the English needs none.
    EXPECT_EQ(testsupport::ReadLessonItems(File("Kurz/3.slo")).back(),
        (Item{"word 120", text::ToAnsi(QStringLiteral("slovíčko 120"))}));

    // Out as KVTML, and the same items in the same lessons come back.
    choices.push_back(QString::fromStdString(File("kurz")));
    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    Click(exportDialog->WordsButton);
    Click(exportDialog->KvtmlButton);
    Click(exportDialog->ExportButton);
    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 2));
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Exportováno do souboru kurz.kvtml: lekcí 3 (slovíčka 1, 2, 3), položek 120."));
    // Each lesson read back is rebuilt into an ItemTable and compared with its .slo file, so both
    // the items and their split into lessons must survive the round trip.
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
    // Lessons 1, 2 and 4 leave a gap at 3, which the export message must skip in its list.
    fs::create_directory(File("Kurz"));
    WriteFile(File("Kurz/1.slo"), "dog;pes\r\n");
    WriteFile(File("Kurz/2.slo"), "cat;kocka\r\n");
    WriteFile(File("Kurz/4.slo"), "owl;sova\r\n");
    StartOnNewCourse(QStringLiteral("Kurz"));
    // Mode 0 makes lesson 2 unreadable for as long as the permission guard below is in scope.
    ASSERT_EQ(::chmod(File("Kurz/2.slo").c_str(), 0), 0);
    {
        testsupport::PermissionsObeyed obeyed;
        // The first round refuses and must make no file; the second agrees.
        for (const bool agree : {false, true}) {
            answers.push_back(agree);
            // Only the agreeing round queues a file name for the save dialog.
            if (agree)
                choices.push_back(QString::fromStdString(File("kurz")));
            auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
            ASSERT_TRUE(exportDialog);
            Click(exportDialog->CsvButton);
            Click(exportDialog->ExportButton);
            // The lessons are read in the background; the question follows.
            ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Question, agree ? 2 : 1));
            if (agree) {
                ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
            }
            const auto questions = Messages(widgets::DialogKind::Question);
            EXPECT_TRUE(questions.back().contains(QStringLiteral("2.slo: Přístup byl odepřen.")))
                << questions.back().toStdString();
            // The file exists only after the round that agreed.
            EXPECT_EQ(fs::exists(File("kurz.csv")), agree);
        }
    }
    ::chmod(File("Kurz/2.slo").c_str(), 0644);
    // Two lessons and two items: lesson 2 was left out, and lesson 3 never existed.
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Exportováno do souboru kurz.csv: lekcí 2 (slovíčka 1, 4), položek 2."));
}

TEST_F(ExchangeWindowTest, ItemsALessonCannotHoldAreLeftOutOnlyWithAgreement)
{
    // Tab-separated rows; row 2 holds a ";" that a lesson cannot store, and row 4 has an empty
    // Czech side.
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
    // Importing stays disabled while any rows are left out and the user has not agreed.
    EXPECT_FALSE(import->ImportButton->isEnabled());
    Click(import->LeaveOutBox);
    EXPECT_TRUE(import->ImportButton->isEnabled());

    // As phrases, Czech first: the next free phrase lesson.
    Click(import->PhrasesButton);
    // With Czech first, the preview's first column shows the Czech text.
    Click(import->SwapBox);
    EXPECT_EQ(import->Preview->item(0, 0)->text(), QStringLiteral("pes"));
    // Lesson 1.fra already exists, so the phrases go to lesson 2.
    Click(import->ImportButton);
    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Importovány 2 položky do lekce 2 kurzu Kurz."));
    // Pairs are stored Czech first, as swapped in the dialog.
    EXPECT_EQ(testsupport::ReadLessonItems(File("Kurz/2.fra")),
        (std::vector<Item>{{"pes", "dog"}, {text::ToAnsi(QStringLiteral("kočka")), "cat"}}));
    // One phrase lesson existed and one was added, and no word lessons: ("0", "2").
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("0"), QStringLiteral("2")));
}

TEST_F(ExchangeWindowTest, ExportReplacesAFileOnlyAfterTheQuestion)
{
    StartOnNewCourse(QStringLiteral("Kurz"));
    WriteFile(File("Kurz/1.slo"), "dog;pes\r\n");
    WriteFile(File("old.csv"), "old");

    // Refused, the old file stays; agreed, it is overwritten.
    for (const bool replace : {false, true}) {
        answers.push_back(replace);
        // A file is queued in each round, since each export asks for one.
        choices.push_back(QString::fromStdString(File("old.csv")));
        auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
        ASSERT_TRUE(exportDialog);
        Click(exportDialog->CsvButton);
        Click(exportDialog->ExportButton);
        ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Question, replace ? 2 : 1));
        if (replace) {
            ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
        }
        EXPECT_EQ(Messages(widgets::DialogKind::Question).back(),
            QStringLiteral("Soubor %1 už existuje. Nahradit ho?").arg(QString::fromStdString(File("old.csv"))));
        // The replaced file starts with the UTF-8 byte order mark, then a header row and the item
        // with CRLF line ends.
        EXPECT_EQ(ReadFile(File("old.csv")),
            replace ? "\xEF\xBB\xBF"
                      "English,Czech\r\ndog,pes\r\n"
                    : "old");
    }
}

TEST_F(ExchangeWindowTest, BrokenFileIsReportedAndNothingIsMade)
{
    // A KVTML file that breaks off after its opening tags.
    WriteFile(File("broken.kvtml"), "<kvtml version=\"2.0\"><entries>");
    StartOnNewCourse(QStringLiteral("Kurz"));
    choices.push_back(QString::fromStdString(File("broken.kvtml")));
    // Triggered directly rather than through Open, because no dialog is expected to appear.
    Command("ImportAction")->trigger();
    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Error, 1));
    EXPECT_EQ(form->findChild<ui::ImportDialog*>(), nullptr);
    EXPECT_TRUE(Messages(widgets::DialogKind::Error).back().startsWith(QStringLiteral("Soubor KVTML je poškozený")));
    // No lesson is made in the course directory when the file cannot be read.
    EXPECT_TRUE(testsupport::Entries(File("Kurz")).empty());
}

TEST_F(ExchangeWindowTest, LongImportShowsItsProgressAndStopsAfterTheLessonBeingWritten)
{
    std::string csv;
    for (int i = 1; i <= 300; ++i)
        csv += "word " + std::to_string(i) + ",slovo " + std::to_string(i) + "\n";
    WriteFile(File("many.csv"), csv);
    StartOnNewCourse(QStringLiteral("Kurz"));
    choices.push_back(QString::fromStdString(File("many.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);

    // Held after its second lesson of 50 items, as long as the test needs.
    HeldWork held(100);
    Click(import->ImportButton);
    ASSERT_TRUE(held.Reached());
    QProgressDialog* progress = ShownProgress();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->labelText(), QStringLiteral("Importuji…"));
    auto* bar = progress->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    // The bar's text may lag behind the step, so it is waited for rather than read once.
    EXPECT_TRUE(WaitUntil([bar] { return bar->text() == QStringLiteral("100 z 300 položek"); }))
        << bar->text().toStdString();
    EXPECT_EQ(bar->maximum(), 300);
    // The main window is painted meanwhile, and its menu counts the lessons.
    EXPECT_TRUE(form->isVisible());
    auto* stop = progress->findChild<QPushButton*>();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text(), QStringLiteral("Zrušit"));
    // Stopped while held: the work goes on only after goOn is released, and finishes the lesson it
    // is writing before stopping.
    Click(stop);
    held.goOn.release();

    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Import zrušen: vytvořeny lekce 1–2 (100 položek)."));
    // Only the two whole lessons remain; nothing of a third is left.
    EXPECT_EQ(testsupport::Entries(File("Kurz")), (std::vector<std::string>{"1.slo", "2.slo"}));
    const std::vector<Item> second = testsupport::ReadLessonItems(File("Kurz/2.slo"));
    ASSERT_EQ(second.size(), 50u);
    EXPECT_EQ(second.back(), (Item{"word 100", "slovo 100"}));
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("2"), QStringLiteral("0")));
}

TEST_F(ExchangeWindowTest, ExportStoppedLeavesTheOldFileAsItWas)
{
    StartOnNewCourse(QStringLiteral("Kurz"));
    WriteFile(File("Kurz/1.slo"), "dog;pes\r\n");
    WriteFile(File("old.csv"), "old");
    // The replace question is answered yes, so it is the stop, not a refusal, that must keep the
    // old file.
    answers.push_back(true);
    choices.push_back(QString::fromStdString(File("old.csv")));
    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    Click(exportDialog->CsvButton);

    // Held at step 0, before any item has been written.
    HeldWork held(0);
    Click(exportDialog->ExportButton);
    ASSERT_TRUE(held.Reached());
    QProgressDialog* progress = ShownProgress();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->labelText(), QStringLiteral("Exportuji…"));
    testsupport::PressKey(progress, Qt::Key_Escape); // as "Zrušit"
    held.goOn.release();
    // The work has ended once no progress dialog remains, so the file is checked only after that.
    ASSERT_TRUE(WaitUntil([] { return !HeldWork::HasProgress(); }));
    EXPECT_EQ(ReadFile(File("old.csv")), "old");
    // A stopped export shows no message.
    EXPECT_TRUE(Messages(widgets::DialogKind::Message).empty());
}

TEST_F(ExchangeWindowTest, ImportDialogIsWorkedByTheKeyboardAlone)
{
    // The ";" row is left out, which brings the left-out list and its check box into the dialog.
    WriteFile(File("list.csv"), "English,Czech\ndog,pes\nsemi;colon,x\ncat,kočka\n");
    StartOnNewCourse(QStringLiteral("Kurz"));
    choices.push_back(QString::fromStdString(File("list.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    // Waited for so that focusWidget refers to this dialog's controls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(import));

    // The focus starts on the first choice, and Tab goes through every
    // control in reading order and out of the preview (of the two kinds, to
    // the one chosen; "Importovat" waits for the agreement to leave out).
    EXPECT_EQ(QApplication::focusWidget(), import->EncodingBox);
    EXPECT_EQ(TabChain(),
        (std::vector<QWidget*>{import->EncodingBox, import->Preview, import->SwapBox, import->HeaderBox,
            import->WordsButton, import->LessonSize, import->LeftOutList, import->LeaveOutBox, import->CancelButton}));

    // Each choice and button has its own Alt key.
    std::set<int> keys;
    for (QAbstractButton* button : import->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        SCOPED_TRACE(qPrintable(button->text()));
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        EXPECT_FALSE(key.isEmpty());
        // Every button with text needs a mnemonic, and a key already in the set fails the insert.
        EXPECT_TRUE(keys.insert(key[0].toCombined()).second);
    }
    for (QLabel* label : import->findChildren<QLabel*>()) {
        if (label->buddy()) {
            // Labels with a buddy share the same set, so a label's key clashing with a button's is
            // caught too.
            EXPECT_TRUE(keys.insert(QKeySequence::mnemonic(label->text())[0].toCombined()).second);
        }
    }
    // Ten distinct Alt keys between buttons and labels.
    EXPECT_EQ(keys.size(), 10u);

    // Agree to leave out, words as phrases, to the lesson size, imported (a
    // button's key clicks it as a short press does).
    AltKey(import, Qt::Key_V);
    EXPECT_TRUE(WaitUntil([import] { return import->LeaveOutBox->isChecked(); }));
    AltKey(import, Qt::Key_F);
    EXPECT_TRUE(WaitUntil([import] { return import->PhrasesButton->isChecked(); }));
    // Alt+L reaches the lesson size through its label, and the focus lands on the spin box.
    AltKey(import, Qt::Key_L);
    EXPECT_EQ(Focused(), import->LessonSize);
    AltKey(import, Qt::Key_I);
    ASSERT_TRUE(WaitForMessages(widgets::DialogKind::Message, 1));
    EXPECT_EQ(Messages(widgets::DialogKind::Message).back(),
        QStringLiteral("Importovány 2 položky do lekce 1 kurzu Kurz."));
    // Imported as phrases, the items form phrase lesson 1: ("0", "1").
    EXPECT_EQ(Counts(), std::make_pair(QStringLiteral("0"), QStringLiteral("1")));
}

TEST_F(ExchangeWindowTest, ExportDialogIsWorkedByTheKeyboardAlone)
{
    StartOnNewCourse(QStringLiteral("Kurz"));
    // No file is queued, because no file dialog comes before this one.
    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    // (Opened from the menu at once, the dialog may see the main window's
    // activation of its start come after its own.)
    exportDialog->activateWindow();
    ASSERT_TRUE(WaitUntil([exportDialog] { return QApplication::activeWindow() == exportDialog; }));
    // The first choice has the focus when the dialog opens.
    EXPECT_EQ(QApplication::focusWidget(), exportDialog->BothButton);
    // A group of radio buttons is one stop in the chain, at its checked button.
    EXPECT_EQ(TabChain(),
        (std::vector<QWidget*>{exportDialog->BothButton, exportDialog->KvtmlButton, exportDialog->ExportButton,
            exportDialog->CancelButton}));
    AltKey(exportDialog, Qt::Key_A);
    EXPECT_TRUE(WaitUntil([exportDialog] { return exportDialog->AnkiButton->isChecked(); }));
    AltKey(exportDialog, Qt::Key_S);
    EXPECT_TRUE(WaitUntil([exportDialog] { return exportDialog->WordsButton->isChecked(); }));
    // Closed, the dialog deletes itself.
    const QPointer<ui::ExportDialog> open(exportDialog);
    // Alt+Z closes the dialog, as "Zrušit" does.
    AltKey(exportDialog, Qt::Key_Z);
    EXPECT_TRUE(WaitUntil([&open] { return !open || !open->isVisible(); }));
}

TEST_F(ExchangeWindowTest, EveryControlOfTheDialogsHasACzechName)
{
    WriteFile(File("list.csv"), "dog,pes\nsemi;colon,x\n");
    StartOnNewCourse(QStringLiteral("Kurz"));
    choices.push_back(QString::fromStdString(File("list.csv")));
    auto* import = Open<ui::ImportDialog>("ImportAction");
    ASSERT_TRUE(import);
    // The import dialog stays open while the export dialog opens, so both are checked together.
    auto* exportDialog = Open<ui::ExportDialog>("ExportAction");
    ASSERT_TRUE(exportDialog);
    for (QWidget* dialog : std::vector<QWidget*>{import, exportDialog}) {
        EXPECT_FALSE(AccessibleName(dialog).isEmpty());
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            // Passes over controls that cannot take the focus, those hidden within the dialog, and
            // Qt's own inner widgets named "qt_".
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(dialog)
                || widget->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            SCOPED_TRACE(qPrintable(widget->objectName() + " " + widget->metaObject()->className()));
            const QString name = AccessibleName(widget);
            EXPECT_FALSE(name.isEmpty());
            // A name must not keep the "&" that marks a mnemonic in the text.
            EXPECT_FALSE(name.contains(u'&'));
        }
    }
    // A combo box reads as its value; its name comes from its label.
    EXPECT_EQ(import->EncodingBox->accessibleName(), QStringLiteral("Kódování souboru"));
    // The label reaches the combo box through the accessible label relation, one label exactly.
    const auto labels = QAccessible::queryAccessibleInterface(import->EncodingBox)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), QStringLiteral("Kódování:"));
    EXPECT_EQ(AccessibleName(import->LeaveOutBox), QStringLiteral("Vynechat je a importovat ostatní"));
}

TEST_F(ExchangeWindowTest, ChosenEncodingIsReadAgainAndShownAtOnce)
{
    Start();
    // Builds a single-item list as if read from a file in the given encoding, with the given
    // language note.
    const auto read = [](const char* czech, exchange::FileEncoding encoding, const QString& note) {
        exchange::ImportedItems items;
        items.Add(1, QStringLiteral("house"), QString::fromUtf8(czech));
        items.SetEncoding(encoding);
        items.SetLanguageNote(note);
        return items;
    };
    const QString note = QStringLiteral("Jako angličtina vzat jazyk „English“.");
    // Made directly, with no file read, so the encodingChosen handler below decides what the
    // dialog shows.
    ui::ImportDialog import(form.get(), read("dům", exchange::FileEncoding::Utf8, {}), QStringLiteral("a.csv"),
        QStringLiteral("Kurz"));
    std::vector<exchange::FileEncoding> asked;
    // Records each encoding chosen and gives the dialog a different Czech text, as if the file had
    // been read again in it.
    QObject::connect(&import, &ui::ImportDialog::encodingChosen, &import, [&](exchange::FileEncoding encoding) {
        asked.push_back(encoding);
        import.SetItems(read("dĹŻm", encoding, note));
    });
    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&import));
    EXPECT_EQ(import.EncodingBox->currentText(), QStringLiteral("UTF-8"));
    // The language label stays hidden while the note is empty.
    EXPECT_FALSE(import.LanguageLabel->isVisible());

    // Checked right after the key press without waiting, so the signal and the new items must be
    // handled within it.
    testsupport::PressKey(import.EncodingBox, Qt::Key_Down);
    EXPECT_EQ(asked, std::vector<exchange::FileEncoding>{exchange::FileEncoding::Windows1250});
    EXPECT_EQ(import.EncodingBox->currentText(), QStringLiteral("Windows-1250"));
    // The preview shows the new text at once.
    EXPECT_EQ(import.Preview->item(0, 1)->text(), QStringLiteral("dĹŻm"));
    EXPECT_TRUE(import.LanguageLabel->isVisible());
    EXPECT_EQ(import.LanguageLabel->text(), note);
}

} // namespace
