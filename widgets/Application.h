#pragma once
#include <QApplication>

namespace widgets {

// The application object: an exception that escapes an event handler ends
// that handler only; the general error report shows its text and the
// program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace widgets
