// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lesson editor window: a two-column grid (English, Czech) in which a
// lesson is typed, or loaded, corrected and saved.
#include "editor/EditorSession.h"
#include "storage/ItemTable.h"
#include "storage/LessonFiles.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class TSpinEdit;
class TStringAlignGrid;
namespace drill {
class Clock;
} // namespace drill
namespace widgets {
class GridRows;
class KeyPreview;
} // namespace widgets

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window; hidden until opened.
    explicit TForm2(QWidget* owner);
    ~TForm2() override;

    // Controls, in declaration order.
    QLabel* Label1 = nullptr;
    TStringAlignGrid* SAG1 = nullptr;
    QPushButton* Button1 = nullptr; // "Uložit"
    TSpinEdit* ELekce = nullptr;
    QPushButton* Button2 = nullptr; // "Načti"
    QPushButton* Button3 = nullptr; // "Konec"

    // The main window's editor commands: a new lesson of a course that counts
    // count lessons of that kind, or the correction of one of them. Loads
    // and saves of the opening stay in that course. The window is shown.
    void OpenNew(const std::string& course, storage::LessonKind kind, std::int32_t count);
    void OpenCorrection(const std::string& course, storage::LessonKind kind, std::int32_t count);
    // Before a new opening: for an editor that is shown, what closing it
    // does (the save, and the questions when it cannot save). False when the
    // user keeps the window as it is.
    bool EndOpening();
    // The upper limit of the lesson number box, as the main window's counts
    // give it.
    void SetNumberLimit(std::int32_t limit);
    // The clock that times what a save records in the course's history; it
    // must outlive the window.
    void SetClock(const drill::Clock& clock);

    const editor::EditorSession& Session() const { return *FSession; }

signals:
    // This window created a lesson file.
    void lessonCreated();
    // An opening ended: the window was closed, or a new opening ended the
    // one before. Lesson files may have been written.
    void openingEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();
    void Button2Click();
    void SAG1KeyDown(QKeyEvent* event);
    void Button3Click();
    bool FormClose();
    bool FormKeyDown(QKeyEvent* event);
    // Ctrl+V and Ctrl+C on the grid: rows from the clipboard over the cells
    // from the cursor's row on, and the selected cells as tab-separated lines.
    // Ctrl+X copies and empties them.
    void PasteRows();
    void CopyRows();
    void CutRows();
    // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, on the grid.
    void UndoRows();
    void RedoRows();
    // Ctrl++ and Ctrl+-: an empty row in front of the cursor's row, and the
    // selected rows out.
    void InsertRow();
    void DeleteRows();
    void ShowGridMenu(const QPoint& at);
    void FormResize();

    void CreateControls();
    // Empties every cell below the header and scrolls to the first row; the
    // header, the number of rows and the cursor cell stay.
    void ClearGrid();
    void ShowNumberBox(const editor::NumberBox& box);
    // Sets the controls from the session.
    void ShowState();
    // The grid's rows as the session takes them, the text being typed
    // included.
    widgets::GridRows Rows();
    std::string NumberText() const;

    std::unique_ptr<editor::Conversation> FConversation;
    std::unique_ptr<editor::EditorSession> FSession;
    bool FSized = false; // the outer size has been set from the frame
    widgets::KeyPreview* FKeyPreview = nullptr;
    // The grid's context menu: Zpět, Znovu, Vyjmout, Kopírovat, Vložit,
    // Vložit řádek, Smazat řádky.
    QMenu* FGridMenu = nullptr;
    QAction* FUndoAction = nullptr;
    QAction* FRedoAction = nullptr;
    QAction* FCutAction = nullptr;
    QAction* FCopyAction = nullptr;
    QAction* FPasteAction = nullptr;
};

extern TForm2* Form2;
