// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/SiblingAnswers.h"

#include "storage/LessonList.h"
#include "storage/StorageError.h"

#include <algorithm>
#include <utility>

namespace drill {

SiblingAnswers::SiblingAnswers(storage::ItemTable items)
    : items_(std::move(items))
{
    // Index runs after items_ has been moved in, because both maps hold string_views into items_;
    // this is why copying is deleted.
    Index();
}

std::unique_ptr<const SiblingAnswers> SiblingAnswers::Read(const std::string& course)
{
    storage::ItemTable items;
    for (const storage::LessonFile& file : storage::ListLessonFiles(course)) {
        try {
            // A StorageError from one lesson is caught here, so the remaining lessons are still
            // read into the same table.
            storage::ReadLessonItems(file.path, items);
        } catch (const storage::StorageError&) {
            // The drill goes on with what could be read.
        }
    }
    return std::make_unique<const SiblingAnswers>(std::move(items));
}

void SiblingAnswers::Index()
{
    // Reserving the item count up front limits rehashing while both maps are filled.
    byEnglish_.reserve(items_.size());
    byCzech_.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // A multimap keeps every row with the same question text, so two rows with Czech
        // "pyrotechnický" both stay under that key.
        byEnglish_.emplace(items_.English(i), i);
        byCzech_.emplace(items_.Czech(i), i);
    }
}

std::vector<std::string_view> SiblingAnswers::AnswersTo(Direction direction, std::string_view question) const
{
    // The index follows the side that is asked: an English question is looked up in byEnglish_.
    const auto& index = direction.EnglishAsked() ? byEnglish_ : byCzech_;
    std::vector<std::size_t> rows;
    const auto [from, to] = index.equal_range(question);
    for (auto it = from; it != to; ++it)
        rows.push_back(it->second);
    // equal_range yields rows in no fixed order; sorting gives read order, so rows 7 and 3 give
    // row 3's answer first.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string_view> answers;
    for (const std::size_t row : rows) {
        const std::string_view answer = direction.AnswerOf(items_.English(row), items_.Czech(row));
        // An answer text already taken from an earlier row is not added again.
        if (std::find(answers.begin(), answers.end(), answer) == answers.end())
            answers.push_back(answer);
    }
    return answers;
}

} // namespace drill
