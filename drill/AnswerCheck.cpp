// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/AnswerCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace drill {

namespace {

// --- Windows-1250 letters

struct FoldTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> bare{};
};

const FoldTables& Tables()
{
    static const FoldTables tables = [] {
        FoldTables t;
        for (int c = 0; c < 256; ++c)
            t.lower[c] = static_cast<unsigned char>(c);
        for (int c = 'A'; c <= 'Z'; ++c)
            t.lower[c] = static_cast<unsigned char>(c + 0x20);
        // Š Ś Ť Ž Ź, Ł Ą Ş Ż Ľ.
        const std::pair<int, int> pairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
            {0xA3, 0xB3}, {0xA5, 0xB9}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xBC, 0xBE}};
        for (const auto& [upper, lower] : pairs)
            t.lower[upper] = static_cast<unsigned char>(lower);
        // Ŕ Á Â Ă Ä Ĺ Ć Ç Č É Ę Ë Ě Í Î Ď Đ Ń Ň Ó Ô Ő Ö, Ř Ů Ú Ű Ü Ý Ţ; 0xD7 is "×".
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                t.lower[c] = static_cast<unsigned char>(c + 0x20);

        t.bare = t.lower;
        // The lower-case letters with diacritics and their bare letters.
        const std::pair<int, char> bare[] = {{0x9A, 's'}, {0x9C, 's'}, {0x9D, 't'}, {0x9E, 'z'}, {0x9F, 'z'},
            {0xB3, 'l'}, {0xB9, 'a'}, {0xBA, 's'}, {0xBE, 'l'}, {0xBF, 'z'}, {0xE0, 'r'}, {0xE1, 'a'}, {0xE2, 'a'},
            {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'l'}, {0xE6, 'c'}, {0xE7, 'c'}, {0xE8, 'c'}, {0xE9, 'e'}, {0xEA, 'e'},
            {0xEB, 'e'}, {0xEC, 'e'}, {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'd'}, {0xF0, 'd'}, {0xF1, 'n'}, {0xF2, 'n'},
            {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'}, {0xF6, 'o'}, {0xF8, 'r'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'},
            {0xFC, 'u'}, {0xFD, 'y'}, {0xFE, 't'}};
        for (const auto& [letter, plain] : bare)
            t.bare[letter] = static_cast<unsigned char>(plain);
        for (int c = 0; c < 256; ++c)
            t.bare[c] = t.bare[t.lower[c]];
        return t;
    }();
    return tables;
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == 0xA0; // 0xA0: no-break space
}

bool IsFinalMark(unsigned char c)
{
    return c == '.' || c == '!' || c == '?';
}

// --- Normal form

// A text as it is compared: lower case, single spaces inside, none at the
// ends, no final ".", "!" or "?". at[k] is where letter k stands in the text
// it came from.
struct Normal {
    std::string letters;
    std::vector<std::uint32_t> at;

    void Add(unsigned char c, std::uint32_t where)
    {
        if (IsSpace(c)) {
            if (letters.empty() || letters.back() == ' ')
                return;
            c = ' ';
        } else {
            c = FoldCase(c);
        }
        letters.push_back(static_cast<char>(c));
        at.push_back(where);
    }
    void Finish()
    {
        while (!letters.empty() && (letters.back() == ' ' || IsFinalMark(static_cast<unsigned char>(letters.back())))) {
            letters.pop_back();
            at.pop_back();
        }
    }
    std::size_t Letters() const
    {
        return letters.size() - static_cast<std::size_t>(std::count(letters.begin(), letters.end(), ' '));
    }
};

Normal NormalOf(std::string_view text)
{
    Normal normal;
    normal.letters.reserve(text.size());
    normal.at.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        normal.Add(static_cast<unsigned char>(text[i]), static_cast<std::uint32_t>(i));
    normal.Finish();
    return normal;
}

