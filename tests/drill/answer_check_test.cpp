// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/AnswerCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

using drill::CheckAnswer;
using drill::TypedOutcome;

namespace {

// The Windows-1250 bytes of a UTF-8 text of ASCII and Czech letters, as the
// lesson files hold them.
std::string Ansi(const std::string& utf8)
{
    static const std::map<char32_t, unsigned char> kCzech = {{U'á', 0xE1}, {U'č', 0xE8}, {U'ď', 0xEF}, {U'é', 0xE9},
        {U'ě', 0xEC}, {U'í', 0xED}, {U'ň', 0xF2}, {U'ó', 0xF3}, {U'ř', 0xF8}, {U'š', 0x9A}, {U'ť', 0x9D}, {U'ú', 0xFA},
        {U'ů', 0xF9}, {U'ý', 0xFD}, {U'ž', 0x9E}, {U'Á', 0xC1}, {U'Č', 0xC8}, {U'Ď', 0xCF}, {U'É', 0xC9}, {U'Ě', 0xCC},
        {U'Í', 0xCD}, {U'Ň', 0xD2}, {U'Ó', 0xD3}, {U'Ř', 0xD8}, {U'Š', 0x8A}, {U'Ť', 0x8D}, {U'Ú', 0xDA}, {U'Ů', 0xD9},
        {U'Ý', 0xDD}, {U'Ž', 0x8E}};
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Czech letters are two bytes in UTF-8.
        const char32_t c = (char32_t(lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        bytes.push_back(static_cast<char>(kCzech.at(c)));
        i += 2;
    }
    return bytes;
}

// The differing flags as a line under the expected text: "^" under a
// differing letter.
std::string Marks(const drill::AnswerCheck& check)
{
    std::string marks;
    for (bool differs : check.differing)
        marks.push_back(differs ? '^' : ' ');
    const auto end = marks.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : marks.substr(0, end + 1);
}

const char* Name(TypedOutcome outcome)
{
    switch (outcome) {
    case TypedOutcome::Right:
        return "right";
    case TypedOutcome::Nearly:
        return "nearly";
    case TypedOutcome::Wrong:
        return "wrong";
    }
    return "?";
}

struct Case {
    const char* expected; // UTF-8 here, Windows-1250 when checked
    const char* typed;
    TypedOutcome outcome;
    const char* marks; // under the expected text, "^" for a differing letter; nullptr: not checked
};

const Case kCases[] = {
    // Ignored: case, spaces at the ends and inside, a final mark.
    {"dog", "dog", TypedOutcome::Right, ""},
    {"Dog.", "  dOG  ", TypedOutcome::Right, ""},
    {"to  be or not", "TO BE   OR NOT!", TypedOutcome::Right, ""},
    {"What?!", "what", TypedOutcome::Right, ""},
    {"ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY", "žluťoučký kůň úpěl ďábelské ódy", TypedOutcome::Right, ""},
    {"ŘÍŠE", "říše", TypedOutcome::Right, ""},
    {"", "", TypedOutcome::Right, ""},
    {"", "   ", TypedOutcome::Right, ""},
    // Alternatives: the whole text, or any one part.
    {"pes, psík", "psík", TypedOutcome::Right, ""},
    {"pes, psík", "pes", TypedOutcome::Right, ""},
    {"pes, psík", "pes, psík", TypedOutcome::Right, ""},
    {"pes/psík", "PSÍK", TypedOutcome::Right, ""},
    {"pes, psík", "pes psík", TypedOutcome::Nearly, nullptr},
    {"(to) go", "go", TypedOutcome::Right, ""},
    {"(to) go", "to go", TypedOutcome::Right, ""},
    {"(to) go, (to) leave", "leave", TypedOutcome::Right, ""},
    {"go(es)", "goes", TypedOutcome::Right, ""},
    {"go(es)", "go", TypedOutcome::Right, ""},
    {"(a, b) c", "a, b c", TypedOutcome::Right, ""},  // a comma inside parentheses does not split
    {"(to) go", "to", TypedOutcome::Wrong, "     ^"}, // closest: "go"
    // Nearly: diacritics only, at any length.
    {"kočka", "kocka", TypedOutcome::Nearly, "  ^"},
    {"dům", "dum", TypedOutcome::Nearly, " ^"},
    {"kočička", "kocicka", TypedOutcome::Nearly, "  ^ ^"},
    {"ŽLUŤOUČKÝ KŮŇ", "zlutoucky kun", TypedOutcome::Nearly, "^  ^  ^ ^  ^^"},
    {"pes, psík", "psik", TypedOutcome::Nearly, "       ^"},
    // Nearly: one edit in 5 letters or more.
    {"house", "hose", TypedOutcome::Nearly, "  ^"},
    {"house", "hoose", TypedOutcome::Nearly, "  ^"},
    {"house", "houes", TypedOutcome::Nearly, "   ^^"},
    {"house", "houses", TypedOutcome::Nearly, "    ^"},
    {"house", "xhouse", TypedOutcome::Nearly, "^"},
    {"thorough", "thorrough", TypedOutcome::Nearly, "    ^"},
    // Nearly: marks inside words left out, added or typed as spaces, with
    // diacritics aside; spaces alone are no mark.
    {"mother-in-law", "mother in law", TypedOutcome::Nearly, "      ^  ^"},
    {"mother-in-law", "motherinlaw", TypedOutcome::Nearly, "      ^  ^"},
    {"mother-in-law", "mothér in law", TypedOutcome::Nearly, nullptr},
    {"U.S.A.", "USA", TypedOutcome::Nearly, " ^ ^"},
    {"USA", "U.S.A.", TypedOutcome::Nearly, nullptr},
    {"don't", "dont", TypedOutcome::Nearly, "   ^"},
    {"pes, psík", "ps-ík", TypedOutcome::Nearly, nullptr},
    {"mother-in-law", "mother in low", TypedOutcome::Wrong, nullptr},
    {"a cat", "acat", TypedOutcome::Wrong, nullptr},
    // Wrong: shorter texts, two edits, a diacritic and an edit, nothing typed.
    {"pes", "pas", TypedOutcome::Wrong, " ^"},
    {"to go", "to og", TypedOutcome::Wrong, "   ^^"}, // four letters: spaces do not count
    {"house", "hoes", TypedOutcome::Wrong, "  ^^^"},
    {"kočka", "kockaa", TypedOutcome::Wrong, nullptr},
    {"thorough", "thorow", TypedOutcome::Wrong, nullptr},
    {"dog", "", TypedOutcome::Wrong, "^^^"},
    {"", "dog", TypedOutcome::Wrong, ""},
    {"dog", "cat", TypedOutcome::Wrong, "^^^"},
};

TEST(AnswerCheck, TableOfCases)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.expected) + " / " + c.typed);
        const drill::AnswerCheck check = CheckAnswer(Ansi(c.expected), Ansi(c.typed));
        EXPECT_STREQ(Name(check.outcome), Name(c.outcome));
        if (c.marks) {
            EXPECT_EQ(Marks(check), c.marks);
        }
        if (check.outcome != TypedOutcome::Right) {
            EXPECT_EQ(check.differing.size(), Ansi(c.expected).size());
        }
    }
}

