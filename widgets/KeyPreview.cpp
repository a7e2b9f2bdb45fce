#include "widgets/KeyPreview.h"

#include "widgets/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace widgets {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window)
    , window_(window)
    , handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_)
        return false;
    // A key not taken by the focused control travels on to its parents;
    // preview it once, at its first receiver.
    QWidget* focus = window_->focusWidget();
    const bool firstReceiver = focus ? widget == focus : widget == window_;
    if (!firstReceiver)
        return false;
    bool swallow = false;
    dialogs::Guarded([&] { swallow = handler_(static_cast<QKeyEvent*>(event)); });
    return swallow;
}

} // namespace widgets
