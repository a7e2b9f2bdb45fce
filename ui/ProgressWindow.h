// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Přehled učení" drawn: the window of the overview's module (see
// ProgressView.h). Its figures come from drill::SummariseProgress; the window
// only shows them.
#include "ui/ProgressView.h"

#include <QWidget>

class QChartView;
class QLabel;
class QTableWidget;

namespace ui {

class ProgressWindow : public QWidget, public ProgressView {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* owner);
    ~ProgressWindow() override;

    QWidget* Window() override { return this; }
    void Show(const QString& course, const drill::ProgressOverview& overview, std::int64_t today,
        const QStringList& lessonNames) override;
    const drill::ProgressOverview& Overview() const override { return overview_; }

private:
    void FillFigures();
    void FillDueChart(std::int64_t today);
    void FillAnswerChart(std::int64_t today);
    void FillLessons(const QStringList& lessonNames);

    drill::ProgressOverview overview_;
    QLabel* figures_;
    QChartView* dueChart_;
    QChartView* answerChart_;
    QTableWidget* lessons_;
};

} // namespace ui
