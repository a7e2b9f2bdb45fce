// Lexidril: a vocabulary trainer for Czech speakers learning English.
#include "ui/Unit1.h"
#include "widgets/Application.h"

#include <QIcon>

int main(int argc, char** argv)
{
    // SharedWork exists already: it is made before main() runs.
    widgets::Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/lexidril-64.png")));
    app.setDesktopFileName(QStringLiteral("lexidril"));
    app.setQuitOnLastWindowClosed(false);
    TForm1 form;
    QObject::connect(&form, &TForm1::closed, &app, &QApplication::quit);
    form.show();
    return app.exec();
}
