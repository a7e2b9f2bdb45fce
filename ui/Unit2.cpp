#include "ui/Unit2.h"

#include "widgets/ClipboardRows.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "widgets/Encoding.h"
#include "widgets/FormBuilding.h"
#include "widgets/KeyPreview.h"
#include "widgets/LessonTexts.h"
#include "widgets/SpinEdit.h"
#include "widgets/StringAlignGrid.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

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

// What a cell may take: a lesson line holds its two texts separated by ";"
// and ends at a line break, and is stored in Windows-1250. A text with any
// of these would be written as a line that reads back as another item.
bool IsCellText(const QString& text)
{
    for (QChar c : text)
        if (c == u';' || c == u'\r' || c == u'\n')
            return false;
    return encoding::IsAnsi(text);
}

// The session speaks to the user through the program's message boxes.
class DialogConversation final : public editor::Conversation {
public:
    void ShowMessage(const std::string& text) override { dialogs::ShowMessage(QString::fromStdString(text)); }
    bool AskYesNo(const std::string& text) override { return dialogs::AskYesNo(QString::fromStdString(text)); }
    void ReportFailure(std::exception_ptr failure) override { dialogs::ReportException(failure); }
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
    SAG1->setTextFilter(IsCellText);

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
        [this](QKeyEvent* event) { dialogs::Guarded([this, event] { SAG1KeyDown(event); }); });
}

// --- Openings

void TForm2::ClearGrid()
{
    SAG1->clearRows(1);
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

void TForm2::SetNumberLimit(std::int32_t limit)
{
    ELekce->setMaxValue(limit);
}

storage::ItemTable TForm2::Rows()
{
    // The text being typed belongs to the rows.
    SAG1->commitEdit();
    return encoding::LessonFromGrid(*SAG1, 1);
}

std::string TForm2::NumberText() const
{
    return encoding::ToPath(ELekce->text());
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
        auto texts = std::make_shared<const encoding::LessonTexts>(std::move(*items));
        // The header, one row per item and 100 empty rows to go on typing in.
        const int rows = texts->rowCount() + 101;
        SAG1->clearRows(1); // rows typed before the load, which the user let go
        SAG1->setRowTexts(1, std::move(texts), rows);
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

bool TForm2::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_S && held == Qt::ControlModifier && Button1->isEnabled())
        Button1Click();
    // Rows to and from the clipboard while the grid has the focus and no cell
    // is being edited; a cell editor keeps its own copy and paste.
    if (focusWidget() == SAG1 && !SAG1->isEditing()) {
        if (event->matches(QKeySequence::Paste)) {
            PasteRows();
            return true;
        }
        if (event->matches(QKeySequence::Copy)) {
            CopyRows();
            return true;
        }
    }
    return false; // the key goes on to the focused control
}

void TForm2::PasteRows()
{
    const clipboard::ParsedRows parsed = clipboard::ParseRows(QGuiApplication::clipboard()->text());
    switch (parsed.fault) {
    case clipboard::ParsedRows::Fault::None:
        break;
    case clipboard::ParsedRows::Fault::NotAnsi:
        dialogs::ShowMessage(QStringLiteral("Nic nebylo vloženo: řádek %1 obsahuje znak, který lekce nemůže uložit.")
                                 .arg(parsed.badLine));
        return;
    case clipboard::ParsedRows::Fault::Separator:
        dialogs::ShowMessage(QStringLiteral("Nic nebylo vloženo: řádek %1 nemá právě dva texty oddělené "
                                            "tabulátorem nebo středníkem.")
                                 .arg(parsed.badLine));
        return;
    }
    // Over the cells from the cursor's row down, cell by cell like typing,
    // growing the grid to hold the last row.
    const int first = SAG1->Row();
    const int end = first + static_cast<int>(parsed.rows.size());
    if (end > SAG1->RowCount())
        SAG1->setRowCount(end);
    for (int i = 0; i < static_cast<int>(parsed.rows.size()); ++i) {
        SAG1->setCell(0, first + i, parsed.rows[i].value(0));
        SAG1->setCell(1, first + i, parsed.rows[i].value(1));
    }
}

void TForm2::CopyRows()
{
    // The bounding box of the selection, with the unselected cells inside it
    // empty, so that the columns stay in line in a spreadsheet.
    const QModelIndexList cells = SAG1->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return;
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    std::vector<QStringList> rows(static_cast<std::size_t>(bottom - top + 1), QStringList(right - left + 1, QString()));
    for (const QModelIndex& cell : cells)
        rows[static_cast<std::size_t>(cell.row() - top)][cell.column() - left] =
            cell.data(Qt::EditRole).toString(); // whole, not as shown
    QGuiApplication::clipboard()->setText(clipboard::FormatRows(rows));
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
    dialogs::Guarded([&] { hide = FormClose(); });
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
