// SPDX-License-Identifier: GPL-3.0-or-later
// Lexidril: a vocabulary trainer for Czech speakers learning English.
#include "ui/Unit1.h"
#include "widgets/Application.h"

#include <QIcon>

#include <csignal>

int main(int argc, char** argv)
{
    // Under a file-size limit (ulimit -f) a write past it then fails with
    // EFBIG, which a save reports and recovers from like a full disk, instead
    // of the kernel ending the program mid-write. It comes first: the sound
    // system's client already writes a large file while the window is made.
    std::signal(SIGXFSZ, SIG_IGN);
    // SharedWork exists already: it is made before main() runs.
    widgets::Application app(argc, argv);
    widgets::InstallQtCzech(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/lexidril-64.png")));
    app.setDesktopFileName(QStringLiteral("lexidril"));
    app.setQuitOnLastWindowClosed(false);
    TForm1 form;
    QObject::connect(&form, &TForm1::closed, &app, &QApplication::quit);
    form.show();
    return app.exec();
}
