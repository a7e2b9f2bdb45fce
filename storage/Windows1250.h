// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lesson bytes (Windows-1250) as UTF-8, without Qt: the review logs keep the
// lesson texts in UTF-8, and the drill layer that writes and matches them
// has no Qt. The five bytes Windows-1250 leaves undefined become the C1
// control characters of the same value, so no two texts meet in one.
#include <string>
#include <string_view>

namespace storage {

// Appends text, read as Windows-1250, to out in UTF-8.
void AppendUtf8(std::string& out, std::string_view windows1250);
std::string ToUtf8(std::string_view windows1250);

} // namespace storage
