// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgressWindow.h"

#include "drill/Clock.h"
#include "text/GroupedCount.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QKeyEvent>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace ui {

namespace {

QDate DateOfDay(std::int64_t day)
{
    return QDate(1970, 1, 1).addDays(day);
}

// The day of the month under each of thirty bars (the charts' titles give
// the month). The axis takes each label once only: a day number that comes
// again a month later gets an invisible mark.
QStringList DayLabels(std::int64_t first)
{
    QStringList labels;
    for (int d = 0; d < drill::ProgressOverview::kDays; ++d) {
        QString label = QString::number(DateOfDay(first + d).day());
        while (labels.contains(label))
            label += QChar(0x200B);
        labels << label;
    }
    return labels;
}

// An axis of whole counts from 0 to at least most, its ticks on whole
// numbers (1, 2, 5, 10, 20, 50 … apart), never more than six of them: a tick
// between two counts would read as a count that is not there.
QValueAxis* MakeCountAxis(int most)
{
    int step = 1;
    for (int scale = 1; most > 5 * step; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            step = factor * scale;
            if (most <= 5 * step)
                break;
        }
    }
    const int top = std::max(1, (most + step - 1) / step) * step;
    auto* axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(top / step + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

QBarCategoryAxis* MakeDayAxis(std::int64_t first)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(DayLabels(first));
    QFont font = axis->labelsFont();
    font.setPointSize(7);
    axis->setLabelsFont(font);
    return axis;
}

QChartView* MakeChartView(QWidget* parent, const QString& name)
{
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    // Small enough for a window at twice the scale on a small screen; the
    // window's content scrolls rather than shrink it further.
    view->setMinimumSize(360, 240);
    view->setFocusPolicy(Qt::StrongFocus);
    return view;
}

QString Percent(double share)
{
    return QString::number(share * 100.0, 'f', 0) + QStringLiteral(" %");
}

QString DateText(std::int64_t day)
{
    return DateOfDay(day).toString(QStringLiteral("d. M. yyyy"));
}

// A day of a chart as its description names it: "dnes", "zítra", "včera",
// or its date without the year ("17. 12.").
QString DayName(std::int64_t day, std::int64_t today)
{
    if (day == today)
        return QStringLiteral("dnes");
    if (day == today + 1)
        return QStringLiteral("zítra");
    if (day == today - 1)
        return QStringLiteral("včera");
    return DateOfDay(day).toString(QStringLiteral("d. M."));
}

// A chart's description in words: its title, then the days that have
// something, in their order, then what the others have.
QString DescribeDays(const QString& title, const QStringList& days, const QString& separator, const QString& rest)
{
    if (days.isEmpty())
        return title + QStringLiteral(": ") + rest + u'.';
    QString text = title + QStringLiteral(": ") + days.join(separator);
    if (days.size() < drill::ProgressOverview::kDays)
        text += separator + QStringLiteral("ostatní dny ") + rest;
    return text + u'.';
}

// A figure: a label of its own, read by a screen reader and reached with
// Tab, as the text it shows.
QLabel* MakeFigure(QWidget* parent, QLayout* layout, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(label);
    return label;
}

void SetFigure(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("Přehled učení"));
    setAccessibleName(QStringLiteral("Přehled učení"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);

    // Created in reading order, which is the order Tab follows.
    learningDay_ = MakeFigure(content, layout, QStringLiteral("learningDay"));
    auto* figures = new QWidget(content);
    figures->setObjectName(QStringLiteral("figures"));
    figures->setAccessibleName(QStringLiteral("Souhrn"));
    auto* figureLayout = new QVBoxLayout(figures);
    figureLayout->setContentsMargins(0, 0, 0, 0);
    figureLayout->setSpacing(0);
    seen_ = MakeFigure(figures, figureLayout, QStringLiteral("seen"));
    dueToday_ = MakeFigure(figures, figureLayout, QStringLiteral("dueToday"));
    dueNextWeek_ = MakeFigure(figures, figureLayout, QStringLiteral("dueNextWeek"));
    known_ = MakeFigure(figures, figureLayout, QStringLiteral("known"));
    forgottenWeek_ = MakeFigure(figures, figureLayout, QStringLiteral("forgottenWeek"));
    layout->addWidget(figures);

    dueChart_ = MakeChartView(content, QStringLiteral("dueChart"));
    dueChart_->setAccessibleName(QStringLiteral("Na řadě v příštích 30 dnech"));
    layout->addWidget(dueChart_);
    answerChart_ = MakeChartView(content, QStringLiteral("answerChart"));
    answerChart_->setAccessibleName(QStringLiteral("Odpovědi za posledních 30 dní"));
    layout->addWidget(answerChart_);

    lessons_ = new QTableWidget(0, 6, content);
    lessons_->setObjectName(QStringLiteral("lessons"));
    lessons_->setAccessibleName(QStringLiteral("Lekce"));
    lessons_->setHorizontalHeaderLabels({QStringLiteral("Lekce"), QStringLiteral("Druh"), QStringLiteral("Položky"),
        QStringLiteral("Viděné karty"), QStringLiteral("Na řadě dnes"), QStringLiteral("Průměrná vybavitelnost")});
    lessons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as it leaves any control; the arrows move in it.
    lessons_->setTabKeyNavigation(false);
    lessons_->verticalHeader()->hide();
    lessons_->setMinimumHeight(160);
    layout->addWidget(lessons_);
    scroll->setWidget(content);

    // The size it asks for; the program shrinks it to the screen.
    setMinimumSize(360, 280);
    resize(1000, 900);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // Closed with Escape, as a dialog is, from whichever part has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::Show(const QString& course, const drill::ProgressOverview& overview, std::int64_t today,
    const QStringList& lessonNames)
{
    overview_ = overview;
    setWindowTitle(QStringLiteral("Přehled učení – ") + course);
    FillFigures(today);
    FillDueChart(today);
    FillAnswerChart(today);
    FillLessons(lessonNames);
}

void ProgressWindow::FillFigures(std::int64_t today)
{
    const drill::ProgressOverview& o = overview_;
    SetFigure(learningDay_,
        QStringLiteral("Den učení: %1 (den začíná ve %2)")
            .arg(DateText(today), QString::fromStdString(drill::DayStartText())));
    SetFigure(seen_, QStringLiteral("Viděné karty: %1").arg(text::GroupedCount(o.seen)));
    SetFigure(dueToday_, QStringLiteral("Na řadě dnes: %1").arg(text::GroupedCount(o.dueToday)));
    SetFigure(dueNextWeek_, QStringLiteral("Na řadě v příštích 7 dnech: %1").arg(text::GroupedCount(o.dueNextWeek)));
    SetFigure(known_, QStringLiteral("Známé (stabilita 21 dní a více): %1").arg(text::GroupedCount(o.known)));
    SetFigure(forgottenWeek_,
        QStringLiteral("Zapomenuté za posledních 7 dní: %1").arg(text::GroupedCount(o.forgottenWeek)));
}

void ProgressWindow::FillDueChart(std::int64_t today)
{
    auto* set = new QBarSet(QStringLiteral("Karty na řadě"));
    int most = 0;
    QStringList days;
    for (int d = 0; d < drill::ProgressOverview::kDays; ++d) {
        const int due = overview_.duePerDay[static_cast<std::size_t>(d)];
        *set << due;
        most = std::max(most, due);
        if (due > 0)
            days << DayName(today + d, today) + u' ' + text::GroupedCount(due);
    }
    dueChart_->setAccessibleDescription(
        DescribeDays(QStringLiteral("Na řadě v příštích 30 dnech"), days, QStringLiteral(", "), QStringLiteral("nic")));
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(
        QStringLiteral("Na řadě v příštích 30 dnech učení (od %1; první den i s dřívějšími)").arg(DateText(today)));
    QBarCategoryAxis* x = MakeDayAxis(today);
    QValueAxis* y = MakeCountAxis(most);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->hide();
    QChart* old = dueChart_->chart();
    dueChart_->setChart(chart);
    delete old;
}

void ProgressWindow::FillAnswerChart(std::int64_t today)
{
    auto* remembered = new QBarSet(QStringLiteral("Zapamatované"));
    auto* forgotten = new QBarSet(QStringLiteral("Zapomenuté"));
    remembered->setColor(QColor(0x4c, 0xaf, 0x50));
    forgotten->setColor(QColor(0xe5, 0x73, 0x73));
    auto* share = new QLineSeries;
    share->setName(QStringLiteral("Podíl zapamatovaných (%)"));
    int most = 0;
    constexpr int kDays = drill::ProgressOverview::kDays;
    QStringList days;
    for (int d = 0; d < kDays; ++d) {
        const drill::DayAnswers& a = overview_.answers[static_cast<std::size_t>(d)];
        *remembered << a.remembered;
        *forgotten << a.forgotten;
        most = std::max(most, a.remembered + a.forgotten);
        const int all = a.remembered + a.forgotten;
        if (all > 0) {
            share->append(d, 100.0 * a.remembered / all);
            days << QStringLiteral("%1 zapamatováno %2, zapomenuto %3 (%4)")
                        .arg(DayName(today - (kDays - 1) + d, today), text::GroupedCount(a.remembered),
                            text::GroupedCount(a.forgotten), Percent(static_cast<double>(a.remembered) / all));
        }
    }
    // Today first, as the due chart's description begins with today.
    std::reverse(days.begin(), days.end());
    answerChart_->setAccessibleDescription(DescribeDays(QStringLiteral("Odpovědi za posledních 30 dní"), days,
        QStringLiteral("; "), QStringLiteral("žádné")));
    auto* bars = new QStackedBarSeries;
    bars->append(remembered);
    bars->append(forgotten);
    auto* chart = new QChart;
    chart->addSeries(bars);
    chart->addSeries(share);
    chart->setTitle(QStringLiteral("Odpovědi za posledních 30 dní učení (do %1)").arg(DateText(today)));
    QBarCategoryAxis* x = MakeDayAxis(today - (kDays - 1));
    QValueAxis* count = MakeCountAxis(most);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    bars->attachAxis(x);
    bars->attachAxis(count);
    share->attachAxis(x);
    share->attachAxis(percent);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QChart* old = answerChart_->chart();
    answerChart_->setChart(chart);
    delete old;
}

void ProgressWindow::FillLessons(const QStringList& lessonNames)
{
    // Filled in one go: a table that fitted its columns at every cell would
    // measure every row again each time.
    lessons_->setUpdatesEnabled(false);
    lessons_->clearContents();
    lessons_->setRowCount(static_cast<int>(overview_.lessons.size()));
    int row = 0;
    for (const drill::LessonProgress& lesson : overview_.lessons) {
        const auto put = [&](int column, const QString& value, bool number) {
            auto* item = new QTableWidgetItem(value);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lessons_->setItem(row, column, item);
        };
        put(0, lessonNames.value(row), false);
        put(1, lesson.kind == storage::LessonKind::Words ? QStringLiteral("slovíčka") : QStringLiteral("fráze"), false);
        put(2, text::GroupedCount(lesson.items), true);
        put(3, text::GroupedCount(lesson.seen), true);
        put(4, text::GroupedCount(lesson.dueToday), true);
        put(5, lesson.averageRetrievability < 0 ? QStringLiteral("–") : Percent(lesson.averageRetrievability), true);
        ++row;
    }
    lessons_->resizeColumnsToContents();
    lessons_->setUpdatesEnabled(true);
}

} // namespace ui

// The module's one entry point (ProgressView.h).
extern "C" Q_DECL_EXPORT ui::ProgressView* lexidril_MakeProgressView(QWidget* owner)
{
    return new ui::ProgressWindow(owner);
}
static_assert(std::is_same_v<decltype(&lexidril_MakeProgressView), ui::MakeProgressViewFunction>);
