#pragma once
// The lesson editor window: a two-column grid (English, Czech) in which a
// lesson is typed, or loaded, corrected and saved.
#include "storage/FileStamp.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class TSpinEdit;
class TStringAlignGrid;
namespace widgets {
class KeyPreview;
} // namespace widgets

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window; hidden until opened.
    explicit TForm2(QWidget* owner);
    ~TForm2() override;

    // Controls, in declaration order.
    QLabel* Label1;
    TStringAlignGrid* SAG1;
    QPushButton* Button1; // "Uložit"
    TSpinEdit* ELekce;
    QPushButton* Button2; // "Načti"
    QPushButton* Button3; // "Konec"

    // Empties every cell below the header and scrolls to the first row; the
    // header, the number of rows and the cursor cell stay.
    void ClearGrid();

    // Called by the main window's editor commands. EndOpening does, for an
    // editor that is shown, the save that closing it would do; false when
    // that save failed and the user keeps the window as it is.
    // StartOpening takes the course of the main window's course box: loads
    // and saves of this opening stay in that course.
    bool EndOpening();
    void StartOpening();

    // Set by the main window when it opens the editor.
    bool FNotLoaded = false; // a correction opening in which nothing was loaded
    bool FNew = false;       // a new lesson not yet written
    bool FWords = true;      // word lesson (.slo) rather than phrase lesson (.fra)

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
    // The first steps shared by the lesson routines: the path of the lesson
    // in the number box, or nothing when a message has ended the routine.
    std::optional<std::string> LessonPath();
    // The lesson's path when its file exists; otherwise "Lekce neexistuje".
    std::optional<std::string> ExistingLessonPath();
    void SaveNewLesson();
    // False when the lesson was changed elsewhere and the user chose not to
    // overwrite it.
    bool SaveCorrectedLesson();
    void LoadLesson();
    // The save of closing and of an editor command while the window is open:
    // it writes only rows that differ from what this opening last loaded or
    // saved. False when it did not save and the user keeps the window.
    bool AutomaticSave();
    bool RowsChanged() const;
    // Asks before overwriting a lesson written elsewhere since this opening
    // last read or wrote it.
    bool MayOverwrite(const std::string& path) const;
    // The grid's rows are now those of the lesson file at path.
    void NoteOnDisk(const std::string& path, const storage::FileStamp& stamp, std::size_t rows);

    // The lesson file as this opening last read or wrote it.
    struct LessonVersion {
        std::string path;
        storage::FileStamp stamp;
    };

    std::string FCourse; // the course of the current opening
    std::optional<LessonVersion> FOnDisk;
    std::size_t FSavedRows = 0; // fingerprint of the rows last loaded or saved
    bool FSized = false;        // the outer size has been set from the frame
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
