// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of an in-place save, and what a later read does with one that
// a killed save left behind. Internal to the storage library.
#include "storage/FileIoDetail.h"
#include "storage/PathLookup.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace storage::fileio {

// Where journals might lie, for many reads: the journal names of each folder
// read from, and those of JournalFolder(), each folder listed once. A journal
// made after its folder was listed is not seen; a lesson that is a symbolic
// link is looked at one by one, as without a scan.
class JournalScan {
public:
    JournalScan();
    ~JournalScan();
    JournalScan(const JournalScan&) = delete;
    JournalScan& operator=(const JournalScan&) = delete;

    struct Look {
        bool beside = false; // a journal of its name lies beside the file
        bool far = false;    // one of its device and inode lies in JournalFolder()
        bool oneByOne = false;
    };
    Look LookFor(const std::string& path, const struct stat& st);

    // Lists the folders of paths and JournalFolder() now. True when none of
    // them holds a journal or an entry that may be a symbolic link: then
    // LookFor for those paths only reads what was listed, and may be called
    // from several threads at once.
    bool Prepare(const std::vector<std::string>& paths);

    // Takes the listing of folder (as SplitPath gives a file's folder) from
    // a listing made already, instead of listing it again.
    void Take(const std::string& folder, const std::vector<FolderEntry>& listing);

private:
    struct Folder {
        std::unordered_set<std::string> journals;
        std::unordered_set<std::string> maybeLinks;
    };
    const Folder& Listed(const std::string& folder);
    static Folder Sorted(const std::vector<FolderEntry>& listing);
    const std::unordered_set<std::string>& Far();

    std::unordered_map<std::string, Folder> folders_;
    std::unique_ptr<std::unordered_set<std::string>> far_;
};

namespace detail {

// Keeps the old bytes of the file open at fd (st, its name target) and the new
// bytes in a journal, flushed to disk, and returns the journal's path: beside
// the file, or in JournalFolder() where its folder takes no new file. The
// journal names the file by its device, inode, birth time (where the file
// system keeps one) and path. Raises StorageError before the file is touched
// when no journal can be written.
std::string WriteJournal(const std::string& target, const PathParts& parts, int fd, const struct stat& st,
    std::string_view old, const ByteSource& bytes, const std::string& path);

// Deals with the journals of the file path, open for reading at fd (st), as
// OpenRegularFile describes; with a scan, only where it saw one. True when
// the file's bytes changed.
bool RecoverInterruptedSave(const std::string& path, int fd, const struct stat& st, JournalScan* scan);

// What RecoverInterruptedSave would make of the file path, open for reading
// at fd (st), without doing it: the new bytes of a journal that it would
// complete the file with; nothing when it would leave the file's bytes as
// they are. Reads the journals only (no lock, no removal, nothing set aside).
std::optional<std::string> PeekInterruptedSave(const std::string& path, int fd, const struct stat& st);

} // namespace detail

} // namespace storage::fileio
