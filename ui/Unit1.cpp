// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include "ui/Unit5.h"
#include "desktop/DailySettings.h"
#include "ui/FailureText.h"
#include "ui/ProgressModule.h"
#include "drill/Clock.h"
#include "drill/CourseState.h"
#include "drill/DailyReview.h"
#include "drill/QuestionPool.h"
#include "ui/Unit3.h"
#include "ui/Unit2.h"
#include "desktop/AutostartEntry.h"
#include "storage/AddCourse.h"
#include "storage/CourseFolder.h"
#include "storage/CourseFolders.h"
#include "storage/CourseList.h"
#include "widgets/ComboBox.h"
#include "widgets/ContextMenuKey.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "text/CharacterRules.h"
#include "text/Encoding.h"
#include "text/GroupedCount.h"
#include "ui/CourseCheck.h"
#include "ui/ExchangeCommands.h"
#include "storage/LessonList.h"
#include "widgets/AnsiValidator.h"
#include "widgets/FormBuilding.h"
#include "widgets/KeyPreview.h"
#include "widgets/SpinEdit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

TForm1* Form1 = nullptr;

using widgets::MakeButton;
using widgets::OnEvent;
using widgets::Place;

namespace {

QLabel* MakeLabel(const QString& caption, QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = Place(new QLabel(caption, parent), name, geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , FClock(&drill::SystemClock())
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lexidril"));
    widgets::ApplyFormLook(this, widgets::DesignFont(10, true));
    CreateControls();
    SetTabOrder();
    // Sized to its content: the bounding box of the controls.
    const QRect content = childrenRect();
    setFixedSize(content.right() + 1, content.bottom() + 1);
    move(464, 126);
    widgets::KeepOnScreen(this);
    // Failures are reported in the user's language from here on.
    widgets::SetFailureWording(&ui::FailureText);
    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    FReviewAction = FContextMenu->addAction(QStringLiteral("Opakovat, co je dnes na řadě"));
    FReviewAction->setObjectName(QStringLiteral("ReviewAction"));
    FNewItemsAction = FContextMenu->addAction(QStringLiteral("Nové položky na den: 10…"));
    FNewItemsAction->setObjectName(QStringLiteral("NewItemsAction"));
    FOverviewAction = FContextMenu->addAction(QStringLiteral("Přehled učení…"));
    FOverviewAction->setObjectName(QStringLiteral("OverviewAction"));
    OnEvent(FReviewAction, &QAction::triggered, this, &TForm1::StartReview);
    OnEvent(FNewItemsAction, &QAction::triggered, this, &TForm1::AskNewItemsPerDay);
    OnEvent(FOverviewAction, &QAction::triggered, this, &TForm1::OpenProgress);
    FRemindAction = FContextMenu->addAction(QStringLiteral("Připomínat opakování"));
    FRemindAction->setObjectName(QStringLiteral("RemindAction"));
    FRemindAction->setCheckable(true);
    OnEvent(FRemindAction, &QAction::triggered, this, &TForm1::RemindClick);
    FCount = new QFutureWatcher<std::exception_ptr>(this);
    connect(FCount, &QFutureWatcherBase::finished, this, [this] { widgets::Guarded([this] { CountDone(); }); });
    // Queued: a command chosen in the menu runs first.
    connect(
        FContextMenu, &QMenu::aboutToHide, this, [this] { widgets::Guarded([this] { NameUnreadableLessons(); }); },
        Qt::QueuedConnection);
    FKeyPreview = new widgets::KeyPreview(this,
        [this](QKeyEvent* event) { return widgets::OpenContextMenuByKey(this, event) || FormKeyPress(event); });
    // The course box takes its text's focus and passes menu requests on to it.
    for (QWidget* field :
        {static_cast<QWidget*>(CB1), static_cast<QWidget*>(ELe1->edit()), static_cast<QWidget*>(Ele2->edit())})
        widgets::GiveKeyboardMenuToWindow(field);
    widgets::Guarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // The count's worker reads the clock and the course folder.
    FCount->waitForFinished();
    // The owned windows go with the main window.
    delete Form3;
    delete AboutBox;
    delete Form2;
    Form3 = nullptr;
    AboutBox = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
}

void TForm1::CreateControls()
{
    using widgets::Panel;
    using widgets::RadioGroup;
    using widgets::StaticText;

    Panel1 = Place(new Panel(this), "Panel1", {52, 245, 117, 57});
    Button1 = MakeButton(QStringLiteral("Nová slovíčka"), Panel1, "Button1", {3, 3, 111, 25});
    Button2 = MakeButton(QStringLiteral("Nové fráze"), Panel1, "Button2", {3, 28, 111, 25});

    // List rows 16 pixels high.
    CB1 = Place(new widgets::ComboBox(16, this), "CB1", {0, 0, 281, 24});
    CB1->setInsertPolicy(QComboBox::NoInsert);
    CB1->setCompleter(nullptr);
    CB1->setDuplicatesEnabled(true);
    CB1->setMaxVisibleItems(8);
    CB1->addItem(QString::fromLatin1(storage::kDefaultCourse));
    CB1->setEditText(QString::fromLatin1(storage::kDefaultCourse));
    // A name that dir.txt could not hold is refused where it is typed.
    FAnsiValidator = new widgets::AnsiValidator(CB1);
    CB1->lineEdit()->setValidator(FAnsiValidator);

    Panel2 = Place(new Panel(this), "Panel2", {166, 245, 140, 57});
    Panel2->setCaption(QStringLiteral("Panel2"));
    Button3 = MakeButton(QStringLiteral("Oprava slovíček"), Panel2, "Button3", {3, 3, 133, 25});
    Button4 = MakeButton(QStringLiteral("Oprava frází"), Panel2, "Button4", {3, 28, 133, 25});

    GroupBox1 = Place(new widgets::GroupBox(QStringLiteral("Zkoušení"), this), "GroupBox1", {0, 22, 349, 98});
    RG1 = Place(new RadioGroup({QStringLiteral("Jedna lekce"), QStringLiteral("Více lekcí")}, 1, GroupBox1), "RG1",
        {0, 33, 167, 65});
    RG1->setItemIndex(0);
    RG2 = Place(new RadioGroup({QStringLiteral("Lexidril"), QStringLiteral("Fráze"),
                                   QStringLiteral("Lexidril i fráze")},
                    1, GroupBox1),
        "RG2", {165, 0, 184, 99});
    RG2->setItemIndex(2);

    Panel3 = Place(new Panel(this), "Panel3", {166, 121, 189, 34});
    Label1 = MakeLabel(QStringLiteral("Lekce"), Panel3, "Label1", {7, 9, 43, 16});
    ELe1 = Place(new TSpinEdit(Panel3), "ELe1", {54, 5, 57, 26});
    Ele2 = Place(new TSpinEdit(Panel3), "Ele2", {124, 5, 57, 26});
    for (TSpinEdit* box : {ELe1, Ele2}) {
        box->setMinValue(1);
        box->setMaxValue(999);
        box->setValue(1);
    }
    ELe1->setToolTip(QStringLiteral("Číslo zkoušené lekce (od)"));
    Ele2->setToolTip(QStringLiteral("Číslo zkoušené lekce (do)"));
    Ele2->hide();

    RG3 = Place(new RadioGroup({QStringLiteral("Česky"), QStringLiteral("Anglicky")}, 2, this), "RG3",
        {0, 113, 166, 41});
    RG3->setItemIndex(0);

    Button5 = MakeButton(QStringLiteral("Test"), this, "Button5", {166, 157, 107, 44});
    Button5->setFont(widgets::DesignFont(20, true));
    Button5->setToolTip(QStringLiteral("Spuštění testu"));
    Button6 = MakeButton(QStringLiteral("Nový"), this, "Button6", {288, 0, 57, 25});
    Button6->setEnabled(false);
    Button7 = MakeButton(QStringLiteral("Autor"), this, "Button7", {287, 157, 65, 25});

    Label2 = MakeLabel(QStringLiteral("počet lekcí"), this, "Label2", {27, 157, 77, 16});
    Label3 = MakeLabel(QStringLiteral("Lexidril:"), this, "Label3", {7, 177, 65, 16});
    st1 = Place(new StaticText(this, Qt::AlignRight), "st1", {75, 176, 38, 21});
    Label4 = MakeLabel(QStringLiteral("Fráze:"), this, "Label4", {28, 199, 44, 16});
    ST2 = Place(new StaticText(this, Qt::AlignRight), "ST2", {75, 197, 38, 21});

    Place(new Panel(this), "", {1, 231, 353, 6});

    // Names for screen readers where a control has no caption of its own.
    widgets::NameForScreenReaders(CB1, QStringLiteral("Kurz"));
    CB1->lineEdit()->setAccessibleName(CB1->accessibleName());
    widgets::NameForScreenReaders(ELe1, ELe1->toolTip());
    widgets::NameForScreenReaders(Ele2, Ele2->toolTip());
    st1->setAccessibleName(QStringLiteral("počet lekcí Lexidril"));
    ST2->setAccessibleName(QStringLiteral("počet lekcí Fráze"));

    // The radio groups sit over the group box's caption line as designed.
    RG2->raise();

    OnEvent(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    OnEvent(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    OnEvent(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    OnEvent(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    OnEvent(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    OnEvent(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    OnEvent(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    OnEvent(RG1, &widgets::RadioGroup::clicked, this, &TForm1::RG1Click);
    OnEvent(RG2, &widgets::RadioGroup::clicked, this, &TForm1::RG2Click);
    OnEvent(RG3, &widgets::RadioGroup::clicked, this, &TForm1::RG3Click);
    // Changes by the user only: typing, or a pick from the list.
    OnEvent(CB1->lineEdit(), &QLineEdit::textEdited, this, &TForm1::CB1Change);
    OnEvent(CB1, &QComboBox::activated, this, &TForm1::CB1Change);

    // Enter presses the focused button, as the space bar does.
    for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6, Button7})
        button->setAutoDefault(true);
}

void TForm1::SetTabOrder()
{
    QWidget* order[] = {Button1, Button2, CB1, Button3, Button4, RG1->button(0), RG1->button(1), RG2->button(0),
        RG2->button(1), RG2->button(2), ELe1, Ele2, RG3->button(0), RG3->button(1), Button5, Button6, Button7};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    Button1->setFocus();
}

void TForm1::FormCreate()
{
    // The editor is made on its first use (Editor()): a start that never
    // edits does not pay for it.
    new TAboutBox(this);
    new TForm3(this);
    // Lessons the drill window keeps from a drill are counted at once.
    connect(Form3, &TForm3::lessonsSaved, this, [this] { widgets::Guarded([this] { CountLessons(); }); });
    // Courses in and out of other programs, from the context menu.
    ui::AddExchangeCommands(
        this, FContextMenu, [this] { return CB1->currentText(); }, [this] { CountLessons(); });
    LoadCourseList();
    if (CB1->count() > 0)
        CB1->setEditText(CB1->itemText(0));
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    drill::SharedRandom().seed(static_cast<drill::RandomEngine::result_type>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    CountLessons();
}

TForm2* TForm1::Editor()
{
    if (Form2)
        return Form2;
    auto* editor = new TForm2(this);
    // The counts follow the lessons the editor writes.
    connect(editor, &TForm2::lessonCreated, this, [this] { widgets::Guarded([this] { CountLessons(); }); });
    connect(editor, &TForm2::openingEnded, this, [this] { widgets::Guarded([this] { CountLessons(); }); });
    // The limit every UpdateLessonLimits since start-up would have given it:
    // the one the lesson number boxes here were given with it.
    editor->SetNumberLimit(ELe1->MaxValue());
    editor->SetClock(*FClock);
    return editor;
}

std::string TForm1::Course() const
{
    return text::ToPath(CB1->currentText());
}

// --- Course catalogue

void TForm1::LoadCourseList()
{
    storage::ListEncoding encoding = storage::ListEncoding::Windows1250;
    const std::vector<std::string> names = storage::LoadCourseList(storage::kCourseListFile,
        text::ToAnsi(CB1->currentText()), &encoding);
    SetListEncoding(encoding);
    FillCourseBox(names);
}

void TForm1::SetListEncoding(storage::ListEncoding encoding)
{
    FListEncoding = encoding;
    // A UTF-8 list holds any name; a Windows-1250 one refuses, as it is
    // typed, a character it has no byte for.
    CB1->lineEdit()->setValidator(encoding == storage::ListEncoding::Utf8 ? nullptr : FAnsiValidator);
}

void TForm1::FillCourseBox(const std::vector<std::string>& names)
{
    const QString text = CB1->currentText();
    CB1->clear();
    // Each entry keeps its bytes, so that the list is written back exactly.
    for (const std::string& name : names) {
        const QString shown = FListEncoding == storage::ListEncoding::Utf8
            ? QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
            : text::FromAnsi(name);
        CB1->addItem(shown, QByteArray::fromStdString(name));
    }
    CB1->setEditText(text);
}

void TForm1::AddCourse(const QString& name)
{
    // Only entries read from or written to dir.txt count as the list the
    // user sees: the design-time entry that a list unreadable at start-up
    // left in the box never was one of the user's courses.
    std::vector<std::string> shown;
    for (int i = 0; i < CB1->count(); ++i) {
        const QVariant bytes = CB1->itemData(i);
        if (bytes.isValid())
            shown.push_back(bytes.toByteArray().toStdString());
    }
    storage::NewCourse course;
    course.folder = text::ToPath(name);
    course.utf8 = name.toUtf8().toStdString();
    if (text::IsAnsi(name))
        course.ansi = text::ToAnsi(name);
    // A failure to read or write dir.txt raises from here, and leaves
    // "Nový" enabled.
    const storage::AddedCourse added = storage::AddCourse(storage::kCourseListFile, course, shown, FListEncoding);
    switch (added.outcome) {
    case storage::AddedCourse::Outcome::BadName:
        widgets::ShowMessage(text::CourseNameRefusal(name, added.fault));
        return;
    case storage::AddedCourse::Outcome::NotInEncoding:
        widgets::ShowMessage(text::CourseNameNotInList(name));
        return;
    case storage::AddedCourse::Outcome::Added:
        SetListEncoding(added.encoding);
        FillCourseBox(added.names);
        break;
    case storage::AddedCourse::Outcome::NotCreated:
        // A folder that cannot be made (it exists already, in any letter
        // case, or its parent is missing) is no message: the course is
        // listed only when its folder is new.
        break;
    }
    Button6->setEnabled(false);
}

void TForm1::CountLessons()
{
    const storage::LessonCounts counts = storage::CountLessons(Course());
    FWordLessons = counts.words;
    st1->setText(QString::number(FWordLessons));
    FPhraseLessons = counts.phrases;
    ST2->setText(QString::number(FPhraseLessons));
    UpdateLessonLimits();
}

void TForm1::UpdateLessonLimits()
{
    const int kinds = RG2->ItemIndex();
    const std::int32_t limit = storage::LessonLimit({FWordLessons, FPhraseLessons}, /*words=*/kinds != 1,
        /*phrases=*/kinds != 0);
    ELe1->setMaxValue(limit);
    Ele2->setMaxValue(limit);
    if (Form2)
        Form2->SetNumberLimit(limit);
}

void TForm1::CB1Change()
{
    CountLessons();
    Button6->setEnabled(true);
}

void TForm1::Button6Click()
{
    // A name refused or a failure to read or write dir.txt ends the command
    // and leaves "Nový" enabled; otherwise it is disabled whether the course
    // was made or not.
    AddCourse(CB1->currentText());
}

// --- Commands

void TForm1::Button1Click()
{
    OpenEditor(true, false);
}

void TForm1::Button2Click()
{
    OpenEditor(false, false);
}

void TForm1::Button3Click()
{
    OpenEditor(true, true);
}

void TForm1::Button4Click()
{
    OpenEditor(false, true);
}

bool TForm1::CourseUsable()
{
    return ui::UsableCourseFolder(CB1->currentText()).has_value();
}

void TForm1::OpenEditor(bool words, bool correction)
{
    // A name that is no folder of the data folder is neither read nor
    // written, whatever the list holds; an open editor stays as it is.
    if (!CourseUsable())
        return;
    // An editor that is open first ends its opening as closing would; when
    // the user keeps it, it stays as it is. Its saves are counted before the
    // new opening takes the counts.
    TForm2* editor = Editor();
    if (!editor->EndOpening())
        return;
    const storage::LessonKind kind = words ? storage::LessonKind::Words : storage::LessonKind::Phrases;
    const std::int32_t count = words ? FWordLessons : FPhraseLessons;
    if (correction)
        editor->OpenCorrection(Course(), kind, count);
    else
        editor->OpenNew(Course(), kind, count);
}

void TForm1::Button5Click()
{
    if (!CourseUsable())
        return;
    // The options as they are at this moment; a later change of the language
    // follows (RG3Click).
    drill::DrillOptions options;
    options.lessons.course = Course();
    options.lessons.first = ELe1->Value();
    options.lessons.last = RG1->ItemIndex() == 1 ? Ele2->Value() : options.lessons.first;
    const int kinds = RG2->ItemIndex();
    options.lessons.words = kinds == 0 || kinds == 2;
    options.lessons.phrases = kinds == 1 || kinds == 2;
    options.language = drill::Direction::OfLanguageChoice(RG3->ItemIndex());
    Form3->BuildPool(options);
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::Button7Click()
{
    AboutBox->ShowCentred();
}

bool TForm1::FormKeyPress(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() != 1)
        return false;
    // Alt with a letter types no character here (on Windows it would look
    // for a menu): it neither starts a drill nor reaches the course box.
    if (event->modifiers() & Qt::AltModifier)
        return typed.front().isLetter();
    const bool test = typed == u"t" || typed == u"T";
    const bool review = typed == u"o" || typed == u"O";
    if (!test && !review)
        return false;
    // A course name is typed letter by letter, and most Czech words hold a
    // "t" (or an "o"): in the course box's text the letter is part of the
    // name. With the
    // box's list dropped down the key would go to the list; the box has the
    // focus all the same, so the letter goes to its text.
    if (CB1->view()->isVisible()) {
        CB1->hidePopup();
        QKeyEvent again(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat(), event->count());
        QCoreApplication::sendEvent(CB1->lineEdit(), &again);
        return true;
    }
    if (focusWidget() == CB1->lineEdit() || focusWidget() == CB1)
        return false;
    if (test)
        Button5->click();
    else
        widgets::Guarded([this] { StartReview(); });
    return false; // the key goes on to the focused control
}

// --- Learning between days

namespace {

// The language the main window has chosen: new cards are asked that way
// first.
drill::Direction ChosenLanguage(const TForm1& form)
{
    return drill::Direction::OfLanguageChoice(form.RG3->ItemIndex());
}

} // namespace

// The logs are read here, when the menu or the review needs them, and
// never at start-up.
drill::CourseState& TForm1::UpToDateState()
{
    FCount->waitForFinished();
    if (!FCourseState)
        FCourseState = std::make_shared<drill::CourseState>(*FClock);
    FCourseState->Refresh(Course());
    return *FCourseState;
}

void TForm1::StartCount()
{
    if (FCount->isRunning())
        return;
    if (!FCourseState)
        FCourseState = std::make_shared<drill::CourseState>(*FClock);
    FCount->setFuture(
        QtConcurrent::run([state = FCourseState, course = Course(), newLimit = desktop::NewItemsPerDay(Course()),
                              language = ChosenLanguage(*this)]() -> std::exception_ptr {
            try {
                state->Refresh(course);
                state->Choice(newLimit, language);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        }));
}

void TForm1::CountDone()
{
    if (const std::exception_ptr failure = FCount->result())
        std::rethrow_exception(failure);
    // The options may have changed while it was made.
    const drill::ReviewChoice* choice = FCourseState->Course() == Course()
        ? FCourseState->CachedChoice(desktop::NewItemsPerDay(Course()), ChosenLanguage(*this))
        : nullptr;
    if (choice)
        FReviewAction->setText(
            QStringLiteral("Opakovat, co je dnes na řadě (%1)").arg(text::GroupedCount(choice->counts.Asked())));
    else if (FContextMenu->isVisible())
        StartCount();
    NameUnreadableLessons();
}

void TForm1::NameUnreadableLessons()
{
    if (!FCourseState || FCount->isRunning() || FContextMenu->isVisible())
        return;
    QStringList lines;
    for (const storage::UnreadableLesson& lesson : FCourseState->TakeUnannounced())
        lines << ui::FailureText(std::make_exception_ptr(lesson.error));
    if (!lines.isEmpty())
        widgets::ShowMessage(QStringLiteral("Tyto lekce nejde přečíst, opakování a přehled učení je vynechají:\n%1")
                                 .arg(lines.join(QLatin1Char('\n'))));
}

void TForm1::SetClock(const drill::Clock& clock)
{
    FCount->waitForFinished();
    FCourseState.reset();
    FClock = &clock;
    if (Form2)
        Form2->SetClock(clock);
    Form3->SetClock(clock);
}

void TForm1::StartReview()
{
    if (!ui::ChosenCourseFolder(CB1->currentText()))
        return;
    // The choice the menu's count made, when the files are as they were.
    const drill::ReviewChoice& choice = UpToDateState().Choice(desktop::NewItemsPerDay(Course()),
        ChosenLanguage(*this));
    if (choice.items.empty()) {
        if (!choice.anyItem)
            widgets::ShowMessage(QStringLiteral("Zatím není nic k opakování."));
        else if (choice.nextDay)
            widgets::ShowMessage(QStringLiteral("Dnes není nic k opakování. Další opakování: %1.")
                                     .arg(QString::fromStdString(drill::NextDayText(*choice.nextDay, *FClock))));
        else
            widgets::ShowMessage(QStringLiteral("Dnes není nic k opakování."));
        NameUnreadableLessons();
        return;
    }
    drill::DrillOptions options;
    options.lessons.course = Course();
    options.cards = choice.items;
    options.language = ChosenLanguage(*this);
    options.remaining = choice.counts.Remaining();
    Form3->BuildPool(options);
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
    NameUnreadableLessons();
}

void TForm1::AskNewItemsPerDay()
{
    const std::string course = Course();
    if (const std::optional<int> count = widgets::AskNumber(
            QStringLiteral("Kolik nových položek denně přidá opakování (0 až %1):").arg(drill::kMaxNewItems),
            desktop::NewItemsPerDay(course), 0, drill::kMaxNewItems))
        desktop::SetNewItemsPerDay(course, *count);
}

void TForm1::ReviewCourse(const QString& course)
{
    CB1->setEditText(course);
    widgets::Guarded([this] { CountLessons(); });
    // Over the main window, once it is on screen.
    QMetaObject::invokeMethod(
        this, [this] { widgets::Guarded([this] { StartReview(); }); }, Qt::QueuedConnection);
}

void TForm1::RemindClick()
{
    const bool on = FRemindAction->isChecked();
    if (desktop::SetRemindsAtLogin(on))
        return;
    FRemindAction->setChecked(!on);
    widgets::ReportError(QStringLiteral("Připomínání se nepodařilo %1: nelze zapsat %2.")
                             .arg(on ? QStringLiteral("zapnout") : QStringLiteral("vypnout"),
                                 QDir::toNativeSeparators(desktop::UserAutostartEntry())));
}

void TForm1::OpenProgress()
{
    if (!ui::ChosenCourseFolder(CB1->currentText()))
        return;
    if (!FProgress)
        FProgress = ui::MakeProgressView(this);
    ui::ShowCourseProgress(*FProgress, UpToDateState());
    QWidget* window = FProgress->Window();
    window->show();
    window->raise();
    window->activateWindow();
    NameUnreadableLessons();
}

void TForm1::RG1Click()
{
    Ele2->setVisible(RG1->ItemIndex() == 1);
}

void TForm1::RG2Click()
{
    UpdateLessonLimits();
}

void TForm1::RG3Click()
{
    Form3->SetLanguage(drill::Direction::OfLanguageChoice(RG3->ItemIndex()));
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    FNewItemsAction->setText(QStringLiteral("Nové položky na den: %1…").arg(desktop::NewItemsPerDay(Course())));
    // The autostart entries are the record: what the session will do.
    FRemindAction->setChecked(desktop::RemindsAtLogin());
    if (FContextMenu->isEmpty()) {
        event->ignore();
        return;
    }
    // The menu never waits for the count: a count the files still match is
    // shown at once, any other is made on a worker thread and filled in.
    // A name that is no course has no count, and nothing is read for it.
    const drill::ReviewChoice* choice = nullptr;
    const bool course = storage::ResolveCourse(Course()).Usable();
    widgets::Guarded([&] {
        if (course && !FCount->isRunning() && FCourseState && FCourseState->Current(Course()))
            choice = FCourseState->CachedChoice(desktop::NewItemsPerDay(Course()), ChosenLanguage(*this));
    });
    if (!course) {
        FReviewAction->setText(QStringLiteral("Opakovat, co je dnes na řadě"));
    } else if (choice) {
        FReviewAction->setText(
            QStringLiteral("Opakovat, co je dnes na řadě (%1)").arg(text::GroupedCount(choice->counts.Asked())));
    } else {
        FReviewAction->setText(QStringLiteral("Opakovat, co je dnes na řadě (…)"));
        widgets::Guarded([this] { StartCount(); });
    }
    FContextMenu->popup(event->globalPos());
    event->accept();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // An open editor is closed through its own close handling first, which
    // saves its lesson; the user may keep it open when that save fails.
    if (Form2 && Form2->isVisible() && !Form2->close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    emit closed();
}
