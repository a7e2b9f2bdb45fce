// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QApplication>

namespace widgets {

// The application object. The general error report lives in widgets::Guarded,
// which every event handler of the windows runs inside (OnEvent, KeyPreview,
// queued calls): it shows the failure's text and the program goes on. notify
// is only the logged last resort behind it; see Application.cpp.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's own Czech texts (qtbase_cs from Qt's translations folder) in
// app, so that what Qt draws itself speaks Czech: the file dialogs, the
// standard buttons, the editing menus of text fields. Returns false, app as
// it was, when they are not installed. The translator is app's child.
bool InstallQtCzech(QCoreApplication& app);

} // namespace widgets
