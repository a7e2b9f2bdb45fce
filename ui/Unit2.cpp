// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include "drill/Clock.h"
#include "text/CharacterRules.h"
#include "text/ClipboardRows.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "text/Encoding.h"
#include "widgets/FormBuilding.h"
#include "widgets/KeyPreview.h"
#include "text/LessonTexts.h"
#include "widgets/GridRows.h"
#include "widgets/SpinEdit.h"
#include "widgets/StringAlignGrid.h"

#include <QAction>
#include <QByteArrayView>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

TForm2* Form2 = nullptr;

using widgets::MakeButton;
using widgets::OnEvent;
using widgets::Place;

namespace {

constexpr int kGridTop = 31;
constexpr QSize kOuterSize(597, 412);

QString CellFilter(const QString& text)
{
    return text::CellTextFault(text);
}

// The session speaks to the user through the program's message boxes.
class DialogConversation final : public editor::Conversation {
public:
    void ShowMessage(const std::string& text) override { widgets::ShowMessage(QString::fromStdString(text)); }
    bool AskYesNo(const std::string& text) override { return widgets::AskYesNo(QString::fromStdString(text)); }
    void ReportFailure(std::exception_ptr failure) override { widgets::ReportException(failure); }
};

} // namespace

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , FConversation(std::make_unique<DialogConversation>())
    , FSession(std::make_unique<editor::EditorSession>(*FConversation))
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Nová"));
    widgets::ApplyFormLook(this, widgets::DesignFont(10, true));
    CreateControls();
    move(499, 122);
    resize(kOuterSize);
    widgets::KeepOnScreen(this);
    FKeyPreview = new widgets::KeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::CreateControls()
{
    Label1 = Place(new QLabel(QStringLiteral("Lekce"), this), "Label1", {4, 5, 43, 16});
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    SAG1 = Place(new TStringAlignGrid(this, 2, 100), "SAG1", {0, kGridTop, 589, 354});
    SAG1->setAccessibleName(QStringLiteral("Lekce"));
    SAG1->setColWidth(0, 276);
    SAG1->setColWidth(1, 286);
    SAG1->setCell(0, 0, QStringLiteral("Anglicky"));
    SAG1->setCell(1, 0, QStringLiteral("Česky"));
    SAG1->setTextFilter(CellFilter);

    Button1 = MakeButton(QStringLiteral("Uložit"), this, "Button1", {224, 2, 75, 25});
    Button1->setToolTip(QStringLiteral("Ctrl-S"));

    ELekce = Place(new TSpinEdit(this), "ELekce", {50, 0, 64, 26});
    widgets::NameForScreenReaders(ELekce, QStringLiteral("Číslo lekce"));
    ELekce->setMinValue(1);
    ELekce->setMaxValue(999);
    ELekce->setValue(1);

    Button2 = MakeButton(QStringLiteral("Načti"), this, "Button2", {140, 3, 75, 25});
    Button3 = MakeButton(QStringLiteral("Konec"), this, "Button3", {310, 2, 75, 25});

    QWidget::setTabOrder(SAG1, Button1);
    QWidget::setTabOrder(Button1, ELekce);
    QWidget::setTabOrder(ELekce, Button2);
    QWidget::setTabOrder(Button2, Button3);

    OnEvent(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    OnEvent(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    OnEvent(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(SAG1, &TStringAlignGrid::keyDown, this,
        [this](QKeyEvent* event) { widgets::Guarded([this, event] { SAG1KeyDown(event); }); });

    // The grid's commands with their keys, which FormKeyDown handles: the
    // menu only shows them.
    FGridMenu = new QMenu(this);
    FGridMenu->setObjectName(QStringLiteral("GridMenu"));
    const auto command = [this](const QString& text, const QKeySequence& keys, void (TForm2::*handler)()) {
        QAction* action = FGridMenu->addAction(text);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        OnEvent(action, &QAction::triggered, this, handler);
        return action;
    };
    FUndoAction = command(QStringLiteral("Zpět"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm2::UndoRows);
    FRedoAction = command(QStringLiteral("Znovu"), QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm2::RedoRows);
    FGridMenu->addSeparator();
    FCutAction = command(QStringLiteral("Vyjmout"), QKeySequence(Qt::CTRL | Qt::Key_X), &TForm2::CutRows);
    FCopyAction = command(QStringLiteral("Kopírovat"), QKeySequence(Qt::CTRL | Qt::Key_C), &TForm2::CopyRows);
    FPasteAction = command(QStringLiteral("Vložit"), QKeySequence(Qt::CTRL | Qt::Key_V), &TForm2::PasteRows);
    FGridMenu->addSeparator();
    command(QStringLiteral("Vložit řádek"), QKeySequence(Qt::CTRL | Qt::Key_Plus), &TForm2::InsertRow);
    command(QStringLiteral("Smazat řádky"), QKeySequence(Qt::CTRL | Qt::Key_Minus), &TForm2::DeleteRows);
    SAG1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SAG1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { widgets::Guarded([this, at] { ShowGridMenu(at); }); });
}

// --- Openings

void TForm2::ClearGrid()
{
    SAG1->clearRows(1);
    // Each opening starts a history of its own.
    SAG1->undoStack()->clear();
    SAG1->setTopRow(1);
}

void TForm2::ShowNumberBox(const editor::NumberBox& box)
{
    ELekce->setMaxValue(box.max);
    ELekce->setMinValue(box.min);
    ELekce->setValue(box.value);
}

void TForm2::ShowState()
{
    ELekce->setEnabled(FSession->NumberEnabled());
    Button1->setEnabled(FSession->SaveEnabled());
    Button2->setEnabled(FSession->LoadEnabled());
}

void TForm2::OpenNew(const std::string& course, storage::LessonKind kind, std::int32_t count)
{
    ShowNumberBox(FSession->OpenNew(course, kind, count));
    ClearGrid();
    ShowState();
    show();
    raise();
}

void TForm2::OpenCorrection(const std::string& course, storage::LessonKind kind, std::int32_t count)
{
    ShowNumberBox(FSession->OpenCorrection(course, kind, count));
    ClearGrid();
    ShowState();
    show();
    raise();
}

bool TForm2::EndOpening()
{
    if (!isVisible())
        return true;
    if (!FSession->FormClose(NumberText(), Rows())) {
        ShowState();
        return false;
    }
    emit openingEnded();
    return true;
}

void TForm2::SetClock(const drill::Clock& clock)
{
    FSession->SetClock([&clock] { return clock.Now(); });
}

void TForm2::SetNumberLimit(std::int32_t limit)
{
    ELekce->setMaxValue(limit);
}

widgets::GridRows TForm2::Rows()
{
    // The text being typed belongs to the rows.
    SAG1->commitEdit();
    return widgets::GridRows(*SAG1, 1);
}

std::string TForm2::NumberText() const
{
    return text::ToPath(ELekce->text());
}

// --- Event handlers

void TForm2::Button1Click()
{
    const editor::Saved saved = FSession->Button1Click(NumberText(), Rows());
    ShowState();
    if (saved == editor::Saved::Created)
        emit lessonCreated();
}

void TForm2::Button2Click()
{
    std::optional<storage::ItemTable> items = FSession->Button2Click(NumberText(), Rows());
    if (items) {
        // The grid gives these bytes back unchanged for every cell not typed in.
        auto texts = std::make_shared<const text::LessonTexts>(std::move(*items));
        // The header, one row per item and 100 empty rows to go on typing in.
        const int rows = texts->rowCount() + 101;
        SAG1->clearRows(1); // rows typed before the load, which the user let go
        SAG1->setRowTexts(1, std::move(texts), rows);
        // What was typed before the load cannot be taken back into the lesson.
        SAG1->undoStack()->clear();
    }
    ShowState();
}

void TForm2::Button3Click()
{
    close();
}

void TForm2::SAG1KeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    const int col = SAG1->Col();
    const int row = SAG1->Row();
    if (col == 0)
        SAG1->setCursor(1, row);
    else if (row + 1 < SAG1->RowCount())
        SAG1->setCursor(0, row + 1);
    else
        SAG1->setCursor(0, row); // the last row: the grid is not extended
}

namespace {

// The grid's commands by their keys. Ctrl++ is Ctrl with whatever gives "+"
// on the keyboard in use (Shift+= on many, the keypad's +).
enum class GridKey { None, Undo, Redo, Cut, Copy, Paste, InsertRow, DeleteRows };

GridKey GridKeyOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (held == Qt::ControlModifier && key == Qt::Key_Z)
        return GridKey::Undo;
    if ((held == Qt::ControlModifier && key == Qt::Key_Y)
        || (held == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_Z))
        return GridKey::Redo;
    if (event->matches(QKeySequence::Cut))
        return GridKey::Cut;
    if (event->matches(QKeySequence::Copy))
        return GridKey::Copy;
    if (event->matches(QKeySequence::Paste))
        return GridKey::Paste;
    if ((held & ~Qt::ShiftModifier) == Qt::ControlModifier
        && (key == Qt::Key_Plus || (key == Qt::Key_Equal && (held & Qt::ShiftModifier))))
        return GridKey::InsertRow;
    if (held == Qt::ControlModifier && key == Qt::Key_Minus)
        return GridKey::DeleteRows;
    return GridKey::None;
}

} // namespace

bool TForm2::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_S && held == Qt::ControlModifier && Button1->isEnabled())
        Button1Click();
    // The grid's commands while it has the focus and no cell is being
    // edited; a cell editor keeps its own undo, copy and paste.
    if (focusWidget() != SAG1 || SAG1->isEditing())
        return false; // the key goes on to the focused control
    switch (GridKeyOf(event)) {
    case GridKey::None:
        return false;
    case GridKey::Undo:
        UndoRows();
        break;
    case GridKey::Redo:
        RedoRows();
        break;
    case GridKey::Cut:
        CutRows();
        break;
    case GridKey::Copy:
        CopyRows();
        break;
    case GridKey::Paste:
        PasteRows();
        break;
    case GridKey::InsertRow:
        InsertRow();
        break;
    case GridKey::DeleteRows:
        DeleteRows();
        break;
    }
    return true;
}

