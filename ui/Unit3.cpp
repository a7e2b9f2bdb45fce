// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit3.h"

#include "ui/DrillPictures.h"
#include "ui/FailureText.h"
#include "speech/Voice.h"
#include "ui/CourseCheck.h"
#include "storage/CourseFolders.h"
#include "widgets/ContextMenuKey.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "text/CharacterRules.h"
#include "text/Encoding.h"
#include "text/GroupedCount.h"
#include "widgets/FormBuilding.h"
#include "widgets/KeyPreview.h"
#include "widgets/SpinEdit.h"

#include <QAccessible>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>

#include <algorithm>
#include <optional>

TForm3* Form3 = nullptr;

using widgets::OnEvent;
using widgets::Place;

namespace {

const QColor kMarked(255, 255, 0);

// Ctrl+H, whatever Shift goes with it.
bool IsHintKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_H && (event->modifiers() & Qt::ControlModifier)
        && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

const QString kNoVoice = QStringLiteral("Hlasový výstup není k dispozici: objekt pro řeč nebyl vytvořen.");

// The question and answer lines shrink their font down to this size.
constexpr int kSmallestLinePoints = 8;

// The lines are this much narrower than the window's outer width.
constexpr int kLineInset = 15;

// How a typed answer went.
const QColor kRightColor(0, 128, 0);
const QColor kNearlyColor(214, 110, 0);
const QColor kWrongColor(204, 0, 0);

// Letters that differ from what was typed: a background under them, so that
// a differing mark ("-", ".") shows as well as a letter does.
const QColor kNearlyBackground(255, 222, 173);
const QColor kWrongBackground(255, 205, 205);

// A wrong answer and what was typed go on two lines in no font smaller than
// this (pixels); the lines are cut past it.
constexpr int kSmallestWrappedPixels = 8;

// The answer line shows at most this much of a checked text; the rest would
// lie beyond its right edge anyway.
constexpr std::size_t kShownLetters = 300;

// "Psát odpověď", kept in the user's configuration folder.
const QString kTypedModeKey = QStringLiteral("drill/typedAnswers");

QSettings Settings()
{
    return QSettings(QStringLiteral("lexidril"), QStringLiteral("lexidril"));
}

QPushButton* MakePictureButton(QPushButton* button, const QPixmap& picture, const char* name, const QRect& geometry)
{
    Place(button, name, geometry);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TForm3::TForm3(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , FSession(drill::SharedRandom())
{
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral(" "));
    widgets::ApplyFormLook(this, widgets::DesignFont(12, true));
    CreateControls();
    FitToControls();
    move(583, 164);
    widgets::KeepOnScreen(this);
    FKeyPreview = new widgets::KeyPreview(this, [this](QKeyEvent* event) {
        // The open context menu takes its own keys.
        if (FContextMenu->isVisible())
            return false;
        if (widgets::OpenContextMenuByKey(this, event))
            return true;
        // Letters, the space bar and the arrows are the answer's being
        // typed; Enter checks it.
        if (focusWidget() == FAnswerInput && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter
            && !IsHintKey(event))
            return false;
        // Arrows are seen as keys, letters and the space bar as the
        // characters typed.
        return FormKeyDown(event) || FormKeyPress(event);
    });
    // The speech engine is started on a worker thread as soon as the event
    // loop runs, so that the main window is on screen and the GUI thread free
    // while the engine and its sound libraries load; a failure is still
    // reported once, at start-up, when the worker is done.
    FVoiceMaking = new QFutureWatcher<std::shared_ptr<VoiceMade>>(this);
    connect(FVoiceMaking, &QFutureWatcherBase::finished, this, [this] { widgets::Guarded([this] { TakeVoice(); }); });
    QMetaObject::invokeMethod(
        this, [this] { FormCreate(); }, Qt::QueuedConnection);
}

TForm3::~TForm3()
{
    // At the program's end a drill still open keeps its answers.
    FSession.EndDrill();
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::CreateControls()
{
    using widgets::StaticText;

    ST1 = Place(new StaticText(this), "ST1", {0, 2, 497, 24});
    st2 = Place(new StaticText(this), "st2", {0, 28, 497, 24});
    st2->setCursor(Qt::PointingHandCursor);
    st2->setToolTip(QStringLiteral("Kliknutím nebo mezerníkem se zobrazí text\r\n"
                                   "Dalším kliknutím nebo mezerníkem  se označí věta pro opakované zkoušení."));
    st3 = Place(new StaticText(this, Qt::AlignRight), "st3", {355, 57, 44, 24});
    st3->setToolTip(QStringLiteral("Aktuální otázka"));
    st4 = Place(new StaticText(this, Qt::AlignRight), "st4", {411, 57, 44, 24});
    st4->setToolTip(QStringLiteral("Celkový počet otázek"));
    for (StaticText* text : {ST1, st2, st3, st4})
        text->setFocusPolicy(Qt::NoFocus);

    ST1->setAccessibleName(QStringLiteral("Otázka"));
    st2->setAccessibleName(QStringLiteral("Odpověď"));
    st3->setAccessibleName(QStringLiteral("Aktuální otázka"));
    st4->setAccessibleName(QStringLiteral("Celkový počet otázek"));

    BitBtn1 = MakePictureButton(new ui::BevelButton(this), ui::PreviousPicture(), "BitBtn1", {8, 56, 42, 42});
    BitBtn2 = MakePictureButton(new ui::BevelButton(this), ui::NextPicture(), "BitBtn2", {64, 56, 42, 42});
    BitBtn2->setEnabled(false);
    BitBtn3 = MakePictureButton(new QPushButton(this), ui::SpeakPicture(), "BitBtn3", {168, 56, 49, 41});
    BitBtn1->setAccessibleName(QStringLiteral("Předchozí"));
    BitBtn2->setAccessibleName(QStringLiteral("Další"));
    BitBtn3->setAccessibleName(QStringLiteral("Přečíst"));
    QWidget::setTabOrder(BitBtn1, BitBtn2);
    QWidget::setTabOrder(BitBtn2, BitBtn3);

    OnEvent(st2, &StaticText::clicked, this, &TForm3::st2Click);
    OnEvent(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    OnEvent(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    OnEvent(BitBtn3, &QPushButton::clicked, this, &TForm3::BitBtn3Click);

    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    FSaveMarked = FContextMenu->addAction(QStringLiteral("Uložit označené jako novou lekci"));
    OnEvent(FSaveMarked, &QAction::triggered, this, &TForm3::SaveMarkedClick);
    FTypedMode = FContextMenu->addAction(QStringLiteral("Psát odpověď"));
    FTypedMode->setCheckable(true);
    FTypedMode->setChecked(Settings().value(kTypedModeKey, false).toBool());
    OnEvent(FTypedMode, &QAction::triggered, this, &TForm3::TypedModeClick);
    FContextMenu->addSeparator();
    const QString grades[] = {QStringLiteral("Znovu"), QStringLiteral("Těžké"), QStringLiteral("Dobré"),
        QStringLiteral("Snadné")};
    for (int grade = 1; grade <= 4; ++grade) {
        QAction* action = FContextMenu->addAction(
            QStringLiteral("Hodnotit: %1\t%2").arg(grades[grade - 1], QString::number(grade)));
        action->setObjectName(QStringLiteral("GradeAction%1").arg(grade));
        connect(action, &QAction::triggered, this, [this, grade] { widgets::Guarded([&] { Grade(grade); }); });
        FGradeActions[static_cast<std::size_t>(grade - 1)] = action;
    }
    FHint = FContextMenu->addAction(QStringLiteral("Nápověda písmene\tCtrl+H"));
    FHint->setObjectName(QStringLiteral("HintAction"));
    OnEvent(FHint, &QAction::triggered, this, &TForm3::Hint);

    // Over the answer line, in its place, size and font.
    FAnswerInput = new QLineEdit(this);
    FAnswerInput->setObjectName(QStringLiteral("AnswerInput"));
    FAnswerInput->setAccessibleName(QStringLiteral("Napiš odpověď"));
    FAnswerInput->setContextMenuPolicy(Qt::NoContextMenu); // the window's menu, not the editing one
    FAnswerInput->hide();
}

// --- Size

// Moves the visible controls together so that their bounding box starts at
// the top-left corner, and gives the client area the size of that box. The
// lines are first given their width from the frame, so that one pass reaches
// the settled layout.
void TForm3::FitToControls()
{
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QRect box;
    int rest = 0; // right edge of everything but the two lines
    for (QWidget* control : controls) {
        if (control->isHidden() || control == FAnswerInput)
            continue;
        box |= control->geometry();
        if (control != ST1 && control != st2)
            rest = std::max(rest, control->geometry().right() + 1);
    }
    const QPoint shift = box.topLeft();
    rest -= shift.x();
    // Lines 15 pixels narrower than the outer width. Where the frame is 15
    // pixels or wider, that rule would widen the window at every fitting;
    // there the lines end where the rest of the content ends.
    const int frame = frameGeometry().width() - width();
    const int line = std::max(0, std::min(rest, rest + frame - kLineInset));
    for (QWidget* control : controls)
        if (!control->isHidden() && control != FAnswerInput)
            control->move(control->pos() - shift);
    ST1->resize(line, ST1->height());
    st2->resize(line, st2->height());
    FAnswerInput->setGeometry(st2->geometry());

    QRect fitted;
    for (QWidget* control : controls)
        if (!control->isHidden() && control != FAnswerInput)
            fitted |= control->geometry();
    const QSize size(fitted.right() + 1, fitted.bottom() + 1);
    if (minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
    // A size imposed from outside (a window manager that ignores the fixed
    // size) is replaced as well.
    if (this->size() != size)
        resize(size);
}

// The window's size has changed, or its frame is known now: the lines follow
// the outer width and the window is fitted again. Both are idempotent once
// settled, so this never resizes over and over.
void TForm3::FormResize()
{
    FitToControls();
}

void TForm3::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm3::moveEvent(QMoveEvent* event)
{
    // A window manager reports its frame by moving the window into it.
    QWidget::moveEvent(event);
    FormResize();
}

void TForm3::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormResize();
    if (FAnswerInput->isVisible())
        FAnswerInput->setFocus();
}

void TForm3::closeEvent(QCloseEvent* event)
{
    // Closing only hides: the window lives as long as the main window.
    // The drill is over: its open answers are recorded.
    FSession.EndDrill();
    event->accept();
    // Gone from the screen before a failure to record is told.
    hide();
    ReportRecordingFailure();
}

void TForm3::contextMenuEvent(QContextMenuEvent* event)
{
    FSaveMarked->setEnabled(FSession.CanSaveMarked());
    const bool card = FSession.Pool().CurrentRow() != 0;
    for (QAction* action : FGradeActions)
        action->setEnabled(card && FSession.NextEnabled());
    FHint->setEnabled(card && !FSession.Revealed());
    FContextMenu->popup(event->globalPos());
    event->accept();
}

// --- Creation

void TForm3::FormCreate()
{
    if (FVoiceStarted)
        return;
    FVoiceStarted = true;
    FVoiceMaking->setFuture(QtConcurrent::run([] {
        auto made = std::make_shared<VoiceMade>();
        try {
            made->voice = speech::MakeVoice();
        } catch (...) {
            made->failure = std::current_exception();
        }
        return made;
    }));
}

void TForm3::TakeVoice()
{
    if (FVoiceTaken)
        return;
    FormCreate();
    FVoiceMaking->waitForFinished();
    FVoiceTaken = true;
    const std::shared_ptr<VoiceMade> made = FVoiceMaking->result();
    // Without a speech engine the program runs on; the speak button then
    // reports each time that there is none.
    FVoice = std::move(made->voice);
    if (made->failure)
        std::rethrow_exception(made->failure);
}

// --- The drill

void TForm3::BuildPool(const drill::DrillOptions& options)
{
    // The drill on show ends here: what it could not record is told before
    // the new one asks anything.
    ReportRecordingFailure();
    // Shows the first item (ShowItem) once the pool is built; a lesson that
    // cannot be read ends here with nothing changed.
    if (options.cards)
        FSession.BuildPool(*options.cards, options.language);
    else
        FSession.BuildPool(options.lessons, options.language);
    FCourse = options.lessons.course;
    FLanguage = options.language;
    FRemaining = options.remaining;
    // The lessons may have changed since the last drill.
    FSiblings.reset();
    RecordInto(FCourse);
    FAnswerInput->clear();
    Render();
}

void TForm3::RecordInto(const std::string& course)
{
    // The drill that ended flushed its answers into its own log already.
    FRecorder = std::make_unique<drill::ReviewRecorder>(course, *FClock);
    FSession.SetAnswerSink(FRecorder.get());
}

void TForm3::ReportRecordingFailure()
{
    const std::optional<storage::StorageError> failure = FSession.TakeRecordingFailure();
    // A course that cannot be written stays so drill after drill: once is
    // enough while the program runs.
    if (!failure || !FToldUnrecorded.insert(FCourse).second)
        return;
    widgets::ReportError(QStringLiteral("Odpovědi zkoušení kurzu %1 se nepodařilo zapsat do záznamu učení.\n")
                             .arg(text::FromPath(FCourse))
        + ui::FailureText(std::make_exception_ptr(*failure)));
}

void TForm3::RevealOrMark()
{
    FSession.RevealOrMark(FLanguage);
    Render();
}

void TForm3::NextItem()
{
    const bool ended = FSession.NextItem(FLanguage);
    FAnswerInput->clear();
    Render();
    // A failure to record is told when the drill ends, never between a
    // question and its answer.
    if (ended)
        EndOfDrill();
}

void TForm3::Grade(int grade)
{
    const bool ended = FSession.Grade(grade, FLanguage);
    FAnswerInput->clear();
    Render();
    if (ended)
        EndOfDrill();
}

void TForm3::EndOfDrill()
{
    close();
    if (FRemaining > 0)
        widgets::ShowMessage(QStringLiteral("Zbývá %1 na řadě, zítra pokračuj.").arg(text::GroupedCount(FRemaining)));
}

void TForm3::Hint()
{
    FSession.Hint(FLanguage);
    // Typed answers go on from the letters shown.
    if (FAnswerInput->isVisible() && !FSession.HintText().empty()) {
        FAnswerInput->setText(text::FromAnsi(FSession.HintText()));
        FAnswerInput->end(false);
    }
    Render();
}

void TForm3::PrevItem()
{
    FSession.PrevItem(FLanguage);
    FAnswerInput->clear();
    Render();
}

void TForm3::CheckTyped()
{
    // Composed as one character each where Windows-1250 has one.
    const QString typed = FAnswerInput->text().normalized(QString::NormalizationForm_C);
    if (!FSiblings)
        FSiblings = drill::SiblingAnswers::Read(FCourse);
    FSession.CheckTyped(text::ToAnsi(typed), FLanguage, FSiblings.get());
    Render();
}

// Shows what the session holds.
void TForm3::Render()
{
    // A line too long for its width is shown in a smaller font, and cut with
    // "…" only when even the smallest is too wide; the window keeps its size.
    const QString question = text::FromAnsi(FSession.Question());
    ST1->setFittedLine(question, kSmallestLinePoints);
    ST1->setAccessibleDescription(question);
    const QString answer = text::FromAnsi(FSession.Answer());
    QString description = answer;
    if (const std::optional<drill::AnswerCheck>& check = FSession.Checked()) {
        ShowCheck(*check);
        const QString typed = text::FromAnsi(FSession.Typed());
        switch (check->outcome) {
        case drill::TypedOutcome::Right:
            description = QStringLiteral("Správně: %1").arg(answer);
            break;
        case drill::TypedOutcome::Nearly:
            description = QStringLiteral("Skoro: %1, napsáno %2").arg(answer, typed);
            break;
        case drill::TypedOutcome::Wrong:
            description = QStringLiteral("Špatně: %1, napsáno %2").arg(answer, typed);
            break;
        }
        if (FSession.CardAnswer() != FSession.Answer())
            description += QStringLiteral(", na kartě %1").arg(text::FromAnsi(FSession.CardAnswer()));
    } else if (!FSession.Revealed() && !FSession.HintText().empty()) {
        const QString hint = text::FromAnsi(FSession.HintText()) + u'…';
        st2->setTextFormat(Qt::PlainText);
        st2->setFittedLine(hint, kSmallestLinePoints);
        description = QStringLiteral("Nápověda: %1").arg(hint);
    } else {
        st2->setTextFormat(Qt::PlainText);
        st2->setFittedLine(answer, kSmallestLinePoints);
    }
    const bool revealed = !description.isEmpty() && st2->accessibleDescription() != description;
    st2->setAccessibleDescription(description);
    if (revealed) {
        // Screen readers announce the answer as soon as it shows.
        QAccessibleEvent event(st2, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    st2->setColor(FSession.AnswerHighlighted() ? kMarked : widgets::ButtonFace());
    st3->setFittedText(QString::fromStdString(FSession.PositionText()));
    st4->setFittedText(QString::fromStdString(FSession.CountText()));
    BitBtn2->setEnabled(FSession.NextEnabled());
    ShowInput();
}

namespace {

QString HtmlOf(const std::string& bytes)
{
    return text::FromAnsi(bytes).toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;"));
}

// The text, at most kShownLetters of it, with the flagged letters between
// open and close.
QString MarkedHtml(const std::string& text, const std::vector<bool>& flagged, const QString& open, const QString& close)
{
    const std::size_t shown = std::min(text.size(), kShownLetters);
    const auto isFlagged = [&](std::size_t i) { return i < flagged.size() && flagged[i]; };
    QString html;
    for (std::size_t from = 0; from < shown;) {
        const bool marked = isFlagged(from);
        std::size_t to = from + 1;
        while (to < shown && isFlagged(to) == marked)
            ++to;
        const QString run = HtmlOf(text.substr(from, to - from));
        html += marked ? open + run + close : run;
        from = to;
    }
    if (text.size() > shown)
        html += u'…';
    return html;
}

// The font for a wrong answer on two lines, the answer over what was typed:
// the largest, at most the design's, in which two lines fit the line's
// height and each text its width, down to kSmallestWrappedPixels. Nothing
// while the one line of today keeps what was typed (at three quarters of the
// fitted size) at least that large: a long answer wraps before it shrinks.
std::optional<QFont> TwoLineFont(const widgets::StaticText& line, const QFont& design, const QString& expected,
    const QString& typed)
{
    const QRect contents = line.contentsRect();
    const int room = contents.width() - 2 * line.margin() - 2;
    // Measured as the line lays out rich text, which adds to the lines'
    // spacing.
    const auto height = [](const QFont& font) {
        QTextDocument lines;
        lines.setDocumentMargin(0);
        lines.setDefaultFont(font);
        lines.setHtml(QStringLiteral("Ag<br>Ag"));
        return lines.size().height();
    };
    QFont twoLines = design;
    while (twoLines.pixelSize() > kSmallestWrappedPixels && height(twoLines) > contents.height())
        twoLines.setPixelSize(twoLines.pixelSize() - 1);
    QFont oneLine = design;
    const QString both = expected + QStringLiteral("  ") + typed;
    while (QFontMetrics(oneLine).horizontalAdvance(both) > room
        && (oneLine.pixelSize() - 1) * 3 / 4 >= twoLines.pixelSize())
        oneLine.setPixelSize(oneLine.pixelSize() - 1);
    if (QFontMetrics(oneLine).horizontalAdvance(both) <= room)
        return std::nullopt;
    while (twoLines.pixelSize() > kSmallestWrappedPixels
        && std::max(QFontMetrics(twoLines).horizontalAdvance(expected), QFontMetrics(twoLines).horizontalAdvance(typed))
            > room)
        twoLines.setPixelSize(twoLines.pixelSize() - 1);
    return twoLines;
}

} // namespace

// A typed answer, checked: right in green; nearly right in orange after
// "Skoro"; wrong with the differing letters in red and what was typed small
// after it, or, when that would not fit, on a second line. The design's font
// is bold throughout, so the letters that differ stand out as the only bold
// ones, on a background that shows a differing mark too.
void TForm3::ShowCheck(const drill::AnswerCheck& check)
{
    const std::string& expected = FSession.Answer();
    const std::string& typed = FSession.Typed();
    // The font is fitted to the whole line, as for a plain answer.
    QString plain = text::FromAnsi(expected);
    if (check.outcome == drill::TypedOutcome::Nearly)
        plain.prepend(QStringLiteral("Skoro "));
    else if (check.outcome == drill::TypedOutcome::Wrong)
        plain += QStringLiteral("  ") + text::FromAnsi(typed);
    // Checked against another item's answer: the card's own follows.
    const std::string& own = FSession.CardAnswer();
    const bool other = own != expected;
    if (other)
        plain += QStringLiteral("  (") + text::FromAnsi(own) + u')';
    st2->setTextFormat(Qt::PlainText);
    st2->setFittedLine(plain, kSmallestLinePoints);
    // In the font fitted above.
    const QString bold = QStringLiteral("<b>");
    const QString boldEnd = QStringLiteral("</b>");
    QString html;
    switch (check.outcome) {
    case drill::TypedOutcome::Right:
        html = QStringLiteral("<span style=\"color:%1\">%2</span>")
                   .arg(kRightColor.name(), MarkedHtml(expected, {}, bold, boldEnd));
        break;
    case drill::TypedOutcome::Nearly:
        html = QStringLiteral("<span style=\"color:%1; font-weight:normal\">Skoro&nbsp;%2</span>")
                   .arg(kNearlyColor.name(),
                       MarkedHtml(expected, check.differing,
                           QStringLiteral("<b style=\"background-color:%1\">").arg(kNearlyBackground.name()), boldEnd));
        break;
    case drill::TypedOutcome::Wrong: {
        const QString red = QStringLiteral("<b style=\"color:%1; background-color:%2\">")
                                .arg(kWrongColor.name(), kWrongBackground.name());
        const QString answer = MarkedHtml(expected, check.differing, red, boldEnd);
        if (const std::optional<QFont> twoLines = TwoLineFont(*st2, font(), text::FromAnsi(expected),
                text::FromAnsi(typed))) {
            st2->setFont(*twoLines);
            html = QStringLiteral("<span style=\"font-weight:normal\">%1<br>%2</span>")
                       .arg(answer, MarkedHtml(typed, {}, bold, boldEnd));
            break;
        }
        const int small = std::max(8, QFontInfo(st2->font()).pixelSize() * 3 / 4);
        html = QStringLiteral("<span style=\"font-weight:normal\">%1&nbsp;&nbsp;<span style=\"font-size:%2px\">"
                              "%3</span></span>")
                   .arg(answer, QString::number(small), MarkedHtml(typed, {}, bold, boldEnd));
        break;
    }
    }
    if (other)
        html += QStringLiteral("<span style=\"font-weight:normal\">&nbsp;&nbsp;(%1)</span>")
                    .arg(MarkedHtml(own, {}, bold, boldEnd));
    st2->setTextFormat(Qt::RichText);
    st2->setText(html);
}

// While a typed answer is awaited, the input line lies over the answer line
// and has the focus; once the answer is out it goes, and the focus with it
// to the next button.
void TForm3::ShowInput()
{
    const bool typing = FTypedMode->isChecked() && !FSession.Revealed();
    if (typing) {
        FAnswerInput->show(); // made last, so it lies over st2
        FAnswerInput->setFocus();
    } else if (!FAnswerInput->isHidden()) {
        const bool hadFocus = focusWidget() == FAnswerInput;
        FAnswerInput->hide();
        FAnswerInput->clear();
        if (hadFocus)
            BitBtn2->setFocus();
    }
}

// --- Events

void TForm3::st2Click()
{
    RevealOrMark();
}

void TForm3::BitBtn1Click()
{
    PrevItem();
}

void TForm3::BitBtn2Click()
{
    NextItem();
}

void TForm3::BitBtn3Click()
{
    // The English side, whatever the direction and whether or not the answer
    // is shown.
    const std::string english = FSession.SpeechText();
    if (english.empty())
        return;
    // A press before the engine has started waits for it.
    if (!FVoiceTaken) {
        TakeVoice();
        if (!FVoice)
            return; // its failure has just been reported
    }
    if (!FVoice) {
        widgets::ReportError(kNoVoice);
        return;
    }
    FVoice->Speak(text::FromAnsi(english).toStdString());
}

void TForm3::TypedModeClick()
{
    Settings().setValue(kTypedModeKey, FTypedMode->isChecked());
    ShowInput();
}

namespace {

// An item named in a question: its one text, cut when it is long.
QString ItemName(const drill::PoolRow& row)
{
    constexpr qsizetype kLongest = 40;
    QString name = text::FromAnsi(std::string(row.english.empty() ? row.czech : row.english));
    if (name.size() > kLongest)
        name = name.left(kLongest - 1) + u'…';
    return u'„' + name + u'“';
}

// "Uložením se ztratí: …" for marked items that hold one text only, named as
// the editor names its half-filled rows.
QString HalfItemsQuestion(const std::vector<drill::PoolRow>& half)
{
    constexpr std::size_t kListed = 5;
    QString names;
    for (std::size_t i = 0; i < half.size() && i < kListed; ++i) {
        if (i > 0)
            names += (i + 1 == half.size()) ? QStringLiteral(" a ") : QStringLiteral(", ");
        names += ItemName(half[i]);
    }
    if (half.size() > kListed)
        names += QStringLiteral(", … (celkem %1)").arg(half.size());
    const QString loss = half.size() == 1
        ? QStringLiteral("označená položka %1, která má vyplněný jen jeden text").arg(names)
        : QStringLiteral("označené položky %1, které mají vyplněný jen jeden ze dvou textů").arg(names);
    return QStringLiteral("Uložením se ztratí:\n• %1\nPřesto uložit?").arg(loss);
}

} // namespace

void TForm3::SaveMarkedClick()
{
    // Into the course the drill was started on, whatever the main window's
    // course box holds now.
    if (FCourse.empty()) {
        widgets::ShowMessage(QStringLiteral("Napiš název kurzu"));
        return;
    }
    if (!ui::UsableCourseFolder(text::FromPath(FCourse)))
        return;
    const std::vector<drill::PoolRow> half = FSession.HalfMarkedItems();
    if (!half.empty() && !widgets::AskYesNo(HalfItemsQuestion(half)))
        return;
    // The numbers follow the lessons in the course now: another window or
    // another copy of the program may have added some since the drill began.
    const storage::LessonCounts counts = storage::CountLessons(FCourse);
    // The drill goes on as it is; the marks stay.
    drill::SavedLessons saved;
    try {
        saved = FSession.SaveMarkedAsLessons(FCourse, counts.words, counts.phrases);
    } catch (...) {
        emit lessonsSaved(); // a lesson written before the failure counts
        throw;
    }
    emit lessonsSaved();
    const QString course = text::FromPath(FCourse);
    QString text;
    if (saved.words && saved.phrases)
        text = QStringLiteral("Uloženo do kurzu %1 jako lekce %2 (slovíčka) a %3 (fráze).")
                   .arg(course, QString::number(saved.words), QString::number(saved.phrases));
    else if (saved.words || saved.phrases)
        text = QStringLiteral("Uloženo do kurzu %1 jako lekce %2.")
                   .arg(course, QString::number(saved.words ? saved.words : saved.phrases));
    else
        text = QStringLiteral("Nic nebylo uloženo: označeným položkám chybí anglický nebo český text.");
    widgets::ShowMessage(text);
}

bool TForm3::FormKeyDown(QKeyEvent* event)
{
    if (IsHintKey(event)) {
        Hint();
        return true;
    }
    // Whatever Shift, Ctrl or Alt go with them. The next step waits for the
    // answer (the session refuses it until then).
    switch (event->key()) {
    case Qt::Key_Left:
        PrevItem();
        return true;
    case Qt::Key_Right:
        NextItem();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Typed answers only: Enter checks, and on a checked card goes on.
        if (!FTypedMode->isChecked())
            return false;
        if (FAnswerInput->isVisible())
            CheckTyped();
        else
            NextItem();
        return true;
    default:
        return false;
    }
}

bool TForm3::FormKeyPress(QKeyEvent* event)
{
    // The character typed; an Alt combination types none.
    if (event->text().size() != 1 || (event->modifiers() & Qt::AltModifier))
        return false;
    switch (event->text().front().unicode()) {
    case u' ':
    case u'O':
    case u'o':
        RevealOrMark();
        return true;
    case u'D':
    case u'd':
        NextItem();
        return true;
    case u'P':
    case u'p':
        PrevItem();
        return true;
    case u'1':
    case u'2':
    case u'3':
    case u'4':
        // Only once the answer is out (the session refuses it before).
        Grade(event->text().front().unicode() - u'0');
        return true;
    default:
        return false;
    }
}
