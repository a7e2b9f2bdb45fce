// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a card is asked: which side of the item is the question, which the
// answer, and how the review log and the card's key name it. Every path that
// asks, records or looks up a card takes it from here.
#include <cstdint>
#include <string_view>

namespace drill {

class Direction {
public:
    // "Česky": the question is the Czech text, the answer the English; the
    // log writes "cs".
    static const Direction Czech;
    // "Anglicky": the question is the English text, the answer the Czech;
    // the log writes "en".
    static const Direction English;

    // The main window's language choice, the index of RG3 (1 "Anglicky",
    // anything else "Česky").
    static constexpr Direction OfLanguageChoice(int index) { return index == 1 ? English : Czech; }
    // The language asked as a flag: the review log's (storage::ReviewLine).
    static constexpr Direction OfEnglishAsked(bool englishAsked) { return englishAsked ? English : Czech; }
    constexpr bool EnglishAsked() const { return question_ == Side::English; }

    constexpr std::string_view QuestionOf(std::string_view english, std::string_view czech) const
    {
        return question_ == Side::English ? english : czech;
    }
    constexpr std::string_view AnswerOf(std::string_view english, std::string_view czech) const
    {
        return question_ == Side::English ? czech : english;
    }
    // The letter that tells the card's key (drill/ReviewHistory.h) this way
    // of asking from the other.
    constexpr char KeyLetter() const { return question_ == Side::English ? 'e' : 'c'; }
    // The other way round.
    constexpr Direction Reversed() const { return EnglishAsked() ? Czech : English; }

    friend constexpr bool operator==(Direction a, Direction b) { return a.question_ == b.question_; }

private:
    enum class Side : std::uint8_t { English, Czech };
    constexpr explicit Direction(Side question)
        : question_(question)
    {
    }
    Side question_;
};

inline constexpr Direction Direction::Czech{Direction::Side::Czech};
inline constexpr Direction Direction::English{Direction::Side::English};

} // namespace drill
