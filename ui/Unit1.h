// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the course box with the lesson counts, the drill options,
// the editor commands, "Test" and "Autor".
#include "storage/CourseList.h"

#include <QFutureWatcher>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QAction;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QValidator;
class QPushButton;
class TForm2;
class TSpinEdit;
namespace drill {
class Clock;
class CourseState;
} // namespace drill
namespace ui {
class ProgressView;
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

    // Controls, in declaration order.
    widgets::Panel* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QComboBox* CB1 = nullptr;
    widgets::Panel* Panel2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    widgets::GroupBox* GroupBox1 = nullptr;
    widgets::RadioGroup* RG1 = nullptr;
    widgets::RadioGroup* RG2 = nullptr;
    widgets::Panel* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    TSpinEdit* ELe1 = nullptr;
    TSpinEdit* Ele2 = nullptr;
    widgets::RadioGroup* RG3 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    widgets::StaticText* st1 = nullptr;
    widgets::StaticText* ST2 = nullptr;

    // The course in the course box, as a file-system path ("" for none).
    std::string Course() const;

    std::int32_t WordLessons() const { return FWordLessons; }
    std::int32_t PhraseLessons() const { return FPhraseLessons; }

    // The window's context menu (a right click, Shift+F10, the Menu key).
    // Features add their commands to it; while it holds none that is
    // visible, nothing is shown.
    QMenu* ContextMenu() const { return FContextMenu; }
    // Its learning commands: "Opakovat, co je dnes na řadě (N)" and
    // "Přehled učení…".
    QAction* ReviewAction() const { return FReviewAction; }
    // "Nové položky na den: N…", below the review: asks how many new items
    // the course's daily review brings (desktop/DailySettings.h).
    QAction* NewItemsAction() const { return FNewItemsAction; }
    QAction* OverviewAction() const { return FOverviewAction; }
    // "Připomínat opakování": checked while the reminder runs at login.
    QAction* RemindAction() const { return FRemindAction; }
    // The learning overview, once opened (nullptr before).
    ui::ProgressView* ProgressView() const { return FProgress; }

    // The time learning progress is reckoned by (the system's unless a test
    // sets one; not owned). The drill window records answers by it too.
    const drill::Clock& Clock() const { return *FClock; }
    void SetClock(const drill::Clock& clock);

    // The daily review ("o"): drills the course's due cards, both kinds and
    // both directions, each asked its own way, and then the day's new items
    // (drill::ChooseDailyReview), or says that there is nothing to do.
    void StartReview();
    // Asks for the course's new items a day and keeps the answer.
    void AskNewItemsPerDay();
    // "Přehled učení…": shows the overview of the course in the box.
    void OpenProgress();
    // Puts course into the course box, counts its lessons and, once the
    // event loop runs, starts its daily review ("lexidril --review").
    void ReviewCourse(const QString& course);

    // The lesson editor Form2, made on its first use with the state it would
    // have had from start-up; it is owned by this window.
    TForm2* Editor();

    // Sets the upper limits of ELe1, Ele2 and the editor's ELekce from the
    // counts and the kind selected in RG2.
    void UpdateLessonLimits();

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
    void RG3Click();
    void RemindClick();
    void OpenEditor(bool words, bool correction);
    // False, after saying why, when the course box's name cannot be a course.
    bool CourseUsable();

    void LoadCourseList();
    void AddCourse(const QString& name);
    void SetListEncoding(storage::ListEncoding encoding);
    // Replaces the course box's list, keeping the text shown.
    void FillCourseBox(const std::vector<std::string>& names);
    void CountLessons();

    void CreateControls();
    void SetTabOrder();

    // The learning state of the course in the box, up to date with its
    // files; waits for a count being made meanwhile.
    drill::CourseState& UpToDateState();
    // Makes the menu's count on a worker thread; CountDone takes it on
    // this thread.
    void StartCount();
    void CountDone();
    // Names the lessons the review leaves out because they cannot be read,
    // each once, when neither the menu nor a count is under way.
    void NameUnreadableLessons();

    std::int32_t FWordLessons = 0;
    std::int32_t FPhraseLessons = 0;
    // The encoding of dir.txt as it was last read or written: the names the
    // box lists are in it.
    storage::ListEncoding FListEncoding = storage::ListEncoding::Windows1250;
    QValidator* FAnsiValidator = nullptr;
    widgets::KeyPreview* FKeyPreview = nullptr;
    QMenu* FContextMenu = nullptr;
    QAction* FReviewAction = nullptr;
    QAction* FNewItemsAction = nullptr;
    QAction* FOverviewAction = nullptr;
    QAction* FRemindAction = nullptr;
    ui::ProgressView* FProgress = nullptr; // its window is a child of this one
    // The course's replayed logs and lessons, kept between commands; only
    // the count's worker touches it while FCount runs.
    std::shared_ptr<drill::CourseState> FCourseState;
    QFutureWatcher<std::exception_ptr>* FCount = nullptr;
    const drill::Clock* FClock;
};

extern TForm1* Form1;
