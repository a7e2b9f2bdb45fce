// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shift+F10 and the Menu key ask for a context menu from the keyboard, as a
// right click does with the mouse.
class QKeyEvent;
class QWidget;

namespace widgets {

// True for Shift+F10 (Shift alone with it) and for the Menu key.
bool IsContextMenuKey(const QKeyEvent* event);

// When event is a context-menu key and no menu or list is open yet, sends a
// context-menu event (reason Keyboard, at the centre of the control) to the
// control of window that has the focus, or to window itself; it travels on
// to the parents as a right click's does. Returns true when it was sent.
// Some platforms (X11) already send one for the Menu key before the key
// itself: its menu is then open, and the key sends nothing more.
bool OpenContextMenuByKey(QWidget* window, const QKeyEvent* event);

// A text field whose editing menu a right click opens, while a menu asked for
// from the keyboard (Shift+F10, the Menu key) is its window's, as from any
// other control: such a request is sent on to the window, at the field's
// centre, and the field's own menu does not open. Lasts as long as field.
void GiveKeyboardMenuToWindow(QWidget* field);

} // namespace widgets
