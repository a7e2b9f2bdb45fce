// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking a typed answer against the answer side of an item: right, nearly
// right or wrong, and which letters of the expected text to show as differing.
//
// Texts are Windows-1250 bytes, as the lesson files hold them and the drill
// keeps them; every byte is one letter. The window converts what was typed
// with text::ToAnsi before it asks.
#include <cstddef>
#include <string_view>
#include <vector>

namespace drill {

enum class TypedOutcome {
    Right,  // as expected, give or take what is ignored
    Nearly, // only diacritics or marks inside words differ, or one edit in a text of 5 letters or more
    Wrong,
};

struct AnswerCheck {
    TypedOutcome outcome = TypedOutcome::Wrong;
    // One flag per byte of the expected text: true for a letter to show as
    // differing from what was typed. Empty when the answer is right.
    std::vector<bool> differing;
};

// Compares typed with expected.
//
// Ignored on both sides: letter case (Czech letters included), spaces at the
// ends, repeated spaces inside, and a final run of ".", "!" and "?".
// The expected text may offer alternatives: besides the whole text, any one
// of its parts separated by "," or "/" (outside parentheses) is accepted, and
// a part in parentheses is optional: "(to) go" accepts "go" and "to go" (the
// first four groups of a part are optional each; later ones are kept).
//
// Nearly right: the typed text differs from one alternative in diacritics
// only ("kocka" for "kočka"); or in the marks that stand inside words
// (hyphens, full stops, apostrophes and dashes) left out, added or written
// as spaces ("mother in law" for "mother-in-law", "USA" for "U.S.A."), with
// diacritics aside and at least one such mark involved; or, when that
// alternative has 5 letters or more (spaces not counted), by one edit: one
// letter added, left out or changed, or two neighbours swapped
// (Damerau-Levenshtein distance 1).
//
// The differing letters come from an alignment by the same edit distance
// with the alternative that matched (or, for a wrong answer, the closest
// one), mapped back onto the expected text: a letter changed, left out or
// swapped is flagged; where a letter was added, its neighbour in the
// expected text is. The alignment compares letter by letter at most the
// first 1,000 letters after the common beginning, and the rest position by
// position, so long texts cost linear time; the outcome is exact at any
// length.
AnswerCheck CheckAnswer(std::string_view expected, std::string_view typed);

// Windows-1250 letter folding, as CheckAnswer uses it: the lower-case form of
// a byte, and its lower-case form without diacritics ("Č" -> "c", "ů" -> "u").
unsigned char FoldCase(unsigned char c);
unsigned char FoldDiacritics(unsigned char c);

} // namespace drill
