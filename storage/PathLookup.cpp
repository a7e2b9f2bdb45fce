// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/PathLookup.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <cwchar>
#include <cwctype>
#include <memory>
#include <string_view>

namespace storage {

namespace {

// Names on disk are UTF-8 whatever locale the program runs in, so their
// characters are decoded and case-mapped under a UTF-8 locale of our own.
locale_t Utf8Locale()
{
    // Made once and shared by every call; when the system has no "C.UTF-8" it is 0, and Folded
    // then folds ASCII letters only.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// Switches only the calling thread's locale for its own lifetime and puts the previous one back on
// destruction, so mbrtowc and towupper decode UTF-8 without touching the global locale or other
// threads; it cannot be copied, so the old locale is put back once.
class UsingLocale {
public:
    explicit UsingLocale(locale_t locale)
        : previous_(::uselocale(locale))
    {
    }
    ~UsingLocale() { ::uselocale(previous_); }
    UsingLocale(const UsingLocale&) = delete;
    UsingLocale& operator=(const UsingLocale&) = delete;

private:
    locale_t previous_;
};

// Above the Unicode range: a byte that is no UTF-8 matches only itself.
constexpr char32_t kRawByte = 0x110000;

// name with every character mapped to upper case.
std::u32string Folded(std::string_view name)
{
    std::u32string folded;
    folded.reserve(name.size());
    const locale_t locale = Utf8Locale();
    if (!locale) {
        // No UTF-8 locale on this system: at least the ASCII letters.
        for (const char c : name)
            folded.push_back(c >= 'a' && c <= 'z' ? char32_t(c - 'a' + 'A') : char32_t(static_cast<unsigned char>(c)));
        return folded;
    }
    const UsingLocale scope(locale);
    std::mbstate_t state{};
    while (!name.empty()) {
        wchar_t c;
        const std::size_t n = std::mbrtowc(&c, name.data(), name.size(), &state);
        // An invalid sequence (-1), one cut off by the end of the name (-2) or a NUL (0) becomes
        // one raw byte: 0xC8 standing alone gives 0x1100C8, which no decoded character equals. The
        // state is reset because it is unspecified after an error.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            folded.push_back(kRawByte + static_cast<unsigned char>(name.front()));
            name.remove_prefix(1);
            state = {};
            continue;
        }
        // Simple case mapping, one character to one: 'č' becomes 'Č', so "čeština" and "ČEŠTINA"
        // fold alike.
        folded.push_back(static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(c))));
        name.remove_prefix(n);
    }
    return folded;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat, so a link whose target is missing still counts as an exact entry.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    // When opendir fails, dir is null, the loop never runs and the listing is empty.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            entries.push_back({std::string(name), entry->d_type});
    }
    return entries;
}

FolderLookup::FolderLookup(std::string folder, Listing listing)
    : folder_(std::move(folder))
    , listing_(listing)
{
}

// listed_ is set, so List never runs: the given listing is all this lookup ever sees.
FolderLookup::FolderLookup(std::string folder, const std::vector<FolderEntry>& listing)
    : folder_(std::move(folder))
    , listing_(Listing::Once)
    , listed_(true)
{
    exact_.reserve(listing.size());
    for (const FolderEntry& entry : listing)
        exact_.insert(entry.name);
}

std::string FolderLookup::JoinedWith(const std::string& name) const
{
    if (folder_.empty())
        return name;
    return folder_.back() == '/' ? folder_ + name : folder_ + "/" + name;
}

void FolderLookup::List()
{
    listed_ = true;
    // Once keeps the exact names and folds them only when a name is missed; WhenNeeded lists only
    // after a miss, so it folds at once.
    for (FolderEntry& entry : ListFolder(folder_)) {
        if (listing_ == Listing::Once)
            exact_.insert(std::move(entry.name));
        else
            Fold(entry.name);
    }
}

void FolderLookup::Fold(std::string_view entryName)
{
    // The first entry seen is kept unless a later one sorts lower byte by byte: for "1.Slo" and
    // "1.SLO" both fold to "1.SLO", and "1.SLO" wins because 'L' sorts before 'l'.
    const auto [it, added] = byFoldedName_.try_emplace(Folded(entryName), entryName);
    if (!added && entryName < it->second)
        it->second = entryName;
}

std::optional<std::string> FolderLookup::Find(const std::string& name)
{
    if (listing_ == Listing::Once) {
        if (!listed_)
            List();
        if (exact_.contains(name))
            return name;
        // Most names are found as they are: the names are folded only when
        // one is not.
        if (!folded_) {
            folded_ = true;
            for (const std::string& entryName : exact_)
                Fold(entryName);
        }
    } else if (Exists(JoinedWith(name))) {
        return name;
    } else if (!listed_) {
        List();
    }
    const auto it = byFoldedName_.find(Folded(name));
    if (it == byFoldedName_.end())
        return std::nullopt;
    return it->second;
}

std::string FolderLookup::PathOf(const std::string& name)
{
    return JoinedWith(Find(name).value_or(name));
}

std::string FindPath(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    std::string found;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string component = path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (!component.empty() && component != "." && component != "..") {
            // found is the folder so far: "" (the current folder) at the start, or "/" after the
            // empty component of an absolute path.
            const std::optional<std::string> entry = FolderLookup(found).Find(component);
            if (!entry) {
                // From the first component with no match, the rest of path is appended unchanged,
                // slashes and all.
                found.append(path, start);
                return found;
            }
            found += *entry;
        } else {
            // Empty components, "." and ".." are kept as written and never looked up.
            found += component;
        }
        if (slash == std::string::npos)
            return found;
        found += '/';
        start = slash + 1;
    }
}

} // namespace storage
