// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace widgets {

bool IsContextMenuKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

bool OpenContextMenuByKey(QWidget* window, const QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || !IsContextMenuKey(event) || QApplication::activePopupWidget())
        return false;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    const QPoint at = target->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), event->modifiers());
    QApplication::sendEvent(target, &request);
    return true;
}

} // namespace widgets
