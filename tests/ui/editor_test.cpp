// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson editor, opened by the main window's commands and driven through
// real keys and clicks.
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "support/FormFixture.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"
#include "widgets/StringAlignGrid.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QUndoStack>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Czech letters as the lesson files hold them (Windows-1250).
const std::string kCesky = "\xC8\x65sky";               // "Česky"
// Bytes the saved lesson must hold after the user types the Unicode word, compared byte for byte
// through ReadFile, so the editor's Windows-1250 writing is checked and not only its display.
const std::string kZlutoucky = "\x9Elu\x9Dou\xE8k\xFD"; // "žluťoučký"

// Fixture driving the lesson editor Form2 from the main window form through real clicks and keys;
// the test directory, File, Start, Type, answers, shown and Messages come from the FormTest base,
// and each test starts from its own course folders.
class EditorTest : public testsupport::FormTest {
protected:
    // dir.txt lists the courses; the first one holds the given lesson files.
    void Courses(std::initializer_list<const char*> names, const std::map<std::string, std::string>& lessons = {})
    {
        // dir.txt gets every name followed by CR LF, in the order given, and each named course
        // gets its folder before the list is written.
        std::string list;
        for (const char* name : names) {
            list += std::string(name) + "\r\n";
            fs::create_directory(File(name));
        }
        WriteFile(File("dir.txt"), list);
        // The lesson files always go into "kurz", whatever order the names come in, because Lesson
        // defaults to that course.
        for (const auto& [name, bytes] : lessons)
            WriteFile(Lesson(name), bytes);
    }

    // Path of a lesson file inside a course folder of the test directory, built as course + "/" +
    // name with no check that it exists.
    std::string Lesson(const std::string& name, const std::string& course = "kurz") const
    {
        return File(course + "/" + name);
    }

    // The editor's grid; row 0 holds the column headings, so lesson rows start at row 1.
    TStringAlignGrid* Grid() const { return Form2->SAG1; }

    // One of the main window's four editor commands; the editor then has
    // the keyboard, with the cursor in the grid.
    void Open(QPushButton* command)
    {
        // A failed ASSERT in this void helper returns only from the helper, so the calling test
        // goes on after it.
        QTest::mouseClick(command, Qt::LeftButton);
        ASSERT_TRUE(Form2->isVisible());
        // A button click leaves the keyboard with the main window; without activation and focus
        // the later Key and Keys calls would land there.
        Activate(Form2);
        Grid()->setFocus();
    }

    // Makes the window the one that gets the keys.
    static void Activate(QWidget* window)
    {
        window->activateWindow();
        // activateWindow may take effect only later, so this polls with the default timeout until
        // the window really is the active one.
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    }

    // A key pressed where the user's keys go: the control with the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        // Keys go to the focus widget, so while a cell is being edited they reach the cell editor
        // and not the grid itself.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        testsupport::PressKey(target, key, modifiers, text);
    }

    // Typed at the focus widget; an empty text types nothing, which is how half rows are made.
    static void Keys(const QString& text) { testsupport::TypeAtFocus(text); }

    // Types a row as a user does: English, Enter, Czech, Enter.
    static void TypeRow(const QString& english, const QString& czech)
    {
        // Enter moves English to Czech and Czech to column 0 of the next row, so calls in a row
        // fill consecutive rows; for example, TypeRow at row 1 twice fills rows 1 and 2 and leaves
        // the cursor at (0, 3).
        Keys(english);
        Key(Qt::Key_Return);
        Keys(czech);
        Key(Qt::Key_Return);
    }

    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // "Oprava slovíček", "Načti", and a row typed into the given row.
    void LoadAndTypeRow(int row, const QString& english, const QString& czech)
    {
        // Correction of words, then the load; the click takes the focus, so it is given back to
        // the grid before the cursor is placed in column 0 of the row.
        Open(form->Button3);
        Click(Form2->Button2);
        Grid()->setFocus();
        Grid()->setCursor(0, row);
        TypeRow(english, czech);
    }

    void SetNumber(const QString& text)
    {
        // The number box's line edit is selected whole and Backspace clears it, so the typed text
        // replaces the old number; an empty text leaves the box empty.
        Form2->ELekce->setFocus();
        Form2->ELekce->edit()->selectAll();
        Key(Qt::Key_Backspace);
        Keys(text);
        // The focus goes back to the grid so that later keys edit cells and not the number.
        Grid()->setFocus();
    }

    // Texts of the information dialogs in the order they were shown; Errors counts the error
    // dialogs only.
    std::vector<QString> Texts() const { return Messages(widgets::DialogKind::Message); }
    std::size_t Errors() const { return Messages(widgets::DialogKind::Error).size(); }

    // A row as (English, Czech), columns 0 and 1 of the grid.
    std::pair<QString, QString> RowTexts(int row) const { return {Grid()->Cell(0, row), Grid()->Cell(1, row)}; }
    // The cursor as (column, row), the same order setCursor takes.
    std::pair<int, int> Cursor() const { return {Grid()->Col(), Grid()->Row()}; }
};

// --- the window as designed

TEST_F(EditorTest, DesignedWindowAndControls)
{
    // The editor window exists before any command opens it, hidden and owned by the main window as
    // a separate top-level window.
    Start();
    ASSERT_NE(form->Editor(), nullptr);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form2->parentWidget(), form.get());
    EXPECT_TRUE(Form2->isWindow());
    Form2->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2));

    EXPECT_EQ(Form2->windowTitle(), "Nová");
    // The frame geometry includes the window decoration, so the outer rectangle is checked as
    // designed.
    EXPECT_EQ(Form2->frameGeometry(), QRect(499, 122, 597, 412));
    EXPECT_NE(Form2->minimumSize(), Form2->maximumSize()); // resizable
    // The window's font, which its controls inherit unless they set their own.
    EXPECT_EQ(Form2->font(), widgets::DesignFont(10, true));

    struct Expected {
        const char* name;
        QRect geometry;
        QString text;
    };
    // ELekce is neither a button nor a label, so its text is read from the spin edit by the last
    // branch of the loop below.
    const Expected controls[] = {
        {"Label1", {4, 5, 43, 16}, "Lekce"},
        {"Button1", {224, 2, 75, 25}, "Uložit"},
        {"ELekce", {50, 0, 64, 26}, "1"},
        {"Button2", {140, 3, 75, 25}, "Načti"},
        {"Button3", {310, 2, 75, 25}, "Konec"},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = Form2->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        // The branch is chosen by the widget's real type: buttons and labels report their own
        // text, anything else falls through to ELekce.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            EXPECT_EQ(button->text(), c.text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            EXPECT_EQ(label->text(), c.text);
        else
            EXPECT_EQ(Form2->ELekce->text(), c.text);
    }
    // Only "Uložit" names a key in its hint, the Ctrl+S that the window handles itself.
    EXPECT_EQ(Form2->Button1->toolTip(), "Ctrl-S");
    EXPECT_TRUE(Form2->Button2->toolTip().isEmpty());

    TStringAlignGrid* grid = Grid();
    EXPECT_EQ(grid->objectName(), "SAG1");
    EXPECT_EQ(grid->pos(), QPoint(0, 31));
    // The grid fills the window less fixed margins: 597 - 6 by 412 - 60 gives 591 by 352; the
    // resize test checks the same margins at 800 by 600.
    EXPECT_EQ(grid->size(), QSize(597 - 6, 412 - 60));
    EXPECT_EQ(grid->ColCount(), 2);
    // 100 rows is the empty grid: the heading row 0 and 99 lesson rows.
    EXPECT_EQ(grid->RowCount(), 100);
    EXPECT_EQ(grid->ColWidth(0), 276);
    EXPECT_EQ(grid->ColWidth(1), 286);
    EXPECT_EQ(grid->Cell(0, 0), "Anglicky");
    EXPECT_EQ(grid->Cell(1, 0), "Česky");

    // Tab order: grid, "Uložit", number box, "Načti", "Konec".
    Activate(Form2);
    grid->setFocus();
    // The number box takes the focus through its inner line edit, so that edit, not the spin edit,
    // is expected in the chain.
    const QWidget* order[] = {Form2->Button1, Form2->ELekce->edit(), Form2->Button2, Form2->Button3};
    for (const QWidget* next : order) {
        // Each Tab moves from the control with the focus, so the loop walks the chain from the
        // grid one step at a time.
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(EditorTest, FourCommandsConfigureTheEditor)
{
    // Four word lessons and one phrase lesson, so the new-lesson commands offer 5 and 2 and the
    // corrections allow up to 4 and 1.
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}, {"2.slo", ""}, {"3.slo", ""}, {"4.slo", ""}, {"1.fra", ""}});
    Start();
    struct Case {
        // Pointer to a TForm1 member, so each case names its command and the loop reads the button
        // from the live main window.
        QPushButton* TForm1::*command;
        bool words, correction;
        int max, min;
        QString shown;
    };
    // Makes Form2 now, so Grid() can be used before the first opening in the loop.
    form->Editor(); // made on its first use
    // For example, Button1 is a new word lesson: up to 1000, at least one more than the 4 counted,
    // shown as "5"; Button3 corrects words: 1 to the count 4, showing the last one.
    const Case cases[] = {
        {&TForm1::Button1, true, false, 1000, 5, "5"},
        {&TForm1::Button2, false, false, 1000, 2, "2"},
        {&TForm1::Button3, true, true, 4, 1, "4"},
        {&TForm1::Button4, false, true, 1, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((form.get()->*c.command)->text().toStdString());
        // Left-over state from the previous opening is planted each time, so every command must
        // clear the cells and reset the number box and buttons itself.
        Grid()->setCell(0, 3, "left over");
        Form2->ELekce->setEnabled(false);
        Form2->Button1->setEnabled(true);
        Open(form.get()->*c.command);
        EXPECT_EQ(Form2->ELekce->MaxValue(), c.max);
        EXPECT_EQ(Form2->ELekce->MinValue(), c.min);
        EXPECT_EQ(Form2->ELekce->text(), c.shown);
        EXPECT_TRUE(Form2->ELekce->isEnabled());
        EXPECT_EQ(Form2->Session().Words(), c.words);
        // New is the opposite of a correction, and NotLoaded is true only for a correction until a
        // load succeeds.
        EXPECT_EQ(Form2->Session().New(), !c.correction);
        EXPECT_EQ(Form2->Session().NotLoaded(), c.correction);
        // "Načti" is enabled only for corrections and "Uložit" only for new lessons; a correction
        // enables saving once something is loaded.
        EXPECT_EQ(Form2->Button2->isEnabled(), c.correction);
        EXPECT_EQ(Form2->Button1->isEnabled(), !c.correction);
        EXPECT_EQ(Grid()->Cell(0, 3), "");
        EXPECT_EQ(Form2->windowTitle(), "Nová");
        Click(Form2->Button3);
        EXPECT_FALSE(Form2->isVisible());
    }
    // A new-lesson opening leaves "Uložit" and FNotLoaded as the correction
    // opening before it left them.
    Open(form->Button1);
    EXPECT_FALSE(Form2->Button1->isEnabled());
    EXPECT_TRUE(Form2->Session().NotLoaded());
    // Nothing was loaded or typed in any opening, so the lesson file is untouched.
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\n");
}

