// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Přehled učení" drawn: the window of the overview's module (see
// ProgressView.h). Its figures come from drill::SummariseProgress; the window
// only shows them, dated by the learning day (drill/Clock.h), which it names.
#include "ui/ProgressView.h"

#include <QWidget>

class QChartView;
class QLabel;
class QTableWidget;

namespace ui {

// Every figure is a text of its own that a screen reader reads (a label per
// figure, each chart's accessible description says in words what its bars
// show); Tab reaches them in reading order, Escape closes the window. The
// content scrolls inside a small window: the program (MakeProgressView)
// sizes the window to the screen and places it over its owner.
class ProgressWindow : public QWidget, public ProgressView {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);
    ~ProgressWindow() override;

    QWidget* Window() override { return this; }
    void Show(const QString& course, const drill::ProgressOverview& overview, std::int64_t today,
        const QStringList& lessonNames) override;
    const drill::ProgressOverview& Overview() const override { return overview_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillFigures(std::int64_t today);
    void FillDueChart(std::int64_t today);
    void FillAnswerChart(std::int64_t today);
    void FillLessons(const QStringList& lessonNames);

    drill::ProgressOverview overview_;
    QLabel* learningDay_;
    QLabel* seen_;
    QLabel* dueToday_;
    QLabel* dueNextWeek_;
    QLabel* known_;
    QLabel* forgottenWeek_;
    QChartView* dueChart_;
    QChartView* answerChart_;
    QTableWidget* lessons_;
};

} // namespace ui
