// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory state of every card of a course, computed afresh from its
// review logs (storage/ReviewLog.h): every device's answers in time order,
// replayed with FSRS (drill/Fsrs.h). Nothing else keeps a state that could
// disagree with the logs.
//
// A card is one item asked one way: (kind, direction, English, Czech).
// Only the first answer of a card on a learning day (Clock.h) changes its
// state; later ones that day are counted, not scheduled. A card is due on
// the day its interval ends.
#include "drill/Clock.h"
#include "drill/DrillSession.h"
#include "drill/Fsrs.h"
#include "storage/ReviewLog.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace drill {

// The key a card is found by; texts are UTF-8 (storage::ToUtf8 of lesson
// bytes). AppendCardKey builds it into key, replacing what key held.
void AppendCardKey(std::string& key, storage::LessonKind kind, Direction direction, std::string_view english,
    std::string_view czech);
std::string CardKey(storage::LessonKind kind, Direction direction, std::string_view english, std::string_view czech);

struct CardHistory {
    fsrs::Memory memory;
    std::int64_t firstDay = 0; // the day of its first answer
    std::int64_t lastDay = 0;  // the day of the answer that last changed the state
    std::int64_t dueDay = 0;
    std::int64_t lastForgottenDay = std::numeric_limits<std::int64_t>::min(); // of the last grade 1
    std::int32_t answers = 0;

    // Retrievability on that day.
    double RetrievabilityOn(std::int64_t day) const { return fsrs::Retrievability(memory, day - lastDay); }
};

// Answers of one day, every one counted (same-day repeats too).
struct DayAnswers {
    std::int32_t remembered = 0; // grade 2 to 4
    std::int32_t forgotten = 0;  // grade 1
};

class ReviewHistory {
public:
    static constexpr int kRecentDays = 30;

    // An empty history as of clock.Now(); Add answers, then Replay. Each
    // history hashes its cards with a seed of its own, drawn at random, so
    // that no log can be made to put its cards in one slot of the table.
    explicit ReviewHistory(const Clock& clock);

    // Reads every reviews-*.tsv of the course folder (found as FindPath finds
    // it) and replays them. A log that cannot be read is passed over, as are
    // its invalid lines (storage::ReadReviewLog). An empty course name has no
    // history.
    static ReviewHistory Load(const std::string& course, const Clock& clock);

    // Keeps one answer for the replay. One timed after the clock's now (a
    // device whose clock runs ahead, or a hostile log) counts only once the
    // clock has reached it (Update).
    void Add(const storage::ReviewLine& answer);
    // Keeps a fix of an item's texts (both its cards) for the replay: at
    // its time, the card of the new texts takes the state of the old one,
    // unless it was answered on a later day itself. The old card keeps its
    // state (a copy of the item elsewhere may still have the old texts). A
    // fix dated after the clock's now is passed over.
    void AddRename(const storage::RenameLine& rename);
    // Computes every card's state from the answers added so far, in time
    // order (a card's answers of one second by grade, the lowest first, so
    // the order the logs are read in does not matter). Answers equal in
    // time, card and grade are one answer (a log and its copy made by a
    // synchronising program).
    void Replay();
    // Takes the clock's now afresh and brings the states up to the answers
    // added since: when they all come after every answer replayed and the
    // learning day is the same, only they are replayed, onto the states as
    // they stand; else everything is, as Replay does. The result equals
    // Replay's either way.
    void Update();
    // False when Update would change the states with no answer added: the
    // clock's learning day is another, or an answer kept for later is due.
    bool UpToDate() const;

    std::int64_t Today() const { return today_; }
    // True while no answer has been added (before the clock's now).
    bool Empty() const { return records_.size() == renames_.size(); }
    std::size_t CardCount() const { return cards_.size(); }
    // How many answers the replay counted (each answer once).
    std::size_t AnswerCount() const { return records_.size() - renames_.size(); }
    // The card asked that way, or nullptr when it has no answer. Texts are
    // UTF-8, as in the logs.
    const CardHistory* Find(storage::LessonKind kind, Direction direction, std::string_view english,
        std::string_view czech) const;
    // The card of that key (see CardKey), or nullptr when it has no answer.
    const CardHistory* Find(const std::string& key) const;
    // Answers of the last kRecentDays days, the oldest first, today last.
    const std::array<DayAnswers, kRecentDays>& RecentAnswers() const { return recent_; }
    // The seed of the card table's hash.
    std::uint64_t Seed() const { return seed_; }

private:
    struct Record {
        std::int64_t time;
        std::uint32_t card; // for a rename, its place in renames_
        std::uint8_t grade; // kRenameGrade for a rename
    };
    static constexpr std::uint8_t kRenameGrade = 0;
    struct Rename {
        std::uint32_t from;
        std::uint32_t to;
    };
    // Cards by their fields, open addressing: a slot holds the high half of
    // the fields' hash, card + 1 (0 when free) and the two texts' lengths;
    // the bytes are compared only when all of these match. The cards' fields
    // lie end to end in one string (kind and direction in one byte, then the
    // two texts); the slot says where, so a lookup reads two places only. A replay looks up every answer: one flat
    // array is far quicker to search than a node for each key, and no key is built.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t card = 0;
        std::uint32_t englishSize = 0;
        std::uint32_t czechSize = 0;
        std::size_t fields = 0; // where the card's fields start in fieldBytes_
    };
    std::uint64_t Hash(unsigned char shape, std::string_view english, std::string_view czech) const;
    // The card of those fields, or the number of cards when it has none.
    std::uint32_t IndexOf(unsigned char shape, std::string_view english, std::string_view czech,
        std::uint64_t hash) const;
    // The card of those fields, made (with no answer) when it has none.
    std::uint32_t CardFor(unsigned char shape, std::string_view english, std::string_view czech);
    // The replay's step for a rename.
    void CarryOver(const Rename& rename);
    void Grow();
    std::int64_t DayOf(std::int64_t utc);
    // Sorts records_ from first on by time (stably), drops repeats of one
    // answer there and replays them onto the cards' states.
    void ReplayFrom(std::size_t first);

    const Clock& clock_;
    std::int64_t now_;
    std::int64_t today_;
    std::uint64_t seed_;
    std::vector<Slot> slots_;
    std::string fieldBytes_;
    std::vector<CardHistory> cards_;
    std::vector<Record> records_;
    std::vector<Rename> renames_; // each of them in records_
    std::size_t replayed_ = 0;    // records_ before this are replayed
    std::vector<Record> later_;   // after the clock's now, not yet counted
    std::int64_t lastTime_ = 0;   // of the last answer replayed
    std::array<DayAnswers, kRecentDays> recent_{};
    // The offset of the last quarter hour asked, since the clock is slow to ask.
    std::int64_t offsetSlot_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset_ = 0;
};

// Hands what a log reader finds to a history: answers to Add, renames to
// AddRename.
class HistoryFiller final : public storage::ReviewLineSink {
public:
    explicit HistoryFiller(ReviewHistory& history)
        : history_(history)
    {
    }
    void Take(const storage::ReviewLine& answer) override { history_.Add(answer); }
    void TakeRename(const storage::RenameLine& rename) override { history_.AddRename(rename); }

private:
    ReviewHistory& history_;
};

} // namespace drill
