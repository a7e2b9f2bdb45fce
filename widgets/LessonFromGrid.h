// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lesson typed into the editor's grid, back to the bytes it is stored in.
#include "storage/ItemTable.h"

class TStringAlignGrid;

namespace widgets {

// Rows firstRow .. RowCount-1 of a two-column grid as Windows-1250 items
// (English, Czech). A cell still showing a LessonTexts text gives its bytes
// unchanged; the others are converted straight into the table.
storage::ItemTable LessonFromGrid(const TStringAlignGrid& grid, int firstRow);

} // namespace widgets
