// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names looked up as on Windows, where letter case does not matter: courses
// copied from a FAT or NTFS disk hold names like "1.SLO" or "Kurz" where the
// program asks for "1.slo" or "kurz".
//
// An entry of exactly the name asked for always wins. Otherwise the entry
// whose name equals it without regard to letter case stands for it (Unicode
// simple case mapping, so "ČEŠTINA" finds "čeština"). Linux lets a folder
// hold several such entries ("1.SLO" and "1.Slo") with none of them exact;
// then the one whose name sorts first byte by byte is taken, so the choice
// never depends on the order in which the folder lists its entries, and every
// part of the program takes the same one.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace storage {

// A folder's entries as one listing gives them: each name (without "." and
// "..") and its type as readdir tells it (DT_REG, DT_LNK, DT_UNKNOWN, ...).
struct FolderEntry {
    std::string name;
    unsigned char type;
};
// folder "" is the current folder. A folder that cannot be listed has none.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// The path to use for path: from the left, each component that names no
// entry exactly takes the entry of its folder that matches it as above. From
// the first component that nothing matches, the rest is kept as given, so
// the result names an existing entry or the place to create one, inside the
// folders that exist spelled as they are on disk. Raises nothing: a folder
// that cannot be listed matches exact names only.
std::string FindPath(const std::string& path);

// The same lookup for many names in one folder, which is listed at most once
// (and only for a name without an exact entry).
class FolderLookup {
public:
    // How names are looked for: each name on its own first (a look per name,
    // and a listing only for a name without an exact entry), or in one
    // listing of the folder, taken at the first Find, for many names in a row
    // (entries made after it are not seen).
    enum class Listing { WhenNeeded, Once };

    // folder: as it is to be opened ("" is the current folder).
    explicit FolderLookup(std::string folder, Listing listing = Listing::WhenNeeded);
    // Listing::Once over a listing taken already (ListFolder(folder)).
    FolderLookup(std::string folder, const std::vector<FolderEntry>& listing);

    // The name of the entry that stands for name, or nothing when none does.
    std::optional<std::string> Find(const std::string& name);

    // folder/name with name replaced by the entry that stands for it.
    std::string PathOf(const std::string& name);

    // folder/name as it is, found or not.
    std::string JoinedWith(const std::string& name) const;

private:
    void List();
    // Adds an entry to byFoldedName_.
    void Fold(std::string_view entryName);

    std::string folder_;
    Listing listing_;
    bool listed_ = false;
    // With Listing::Once: every entry's exact name.
    std::unordered_set<std::string> exact_;
    // With Listing::Once: whether byFoldedName_ holds exact_'s names yet.
    bool folded_ = false;
    // Name folded to upper case -> the entry chosen for it.
    std::unordered_map<std::u32string, std::string> byFoldedName_;
};

} // namespace storage