TEST_F(EditorTest, CorrectionOfAKindWithoutLessonsOffersOne)
{
    // No lesson of either kind exists in the course.
    Courses({"kurz"});
    Start();
    Open(form->Button3);
    // The maximum 0 lies below the minimum 1; the box still shows 1, so "Načti" will look for
    // lesson 1.
    EXPECT_EQ(Form2->ELekce->MaxValue(), 0);
    EXPECT_EQ(Form2->ELekce->MinValue(), 1);
    EXPECT_EQ(Form2->ELekce->text(), "1");
}

// --- new lessons

TEST_F(EditorTest, NewLessonTypedSavedExtendedAndClosed)
{
    Courses({"kurz"}, {{"1.slo", "x;y\r\n"}});
    Start();
    Open(form->Button1);
    // One word lesson exists, so a new one is offered number 2.
    ASSERT_EQ(Form2->ELekce->text(), "2");
    TypeRow("yellow", "žluťoučký");
    TypeRow("English", "Česky");
    Click(Form2->Button1);
    EXPECT_EQ(ReadFile(Lesson("2.slo")), "yellow;" + kZlutoucky + "\r\nEnglish;" + kCesky + "\r\n");
    // Once written, the lesson exists: the number box is locked and later saves rewrite the same
    // file.
    EXPECT_FALSE(Form2->ELekce->isEnabled());
    EXPECT_FALSE(Form2->Session().New());

    Grid()->setFocus();
    // Rows 1 and 2 hold the first two pairs; typing resumes at row 3.
    Grid()->setCursor(0, 3);
    // A half row, English only, in row 3; the saved file below leaves it out, so rows with an
    // empty side are not written.
    TypeRow("half", "");
    TypeRow("cat", "kočka");
    Click(Form2->Button1);
    const std::string two = "yellow;" + kZlutoucky + "\r\nEnglish;" + kCesky + "\r\ncat;ko\xE8ka\r\n";
    EXPECT_EQ(ReadFile(Lesson("2.slo")), two);

    // Row 5 stays empty and "dog" goes into row 6; the file shows empty rows are skipped, not
    // written as blank lines.
    Grid()->setFocus();
    Grid()->setCursor(0, 6);
    TypeRow("dog", "pes");
    // Closing writes the row not saved yet, without asking.
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(ReadFile(Lesson("2.slo")), two + "dog;pes\r\n");
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Errors(), 0u);
    // A word lesson never touches the phrase file of the same number.
    EXPECT_FALSE(Exists(Lesson("2.fra")));
}

TEST_F(EditorTest, NewLessonWithOnlyHalfRowsLeavesNoFile)
{
    Courses({"kurz"});
    Start();
    // New phrase lesson, number 1 since the course has none.
    Open(form->Button2);
    TypeRow("only English", "");
    TypeRow("", "jen česky");
    // With no complete row the save writes nothing and leaves the editor in its new state, number
    // box still open.
    Click(Form2->Button1);
    EXPECT_FALSE(Exists(Lesson("1.fra")));
    EXPECT_TRUE(Form2->ELekce->isEnabled());
    EXPECT_TRUE(Form2->Session().New());
    // Closing with only half rows neither writes nor asks.
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Exists(Lesson("1.fra")));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EditorTest, CountsFollowTheLessonsTheEditorWrites)
{
    // One phrase lesson exists and no word lesson.
    Courses({"kurz"}, {{"1.fra", "a;b\r\n"}});
    Start();
    Open(form->Button1);
    TypeRow("one", "jedna");
    Click(Form2->Button1); // the lesson is created while the editor stays open
    // The main window's word count and the limit of its first lesson box follow the save while the
    // editor is still open.
    EXPECT_EQ(form->st1->text(), "1");
    EXPECT_EQ(form->ELe1->MaxValue(), 1);
    Click(Form2->Button3);
    ASSERT_EQ(ReadFile(Lesson("1.slo")), "one;jedna\r\n");

    // The next new lesson is offered the next number; a correction reaches
    // the lesson just written.
    Open(form->Button1);
    EXPECT_EQ(Form2->ELekce->text(), "2");
    TypeRow("two", "dva");
    // This time the lesson is written by closing, not by "Uložit".
    Click(Form2->Button3); // created by closing
    EXPECT_EQ(ReadFile(Lesson("2.slo")), "two;dva\r\n");
    EXPECT_EQ(form->st1->text(), "2");
    // The phrase count stays at 1, since only word lessons were written.
    EXPECT_EQ(form->ST2->text(), "1");
    Open(form->Button3);
    // The correction's maximum is the new count, 2, and it offers the last lesson.
    EXPECT_EQ(Form2->ELekce->MaxValue(), 2);
    EXPECT_EQ(Form2->ELekce->text(), "2");
    Click(Form2->Button3);

    // "Lexidril i fráze" limits by the smaller count once the editor closes.
    QTest::mouseClick(form->RG2->button(2), Qt::LeftButton);
    Open(form->Button2);
    TypeRow("three", "tři");
    // The phrase row is only typed, not saved: phrases still number 1, and the smaller count of 2
    // and 1 limits the box.
    EXPECT_EQ(form->ELe1->MaxValue(), 1);
    Click(Form2->Button3);
    // Closing wrote phrase lesson 2, so both kinds count 2 and both lesson boxes allow up to 2.
    EXPECT_EQ(form->ST2->text(), "2");
    EXPECT_EQ(form->ELe1->MaxValue(), 2);
    EXPECT_EQ(form->Ele2->MaxValue(), 2);
    // No dialog of any kind was shown in the whole test.
    EXPECT_TRUE(shown.empty());
}

