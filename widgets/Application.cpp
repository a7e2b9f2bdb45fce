#include "widgets/Application.h"

#include "widgets/Dialogs.h"

namespace widgets {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    dialogs::Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace widgets
