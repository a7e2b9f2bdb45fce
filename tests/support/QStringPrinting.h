// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable texts in GoogleTest failure messages (QtCore only).
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
