// SPDX-License-Identifier: GPL-3.0-or-later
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
    // A key that the handler itself sends on is not previewed again.
    if (previewing_)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* receiverWindow = widget->window();
    // A list dropped down from one of the window's controls belongs to it.
    QWidget* owner = receiverWindow;
    while (owner != window_ && owner->windowType() == Qt::Popup && owner->parentWidget())
        owner = owner->parentWidget()->window();
    if (owner != window_)
        return false;
    // A key not taken by the focused control travels on to its parents;
    // preview it once, at its first receiver.
    QWidget* focus = receiverWindow->focusWidget();
    const bool firstReceiver = focus ? widget == focus : widget == receiverWindow;
    if (!firstReceiver)
        return false;
    bool swallow = false;
    previewing_ = true;
    widgets::Guarded([&] { swallow = handler_(static_cast<QKeyEvent*>(event)); });
    previewing_ = false;
    return swallow;
}

} // namespace widgets