TEST_F(EditorTest, ClosingOverATakenNumberKeepsTheRowsUntilTheUserLetsThemGo)
{
    // Lessons 1 and 3 exist, so two are counted and lesson 2 is missing.
    Courses({"kurz"}, {{"1.slo", "one;jedna\r\n"}, {"3.slo", "three;t\xF8i\r\n"}});
    Start();
    Open(form->Button1);
    EXPECT_EQ(Form2->ELekce->text(), "4"); // 2 counted, 3 taken
    // Number 1 is taken by an existing lesson.
    SetNumber("1");
    TypeRow("two", "dva");
    // The save refuses to overwrite an existing lesson and says so.
    Click(Form2->Button1);
    EXPECT_EQ(Texts(), std::vector<QString>{"Lekce už existuje"});

    // "Ne" keeps the window with its rows and the number box enabled.
    answers = {false};
    // Closing tries the save again, which reports the taken number a second time, and only then
    // asks whether to close.
    Click(Form2->Button3);
    EXPECT_EQ(Texts(), (std::vector<QString>{"Lekce už existuje", "Lekce už existuje"}));
    EXPECT_EQ(Messages(widgets::DialogKind::Question),
        std::vector<QString>{"Lekce nebyla uložena. Zavřít bez uložení?"});
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_TRUE(Form2->ELekce->isEnabled());
    EXPECT_TRUE(Form2->Session().New());
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("two"), QString("dva")));

    // A free number, and closing saves.
    SetNumber("5");
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(ReadFile(Lesson("5.slo")), "two;dva\r\n");
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "one;jedna\r\n");
    // Lessons 1, 3 and 5: the count is 3.
    EXPECT_EQ(form->st1->text(), "3");

    // "Ano" lets the rows go.
    Open(form->Button1);
    // An empty number: the closing save cannot name a file and reports it.
    SetNumber("");
    TypeRow("lost", "ztraceno");
    answers = {true};
    // "Ano" to closing without saving, so the window goes and no file is made.
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Texts().back(), "Napiš číslo lekce");
    // Only the three lessons are there; no file was made from the empty number.
    EXPECT_EQ(testsupport::Entries(File("kurz")), (std::vector<std::string>{"1.slo", "3.slo", "5.slo"}));
}

TEST_F(EditorTest, NumberBoxTextIsUsedAsItStands)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    // The number box's text becomes the file name unchanged, leading zero included.
    SetNumber("07");
    TypeRow("seven", "sedm");
    Click(Form2->Button1);
    EXPECT_EQ(ReadFile(Lesson("07.slo")), "seven;sedm\r\n");
    // No second file is made under the number's value.
    EXPECT_FALSE(Exists(Lesson("7.slo")));
}

// --- corrections

TEST_F(EditorTest, CorrectionClosedWithoutLoadLeavesTheFileByteForByte)
{
    // Lines the reader would drop or change: a third field, a line with no separator, a bare LF
    // and a pair of empty texts.
    const std::string odd = "a;b;c\r\nno separator\n\r\n;\r\n";
    Courses({"kurz"}, {{"1.slo", odd}});
    Start();
    Open(form->Button3);
    // Typed rows in a correction that was never loaded must not replace the lesson.
    TypeRow("typed", "napsáno");
    // "Uložit" is disabled, so Ctrl+S does nothing either.
    Key(Qt::Key_S, Qt::ControlModifier); // "Uložit" is disabled
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    // Closing writes nothing and asks nothing; the file keeps every byte.
    EXPECT_EQ(ReadFile(Lesson("1.slo")), odd);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EditorTest, LoadGrowsTheGridAndTheNextOpeningKeepsItsRows)
{
    // Twelve CR LF lines whose Czech side holds Windows-1250 letters, so the load must decode
    // them.
    std::string twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += "word" + std::to_string(i) + ";slovo \xE8\xED\x73lo " + std::to_string(i) + "\r\n";
    Courses({"kurz"}, {{"1.fra", twelve}});
    Start();
    Open(form->Button4);
    Click(Form2->Button2);
    // The grid grows to the lesson's rows plus the 99 empty rows and the heading: 12 + 99 + 1 =
    // 113.
    EXPECT_EQ(Grid()->RowCount(), 113);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("word1"), QString("slovo číslo 1")));
    EXPECT_EQ(RowTexts(12), std::make_pair(QString("word12"), QString("slovo číslo 12")));
    EXPECT_EQ(RowTexts(13), std::make_pair(QString(), QString()));
    EXPECT_TRUE(Form2->Button1->isEnabled());
    EXPECT_FALSE(Form2->Button2->isEnabled());
    EXPECT_FALSE(Form2->ELekce->isEnabled());
    EXPECT_FALSE(Form2->Session().NotLoaded());

    // The cursor is left far down before closing.
    Grid()->setCursor(0, 110);
    Click(Form2->Button3);
    // The rows read back unchanged, so writing them again gives the same bytes.
    EXPECT_EQ(ReadFile(Lesson("1.fra")), twelve); // saved again on closing

    // A later opening clears the cells but keeps the grown row count and the cursor where it was,
    // scrolled back to the top.
    Open(form->Button1);
    EXPECT_EQ(Grid()->RowCount(), 113);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString(), QString()));
    EXPECT_EQ(Grid()->TopRow(), 1);
    EXPECT_EQ(Cursor(), std::make_pair(0, 110));

    // A lesson with no items gives 101 rows.
    WriteFile(Lesson("2.fra"), "");
    Click(Form2->Button3);
    Open(form->Button4);
    SetNumber("2");
    Click(Form2->Button2);
    // No items: 0 + 99 + 1 = 101 rows.
    EXPECT_EQ(Grid()->RowCount(), 101);
}

TEST_F(EditorTest, EmptiedLessonIsSavedAsZeroBytes)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\nc;d\r\n"}});
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    // Each of the four cells of rows 1 and 2 is cleared by Backspace at the cursor.
    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col < 2; ++col) {
            Grid()->setFocus();
            Grid()->setCursor(col, row);
            Key(Qt::Key_Backspace);
        }
    Click(Form2->Button1);
    // An emptied lesson stays as a file of zero bytes and is not deleted.
    EXPECT_TRUE(Exists(Lesson("1.slo")));
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "");
}

TEST_F(EditorTest, LoadWithAnEmptyNumberBox)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    Start();
    Open(form->Button3);
    SetNumber("");
    Click(Form2->Button2);
    // An empty number: the load only reports it.
    EXPECT_EQ(Texts(), std::vector<QString>{"Napiš číslo lekce"});
    // The load switches the buttons and the number box whatever its outcome, so saving becomes
    // possible even though nothing was read.
    EXPECT_FALSE(Form2->Button2->isEnabled());
    EXPECT_FALSE(Form2->ELekce->isEnabled());
    EXPECT_TRUE(Form2->Button1->isEnabled());
    // The grid keeps its empty 100 rows.
    EXPECT_EQ(Grid()->RowCount(), 100);

    // Saving with the empty number reports it once more.
    Click(Form2->Button1);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts().back(), "Napiš číslo lekce");
    Click(Form2->Button3); // nothing was changed, so closing tries no save
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(Form2->isVisible());
    // The lesson is untouched by the whole sequence.
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\n");
}

TEST_F(EditorTest, MissingLessonOnLoadAndOnSave)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    Start();
    Open(form->Button3);
    SetNumber("5");
    // Lesson 5 does not exist; the load reports it and still switches the controls.
    Click(Form2->Button2);
    EXPECT_EQ(Texts(), std::vector<QString>{"Lekce neexistuje"});
    EXPECT_FALSE(Form2->Button2->isEnabled()); // switched whatever the outcome
    TypeRow("a", "b");
    // The save needs an existing lesson in a correction; it reports a second message and makes no
    // file.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(Exists(Lesson("5.slo")));
}

