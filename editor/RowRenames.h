// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which rows of a corrected lesson had their texts changed in place (a typo
// fixed), so that their history goes with them to the new texts.
//
// A row counts as changed in place only when the lesson kept its shape: the
// rows from row 1 down hold as many complete items as the lesson had, at the
// same places, and the rows below them are empty. Of the rows whose English
// or Czech text (or both) then differs, one whose new texts another row of
// the old lesson held, or whose old texts another row of the new one holds,
// was moved or copied rather than fixed, and is left out. A row added,
// deleted or emptied anywhere leaves every row out.
#include "storage/ItemTable.h"
#include "storage/LessonRows.h"

#include <string>
#include <vector>

namespace editor {

// Texts as bytes as they stand (Windows-1250), as in the lesson files.
struct RowRename {
    std::string oldEnglish;
    std::string oldCzech;
    std::string newEnglish;
    std::string newCzech;
    bool operator==(const RowRename&) const = default;
};

// before: the lesson's items as they were on disk; rows: the rows saved over
// them. The renames in row order.
std::vector<RowRename> FindRenames(const storage::ItemTable& before, const storage::LessonRows& rows);

} // namespace editor
