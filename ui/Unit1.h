// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the course box with the lesson counts, the drill options,
// the editor commands, "Test" and "Autor".
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class TSpinEdit;
namespace drill {
class Clock;
}
namespace ui {
class ProgressWindow;
}
namespace widgets {
class KeyPreview;
class GroupBox;
class Panel;
class RadioGroup;
class StaticText;
} // namespace widgets

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in declaration order; the other windows read them directly.
    widgets::Panel* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
    QComboBox* CB1;
    widgets::Panel* Panel2;
    QPushButton* Button3;
    QPushButton* Button4;
    widgets::GroupBox* GroupBox1;
    widgets::RadioGroup* RG1;
    widgets::RadioGroup* RG2;
    widgets::Panel* Panel3;
    QLabel* Label1;
    TSpinEdit* ELe1;
    TSpinEdit* Ele2;
    widgets::RadioGroup* RG3;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    widgets::StaticText* st1;
    widgets::StaticText* ST2;

    // The course in the course box, as a file-system path ("" for none).
    std::string Course() const;

    std::int32_t WordLessons() const { return FWordLessons; }
    std::int32_t PhraseLessons() const { return FPhraseLessons; }

    // Sets the upper limits of ELe1, Ele2 and the editor's ELekce from the
    // counts and the kind selected in RG2.
    void UpdateLessonLimits();

    // The context menu (right click, Shift+F10, the menu key); features add
    // their commands to it.
    QMenu* ContextMenu() const { return FContextMenu; }
    QAction* ReviewAction() const { return FReviewAction; }
    QAction* OverviewAction() const { return FOverviewAction; }
    // The learning overview, once opened (nullptr before).
    ui::ProgressWindow* ProgressWindow() const { return FProgress; }

    // The time learning progress is reckoned by (the system's unless a test
    // sets one; not owned).
    const drill::Clock& Clock() const { return *FClock; }
    void SetClock(const drill::Clock& clock) { FClock = &clock; }

    // The daily review ("o"): drills the course's due cards of the kind and
    // in the direction chosen, or says that none is due.
    void StartReview();
    // "Přehled učení…": shows the overview of the course in the box.
    void OpenProgress();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    bool FormKeyPress(QKeyEvent* event);
    void CB1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void RG1Click();
    void RG2Click();
    void OpenEditor(bool words, bool correction);

    void LoadCourseList();
    void AddCourse(const QString& name);
    // Replaces the course box's list, keeping the text shown.
    void FillCourseBox(const std::vector<std::string>& names);
    void CountLessons();

    void CreateControls();
    void SetTabOrder();

    std::int32_t FWordLessons = 0;
    std::int32_t FPhraseLessons = 0;
    widgets::KeyPreview* FKeyPreview = nullptr;
    QMenu* FContextMenu = nullptr;
    QAction* FReviewAction = nullptr;
    QAction* FOverviewAction = nullptr;
    ui::ProgressWindow* FProgress = nullptr;
    const drill::Clock* FClock;
};

extern TForm1* Form1;
