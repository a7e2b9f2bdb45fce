// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Přehled učení": the learning overview of a course, a window of its own,
// not modal. Its figures come from drill::SummariseProgress over the
// course's review logs and lessons; the window only shows them.
#include "drill/Clock.h"
#include "drill/ProgressOverview.h"

#include <QWidget>

#include <string>

class QChartView;
class QLabel;
class QTableWidget;

namespace ui {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);
    ~ProgressWindow() override;

    // Reads the course's logs and lessons as of the clock's time and shows
    // their overview. Raises StorageError when a lesson cannot be read; the
    // window then shows what it showed before.
    void ShowCourse(const std::string& course, const drill::Clock& clock);

    // What is shown (for inspection).
    const drill::ProgressOverview& Overview() const { return overview_; }
    QLabel* Figures() const { return figures_; }
    QChartView* DueChart() const { return dueChart_; }
    QChartView* AnswerChart() const { return answerChart_; }
    QTableWidget* Lessons() const { return lessons_; }

private:
    void FillFigures();
    void FillDueChart(std::int64_t today);
    void FillAnswerChart(std::int64_t today);
    void FillLessons();

    drill::ProgressOverview overview_;
    QLabel* figures_;
    QChartView* dueChart_;
    QChartView* answerChart_;
    QTableWidget* lessons_;
};

} // namespace ui
