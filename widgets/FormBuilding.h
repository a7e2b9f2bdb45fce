// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for laying out the designed windows and wiring their events.
#include "widgets/Dialogs.h"
#include "widgets/ScreenFit.h" // every window calls KeepOnScreen

#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace widgets {

// Names a control after its design name and puts it at its designed place.
template <class Widget> Widget* Place(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A plain push button that Enter does not press.
inline QPushButton* MakeButton(const QString& caption, QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = Place(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

// Gives a control without a caption of its own a name for screen readers,
// also on the part of it that takes the focus.
inline void NameForScreenReaders(QWidget* control, const QString& name)
{
    control->setAccessibleName(name);
    if (QWidget* proxy = control->focusProxy())
        proxy->setAccessibleName(name);
}

// Connects a control's signal to an event handler of its window; an exception
// that escapes the handler goes to the general error report.
template <class Form, class Sender, class Signal>
void OnEvent(Sender* sender, Signal signal, Form* form, void (Form::*handler)())
{
    QObject::connect(sender, signal, form, [form, handler] { widgets::Guarded([&] { (form->*handler)(); }); });
}

} // namespace widgets
