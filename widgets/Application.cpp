// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Application.h"

#include "widgets/Dialogs.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#include <exception>

namespace widgets {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

// Kept, as a last resort only. An exception that gets here has already been
// unwound through Qt's own frames, which Qt does not promise to survive, so
// catching it is not the design: handlers catch their own, in
// widgets::Guarded. Reaching this means a handler lacks that guard. Ending the
// program for it would lose the lesson the user is typing, so the failure is
// logged (to find the missing guard) and reported like any other, and the
// program goes on.
bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qCritical("Lexidril: an exception escaped an event handler without a guard (event %d, receiver %s)",
            static_cast<int>(event->type()), receiver ? receiver->metaObject()->className() : "none");
        widgets::ReportException(std::current_exception());
        return false;
    }
}

bool InstallQtCzech(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace widgets
