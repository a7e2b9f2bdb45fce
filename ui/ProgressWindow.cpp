// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgressWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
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
    view->setMinimumSize(900, 240);
    return view;
}

QString Percent(double share)
{
    return QString::number(share * 100.0, 'f', 0) + QStringLiteral(" %");
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("Přehled učení"));
    setAccessibleName(QStringLiteral("Přehled učení"));
    auto* layout = new QVBoxLayout(this);

    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setAccessibleName(QStringLiteral("Souhrn"));
    figures_->setTextFormat(Qt::PlainText);
    layout->addWidget(figures_);

    dueChart_ = MakeChartView(this, QStringLiteral("dueChart"));
    dueChart_->setAccessibleName(QStringLiteral("Na řadě v příštích 30 dnech"));
    layout->addWidget(dueChart_);
    answerChart_ = MakeChartView(this, QStringLiteral("answerChart"));
    answerChart_->setAccessibleName(QStringLiteral("Odpovědi za posledních 30 dní"));
    layout->addWidget(answerChart_);

    lessons_ = new QTableWidget(0, 6, this);
    lessons_->setObjectName(QStringLiteral("lessons"));
    lessons_->setAccessibleName(QStringLiteral("Lekce"));
    lessons_->setHorizontalHeaderLabels({QStringLiteral("Lekce"), QStringLiteral("Druh"), QStringLiteral("Položky"),
        QStringLiteral("Viděné karty"), QStringLiteral("Na řadě dnes"), QStringLiteral("Průměrná vybavitelnost")});
    lessons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lessons_->verticalHeader()->hide();

    lessons_->setMinimumHeight(160);
    layout->addWidget(lessons_);
    resize(1000, 900);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Show(const QString& course, const drill::ProgressOverview& overview, std::int64_t today,
    const QStringList& lessonNames)
{
    overview_ = overview;
    setWindowTitle(QStringLiteral("Přehled učení – ") + course);
    FillFigures();
    FillDueChart(today);
    FillAnswerChart(today);
    FillLessons(lessonNames);
}

void ProgressWindow::FillFigures()
{
    const drill::ProgressOverview& o = overview_;
    figures_->setText(QStringLiteral("Viděné karty: %1\nNa řadě dnes: %2\nNa řadě v příštích 7 dnech: %3\n"
                                     "Známé (stabilita 21 dní a více): %4\nZapomenuté za posledních 7 dní: %5")
                          .arg(o.seen)
                          .arg(o.dueToday)
                          .arg(o.dueNextWeek)
                          .arg(o.known)
                          .arg(o.forgottenWeek));
}

void ProgressWindow::FillDueChart(std::int64_t today)
{
    auto* set = new QBarSet(QStringLiteral("Karty na řadě"));
    int most = 0;
    for (int d = 0; d < drill::ProgressOverview::kDays; ++d) {
        *set << overview_.duePerDay[static_cast<std::size_t>(d)];
        most = std::max(most, overview_.duePerDay[static_cast<std::size_t>(d)]);
    }
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("Na řadě v příštích 30 dnech (od dneška, %1; dnes i s dřívějšími)")
                        .arg(DateOfDay(today).toString(QStringLiteral("d. M. yyyy"))));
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
    for (int d = 0; d < kDays; ++d) {
        const drill::DayAnswers& a = overview_.answers[static_cast<std::size_t>(d)];
        *remembered << a.remembered;
        *forgotten << a.forgotten;
        most = std::max(most, a.remembered + a.forgotten);
        const int all = a.remembered + a.forgotten;
        if (all > 0)
            share->append(d, 100.0 * a.remembered / all);
    }
    auto* bars = new QStackedBarSeries;
    bars->append(remembered);
    bars->append(forgotten);
    auto* chart = new QChart;
    chart->addSeries(bars);
    chart->addSeries(share);
    chart->setTitle(QStringLiteral("Odpovědi za posledních 30 dní (do dneška, %1)")
                        .arg(DateOfDay(today).toString(QStringLiteral("d. M. yyyy"))));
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
        put(2, QString::number(lesson.items), true);
        put(3, QString::number(lesson.seen), true);
        put(4, QString::number(lesson.dueToday), true);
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
