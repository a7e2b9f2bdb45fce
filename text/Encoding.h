// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edge between the window texts (QString) and the bytes kept on disk:
// lesson texts and course names in dir.txt are Windows-1250; course folder
// names are in the file system's encoding.
#include <QString>

#include <string>

namespace text {

QString FromAnsi(const std::string& bytes);
std::string ToAnsi(const QString& text);
// True when every character has a Windows-1250 byte.
bool IsAnsi(const QString& text);
// Where the first character without a Windows-1250 byte starts in text, or
// -1 when every one has a byte.
qsizetype FirstNonAnsi(const QString& text);

QString FromPath(const std::string& bytes);
std::string ToPath(const QString& text);

} // namespace text
