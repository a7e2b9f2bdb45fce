// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace widgets {

namespace {

// at is in target's own coordinates, and the global position is worked out from it. sendEvent
// delivers the request at once, before this returns.
void SendMenuRequest(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers)
{
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), modifiers);
    QApplication::sendEvent(target, &request);
}

// Sends a field's keyboard menu requests on to its window.
class KeyboardMenuToWindow final : public QObject {
public:
    // The filter is the field's child, so Qt deletes it with the field. It installs itself, so
    // creating it is all that is needed.
    explicit KeyboardMenuToWindow(QWidget* field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // Mouse requests pass through, so a right click still opens the field's editing menu. Only
        // keyboard requests are taken.
        if (request->reason() != QContextMenuEvent::Keyboard)
            return false;
        // The filter is installed only on the field it was built for, so watched is that widget.
        auto* field = static_cast<QWidget*>(watched);
        QWidget* window = field->window();
        // Returning true consumes the request, so the field's own menu does not open. The window
        // gets the request at the field's centre, in window coordinates.
        SendMenuRequest(window, field->mapTo(window, field->rect().center()), request->modifiers());
        return true;
    }
};

} // namespace

bool IsContextMenuKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu)
        return true;
    // A keypad flag is ignored. Shift must be the only other modifier: F10 alone, or
    // Ctrl+Shift+F10, gives false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

bool OpenContextMenuByKey(QWidget* window, const QKeyEvent* event)
{
    // While a popup is open, the key is left to it and nothing is sent.
    if (event->type() != QEvent::KeyPress || !IsContextMenuKey(event) || QApplication::activePopupWidget())
        return false;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    SendMenuRequest(target, target->rect().center(), event->modifiers());
    return true;
}

void GiveKeyboardMenuToWindow(QWidget* field)
{
    new KeyboardMenuToWindow(field);
}

} // namespace widgets