void TForm2::PasteRows()
{
    const QString text = QGuiApplication::clipboard()->text();
    // One conversion for the whole text: setting one up costs far more than
    // converting a field, so the fields are converted one by one only when
    // one of them cannot be.
    const bool ansi = text::IsAnsi(text);
    const text::ParsedRows parsed = text::ParseRows(text,
        [ansi](const QString& field) { return text::CellTextFault(field, ansi); });
    switch (parsed.fault) {
    case text::ParsedRows::Fault::None:
        break;
    case text::ParsedRows::Fault::Refused:
        widgets::ShowMessage(
            QStringLiteral("Nic nebylo vloženo (řádek %1). %2").arg(parsed.badLine).arg(parsed.reason));
        return;
    case text::ParsedRows::Fault::Fields:
        widgets::ShowMessage(QStringLiteral("Nic nebylo vloženo: řádek %1 nemá právě dva texty oddělené "
                                            "tabulátorem nebo středníkem.")
                                 .arg(parsed.badLine));
        return;
    }
    // Over the cells from the cursor's row down, growing the grid to hold
    // the last row: one step that undo takes back.
    SAG1->editCells(0, SAG1->Row(), parsed.rows);
}

namespace {

// The bounding box of the selected cells, in the model's rows and columns
// (one block where the grid selects contiguous cells); empty for none.
QRect SelectionBox(const QModelIndexList& cells)
{
    QRect box;
    for (const QModelIndex& cell : cells)
        box |= QRect(cell.column(), cell.row(), 1, 1);
    return box;
}

// The rows and columns the selection spans, in the grid's rows (the fixed
// row above them is row 0), or the cursor's cell.
QRect SelectedBlock(const TStringAlignGrid& grid)
{
    const QRect box = SelectionBox(grid.selectionModel()->selectedIndexes());
    return box.isEmpty() ? QRect(grid.Col(), grid.Row(), 1, 1) : box.translated(0, 1);
}

} // namespace