// Text of n letters that never repeats a short stretch, so that an alignment
// cannot match it against itself shifted.
std::string LongText(std::size_t n)
{
    std::string text;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        text.push_back(static_cast<char>('a' + (x >> 16) % 26));
    }
    return text;
}

std::vector<std::size_t> Flagged(const drill::AnswerCheck& check)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < check.differing.size(); ++i)
        if (check.differing[i])
            at.push_back(i);
    return at;
}

TEST(AnswerCheck, LongTextsAreCheckedWholeAndShowTheirDifferences)
{
    const std::string expected = LongText(10'000);

    std::string changed = expected;
    changed[5000] = changed[5000] == 'q' ? 'r' : 'q';
    drill::AnswerCheck check = CheckAnswer(expected, changed);
    EXPECT_EQ(check.outcome, TypedOutcome::Nearly);
    EXPECT_EQ(Flagged(check), std::vector<std::size_t>{5000});

    std::string swapped = expected;
    std::swap(swapped[9000], swapped[9001]);
    if (swapped != expected) {
        check = CheckAnswer(expected, swapped);
        EXPECT_EQ(check.outcome, TypedOutcome::Nearly);
        EXPECT_EQ(Flagged(check), (std::vector<std::size_t>{9000, 9001}));
    }

    EXPECT_EQ(CheckAnswer(expected, expected.substr(1)).outcome, TypedOutcome::Nearly);
    EXPECT_EQ(CheckAnswer(expected, expected + "x").outcome, TypedOutcome::Nearly);
    EXPECT_EQ(CheckAnswer(expected, "x" + expected.substr(0, 9000) + expected.substr(9002)).outcome,
        TypedOutcome::Wrong);

    // Differences more than 1,000 letters apart: both ends are shown.
    std::string ends = expected;
    ends.front() = ends.front() == 'q' ? 'r' : 'q';
    ends.back() = ends.back() == 'q' ? 'r' : 'q';
    check = CheckAnswer(expected, ends);
    EXPECT_EQ(check.outcome, TypedOutcome::Wrong);
    EXPECT_EQ(Flagged(check), (std::vector<std::size_t>{0, 9999}));

    // Nothing alike: every letter differs, and only the first 1,000 go
    // through the table.
    check = CheckAnswer(std::string(10'000, 'a'), std::string(10'000, 'b'));
    EXPECT_EQ(check.outcome, TypedOutcome::Wrong);
    EXPECT_EQ(Flagged(check).size(), 10'000u);
    check = CheckAnswer(expected, "");
    EXPECT_EQ(Flagged(check).size(), 10'000u);
}

} // namespace
