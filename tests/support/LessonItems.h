// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lesson as a list of separate items: what tests and fuzzers compare
// against. The program reads lessons into a storage::ItemTable.
#include "storage/FileStamp.h"
#include "storage/Item.h"
#include "storage/ItemTable.h"
#include "storage/LessonFiles.h"

#include <string>
#include <vector>

namespace testsupport {

// storage::ReadLessonItems into a fresh table, as items; raises as it does.
inline std::vector<storage::Item> ReadLessonItems(const std::string& path, storage::FileStamp* stamp = nullptr)
{
    storage::ItemTable table;
    storage::ReadLessonItems(path, table, stamp);
    return table.ToItems();
}

} // namespace testsupport
