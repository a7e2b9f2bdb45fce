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
//
// A rename (the editor fixed an item's texts in place) hands the card of the
// old texts over to the new ones, in each direction, at its place in time:
// the new card goes on from the old one's state, and later answers build on
// it. The old card keeps its history too, since a copy of the item in
// another lesson may still hold the old texts. When the new texts have a card
// of their own already, the one answered on the later day is kept (on the
// same day the new card's own): a fix undone gets back its history with what
// was answered meanwhile.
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
    std::int64_t lastDay = 0; // the day of the answer that last changed the state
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

    // An empty history as of clock.Now(); Add answers, then Replay.
    explicit ReviewHistory(const Clock& clock);

    // Reads every reviews-*.tsv of the course folder (found as FindPath finds
    // it) and replays them. A log that cannot be read is passed over, as are
    // its invalid lines (storage::ReadReviewLog). An empty course name has no
    // history.
    static ReviewHistory Load(const std::string& course, const Clock& clock);

    // Keeps one answer for the replay; one timed after the clock's now is
    // ignored (a device whose clock runs ahead, or a hostile log).
    void Add(const storage::ReviewLine& answer);
    // Keeps one rename for the replay, in both directions; one timed after
    // the clock's now is ignored.
    void AddRename(const storage::RenameLine& rename);
    // Computes every card's state from the answers added so far, in time
    // order (answers of one second in the order added).
    void Replay();

    std::int64_t Today() const { return today_; }
    // True while no answer has been added (before the clock's now).
    bool Empty() const { return records_.size() == renames_.size(); }
    // The cards answered or named by a rename.
    std::size_t CardCount() const { return cards_.size(); }
    // The card of that key (see CardKey), or nullptr when it has no answer.
    const CardHistory* Find(const std::string& key) const;
    // Answers of the last kRecentDays days, the oldest first, today last.
    const std::array<DayAnswers, kRecentDays>& RecentAnswers() const { return recent_; }

private:
    struct Record {
        std::int64_t time;
        std::uint32_t card; // of a rename: its index in renames_
        std::uint8_t grade; // kRenameGrade for a rename
    };
    static constexpr std::uint8_t kRenameGrade = 0;
    struct Rename {
        std::uint32_t from;
        std::uint32_t to;
    };
    std::int64_t DayOf(std::int64_t utc);
    // The card of key, or the number of cards when it has none.
    std::uint32_t IndexOf(std::string_view key, std::size_t hash) const;
    // The card of key, made (with no answer) when it has none.
    std::uint32_t CardFor(std::string_view key);
    // The replay's step for a rename.
    void CarryOver(const Rename& rename);
    void Grow();

    const Clock& clock_;
    std::int64_t now_;
    std::int64_t today_;
    // Cards by key, open addressing: a slot holds part of the key's hash and
    // card + 1 (0 when free), and the keys lie end to end in one string. A
    // replay looks up every answer: one flat array is far quicker to search
    // than a node for each key.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t card = 0;
    };
    std::vector<Slot> slots_;
    std::string keyBytes_;
    std::vector<std::size_t> keyStart_{0}; // card c's key: [keyStart_[c], keyStart_[c + 1])
    std::vector<CardHistory> cards_;
    std::vector<Record> records_;
    std::vector<Rename> renames_;
    std::array<DayAnswers, kRecentDays> recent_{};
    std::string key_; // scratch
    // The offset of the last quarter hour asked, since the clock is slow to ask.
    std::int64_t offsetSlot_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset_ = 0;
};

} // namespace drill
