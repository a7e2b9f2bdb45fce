// SPDX-License-Identifier: GPL-3.0-or-later
// Lexidril: a vocabulary trainer for Czech speakers learning English.
//
//   lexidril                   the main window, on the data in this folder
//   lexidril --review COURSE   the same, with the day's review of COURSE
//   lexidril --remind [FOLDER] a desktop notification of the day's reviews
//                              of FOLDER's courses (default: this folder)
#include "desktop/Reminder.h"
#include "ui/Unit1.h"
#include "widgets/Application.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QStringList>

#include <csignal>

namespace {

struct Options {
    bool remind = false;
    QString folder;
    QString review;
};

// Read before any application object exists, which only the reminder may
// do without a display. Qt's own options (-platform …) are left to it.
Options ReadOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const QCommandLineOption remind(QStringLiteral("remind"));
    const QCommandLineOption review(QStringLiteral("review"), QString(), QStringLiteral("course"));
    parser.addOptions({remind, review});
    parser.parse(arguments);
    Options options;
    options.remind = parser.isSet(remind);
    options.review = parser.value(review);
    if (options.remind && !parser.positionalArguments().isEmpty())
        options.folder = parser.positionalArguments().constFirst();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // Under a file-size limit (ulimit -f) a write past it then fails with
    // EFBIG, which a save reports and recovers from like a full disk, instead
    // of the kernel ending the program mid-write. It comes first: the sound
    // system's client already writes a large file while the window is made.
    std::signal(SIGXFSZ, SIG_IGN);
    const Options options = ReadOptions(argc, argv);
    if (options.remind) {
        QCoreApplication app(argc, argv);
        // A folder that is not there has nothing to remind of.
        if (!options.folder.isEmpty() && !QDir::setCurrent(options.folder))
            return 0;
        return desktop::Remind();
    }
    // SharedWork exists already: it is made before main() runs.
    widgets::Application app(argc, argv);
    widgets::InstallQtCzech(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/lexidril-64.png")));
    app.setDesktopFileName(QStringLiteral("lexidril"));
    app.setQuitOnLastWindowClosed(false);
    TForm1 form;
    QObject::connect(&form, &TForm1::closed, &app, &QApplication::quit);
    form.show();
    if (!options.review.isNull())
        form.ReviewCourse(options.review);
    return app.exec();
}
