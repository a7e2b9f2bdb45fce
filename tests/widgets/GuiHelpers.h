#pragma once
// Small helpers shared by the widget tests.
#include <QString>
#include <QTest>
#include <QWidget>

#include <ostream>

// Readable texts in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// Types one character as a key press with that text, for any character
// (QTest::keyClicks knows only ASCII).
inline void TypeChar(QWidget* widget, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
        Qt::NoModifier);
}

inline void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        TypeChar(widget, c);
}

} // namespace testsupport
