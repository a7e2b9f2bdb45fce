// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drill window: one flash card at a time. The question line shows one
// side of the current item, the answer line reveals the other side and then
// toggles the item's repeat mark; the buttons and keys step through the drill
// order. The pool, the order, the passes and what the card shows live in
// drill::DrillSession; the window is handed its options and renders it.
//
// With "Psát odpověď" checked in its context menu (remembered in the
// settings), the answer is typed into an input line in the answer line's
// place and checked with Enter (drill::CheckAnswer); the answer line then
// shows how it went, and the drill goes on as a flash card.
//
// Once an answer is out, the keys 1 to 4 (and the context menu's "Hodnotit"
// entries) grade the card and step on; Ctrl+H ("Nápověda písmene") shows the
// next letter of a hidden answer.
#include "drill/DrillOptions.h"
#include "drill/DrillSession.h"
#include "drill/ReviewRecorder.h"
#include "drill/SiblingAnswers.h"

#include <QFutureWatcher>
#include <QWidget>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
namespace speech {
class Voice;
}
namespace widgets {
class KeyPreview;
class StaticText;
} // namespace widgets

class TForm3 : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window; created hidden.
    explicit TForm3(QWidget* owner);
    ~TForm3() override;

    // Controls.
    widgets::StaticText* ST1 = nullptr; // question line
    widgets::StaticText* st2 = nullptr; // answer line
    widgets::StaticText* st3 = nullptr; // position in the drill order
    widgets::StaticText* st4 = nullptr; // number of items in the drill order
    QPushButton* BitBtn1 = nullptr;     // previous
    QPushButton* BitBtn2 = nullptr;     // next
    QPushButton* BitBtn3 = nullptr;     // speak

    // Assembles the question pool as options say (the lessons of a range,
    // or the daily review's cards) and shows the first item. The drill keeps
    // options.lessons.course: its answers are recorded there, and "Uložit
    // označené jako novou lekci" writes there. A lesson that cannot be read
    // raises StorageError and leaves the drill as it was, its course and its
    // language too.
    void BuildPool(const drill::DrillOptions& options);

    // The main window's language choice changed: cards without a direction
    // of their own are asked so from the next showing or revealing.
    void SetLanguage(drill::Direction language) { FLanguage = language; }

    // The time the drill's answers are recorded at (the system's clock
    // until one is set; not owned).
    void SetClock(const drill::Clock& clock) { FClock = &clock; }

    // The course the drill on show was started on (file-system bytes).
    const std::string& Course() const { return FCourse; }

    // The drill as it stands (for inspection).
    const drill::DrillSession& Session() const { return FSession; }

    // The context menu and its command "Uložit označené jako novou lekci".
    QMenu* ContextMenu() const { return FContextMenu; }
    QAction* SaveMarkedAction() const { return FSaveMarked; }
    // The checkable command "Psát odpověď", and the input line it brings.
    QAction* TypedModeAction() const { return FTypedMode; }
    QLineEdit* AnswerInput() const { return FAnswerInput; }
    // "Hodnotit: Znovu" … "Hodnotit: Snadné" (grades 1 to 4) and "Nápověda
    // písmene".
    QAction* GradeAction(int grade) const { return FGradeActions.at(static_cast<std::size_t>(grade - 1)); }
    QAction* HintAction() const { return FHint; }

signals:
    // Lessons were written into the drill's course (also when a later one
    // failed): whoever shows lesson counts counts again.
    void lessonsSaved();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void FitToControls();

    void RevealOrMark();
    void NextItem();
    void PrevItem();
    void CheckTyped();
    void Grade(int grade);
    void Hint();
    // The drill has ended: the window hides, and what the day's review left
    // over is told.
    void EndOfDrill();
    void Render();
    void ShowCheck(const drill::AnswerCheck& check);
    void ShowInput();

    void FormCreate();
    void FormResize();
    bool FormKeyPress(QKeyEvent* event);
    bool FormKeyDown(QKeyEvent* event);
    void st2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void SaveMarkedClick();
    void TypedModeClick();
    // Answers of the drill go to the course's review log from now on.
    void RecordInto(const std::string& course);
    // Says, when a drill has ended, that its answers could not be recorded;
    // once per course while the program runs.
    void ReportRecordingFailure();

    drill::DrillSession FSession;                         // the pool, FOrder, FCurrent and FRevealed
    std::string FCourse;                                  // the course the drill was started on
    drill::Direction FLanguage = drill::Direction::Czech; // the main window's choice
    std::int32_t FRemaining = 0;                          // due cards the drill leaves for another day
    // The course's answers to each question, read at the drill's first typed
    // answer.
    std::unique_ptr<const drill::SiblingAnswers> FSiblings;
    std::unique_ptr<speech::Voice> FVoice; // null when it could not be created
    // The speech engine as the worker made it, or why it could not.
    struct VoiceMade {
        std::unique_ptr<speech::Voice> voice;
        std::exception_ptr failure;
    };
    QFutureWatcher<std::shared_ptr<VoiceMade>>* FVoiceMaking = nullptr;
    bool FVoiceStarted = false; // FormCreate has set the worker going
    bool FVoiceTaken = false;   // FVoice holds what the worker made
    // Takes the worker's voice (waiting for it); raises its failure once.
    void TakeVoice();
    widgets::KeyPreview* FKeyPreview = nullptr;
    QMenu* FContextMenu = nullptr;
    QAction* FSaveMarked = nullptr;
    const drill::Clock* FClock = &drill::SystemClock();
    // Where the drill's answers go; set for each drill.
    std::unique_ptr<drill::ReviewRecorder> FRecorder;
    std::set<std::string> FToldUnrecorded; // courses told of answers not recorded
    QAction* FTypedMode = nullptr;
    std::array<QAction*, 4> FGradeActions{};
    QAction* FHint = nullptr;
    QLineEdit* FAnswerInput = nullptr; // over st2, while a typed answer is awaited
};

extern TForm3* Form3;