TEST_F(EditorTest, LessonsCopiedFromWindowsInAnyLetterCase)
{
    // dir.txt says "kurz"; the folder and its lessons came as "Kurz/1.SLO"
    // and "Kurz/3.Slo" (lesson 2 is missing, so 2 lessons are counted).
    WriteFile(File("dir.txt"), "kurz\r\n");
    // The folder and lesson names differ in letter case from dir.txt and from the names the
    // program asks for.
    fs::create_directory(File("Kurz"));
    WriteFile(File("Kurz/1.SLO"), "dog;pes\r\n");
    WriteFile(File("Kurz/3.Slo"), "cat;kočka\r\n");
    Start();
    // Lessons 1 and 3 are found although their names are in upper or mixed case.
    EXPECT_EQ(form->st1->text(), "2");

    Open(form->Button3); // "Oprava slovíček" offers 2: missing
    SetNumber("1");
    Click(Form2->Button2);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("dog"), QString("pes")));
    // Written straight into the cell rather than typed.
    Grid()->setCell(1, 1, QStringLiteral("pejsek"));
    Click(Form2->Button1);
    // The save rewrites the existing file under its own letter case; no lower-case twin is made.
    EXPECT_EQ(ReadFile(File("Kurz/1.SLO")), "dog;pejsek\r\n");

    Open(form->Button1); // "Nová slovíčka" passes over 3, which is there already
    EXPECT_EQ(Form2->ELekce->text(), "4");
    SetNumber("3");
    TypeRow("cow", "kráva");
    Click(Form2->Button1);
    // Number 3 is taken by "3.Slo", so the save refuses as for any existing lesson.
    EXPECT_EQ(Texts(), std::vector<QString>{"Lekce už existuje"});
    EXPECT_EQ(ReadFile(File("Kurz/3.Slo")), "cat;kočka\r\n");
    answers = {true}; // close without saving
    Click(Form2->Button3);

    QTest::mouseClick(form->Button5, Qt::LeftButton); // "Test" drills lesson 1
    // The drill read the one item of "Kurz/1.SLO".
    EXPECT_EQ(Form3->Session().CountText(), "1");

    form->CB1->lineEdit()->clear();
    // The course box now names the course in capitals.
    Type(form->CB1, "KURZ");
    QTest::mouseClick(form->Button6, Qt::LeftButton); // "Nový" makes no twin
    // Only the folder found in any case and dir.txt remain; no folder, lesson or list entry was
    // added.
    EXPECT_EQ(testsupport::Entries(dir.path()), (std::vector<std::string>{"Kurz", "dir.txt"}));
    EXPECT_EQ(testsupport::Entries(File("Kurz")), (std::vector<std::string>{"1.SLO", "3.Slo"}));
    EXPECT_EQ(ReadFile(File("dir.txt")), "kurz\r\n");
    EXPECT_EQ(Errors(), 0u);
}

// --- keys and size

TEST_F(EditorTest, CtrlSSavesOnlyWithCtrlAloneAndGoesOnToTheFocusedControl)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    // English typed, Enter, then the Czech text left being edited.
    Keys("cat");
    Key(Qt::Key_Return);
    Keys("kočka");
    ASSERT_TRUE(Grid()->isEditing());

    // Count the keys that reach the cell editor after the window saw them.
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_S;
            return false;
        }
    } counter;
    // The filter sits on the cell editor, which has the focus while editing.
    QApplication::focusWidget()->installEventFilter(&counter);

    for (Qt::KeyboardModifiers other :
        {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        // Ctrl with Shift or Alt is not the save key, so no file appears.
        Key(Qt::Key_S, Qt::ControlModifier | other);
        EXPECT_FALSE(Exists(Lesson("1.slo")));
    }
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "cat;ko\xE8ka\r\n");
    // All three presses reached the cell editor, the one that saved included, so the window's save
    // does not swallow the key.
    EXPECT_EQ(counter.keys, 3);
    // The first save of a new lesson locks the number box.
    EXPECT_FALSE(Form2->ELekce->isEnabled());
}

TEST_F(EditorTest, EnterMovesFromEnglishToCzechToTheNextRow)
{
    Start();
    Open(form->Button1);
    // Enter on an English cell goes to its Czech cell; Enter there goes to column 0 of the next
    // row, here (1, 5) and then (0, 6).
    Grid()->setCursor(0, 5);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cursor(), std::make_pair(1, 5));
    Key(Qt::Key_Return);
    EXPECT_EQ(Cursor(), std::make_pair(0, 6));
    // With modifiers, and while a cell is being edited, it moves the same way.
    Keys("horse");
    ASSERT_TRUE(Grid()->isEditing());
    // A keypad Enter with Shift moves the same way and ends the edit, so the typed text is in the
    // cell.
    Key(Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(Cursor(), std::make_pair(1, 6));
    EXPECT_EQ(Grid()->Cell(0, 6), "horse");
}

TEST_F(EditorTest, ResizingKeepsTheGridBelowTheButtons)
{
    Start();
    Open(form->Button1);
    // The decoration's size, so the window can be resized to an outer 800 by 600.
    const QSize frame = Form2->frameGeometry().size() - Form2->size();
    Form2->resize(QSize(800, 600) - frame);
    ASSERT_EQ(Form2->frameGeometry().size(), QSize(800, 600));
    // The grid keeps its designed margins: 800 - 6 by 600 - 60 gives 794 by 540, starting 31 below
    // the top as before.
    EXPECT_EQ(Grid()->geometry(), QRect(0, 31, 794, 540));
}

// --- where the editor guards the lesson

TEST_F(EditorTest, CellsRefuseTheSeparatorAndCharactersWindows1250CannotHold)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    // Each refusal beeps and says at the cell why, naming the character.
    int beeps = widgets::BeepCount();
    // A refusal beeps once and shows a hint at the cell naming the character and the reason.
    const auto refused = [&](const char* why) {
        EXPECT_EQ(widgets::BeepCount(), ++beeps);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(why));
    };
    // "a" goes in; the separator is refused and the edit goes on.
    Keys("a;");
    refused("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
    // "b" goes in; a character Windows-1250 cannot hold is refused.
    Keys("b中");
    refused("Znak „中“ (U+4E2D) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.");
    Keys("ø");
    refused("Znak „ø“ (U+00F8) nelze v lekci uložit, kódování lekcí Windows-1250 ho nezná.");
    // The refusals did not end the edit.
    ASSERT_TRUE(Grid()->isEditing());
    QGuiApplication::clipboard()->setText("x;y");
    // A pasted text with any refused character is refused whole, so nothing of "x;y" reaches the
    // cell.
    Key(Qt::Key_V, Qt::ControlModifier);
    refused("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
    QGuiApplication::clipboard()->setText("line\nbreak");
    Key(Qt::Key_V, Qt::ControlModifier);
    // Line breaks are control characters; the hint names the LF.
    refused("Řídicí znak U+000A (konec řádku) nelze v lekci uložit.");
    QGuiApplication::clipboard()->setText("\x1A"
                                          "end");
    Key(Qt::Key_V, Qt::ControlModifier);
    // Ctrl+Z (U+001A) is refused too, with no name of its own.
    refused("Řídicí znak U+001A nelze v lekci uložit.");
    QGuiApplication::clipboard()->setText(" ok");
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    // Only "a", "b" and " ok" went in, so the cell holds "ab ok".
    EXPECT_EQ(Grid()->Cell(0, 1), "ab ok");

    // A separator typed into a cell that is not being edited is refused too.
    Keys(";");
    EXPECT_FALSE(Grid()->isEditing());
    refused("Znak „;“ nelze v lekci uložit, odděluje v ní anglický text od českého.");
    Keys("Česky");
    Key(Qt::Key_Return);
    Click(Form2->Button1);
    // The accepted texts are saved in Windows-1250.
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "ab ok;" + kCesky + "\r\n");
}

TEST_F(EditorTest, EverySaveTakesTheTextBeingTyped)
{
    Courses({"kurz"});
    Start();
    // Ctrl+S, "Uložit", "Konec" and the close box, each given its own lesson number.
    const std::function<void()> saves[] = {
        [] { Key(Qt::Key_S, Qt::ControlModifier); }, [this] { Click(Form2->Button1); },
        [this] { Click(Form2->Button3); }, [] { Form2->close(); }, // the window's close box
    };
    int number = 1;
    for (const auto& save : saves) {
        SCOPED_TRACE(number);
        Open(form->Button1);
        SetNumber(QString::number(number));
        // The cursor is placed at row 1 after SetNumber has given the focus back to the grid.
        Grid()->setCursor(0, 1);
        Keys("typed");
        Key(Qt::Key_Return);
        Keys("rozepsáno");
        // The Czech text is still in the cell editor when the save starts.
        ASSERT_TRUE(Grid()->isEditing());
        save();
        // Each way of saving first ends the edit and takes the typed text into the lesson.
        EXPECT_FALSE(Grid()->isEditing());
        EXPECT_EQ(ReadFile(Lesson(std::to_string(number) + ".slo")), "typed;rozeps\xE1no\r\n");
        // Ctrl+S and "Uložit" keep the window open; it is closed so the next round can open it
        // again.
        if (Form2->isVisible())
            Click(Form2->Button3);
        ++number;
    }
}

