// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Přehled učení", the learning overview of a course: a window of its own,
// not modal, drawn with Qt Charts. The window lives in a module of its own
// (lexidril-overview.so, ProgressWindow.cpp) that the program loads the first
// time the overview is opened: a start of the program then loads neither Qt
// Charts nor the OpenGL libraries beneath it. This header is all that the
// program and the module share: the window's interface and the name of the
// one function the module exports.
#include "drill/ProgressOverview.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

namespace ui {

class ProgressView {
public:
    virtual ~ProgressView() = default;

    // The window itself: a top-level child of its owner, deleted with it.
    virtual QWidget* Window() = 0;

    // Shows the overview of the course named course as of the day today
    // (days since 1 January 1970); lessonNames are the names of
    // overview.lessons as shown, in their order.
    virtual void Show(const QString& course, const drill::ProgressOverview& overview, std::int64_t today,
        const QStringList& lessonNames) = 0;

    // What is shown (for inspection).
    virtual const drill::ProgressOverview& Overview() const = 0;
};

// The module's exported function, found by this name: makes the window for
// its owner.
using MakeProgressViewFunction = ProgressView* (*)(QWidget* owner);
inline constexpr char kMakeProgressView[] = "lexidril_MakeProgressView";

} // namespace ui
