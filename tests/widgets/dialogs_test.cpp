// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog seam: answers given in advance for every kind of dialog, and the
// real dialogs (a message box with a long path and where it stands, the text
// and file dialogs).
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "support/GuiHelpers.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The path has runs of 120 and 200 characters with no spaces. The message box must stay at most
// 520 pixels wide and show all of the text by wrapping it.
TEST(MessageBox, LongPathWrapsInsteadOfWideningTheBox)
{
    const QString path = QStringLiteral("/home/uživatel/") + QString(120, u'k') + QStringLiteral("/dlouhý název kurzu/")
        + QString(200, u'x') + QStringLiteral("/1.slo");
    const QString text = path + QStringLiteral(": Přístup byl odepřen.");
    int width = 0;
    bool whole = false;
    QString shown;
    // ReportError blocks in the box's own event loop, so this zero-delay timer runs while the box
    // is open. It reads the box, then accepts it so that ReportError returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // "qt_msgbox_label" is the object name Qt gives the text label inside its QMessageBox.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        width = box->width();
        // Every line fits: the label is as high as its text needs at its width.
        whole = label->width() >= label->minimumSizeHint().width()
            && label->height() >= label->heightForWidth(label->width());
        shown = label->text();
        box->accept();
    });
    widgets::ReportError(text);
    EXPECT_LE(width, 520);
    EXPECT_TRUE(whole);
    // The shown text carries zero-width spaces as break points; without them it must equal the
    // text given, character for character.
    shown.remove(QChar(0x200B)); // the invisible break opportunities
    EXPECT_EQ(shown, text);
}

// Answers in advance: what each Ask function makes of them, and what the
// request tells the responder.
class DialogSeam : public ::testing::Test {
protected:
    // Every Ask function here goes to this responder instead of a real dialog. It records each
    // request and answers with whatever reply holds at the time of the call.
    void SetUp() override
    {
        widgets::SetDialogResponder([this](const widgets::DialogRequest& request) {
            requests.push_back(request);
            return reply;
        });
    }
    // Clearing the responder lets the RealDialogs tests that follow open real dialogs.
    void TearDown() override { widgets::SetDialogResponder({}); }

    // Each case sets this before calling the Ask functions. The cases build it from a QString or a
    // bool.
    widgets::DialogAnswer reply;
    std::vector<widgets::DialogRequest> requests;
};

TEST_F(DialogSeam, FileNamesAndTextsAreAnsweredInAdvance)
{
    const QString filter = QStringLiteral("Slovníky KVTML (*.kvtml)");
    struct Case {
        const char* name;
        widgets::DialogAnswer reply;
        QString open, save;           // what AskOpenFileName and AskSaveFileName return
        std::optional<QString> typed; // what AskText returns
    };
    const QString chosen = QStringLiteral("/nikde/slovník.kvtml");
    // A string answers all three requests. false is a cancel, giving empty names and nullopt for
    // the text. true is OK with no value, which gives an empty text instead of nullopt, so AskText
    // tells a cancel apart from an empty answer.
    const Case cases[] = {
        {"a name or text", chosen, chosen, chosen, chosen},
        {"cancelled", false, {}, {}, std::nullopt},
        {"OK without a value", true, {}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        requests.clear();
        EXPECT_EQ(widgets::AskOpenFileName(QStringLiteral("Importovat"), QStringLiteral("/tmp"), filter), c.open);
        EXPECT_EQ(widgets::AskSaveFileName(QStringLiteral("Exportovat"), QStringLiteral("/tmp/k.kvtml"), filter),
            c.save);
        EXPECT_EQ(widgets::AskText(QStringLiteral("Název:"), QStringLiteral("Kurz")), c.typed);
        // Three requests, one per call: "/nikde/slovník.kvtml" does not exist, so AskSaveFileName
        // adds no question about replacing it.
        ASSERT_EQ(requests.size(), 3u); // the name does not exist: no question about replacing it
        const widgets::DialogRequest expected[] = {
            {widgets::DialogKind::OpenFile, QStringLiteral("Importovat"), QStringLiteral("/tmp"), filter},
            {widgets::DialogKind::SaveFile, QStringLiteral("Exportovat"), QStringLiteral("/tmp/k.kvtml"), filter},
            {widgets::DialogKind::Text, QStringLiteral("Název:"), QStringLiteral("Kurz"), {}},
        };
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].kind, expected[i].kind);
            EXPECT_EQ(requests[i].text, expected[i].text);
            EXPECT_EQ(requests[i].initial, expected[i].initial);
            EXPECT_EQ(requests[i].filter, expected[i].filter);
        }
    }
}

// The file exists, so AskSaveFileName asks a second time. A "no" must give an empty name, and a
// "yes" the chosen name.
TEST_F(DialogSeam, SavingOverAnExistingFileIsAskedFirst)
{
    testsupport::TempDir dir;
    const std::string existing = dir / "k.kvtml";
    testsupport::WriteFile(existing, "x");
    const QString name = QString::fromStdString(existing);
    // The SaveFile request is answered with the name, the question that
    // follows with yes or no.
    for (const bool yes : {false, true}) {
        requests.clear();
        // The loop replaces the fixture's responder, and TearDown still clears this one. The
        // lambda captures yes by reference, so each pass answers the question differently.
        widgets::SetDialogResponder([&](const widgets::DialogRequest& request) -> widgets::DialogAnswer {
            requests.push_back(request);
            if (request.kind == widgets::DialogKind::Question)
                return yes;
            return name;
        });
        EXPECT_EQ(widgets::AskSaveFileName(QStringLiteral("Exportovat"), name, {}), yes ? name : QString());
        // The SaveFile request comes first and the question second, and the question names the
        // file in its Czech text.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].kind, widgets::DialogKind::Question);
        EXPECT_EQ(requests[1].text, QStringLiteral("Soubor %1 už existuje. Nahradit ho?").arg(name));
    }
}