TEST_F(EditorTest, FailedLoadLeavesTheEditorAsBeforeTheLoad)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    // The lesson cannot be read, so the load must fail.
    ASSERT_EQ(::chmod(Lesson("1.slo").c_str(), 0), 0);
    Start();
    // Kept alive to the end of the test, around the load that must fail on the unreadable file.
    testsupport::PermissionsObeyed obeyed;
    Open(form->Button3);
    TypeRow("typed", "napsáno");
    Click(Form2->Button2);
    // One error report, and the editor stays as it was before the load: still unloaded, "Načti"
    // on, "Uložit" off, the typed row kept.
    EXPECT_EQ(Errors(), 1u);
    EXPECT_TRUE(Form2->Session().NotLoaded());
    EXPECT_TRUE(Form2->Button2->isEnabled());
    EXPECT_FALSE(Form2->Button1->isEnabled());
    EXPECT_TRUE(Form2->ELekce->isEnabled());
    EXPECT_EQ(Grid()->RowCount(), 100);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("typed"), QString("napsáno")));

    // Closing now must not put the grid in place of the lesson.
    Key(Qt::Key_S, Qt::ControlModifier);
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Errors(), 1u);
    // Read access is given back so the file can be checked and loaded.
    ASSERT_EQ(::chmod(Lesson("1.slo").c_str(), 0644), 0);
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\n");

    // Once readable, the same opening loads it.
    Open(form->Button3);
    Click(Form2->Button2);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("a"), QString("b")));
}

TEST_F(EditorTest, EditorKeepsTheCourseOfItsOpening)
{
    Courses({"kurz", "jiny"}, {{"1.slo", "a;b\r\n"}});
    // A second course holding a lesson of the same number.
    WriteFile(File("jiny/1.slo"), "other;jin\xFD\r\n");
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    // The user picks another course while the editor is open.
    form->CB1->lineEdit()->clear();
    // The course box now names the other course while the editor is open.
    Type(form->CB1, "jiny");
    ASSERT_EQ(form->CB1->currentText(), "jiny");
    // Typing into the main window took the activation; the keys must go to the editor again.
    Activate(Form2);
    Grid()->setFocus();
    Grid()->setCursor(0, 2);
    TypeRow("c", "d");
    Click(Form2->Button1);
    Click(Form2->Button3);
    // Both the save and the closing went to the course of the opening, leaving the other course's
    // lesson as it was.
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\nc;d\r\n");
    EXPECT_EQ(ReadFile(File("jiny/1.slo")), "other;jin\xFD\r\n");

    // The next opening takes the course now in the box.
    Open(form->Button3);
    // A fresh opening reads the course in the box, now "jiny".
    Click(Form2->Button2);
    EXPECT_EQ(RowTexts(1), std::make_pair(QString("other"), QString("jiný")));
}

TEST_F(EditorTest, ClosingTheMainWindowClosesTheEditorFirst)
{
    Courses({"kurz"});
    Start();
    bool ended = false;
    // Records that the main window finished closing.
    QObject::connect(form.get(), &TForm1::closed, [&] { ended = true; });
    Open(form->Button1);
    TypeRow("last", "poslední");
    // Closing the main window first closes the editor, which saves the typed row.
    form->close();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "last;posledn\xED\r\n");
}

TEST_F(EditorTest, CommandWhileTheEditorIsOpenSavesFirst)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    TypeRow("first", "první");
    // A second command while the editor is open saves the new word lesson, then sets the editor up
    // for a new phrase lesson with empty rows.
    Open(form->Button2);
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "first;prvn\xED\r\n");
    EXPECT_FALSE(Form2->Session().Words());
    EXPECT_TRUE(Form2->Session().New());
    EXPECT_TRUE(Form2->ELekce->isEnabled());
    EXPECT_EQ(RowTexts(1), std::make_pair(QString(), QString()));
}

TEST_F(EditorTest, FailedAutomaticSaveAsksWhetherToCloseWithoutSaving)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    // Files may no longer grow past 6 bytes: every save fails.
    testsupport::FileSizeLimit limit(6);
    Grid()->setFocus();
    Grid()->setCursor(0, 2);
    TypeRow("c", "d");
    const QString question = "Lekci se nepodařilo uložit. Zavřít bez uložení?";

    // "Ne" keeps the window with its rows, whichever way it is closed.
    answers = {false, false, false};
    Click(Form2->Button3);
    form->close();
    Open(form->Button1);
    // Three failed saves: three error reports and three questions.
    EXPECT_EQ(Errors(), 3u);
    EXPECT_EQ(Messages(widgets::DialogKind::Question), (std::vector<QString>(3, question)));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    // After "Ne" the third command does not set the editor up as a new word lesson.
    EXPECT_TRUE(Form2->Session().Words()); // not reconfigured
    EXPECT_FALSE(Form2->Session().New());
    // The loaded lesson kept its grid: 1 row + 100 + 1 = 102.
    EXPECT_EQ(Grid()->RowCount(), 102);
    EXPECT_EQ(RowTexts(2), std::make_pair(QString("c"), QString("d")));

    // "Ano" lets it go without saving.
    answers = {true};
    // A fourth save fails and is reported; "Ano" then closes without writing.
    Click(Form2->Button3);
    EXPECT_EQ(Errors(), 4u);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\n");
}

