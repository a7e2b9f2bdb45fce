// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys as the tests type them, shared by the widget and window tests.
#include "support/QStringPrinting.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// One key pressed and released at the widget, typing text. With Ctrl, a
// letter and no text, the text is the control character a keyboard gives.
inline void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString& text = {})
{
    QString typed = text;
    if (typed.isEmpty() && (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        typed = QChar(key - Qt::Key_A + 1);
    QTest::sendKeyEvent(QTest::Press, widget, key, typed, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget, key, typed, modifiers);
}

// Types one character as the key that gives it, for any character
// (QTest::keyClicks knows only Latin-1): the key code is the upper-case
// character's, as Qt reports letter keys.
inline void TypeChar(QWidget* widget, QChar c)
{
    PressKey(widget, static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

// Types the text character by character into the widget.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        TypeChar(widget, c);
}

// Types the text as a user does: each character goes to the control that has
// the focus at that moment.
inline void TypeAtFocus(const QString& text)
{
    for (QChar c : text)
        TypeChar(QApplication::focusWidget(), c);
}

} // namespace testsupport
