// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answers a course accepts for a question: the answer sides of every
// item of the course whose question side, asked the same way, is the same
// text ("pyrotechnic" and "pyrotechnical" for "pyrotechnický"). The check of
// one typed text against one answer stays drill::CheckAnswer's.
//
// Texts are lesson bytes (Windows-1250), compared as they stand.
#include "drill/Direction.h"
#include "storage/ItemTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drill {

class SiblingAnswers {
public:
    // None: every question accepts only its card's own answer.
    SiblingAnswers() = default;
    ~SiblingAnswers() = default;
    // Over these items (both kinds of lesson alike).
    explicit SiblingAnswers(storage::ItemTable items);
    // The index points into the items: it stays where it was made.
    SiblingAnswers(const SiblingAnswers&) = delete;
    SiblingAnswers& operator=(const SiblingAnswers&) = delete;

    // Every lesson of the course (storage::ListLessonFiles). A lesson that
    // cannot be read is passed over: its items are then accepted only as
    // their own cards' answers. Raises nothing but std::bad_alloc.
    static std::unique_ptr<const SiblingAnswers> Read(const std::string& course);

    // The answer sides of the items asked as direction whose question side
    // is question, in the order read; each text once. Valid while this
    // object lives.
    std::vector<std::string_view> AnswersTo(Direction direction, std::string_view question) const;

private:
    void Index();

    storage::ItemTable items_;
    std::unordered_multimap<std::string_view, std::size_t> byEnglish_;
    std::unordered_multimap<std::string_view, std::size_t> byCzech_;
};

} // namespace drill
