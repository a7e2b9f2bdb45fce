// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RowRenames.h"

#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace editor {

namespace {

// Gets the whole text of one side of row i. It uses the view rows.Held gives when there is one,
// and otherwise joins the pieces rows.Text passes to the callback.
std::string RowText(const storage::LessonRows& rows, std::size_t i, bool english)
{
    if (const std::optional<std::string_view> held = rows.Held(i, english))
        return std::string(*held);
    std::string text;
    rows.Text(i, english, [&text](std::string_view piece) { text += piece; });
    return text;
}

// One string for a pair of texts; the English text's length first, so no
// two pairs join into one key.
std::string PairKey(std::string_view english, std::string_view czech)
{
    // English "ab" with Czech "c" gives "2:abc", while English "a" with Czech "bc" gives "1:abc".
    std::string key = std::to_string(english.size());
    key += ':';
    key += english;
    key += czech;
    return key;
}

} // namespace

std::vector<RowRename> FindRenames(const storage::ItemTable& before, const storage::LessonRows& rows)
{
    const std::size_t count = before.size();
    // Fewer rows than old items means a row was deleted, and then no row counts as renamed.
    if (rows.size() < count)
        return {};
    // Any row past the old count whose English or Czech outline has a nonzero size is an added
    // row, and it cancels every rename.
    for (std::size_t i = count; i < rows.size(); ++i)
        if (storage::OutlineOf(rows, i, true).size != 0 || storage::OutlineOf(rows, i, false).size != 0)
            return {};

    std::vector<RowRename> changed;
    for (std::size_t i = 0; i < count; ++i) {
        std::string english = RowText(rows, i, true);
        std::string czech = RowText(rows, i, false);
        if (english.empty() || czech.empty())
            return {}; // the row is not saved, and the rows below it move up
        // Each row is compared with the old item at the same index. A row matching it on both
        // sides is skipped.
        if (english != before.English(i) || czech != before.Czech(i))
            changed.push_back(RowRename{std::string(before.English(i)), std::string(before.Czech(i)),
                std::move(english), std::move(czech)});
    }
    // Nothing changed, so the key sets below are not built.
    if (changed.empty())
        return changed;

    // Moved or copied rows: texts found on the other side in another row.
    std::unordered_set<std::string> oldTexts;
    std::unordered_set<std::string> newTexts;
    for (const RowRename& row : changed) {
        oldTexts.insert(PairKey(row.oldEnglish, row.oldCzech));
        newTexts.insert(PairKey(row.newEnglish, row.newCzech));
    }
    std::unordered_set<std::string> newFoundBefore;
    // Collects the new pairs of changed rows that some old item held. Since a changed row's pair
    // differs from its own old one, the match is always in another row.
    for (std::size_t i = 0; i < count; ++i)
        if (std::string key = PairKey(before.English(i), before.Czech(i)); newTexts.contains(key))
            newFoundBefore.insert(std::move(key));
    std::unordered_set<std::string> oldFoundAfter;
    // Collects the old pairs of changed rows that some row holds now. For example, swapping rows 2
    // and 3 puts both rows in both sets, so neither is kept.
    for (std::size_t i = 0; i < count; ++i)
        if (std::string key = PairKey(RowText(rows, i, true), RowText(rows, i, false)); oldTexts.contains(key))
            oldFoundAfter.insert(std::move(key));

    std::vector<RowRename> renames;
    // Keeps the order of changed, which is row order. A row is kept only when neither of its pairs
    // was found elsewhere.
    for (RowRename& row : changed)
        if (!newFoundBefore.contains(PairKey(row.newEnglish, row.newCzech))
            && !oldFoundAfter.contains(PairKey(row.oldEnglish, row.oldCzech)))
            renames.push_back(std::move(row));
    return renames;
}

} // namespace editor