// The real dialogs, answered by a user through their controls.
TEST(RealDialogs, TextDialogInCzechGivesWhatWasTypedOrNothingWhenCancelled)
{
    // The same dialog is tested twice, once accepted and once cancelled. Sorting the button texts
    // makes the check independent of the order in which they were found.
    for (const bool cancel : {false, true}) {
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->text();
            EXPECT_EQ(dialog->textValue(), QStringLiteral("Kurz"));
            // The new text is set only after checking the initial "Kurz", so on a cancel the typed
            // "Škola" must be thrown away and the result must be nullopt.
            dialog->setTextValue(QStringLiteral("Škola"));
            cancel ? dialog->reject() : dialog->accept();
        });
        const std::optional<QString> typed = widgets::AskText(QStringLiteral("Název:"), QStringLiteral("Kurz"));
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Zrušit")}));
        EXPECT_EQ(typed, cancel ? std::nullopt : std::optional<QString>(QStringLiteral("Škola")));
    }
}

TEST(RealDialogs, OpenFileDialogGivesTheChosenFile)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.kvtml", "x");
    const QString folder = QString::fromStdString(dir.path());
    QString accept;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        accept = dialog->labelText(QFileDialog::Accept);
        dialog->selectFile(folder + QStringLiteral("/a.kvtml"));
        // QFileDialog declares accept() protected, so it is reached through QDialog, where it is
        // public; the virtual call still runs the file dialog's own accept.
        static_cast<QDialog*>(dialog)->accept(); // as its "Otevřít" does
    });
    EXPECT_EQ(widgets::AskOpenFileName(QStringLiteral("Importovat"), folder, QStringLiteral("KVTML (*.kvtml)")),
        folder + QStringLiteral("/a.kvtml"));
    // The label of the dialog's accept button must be the Czech "Otevřít".
    EXPECT_EQ(accept, QStringLiteral("Otevřít"));
}

// What Qt writes itself in its file dialog (the columns, the buttons' tips)
// and in a text field's editing menu is Czech with Qt's translations, which
// the program installs at start as this test does.
TEST(RealDialogs, QtsOwnTextsAreCzechWithItsTranslations)
{
    // Everything after this relies on Qt's Czech translations being loaded, so the test stops here
    // if they are not.
    ASSERT_TRUE(widgets::InstallQtCzech(*qApp));
    testsupport::TempDir dir;
    QStringList columns;
    QString back;
    QString newFolder;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // "treeView", "backButton" and "newFolderButton" are the object names Qt's own
        // widget-based file dialog gives those parts.
        const QAbstractItemModel* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))->model();
        for (int column = 0; column < files->columnCount(); ++column)
            columns << files->headerData(column, Qt::Horizontal).toString();
        back = dialog->findChild<QToolButton*>(QStringLiteral("backButton"))->toolTip();
        newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"))->toolTip();
        dialog->reject();
    });
    widgets::AskOpenFileName(QStringLiteral("Importovat"), QString::fromStdString(dir.path()), QString());
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // The first action of a line edit's standard menu is Undo. Only the start of its text is
    // compared, because the text can continue with a shortcut.
    const QString undo = menu->actions().value(0)->text();
    // The translators are removed and deleted before the checks, so later tests in this process
    // see Qt's texts untranslated whatever the outcome.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(columns,
        (QStringList{QStringLiteral("Název"), QStringLiteral("Velikost"), QStringLiteral("Typ"),
            QStringLiteral("Datum změny")}));
    EXPECT_EQ(back, QStringLiteral("Zpět"));
    EXPECT_EQ(newFolder, QStringLiteral("Vytvořit novou složku"));
    EXPECT_TRUE(undo.startsWith(QStringLiteral("&Zpět"))) << undo.toStdString();
}

TEST(MessageBox, StandsOverItsWindowWhenNoWindowIsActive)
{
    // A main window and a window it owns, away from the screen's middle; then
    // the user goes to another program.
    QWidget main;
    main.setGeometry(10, 10, 300, 200);
    QWidget owned(&main, Qt::Window);
    owned.setGeometry(40, 300, 400, 250);
    main.show();
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));
    QWidget other;
    other.show();
    // Activating another window and then hiding it leaves the program with no active window when
    // the box opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    other.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));

    QPoint centre;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        centre = box->frameGeometry().center();
        box->reject();
    });
    // The box is rejected, so AskYesNo must give "no".
    EXPECT_FALSE(widgets::AskYesNo(QStringLiteral("Zavřít?")));
    // The box's centre must lie within 4 pixels, by Manhattan distance, of the owned window's
    // centre, rather than over the main window or in the middle of the screen.
    EXPECT_LE((centre - owned.frameGeometry().center()).manhattanLength(), 4);
}

} // namespace
