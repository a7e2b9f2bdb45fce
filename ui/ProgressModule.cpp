// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgressModule.h"

#include "drill/CourseState.h"
#include "text/Encoding.h"
#include "widgets/ScreenFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

#include <stdexcept>

namespace ui {

QStringList ProgressModulePlaces()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The program's folder is its real one (the link /proc/self/exe names),
    // so ".." may be taken away as text.
    return {programFolder + QStringLiteral("/" LEXIDRIL_OVERVIEW_MODULE),
        QDir::cleanPath(
            programFolder + QStringLiteral("/" LEXIDRIL_OVERVIEW_INSTALL_DIR "/" LEXIDRIL_OVERVIEW_MODULE))};
}

ProgressView* MakeProgressView(QWidget* owner, const QStringList& places)
{
    // The first place that exists and exports the function wins; a place that is missing is
    // skipped silently, and one that fails to load or lacks the function is reported and the next
    // is tried.
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        // QLibrary's destructor does not unload the library, so the window's code stays loaded
        // after this object goes.
        QLibrary module(place);
        // resolve() loads the library on demand and gives null when either the load or the symbol
        // lookup fails.
        const auto make = reinterpret_cast<MakeProgressViewFunction>(module.resolve(kMakeProgressView));
        if (make) {
            ProgressView* view = make(owner);
            widgets::FitOverOwner(view->Window());
            return view;
        }
        qWarning().noquote() << module.errorString();
    }
    // Also reached when places is empty; the message lists every place tried.
    throw std::runtime_error(QStringLiteral("Přehled učení nelze otevřít: jeho modul „%1“ chybí nebo ho nejde "
                                            "načíst. Hledán byl v: %2.")
                                 .arg(QStringLiteral(LEXIDRIL_OVERVIEW_MODULE), places.join(QStringLiteral(", ")))
                                 .toStdString());
}

void ShowCourseProgress(ProgressView& view, const drill::CourseState& state)
{
    const drill::ReviewHistory& history = state.History();
    const drill::ProgressOverview overview = drill::SummariseProgress(history, state.Lessons(true, true));
    QStringList lessonNames;
    lessonNames.reserve(static_cast<qsizetype>(overview.lessons.size()));
    // One name per lesson, in overview.lessons order, as ProgressView::Show requires.
    for (const drill::LessonProgress& lesson : overview.lessons)
        lessonNames << text::FromPath(lesson.name);
    // The history's own day dates the window's charts and figures.
    view.Show(text::FromPath(state.Course()), overview, history.Today(), lessonNames);
}

} // namespace ui
