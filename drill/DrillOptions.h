// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window hands the drill window when it starts a drill: what
// to ask, in which course, and the language chosen. A change of the choice
// while the drill runs comes afterwards, as it happens (TForm3::SetLanguage).
#include "drill/Direction.h"
#include "drill/QuestionPool.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace drill {

struct DrillOptions {
    // The course, and unless cards are given, the lessons asked ("Test").
    // Answers are recorded into the course, marked items saved there.
    PoolOptions lessons;
    // The daily review: these cards, each with its own direction, the
    // first pass in this order.
    std::optional<std::vector<PoolItem>> cards;
    // The main window's language choice (RG3): the direction of every card
    // that has none of its own.
    Direction language = Direction::Czech;
    // Due cards the daily review leaves for another day, told when the
    // drill ends.
    std::int32_t remaining = 0;
};

} // namespace drill