TEST_F(EditorTest, EnterInTheLastCzechCellStaysInThatRow)
{
    Start();
    Open(form->Button1);
    // The last row of the 100-row grid, Czech column.
    Grid()->setCursor(1, 99);
    Key(Qt::Key_Return);
    // There is no next row, so Enter goes to the English cell of the same row and the grid does
    // not grow.
    EXPECT_EQ(Cursor(), std::make_pair(0, 99));
    EXPECT_EQ(Grid()->RowCount(), 100);
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(EditorTest, EmptyCourseBoxReadsAndWritesNothing)
{
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    Start();
    form->CB1->lineEdit()->clear();
    // A letter typed and erased, so the box is emptied by editing.
    Type(form->CB1, "x");
    QTest::keyClick(form->CB1->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(form->CB1->currentText(), "");
    // Every path under the test directory, to show nothing was made, changed in name or removed.
    const auto before = [this] {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            entries.push_back(entry.path());
        return entries;
    };
    const auto entries = before();

    Open(form->Button1);
    TypeRow("a", "b");
    Click(Form2->Button1);
    Click(Form2->Button3);
    Open(form->Button3);
    Click(Form2->Button2);
    // Each attempt that needed the course reported the same message, three in all, and no path
    // under the test directory changed.
    EXPECT_EQ(Texts(), std::vector<QString>(3, "Napiš název kurzu"));
    EXPECT_EQ(before(), entries);
    // No row was read in from any course.
    EXPECT_EQ(Grid()->Cell(0, 1), "");
}

// --- rows through the clipboard

TEST_F(EditorTest, CtrlVPastesRowsFromTheCursorRowAndGrowsTheGrid)
{
    Courses({"kurz"}, {{"1.slo", "keep;me\r\nold;stary\r\nold2;stary2\r\n"}});
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    // Three rows + 100 + 1 = 104 rows after the load.
    ASSERT_EQ(Grid()->RowCount(), 104);
    Grid()->setFocus();
    Grid()->setCursor(1, 2); // the column does not matter: whole rows go in

    // Spreadsheet cells and lesson lines, CR LF, LF and CR, final line end.
    QGuiApplication::clipboard()->setText(QStringLiteral("dog\tpes\r\nhorse;kůň\nto be\tbýt\r"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(Grid()->isEditing());
    // Pasting starts at the cursor row and replaces rows 2 to 4; row 1 above is kept.
    EXPECT_EQ(RowTexts(1), std::make_pair(QStringLiteral("keep"), QStringLiteral("me")));
    EXPECT_EQ(RowTexts(2), std::make_pair(QStringLiteral("dog"), QStringLiteral("pes")));
    EXPECT_EQ(RowTexts(3), std::make_pair(QStringLiteral("horse"), QStringLiteral("kůň")));
    EXPECT_EQ(RowTexts(4), std::make_pair(QStringLiteral("to be"), QStringLiteral("být")));
    EXPECT_EQ(RowTexts(5), std::make_pair(QString(), QString()));
    // The three rows fit below the cursor, so the grid does not grow.
    EXPECT_EQ(Grid()->RowCount(), 104);

    // At the last row the grid grows just enough.
    Grid()->setCursor(0, 103);
    QGuiApplication::clipboard()->setText(QStringLiteral("a;b\nc;d\ne;f\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    // Rows 103 to 105 are needed from the last row 103, so the grid grows from 104 to 106 rows.
    EXPECT_EQ(Grid()->RowCount(), 106);
    EXPECT_EQ(RowTexts(105), std::make_pair(QStringLiteral("e"), QStringLiteral("f")));

    // Pasted rows are the lesson's like typed ones: closing saves them.
    Click(Form2->Button3);
    // Rows 5 to 102 are empty and left out; the pasted pairs come out as semicolon lines in
    // Windows-1250.
    EXPECT_EQ(ReadFile(Lesson("1.slo")),
        "keep;me\r\ndog;pes\r\nhorse;k\xF9\xF2\r\nto be;b\xFDt\r\na;b\r\nc;d\r\ne;f\r\n");
}

TEST_F(EditorTest, BadClipboardLinePastesNothingAndNamesTheLine)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    TypeRow("a", "b");
    // The cursor is on row 1, so any pasted line would have replaced "a" and "b".
    Grid()->setCursor(0, 1);
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("dog;pes\r\nsnow;雪\r\nx\r\n"),
            QStringLiteral("Nic nebylo vloženo (řádek 2). Znak „雪“ (U+96EA) nelze v lekci uložit, kódování lekcí "
                           "Windows-1250 ho nezná.")},
        // A quoted spreadsheet cell may hold a TAB, but a lesson cannot; nor a
        // text that starts with Ctrl+Z, which would end the lesson.
        {QStringLiteral("dog\t\"pes\tkůň\"\r\ncat\tkočka\r\n"),
            QStringLiteral("Nic nebylo vloženo (řádek 1). Řídicí znak U+0009 (tabulátor) nelze v lekci uložit.")},
        {QStringLiteral("dog;pes\n\x1A"
                        "cat;kočka\n"),
            QStringLiteral("Nic nebylo vloženo (řádek 2). Řídicí znak U+001A nelze v lekci uložit.")},
        {QStringLiteral("dog;pes\n\"\"\n"),
            QStringLiteral("Nic nebylo vloženo: řádek 2 nemá právě dva texty oddělené tabulátorem nebo středníkem.")},
        {QStringLiteral("dog\tpes\ncat\tkočka\tzvíře\n"),
            QStringLiteral("Nic nebylo vloženo: řádek 2 nemá právě dva texty oddělené tabulátorem nebo středníkem.")},
        {QStringLiteral("dog;pes\rcat;kočka\rjust a sentence\r"),
            QStringLiteral("Nic nebylo vloženo: řádek 3 nemá právě dva texty oddělené tabulátorem nebo středníkem.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Cleared each time, so Texts holds only this case's message.
        shown.clear();
        QGuiApplication::clipboard()->setText(c.text);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Texts(), std::vector<QString>{c.message});
        // A bad line anywhere stops the whole paste: row 1 unchanged, row 2 empty, the grid not
        // grown.
        EXPECT_EQ(RowTexts(1), std::make_pair(QStringLiteral("a"), QStringLiteral("b")));
        EXPECT_EQ(RowTexts(2), std::make_pair(QString(), QString()));
        EXPECT_EQ(Grid()->RowCount(), 100);
    }
}

TEST_F(EditorTest, CtrlCCopiesTheSelectedCellsAsTabSeparatedLines)
{
    Courses({"kurz"}, {{"1.slo", "dog;pes\r\nhorse;k\xF9\xF2\r\ncat;ko\xE8ka\r\n"}});
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    Grid()->setFocus();
    Grid()->setCursor(0, 1);
    // From (0, 1), Shift+Down then Shift+Right selects rows 1 and 2 in both columns.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // Cells of a row are joined by TAB and each row ends with LF, the final one too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("dog\tpes\nhorse\tkůň\n"));

    // One column; and the copy pastes back as the same rows.
    Grid()->setCursor(1, 2);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // One column gives one cell per line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kůň\nkočka\n"));
    Grid()->setCursor(0, 1);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    Grid()->setCursor(0, 4);
    // Rows 1 and 2 copied and pasted at row 4 fill rows 4 and 5.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(RowTexts(5), std::make_pair(QStringLiteral("horse"), QStringLiteral("kůň")));

    // While a cell is being edited the keys are the cell editor's.
    Keys("abc");
    ASSERT_TRUE(Grid()->isEditing());
    Grid()->cellEditor()->selectAll();
    Key(Qt::Key_C, Qt::ControlModifier);
    // The cell editor's own copy takes its selected text, not cells.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    // The first paste replaces the selection and the second appends: "abc" + "abc" = "abcabc";
    // Enter keeps the Czech side.
    EXPECT_EQ(RowTexts(4), std::make_pair(QStringLiteral("abcabc"), QStringLiteral("pes")));
    EXPECT_TRUE(Texts().empty());
}

// --- what a save writes, and when

struct stat StatOf(const std::string& path)
{
    // Zero-initialised; a failing stat leaves every field zero.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

bool SameVersion(const struct stat& a, const struct stat& b)
{
    // A rewrite in place changes size or modification time, and a replacement by rename changes
    // the inode; equal in all four means the file was not written.
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// --- the grid's history, rows and menu

TEST_F(EditorTest, EveryChangeToTheRowsCanBeUndoneAndRedone)
{
    const std::string lesson = "dog;pes\r\nhorse;k\xF9\xF2\r\ncat;ko\xE8ka\r\nfox;li\x9Aka\r\n";
    Courses({"kurz"}, {{"1.slo", lesson}});
    Start();
    Open(form->Button3);
    Click(Form2->Button2);
    // The file's state right after the load, compared after closing.
    const struct stat loaded = StatOf(Lesson("1.slo"));
    Grid()->setFocus();
    using Rows = std::vector<std::pair<QString, QString>>;
    // Rows 1 to 6, enough to see every step of the sequence.
    const auto rows = [this] {
        Rows texts;
        for (int row = 1; row <= 6; ++row)
            texts.push_back(RowTexts(row));
        return texts;
    };
    std::vector<Rows> states{rows()};

    // Typing replaces the Czech "pes" with "fena".
    Grid()->setCursor(1, 1); // a cell edited
    Keys("fena");
    Key(Qt::Key_Return);
    states.push_back(rows());
    // Two pasted rows replace rows 2 and 3.
    Grid()->setCursor(0, 2); // a paste
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\nc\td\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    states.push_back(rows());
    Grid()->setCursor(0, 4); // a cut
    Key(Qt::Key_Right, Qt::ShiftModifier);
    // The selection of row 4 goes to the clipboard and its cells are emptied.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("fox\tliška\n"));
    states.push_back(rows());
    Grid()->setCursor(1, 2); // a row inserted, with "+" as Shift gives it
    // Shift is held because "+" is typed with it on many layouts; the row is inserted at the
    // cursor, which stays.
    Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"));
    EXPECT_EQ(Cursor(), std::make_pair(1, 2));
    states.push_back(rows());
    Grid()->setCursor(0, 1); // rows deleted
    // Rows 1 and 2 are selected and deleted, so the pasted rows move up to 1 and 2.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    states.push_back(rows());
    EXPECT_EQ(states.back(), (Rows{{"a", "b"}, {"c", "d"}, {}, {}, {}, {}}));
    // Inserting took the grid from 105 to 106 rows; deleting two rows left the count at 106.
    EXPECT_EQ(Grid()->RowCount(), 106);
    EXPECT_EQ(states[4], (Rows{{"dog", "fena"}, {}, {"a", "b"}, {"c", "d"}, {}, {}}));

    // Each Ctrl+Z goes back exactly one step, from the last state down to the loaded one.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(rows(), states[i - 1]) << "undo to " << i - 1;
    }
    // Undo also takes back the inserted row: 4 + 100 + 1 = 105, as loaded.
    EXPECT_EQ(Grid()->RowCount(), 105);
    for (std::size_t i = 1; i < states.size(); ++i) {
        // Ctrl+Y and Ctrl+Shift+Z both redo; odd steps use one and even steps the other.
        if (i % 2)
            Key(Qt::Key_Y, Qt::ControlModifier);
        else
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(rows(), states[i]) << "redo to " << i;
    }
    // Everything undone again before the cell editor checks.
    for (std::size_t i = 1; i < states.size(); ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);

    // While a cell is being typed in, Ctrl+Z is the cell editor's.
    Keys("xyz");
    ASSERT_TRUE(Grid()->isEditing());
    const int steps = Grid()->undoStack()->count();
    // While editing, Ctrl+Z reaches the cell editor: the grid's history neither grows nor moves
    // from its start.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Grid()->isEditing());
    EXPECT_EQ(Grid()->undoStack()->count(), steps);
    EXPECT_EQ(Grid()->undoStack()->index(), 0);
    // Escape drops the typed text, so it never enters the history or the rows.
    Key(Qt::Key_Escape);

    // All undone, the rows are the lesson's as loaded: closing writes nothing.
    EXPECT_EQ(rows(), states.front());
    Click(Form2->Button3);
    // Changes that were all undone leave the lesson as loaded, so closing does not write at all.
    EXPECT_TRUE(SameVersion(StatOf(Lesson("1.slo")), loaded));
    EXPECT_EQ(ReadFile(Lesson("1.slo")), lesson);

    // The next opening starts a history of its own.
    Open(form->Button1);
    // A new opening starts with an empty history.
    EXPECT_EQ(Grid()->undoStack()->count(), 0);
    TypeRow("a", "b");
    // The command saves the typed row first; the load that follows also starts an empty history.
    Open(form->Button3);
    Click(Form2->Button2);
    EXPECT_EQ(Grid()->undoStack()->count(), 0);
}

TEST_F(EditorTest, MenuKeyAndShiftF10OpenTheGridsCommandsAtTheCursor)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    TypeRow("dog", "pes");
    Grid()->setCursor(1, 1);
    // The current cell's rectangle in the grid's viewport; every request must fall inside it.
    const QRect cell = Grid()->visualRect(Grid()->currentIndex());
    // The keys alone, as the window system gives them here; and, as X11 and
    // Wayland give the Menu key, the platform's request for a menu first,
    // then the key itself, which goes to the menu once it is open.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Menu", [] { Key(Qt::Key_Menu); }},
        {"Shift+F10", [] { Key(Qt::Key_F10, Qt::ShiftModifier); }},
        {"the platform's Menu",
            [this] {
                // A keyboard request at the grid's corner: the menu must still open at the
                // cursor's cell, not at the event's point.
                QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1), Grid()->mapToGlobal(QPoint(1, 1)));
                QApplication::sendEvent(Grid(), &request);
                QWidget* popup = QApplication::activePopupWidget();
                ASSERT_NE(popup, nullptr);
                // The Menu key that follows goes to the open menu and must not open a second one.
                testsupport::PressKey(popup, Qt::Key_Menu, Qt::NoModifier, QString());
            }},
    };
    for (const auto& [name, press] : ways) {
        SCOPED_TRACE(name);
        // Where the menu is asked for, in the grid's cells as a right click
        // gives it.
        std::vector<QPoint> requests;
        // Each customContextMenuRequested position is recorded; the connection is dropped again
        // after the press.
        QMetaObject::Connection counting = QObject::connect(Grid(), &QWidget::customContextMenuRequested,
            [&](const QPoint& at) { requests.push_back(at); });
        Grid()->setFocus();
        press();
        QObject::disconnect(counting);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "GridMenu");
        // Exactly one request per way, inside the current cell.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(cell.contains(requests[0]));
        menu->close();
        // Opening and closing the menu changes no row.
        EXPECT_EQ(RowTexts(1), std::make_pair(QString("dog"), QString("pes")));
    }
}