bool SameWithoutDiacritics(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldDiacritics(static_cast<unsigned char>(a[i])) != FoldDiacritics(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Marks that may stand inside a word: hyphen, full stop, apostrophes (also
// the typographic ones of Windows-1250) and dashes.
bool IsWordMark(unsigned char c)
{
    return c == '-' || c == '.' || c == '\'' || c == '`' || c == 0x91 || c == 0x92 || c == 0x96 || c == 0x97;
}

// The letters without word marks and spaces, folded to bare letters; the
// number of marks left out is added to marks.
std::string Unmarked(std::string_view letters, std::size_t& marks)
{
    std::string bare;
    bare.reserve(letters.size());
    for (const char c : letters) {
        const auto u = static_cast<unsigned char>(c);
        if (IsWordMark(u))
            ++marks;
        else if (u != ' ')
            bare.push_back(static_cast<char>(FoldDiacritics(u)));
    }
    return bare;
}

// The same letters when word marks are left out or written as spaces
// ("mother in law" for "mother-in-law", "USA" for "U.S.A."), diacritics
// aside. Spaces alone do not count: "a cat" is not "acat".
bool SameButWordMarks(std::string_view a, std::string_view b)
{
    std::size_t marks = 0;
    return Unmarked(a, marks) == Unmarked(b, marks) && marks > 0;
}

// Damerau-Levenshtein distance of at most 1, in linear time.
bool WithinOneEdit(std::string_view a, std::string_view b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    std::size_t p = 0;
    while (p < b.size() && a[p] == b[p])
        ++p;
    if (p == b.size())
        return true; // equal, or one letter added at the end
    if (a.size() != b.size())
        return a.substr(p + 1) == b.substr(p);
    if (a.substr(p + 1) == b.substr(p + 1))
        return true; // one letter changed
    return p + 1 < a.size() && a[p] == b[p + 1] && a[p + 1] == b[p] && a.substr(p + 2) == b.substr(p + 2);
}

// --- Alignment

constexpr std::size_t kAlignedLetters = 1000;

struct Alignment {
    std::size_t distance = 0;
    std::vector<bool> marks; // one per letter of a
};

// Aligns the expected letters a with the typed letters b by the restricted
// Damerau-Levenshtein distance (neighbours swapped once). The common
// beginning and end are matched as they are; of what lies between, the
// first kAlignedLetters of each side go through the full table and the rest
// is compared position by position.
Alignment Align(std::string_view a, std::string_view b)
{
    Alignment result;
    result.marks.assign(a.size(), false);
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::size_t p = 0;
    while (p < n && p < m && a[p] == b[p])
        ++p;
    std::size_t s = 0;
    while (s < n - p && s < m - p && a[n - 1 - s] == b[m - 1 - s])
        ++s;
    const std::string_view ma = a.substr(p, n - p - s);
    const std::string_view mb = b.substr(p, m - p - s);

    // A typed letter that stands where the expected text has none shows on
    // its neighbour: the letter after it, or the last one at the end.
    const auto markAddedAt = [&](std::size_t i) {
        if (n == 0)
            return;
        result.marks[std::min(p + i, n - 1)] = true;
    };

    const std::size_t ka = std::min(ma.size(), kAlignedLetters);
    const std::size_t kb = std::min(mb.size(), kAlignedLetters);
    const std::size_t width = kb + 1;
    std::vector<std::uint16_t> d((ka + 1) * width);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return d[i * width + j]; };
    for (std::size_t i = 0; i <= ka; ++i)
        at(i, 0) = static_cast<std::uint16_t>(i);
    for (std::size_t j = 0; j <= kb; ++j)
        at(0, j) = static_cast<std::uint16_t>(j);
    for (std::size_t i = 1; i <= ka; ++i) {
        for (std::size_t j = 1; j <= kb; ++j) {
            const int same = ma[i - 1] == mb[j - 1] ? 0 : 1;
            int best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + same});
            if (i > 1 && j > 1 && ma[i - 1] == mb[j - 2] && ma[i - 2] == mb[j - 1])
                best = std::min(best, at(i - 2, j - 2) + 1);
            at(i, j) = static_cast<std::uint16_t>(best);
        }
    }
    result.distance = at(ka, kb);

    std::size_t i = ka;
    std::size_t j = kb;
    while (i > 0 || j > 0) {
        const int here = at(i, j);
        if (i > 0 && j > 0 && ma[i - 1] == mb[j - 1] && here == at(i - 1, j - 1)) {
            --i, --j;
        } else if (i > 1 && j > 1 && ma[i - 1] == mb[j - 2] && ma[i - 2] == mb[j - 1] && here == at(i - 2, j - 2) + 1) {
            result.marks[p + i - 1] = result.marks[p + i - 2] = true;
            i -= 2, j -= 2;
        } else if (i > 0 && j > 0 && here == at(i - 1, j - 1) + 1) {
            result.marks[p + i - 1] = true;
            --i, --j;
        } else if (i > 0 && here == at(i - 1, j) + 1) {
            result.marks[p + i - 1] = true;
            --i;
        } else {
            markAddedAt(i);
            --j;
        }
    }

    // Beyond the table: position by position.
    for (std::size_t k = ka; k < ma.size(); ++k) {
        const std::size_t l = kb + (k - ka);
        if (l >= mb.size() || ma[k] != mb[l]) {
            result.marks[p + k] = true;
            ++result.distance;
        }
    }
    if (mb.size() - kb > ma.size() - ka) {
        result.distance += (mb.size() - kb) - (ma.size() - ka);
        markAddedAt(ma.size());
    }
    return result;
}

// --- Alternatives

