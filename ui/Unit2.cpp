#include "ui/Unit2.h"

#include "ui/Unit1.h"
#include "storage/LessonFiles.h"
#include "storage/PathLookup.h"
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
#include <QByteArrayView>
#include <QGuiApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <memory>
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

} // namespace

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window)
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

namespace {

// A fingerprint of a lesson's rows as the grid holds them (Windows-1250, the
// loaded cells' bytes as they were read): equal fingerprints mean equal texts
// in every row, but for a chance of one in 2^64. Rows without text count by
// their place only, so the empty rows below the last text do not matter.
std::size_t RowsFingerprint(const storage::ItemTable& rows)
{
    const auto bytes = [](const char* from, const char* to) {
        return QByteArrayView(from, static_cast<qsizetype>(to - from));
    };
    std::size_t fingerprint = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string_view english = rows.English(row);
        const std::string_view czech = rows.Czech(row);
        if (english.empty() && czech.empty())
            continue;
        // Each hash is seeded with the one before, so texts, their order and
        // the boundaries between them all count. The row's place and where
        // its English text ends go in as one number (texts are shorter than
        // 2^31 bytes); the two texts, when they lie one after the other, as
        // one piece.
        fingerprint = qHash((static_cast<std::uint64_t>(row) << 32) | english.size(), fingerprint);
        if (english.data() + english.size() == czech.data()) {
            fingerprint = qHash(bytes(english.data(), czech.data() + czech.size()), fingerprint);
        } else {
            fingerprint = qHash(bytes(english.data(), english.data() + english.size()), fingerprint);
            fingerprint = qHash(bytes(czech.data(), czech.data() + czech.size()), fingerprint);
        }
    }
    return fingerprint;
}

} // namespace

void TForm2::ClearGrid()
{
    SAG1->clearRows(1);
    SAG1->setTopRow(1);
    FSavedRows = RowsFingerprint(encoding::LessonFromGrid(*SAG1, 1));
}

void TForm2::StartOpening()
{
    FCourse = Form1 ? Form1->Course() : std::string();
    FOnDisk.reset();
}

bool TForm2::RowsChanged() const
{
    return RowsFingerprint(encoding::LessonFromGrid(*SAG1, 1)) != FSavedRows;
}

void TForm2::NoteOnDisk(const std::string& path, const storage::FileStamp& stamp, std::size_t rows)
{
    FOnDisk = LessonVersion{path, stamp};
    FSavedRows = rows;
}

bool TForm2::MayOverwrite(const std::string& path) const
{
    if (FOnDisk && FOnDisk->path == path && storage::StampOf(path) == FOnDisk->stamp)
        return true;
    return dialogs::AskYesNo(QStringLiteral("Lekce byla mezitím změněna jinde. Přepsat ji?"));
}

bool TForm2::EndOpening()
{
    return AutomaticSave();
}

// --- Lesson routines

std::optional<std::string> TForm2::LessonPath()
{
    const std::string course = FCourse;
    // An empty name would put the lesson at the top of the file system.
    if (course.empty()) {
        dialogs::ShowMessage(QStringLiteral("Napiš název kurzu"));
        return std::nullopt;
    }
    storage::EnsureCourseFolder(course);
    const QString number = ELekce->text();
    if (number.isEmpty()) {
        dialogs::ShowMessage(QStringLiteral("Napiš číslo lekce"));
        return std::nullopt;
    }
    // A lesson found in another letter case ("1.SLO") is the one loaded,
    // checked and saved over, under its own name.
    return storage::FindPath(storage::LessonFileName(course, encoding::ToPath(number),
        FWords ? storage::LessonKind::Words : storage::LessonKind::Phrases));
}

std::optional<std::string> TForm2::ExistingLessonPath()
{
    std::optional<std::string> path = LessonPath();
    if (path && !storage::LessonExists(*path)) {
        dialogs::ShowMessage(QStringLiteral("Lekce neexistuje"));
        path.reset();
    }
    return path;
}

void TForm2::SaveNewLesson()
{
    // The text being typed belongs to the lesson.
    SAG1->commitEdit();
    const std::optional<std::string> path = LessonPath();
    if (!path)
        return;
    if (storage::LessonExists(*path)) {
        dialogs::ShowMessage(QStringLiteral("Lekce už existuje"));
        return;
    }
    const storage::ItemTable rows = encoding::LessonFromGrid(*SAG1, 1);
    storage::FileStamp stamp;
    const int written = storage::WriteLessonItems(*path, rows, &stamp);
    if (written == 0) {
        // Nothing complete to keep: the lesson is not created.
        storage::DeleteLesson(*path);
        return;
    }
    NoteOnDisk(*path, stamp, RowsFingerprint(rows));
    // From now on this opening corrects the lesson just written.
    ELekce->setEnabled(false);
    FNew = false;
}

bool TForm2::SaveCorrectedLesson()
{
    SAG1->commitEdit();
    const std::optional<std::string> path = ExistingLessonPath();
    if (!path)
        return true;
    if (!MayOverwrite(*path))
        return false;
    // An empty grid leaves an empty lesson, which still counts as one.
    const storage::ItemTable rows = encoding::LessonFromGrid(*SAG1, 1);
    storage::FileStamp stamp;
    storage::WriteLessonItems(*path, rows, &stamp);
    NoteOnDisk(*path, stamp, RowsFingerprint(rows));
    return true;
}

void TForm2::LoadLesson()
{
    const std::optional<std::string> path = ExistingLessonPath();
    if (!path)
        return;
    // Read everything before the grid changes: a read that fails leaves the
    // grid as it was.
    storage::ItemTable items;
    storage::FileStamp stamp;
    storage::ReadLessonItems(*path, items, &stamp);
    // The grid gives these bytes back unchanged for every cell not typed in.
    const std::size_t fingerprint = RowsFingerprint(items);
    auto texts = std::make_shared<const encoding::LessonTexts>(std::move(items));
    // The header, one row per item and 100 empty rows to go on typing in.
    const int rows = texts->rowCount() + 101;
    SAG1->setRowTexts(1, std::move(texts), rows);
    NoteOnDisk(*path, stamp, fingerprint);
}

bool TForm2::AutomaticSave()
{
    try {
        // The text being typed belongs to the rows.
        SAG1->commitEdit();
        // A correction opening without a load never writes its empty grid,
        // and looking at a lesson never rewrites it: whatever the reading
        // dropped (a third field, blank lines, what follows an end mark)
        // stays in the file until the user changes something.
        if ((!FNew && FNotLoaded) || !RowsChanged())
            return true;
        if (FNew) {
            SaveNewLesson();
            return true;
        }
        if (SaveCorrectedLesson())
            return true;
    } catch (...) {
        dialogs::ReportException(std::current_exception());
    }
    return dialogs::AskYesNo(QStringLiteral("Lekci se nepodařilo uložit. Zavřít bez uložení?"));
}

// --- Event handlers

void TForm2::Button1Click()
{
    FNotLoaded = false;
    if (FNew)
        SaveNewLesson();
    else
        SaveCorrectedLesson();
}

void TForm2::Button2Click()
{
    // A load that fails leaves everything as before the press, so nothing
    // of it can later be saved over the lesson.
    const bool notLoaded = FNotLoaded;
    FNotLoaded = false;
    try {
        LoadLesson();
    } catch (...) {
        FNotLoaded = notLoaded;
        throw;
    }
    // Switched also after "Napiš číslo lekce" or "Lekce neexistuje".
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    ELekce->setEnabled(false);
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
    if (!AutomaticSave())
        return false;
    if (Form1)
        Form1->UpdateLessonLimits();
    return true;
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