TEST_F(EditorTest, RightClickOpensTheGridsCommandsWithTheirKeys)
{
    Courses({"kurz"});
    Start();
    Open(form->Button1);
    TypeRow("dog", "pes");
    const auto rightClick = [this](int col, int row) -> QMenu* {
        // The press, and the context menu event the window system makes of it.
        QWidget* viewport = Grid()->viewport();
        // The model's rows start one below the grid's, so grid row r is model row r - 1.
        const QPoint at = Grid()->visualRect(Grid()->model()->index(row - 1, col)).center();
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
        // The window system would send this event after the press; here it is sent by hand.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Null when no menu is visible, so a caller's ASSERT stops the test.
        return menu && menu->isVisible() ? menu : nullptr;
    };
    // Clicks the command by its visible text; a missing text fails the test.
    const auto choose = [](QMenu* menu, const char* text) {
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(text)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no " << text;
    };

    // An empty clipboard, so "Vložit" is disabled.
    QGuiApplication::clipboard()->clear();
    QMenu* menu = rightClick(0, 1);
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, QString>> commands;
    std::vector<bool> enabled;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) {
            // Text and shortcut as the menu shows them, in menu order, separators left out.
            commands.emplace_back(action->text(), action->shortcut().toString(QKeySequence::NativeText));
            enabled.push_back(action->isEnabled());
            EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
        }
    EXPECT_EQ(commands,
        (std::vector<std::pair<QString, QString>>{{"Zpět", "Ctrl+Z"}, {"Znovu", "Ctrl+Y"}, {"Vyjmout", "Ctrl+X"},
            {"Kopírovat", "Ctrl+C"}, {"Vložit", "Ctrl+V"}, {"Vložit řádek", "Ctrl++"}, {"Smazat řádky", "Ctrl+-"}}));
    // Nothing to redo yet, nothing on the clipboard.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, true, false, true, true}));
    // Inserting at row 1 pushes "dog" and "pes" down to row 2.
    choose(menu, "Vložit řádek");
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(RowTexts(1), std::make_pair(QString(), QString()));
    EXPECT_EQ(RowTexts(2), std::make_pair(QStringLiteral("dog"), QStringLiteral("pes")));

    menu = rightClick(0, 1);
    ASSERT_NE(menu, nullptr);
    // Undo from the menu takes the inserted row away again.
    choose(menu, "Zpět");
    EXPECT_EQ(RowTexts(1), std::make_pair(QStringLiteral("dog"), QStringLiteral("pes")));

    // A cell being typed in is finished before the menu shows.
    Grid()->setCursor(0, 3);
    Keys("cat");
    ASSERT_TRUE(Grid()->isEditing());
    // The right click ends the edit first, so "cat" is in the cell when the menu opens.
    menu = rightClick(0, 3);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Grid()->isEditing());
    choose(menu, "Vyjmout");
    // Cutting the cell puts its text on the clipboard, with a line end, and empties it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cat\n"));
    EXPECT_EQ(Grid()->Cell(0, 3), "");
    menu = rightClick(0, 3);
    ASSERT_NE(menu, nullptr);
    // Undo brings the cut text back.
    choose(menu, "Zpět");
    EXPECT_EQ(Grid()->Cell(0, 3), "cat");
}

// Everything the reading drops: a third field, a lone CR, blank lines, and
// what follows an end mark at the start of a line.
const std::string kDropsOnReading = "a;b;third\r\nlone\rCR;x\r\n\r\n\r\nc;d\r\n\x1a"
                                    "after;the mark\r\n";

TEST_F(EditorTest, LookingAtALessonNeverRewritesIt)
{
    // Every way of leaving the editor after only loading, plus an edit that was dropped with
    // Escape.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Konec", [this] { Click(Form2->Button3); }},
        {"close box", [this] { Form2->close(); }},
        {"another editor command", [this] { Open(form->Button4); }},
        {"closing the main window", [this] { form->close(); }},
        {"a cell edited and the edit undone",
            [this] {
                Grid()->setFocus();
                Grid()->setCursor(1, 1);
                Keys("changed");
                ASSERT_TRUE(Grid()->isEditing());
                Key(Qt::Key_Escape);
                Click(Form2->Button3);
            }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        // Each round writes the course again and the previous round's main window is gone, so
        // every way starts fresh.
        Courses({"kurz"}, {{"1.slo", kDropsOnReading}});
        const struct stat before = StatOf(Lesson("1.slo"));
        Start();
        Open(form->Button3);
        Click(Form2->Button2);
        // The lone CR is dropped on reading, joining "lone" and "CR".
        ASSERT_EQ(RowTexts(2), std::make_pair(QString("loneCR"), QString("x")));
        leave();
        EXPECT_EQ(ReadFile(Lesson("1.slo")), kDropsOnReading);
        // The loaded rows differ from the file, yet leaving must not write it.
        EXPECT_TRUE(SameVersion(StatOf(Lesson("1.slo")), before));
        EXPECT_TRUE(shown.empty());
        // Destroys the main window so the next round's Start makes a new one.
        form.reset();
    }
}

