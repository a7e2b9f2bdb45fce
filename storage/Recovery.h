// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reads of the storage library found of in-place saves that were
// killed and could not be completed, for the windows to tell the user.
#include <string>
#include <vector>

namespace storage {

// A journal that was not applied because the file it was made for is no
// longer as the killed save left it (written since, replaced, or another file
// on the same number), or because the journal itself is damaged; the file
// kept its bytes, and what the journal held was kept in files of its own.
struct SetAsideJournal {
    std::string file; // the file that was read, as its path was given
    // The file that holds the text from before the interrupted save; empty
    // where the journal held none whose checksum holds.
    std::string kept;
    // The file that holds the text the interrupted save was writing; empty
    // where the journal held none whose checksum holds.
    std::string interrupted;
    // The journal was damaged (a checksum that does not hold, a part cut
    // off, a header that cannot be read): the file was kept as it is for
    // that reason, whatever it looks like.
    bool damaged = false;
    // Where kept is empty (a damaged journal whose old text cannot be
    // trusted): the file that holds the journal's bytes as they were.
    std::string damagedCopy;
};

// The journals set aside since the last call, each reported once, oldest
// first. Any thread.
std::vector<SetAsideJournal> TakeSetAsideJournals();

} // namespace storage
