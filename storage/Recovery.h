// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reads of the storage library found of in-place saves that were
// killed and could not be completed, for the windows to tell the user.
#include <string>
#include <vector>

namespace storage {

// A journal that was not applied because the file it was made for is no
// longer as the killed save left it (written since, replaced, or another file
// on the same number), and whose old text was kept in a file of its own.
struct SetAsideJournal {
    std::string file; // the file that was read, as its path was given
    std::string kept; // the file that holds the text from before the interrupted save
    // The file that holds the text the interrupted save was writing; empty
    // where the journal held none that could be read.
    std::string interrupted;
};

// The journals set aside since the last call, each reported once, oldest
// first. Any thread.
std::vector<SetAsideJournal> TakeSetAsideJournals();

} // namespace storage