TEST_F(EditorTest, NeToWhatClosingWouldDropLeadsToClosingWithoutSaving)
{
    const std::string lesson = "a;b\r\n\r\nc;d\r\n";
    // First the question about what saving would lose, then the one about closing without saving.
    const std::vector<QString> questions = {"Uložením se ztratí:\n• prázdný řádek 2 souboru lekce\nPřesto uložit?",
        "Lekce nebyla uložena. Zavřít bez uložení?"};
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Konec", [this] { Click(Form2->Button3); }},
        {"closing the main window", [this] { form->close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        Courses({"kurz"}, {{"1.slo", lesson}});
        Start();
        LoadAndTypeRow(3, "e", "f");
        // "Ne" twice keeps both windows as they were.
        answers = {false, false};
        leave();
        EXPECT_EQ(Messages(widgets::DialogKind::Question), questions);
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(RowTexts(3), std::make_pair(QString("e"), QString("f")));
        // "Ne", then "Ano": closed, and nothing written.
        shown.clear();
        // "Ne" to the loss and "Ano" to closing: the window goes and the file is not written.
        answers = {false, true};
        leave();
        EXPECT_EQ(Messages(widgets::DialogKind::Question), questions);
        EXPECT_FALSE(Form2->isVisible());
        EXPECT_EQ(ReadFile(Lesson("1.slo")), lesson);
        // Both replies were used up by the two questions.
        EXPECT_TRUE(answers.empty());
        shown.clear();
        form.reset();
    }
}

TEST_F(EditorTest, UlozitAndCtrlSAlwaysWriteOnceTheUserLetsTheDroppedLinesGo)
{
    // One question lists every kind of loss with the line numbers of the file.
    const QString question = "Uložením se ztratí:\n"
                             "• prázdné řádky 3 a 4 souboru lekce\n"
                             "• text za druhým středníkem na řádku 1 souboru lekce\n"
                             "• znak CR uprostřed řádku 2 souboru lekce\n"
                             "• vše za znakem Ctrl+Z na řádku 6 souboru lekce\n"
                             "Přesto uložit?";
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Uložit", [this] { Click(Form2->Button1); }},
        {"Ctrl+S", [this] { Key(Qt::Key_S, Qt::ControlModifier); }},
    };
    for (const auto& [name, save] : ways) {
        SCOPED_TRACE(name);
        Courses({"kurz"}, {{"1.slo", kDropsOnReading}});
        Start();
        Open(form->Button3);
        Click(Form2->Button2);
        Grid()->setFocus();
        // "Ne" to the list: nothing is written.
        answers = {false}; // "Ne" writes nothing
        save();
        EXPECT_EQ(Messages(widgets::DialogKind::Question), std::vector<QString>{question});
        EXPECT_EQ(ReadFile(Lesson("1.slo")), kDropsOnReading);
        answers = {true};
        // "Ano": the lesson is written without the third field, the lone CR, the blank lines and
        // everything after the end mark.
        save();
        EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\nloneCR;x\r\nc;d\r\n");
        // The loss was accepted once; the next save asks nothing more.
        save(); // asked once
        EXPECT_EQ(Messages(widgets::DialogKind::Question).size(), 2u);
        EXPECT_TRUE(Texts().empty());
        shown.clear();
        form.reset();
    }
}

TEST_F(EditorTest, ALessonChangedElsewhereIsOverwrittenOnlyWhenTheUserSaysSo)
{
    const QString overwrite = "Lekce byla mezitím změněna jinde. Přepsat ji?";
    const QString closeUnsaved = "Lekce nebyla uložena. Zavřít bez uložení?";
    Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
    Start();
    // Lesson 1 loaded and a second row typed.
    LoadAndTypeRow(2, "c", "d");

    // Another program rewrites the lesson in place.
    WriteFile(Lesson("1.slo"), "x;y\r\nz;w\r\n");
    answers = {false};
    // The change is noticed and "Ne" leaves the other program's text.
    Click(Form2->Button1);
    EXPECT_EQ(Messages(widgets::DialogKind::Question), std::vector<QString>{overwrite});
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "x;y\r\nz;w\r\n");
    answers = {true};
    // "Ano" writes the editor's rows over it.
    Click(Form2->Button1);
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\nc;d\r\n");
    shown.clear();
    // The file is now the one this opening wrote, so no question follows.
    Click(Form2->Button1); // written by this opening: no question
    EXPECT_TRUE(shown.empty());

    // Another copy of the program replaces it; closing asks, and after "Ne"
    // the rows are not thrown away unasked.
    Grid()->setFocus();
    Grid()->setCursor(0, 3);
    TypeRow("e", "f");
    WriteFile(File("replacement"), "q;r\r\n");
    // Replaced by a new file through rename, as a second copy of the program would do.
    fs::rename(File("replacement"), Lesson("1.slo"));
    // "Ne" to overwriting, then "Ne" to closing without saving: the window stays.
    answers = {false, false};
    Click(Form2->Button3);
    EXPECT_EQ(Messages(widgets::DialogKind::Question), (std::vector<QString>{overwrite, closeUnsaved}));
    EXPECT_TRUE(Form2->isVisible());
    // "Ne" to overwriting and "Ano" to closing: the window goes and the replacement stays.
    answers = {false, true};
    Click(Form2->Button3);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "q;r\r\n");
    EXPECT_EQ(Errors(), 0u);

    // A new lesson, once written, is watched the same way.
    Open(form->Button1);
    SetNumber("2");
    Grid()->setFocus();
    TypeRow("g", "h");
    // A new lesson written once becomes the file the editor watches.
    Click(Form2->Button1);
    WriteFile(Lesson("2.slo"), "i;j\r\nk;l\r\n");
    shown.clear();
    answers = {false};
    // Ctrl+S finds the change too and asks the same question.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Messages(widgets::DialogKind::Question), std::vector<QString>{overwrite});
    EXPECT_EQ(ReadFile(Lesson("2.slo")), "i;j\r\nk;l\r\n");
}

TEST_F(EditorTest, SavesKeepWhatTheLessonFileIs)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"folder without write permission", [this] { ::chmod(File("kurz").c_str(), 0555); }},
        {"a second hard link", [this] { ::link(Lesson("1.slo").c_str(), File("linked").c_str()); }},
        {"another user's lesson, writable by our group",
            [this] {
                // Another owner with group write access; the chown must succeed or the case stops.
                ASSERT_EQ(::chown(Lesson("1.slo").c_str(), 65534, ::getegid()), 0);
                ::chmod(Lesson("1.slo").c_str(), 0664);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Courses({"kurz"}, {{"1.slo", "a;b\r\n"}});
        c.setUp();
        const struct stat before = StatOf(Lesson("1.slo"));
        {
            testsupport::PermissionsObeyed obeyed;
            Start();
            LoadAndTypeRow(2, "c", "d");
            Click(Form2->Button3);
        }
        EXPECT_FALSE(Form2->isVisible());
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\nc;d\r\n");
        const struct stat after = StatOf(Lesson("1.slo"));
        // The same inode, owner and mode: the save wrote into the existing file.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // No other file was left in the folder.
        EXPECT_EQ(testsupport::Entries(File("kurz")), std::vector<std::string>{"1.slo"});
        // Only in the hard-link case; the second name sees the new content as it is the same file.
        if (Exists(File("linked"))) {
            EXPECT_EQ(ReadFile(File("linked")), "a;b\r\nc;d\r\n");
        }
        // Write permission is restored so the folder can be removed before the next case.
        form.reset();
        ::chmod(File("kurz").c_str(), 0755);
        fs::remove_all(File("kurz"));
        fs::remove(File("linked"));
    }
}

TEST_F(EditorTest, ASaveClearsAwayWhatKilledSavesLeft)
{
    Courses({"kurz"},
        {{"1.slo", "a;b\r\n"}, {".1.slo.lexidril-tmp-Kw3xQ0", "a;b\r\n"}, {".1.slo.lexidril-tmp-p9TTzz", "a"}});
    Start();
    LoadAndTypeRow(2, "c", "d");
    Click(Form2->Button3);
    // After the save only the lesson is left in the folder.
    EXPECT_EQ(testsupport::Entries(File("kurz")), std::vector<std::string>{"1.slo"});
    EXPECT_EQ(ReadFile(Lesson("1.slo")), "a;b\r\nc;d\r\n");
}

} // namespace