// The parts of a text that may stand alone: the text itself and, when it has
// any "," or "/" outside parentheses, each piece between them.
std::vector<std::pair<std::size_t, std::size_t>> Parts(std::string_view text)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts{{0, text.size()}};
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && (c == ',' || c == '/')) {
            pieces.emplace_back(from, i);
            from = i + 1;
        }
    }
    if (!pieces.empty()) {
        pieces.emplace_back(from, text.size());
        parts.insert(parts.end(), pieces.begin(), pieces.end());
    }
    return parts;
}

constexpr std::size_t kOptionalGroups = 4;

// The readings of one part: each of its first kOptionalGroups groups in
// parentheses left out or kept (without its parentheses). Calls visit with
// each reading's normal form until visit returns false.
template <typename Visit> bool ForEachReading(std::string_view text, std::size_t begin, std::size_t end, Visit&& visit)
{
    // Parentheses that pair up are never letters; a top-level pair is a
    // group that may be left out.
    std::vector<bool> paren(end - begin, false);
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::vector<std::size_t> open;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')' && !open.empty()) {
            const std::size_t from = open.back();
            open.pop_back();
            paren[from - begin] = paren[i - begin] = true;
            if (open.empty())
                groups.emplace_back(from, i);
        }
    }
    const std::size_t optional = std::min(groups.size(), kOptionalGroups);
    for (std::uint32_t kept = (1u << optional) - 1;; --kept) {
        Normal normal;
        std::size_t group = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (group < optional && i == groups[group].first) {
                const bool keep = (kept >> group & 1u) != 0;
                if (!keep) {
                    i = groups[group].second;
                    ++group;
                    normal.Add(' ', static_cast<std::uint32_t>(i)); // "go(es)" never runs into what follows
                    continue;
                }
                ++group;
            }
            if (!paren[i - begin])
                normal.Add(static_cast<unsigned char>(text[i]), static_cast<std::uint32_t>(i));
        }
        normal.Finish();
        // A dropped group at the start leaves no space in front.
        if (!normal.letters.empty() && normal.letters.front() == ' ') {
            normal.letters.erase(0, 1);
            normal.at.erase(normal.at.begin());
        }
        if (!visit(normal))
            return false;
        if (kept == 0)
            return true;
    }
}

// Alignments of wrong answers with their alternatives stop once this many
// table cells have been filled; at least one is always made.
constexpr std::size_t kAlignmentBudget = 4'000'000;

} // namespace

unsigned char FoldCase(unsigned char c)
{
    return Tables().lower[c];
}

unsigned char FoldDiacritics(unsigned char c)
{
    return Tables().bare[c];
}

AnswerCheck CheckAnswer(std::string_view expected, std::string_view typed)
{
    const Normal answer = NormalOf(typed);
    const std::string_view typedLetters = answer.letters;

    TypedOutcome outcome = TypedOutcome::Wrong;
    Normal chosen;
    Alignment chosenAlignment;
    bool aligned = false;
    std::size_t budget = kAlignmentBudget;

    for (const auto& [begin, end] : Parts(expected)) {
        const bool more = ForEachReading(expected, begin, end, [&](Normal& reading) {
            const std::string_view letters = reading.letters;
            if (letters == typedLetters) {
                outcome = TypedOutcome::Right;
                return false;
            }
            if (outcome == TypedOutcome::Nearly)
                return true; // only a right reading can do better
            if (SameWithoutDiacritics(letters, typedLetters)
                || (reading.Letters() >= 5 && WithinOneEdit(letters, typedLetters))
                || SameButWordMarks(letters, typedLetters)) {
                outcome = TypedOutcome::Nearly;
                chosen = std::move(reading);
                aligned = false;
                return true;
            }
            // Wrong so far: keep the closest reading for the display.
            const std::size_t cells = (std::min(letters.size(), kAlignedLetters) + 1)
                * (std::min(typedLetters.size(), kAlignedLetters) + 1);
            if (aligned && cells > budget)
                return true;
            budget -= std::min(budget, cells);
            Alignment alignment = Align(letters, typedLetters);
            if (!aligned || alignment.distance < chosenAlignment.distance) {
                chosenAlignment = std::move(alignment);
                chosen = std::move(reading);
                aligned = true;
            }
            return true;
        });
        if (!more)
            break;
    }

    AnswerCheck check;
    check.outcome = outcome;
    if (outcome == TypedOutcome::Right)
        return check;
    if (!aligned)
        chosenAlignment = Align(chosen.letters, typedLetters);
    check.differing.assign(expected.size(), false);
    for (std::size_t k = 0; k < chosen.letters.size(); ++k)
        if (chosenAlignment.marks[k])
            check.differing[chosen.at[k]] = true;
    return check;
}

} // namespace drill
