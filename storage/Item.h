// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace storage {

// One line of a lesson: its English and its Czech text, as bytes.
struct Item {
    std::string english;
    std::string czech;
    bool operator==(const Item&) const = default;
};

} // namespace storage