void TForm2::CutRows()
{
    if (SAG1->selectionModel()->selectedIndexes().isEmpty())
        return;
    CopyRows();
    const QRect block = SelectedBlock(*SAG1);
    SAG1->editCells(block.left(), block.top(),
        std::vector<QStringList>(static_cast<std::size_t>(block.height()), QStringList(block.width(), QString())));
}

void TForm2::UndoRows()
{
    SAG1->undo();
}

void TForm2::RedoRows()
{
    SAG1->redo();
}

void TForm2::InsertRow()
{
    SAG1->insertRows(SAG1->Row());
}

void TForm2::DeleteRows()
{
    const QRect block = SelectedBlock(*SAG1);
    SAG1->removeRows(block.top(), block.height());
}

void TForm2::ShowGridMenu(const QPoint& at)
{
    // The commands work on what the grid holds: a cell being typed in is
    // finished first.
    SAG1->commitEdit();
    FUndoAction->setEnabled(SAG1->undoStack()->canUndo());
    FRedoAction->setEnabled(SAG1->undoStack()->canRedo());
    const bool selected = !SAG1->selectionModel()->selectedIndexes().isEmpty();
    FCutAction->setEnabled(selected);
    FCopyAction->setEnabled(selected);
    FPasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    FGridMenu->popup(SAG1->viewport()->mapToGlobal(at));
}

void TForm2::CopyRows()
{
    // The bounding box of the selection, with the unselected cells inside it
    // empty, so that the columns stay in line in a spreadsheet.
    const QModelIndexList cells = SAG1->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return;
    const QRect box = SelectionBox(cells);
    std::vector<QStringList> rows(static_cast<std::size_t>(box.height()), QStringList(box.width(), QString()));
    for (const QModelIndex& cell : cells)
        rows[static_cast<std::size_t>(cell.row() - box.top())][cell.column() - box.left()] =
            cell.data(Qt::EditRole).toString(); // whole, not as shown
    QGuiApplication::clipboard()->setText(text::FormatRows(rows));
}

bool TForm2::FormClose()
{
    const bool close = FSession->FormClose(NumberText(), Rows());
    ShowState();
    if (close)
        emit openingEnded();
    return close;
}

void TForm2::closeEvent(QCloseEvent* event)
{
    bool hide = true;
    widgets::Guarded([&] { hide = FormClose(); });
    if (hide)
        event->accept();
    else
        event->ignore();
}

void TForm2::FormResize()
{
    // The frame's size where the platform has one, as the design counts it.
    const QSize outer = frameGeometry().size();
    SAG1->setGeometry(0, kGridTop, outer.width() - 6, outer.height() - 60);
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The designed size is the outer one, frame included; the frame is known
    // once the window has been shown.
    if (!FSized) {
        FSized = true;
        resize(kOuterSize - (frameGeometry().size() - size()));
    }
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}
