// SPDX-License-Identifier: GPL-3.0-or-later
// Extended attributes, POSIX ACLs among them, carried over to a replacement.
#include "storage/FileIoDetail.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

namespace storage::fileio::detail {

namespace {

// The names of fd's extended attributes, none where the file system has
// none; false when they cannot be listed.
bool ListAttributes(int fd, std::vector<std::string>& names)
{
    // The list is cleared first, so an early false return or an empty attribute list leaves no
    // names from an earlier call.
    names.clear();
    std::string list;
    for (;;) {
        // A null buffer asks only for the size. ENOTSUP means the file system has no extended
        // attributes, and that counts as success with no names.
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        // A zero-size list needs no second call; otherwise the list is read into a buffer of the
        // size just returned.
        const ssize_t n = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE) // else the list grew in between: ask again
            return false;
    }
    // The list is a run of NUL-terminated names, so "a\0bc\0" gives "a" and "bc". The min keeps a
    // last name with no terminating NUL (find gives npos) inside the list.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        names.emplace_back(list, at, end - at);
        at = end + 1;
    }
    return true;
}

// Uses the same size-then-read loop as ListAttributes. Any error but ERANGE, a missing attribute
// included, gives nullopt.
std::optional<std::string> AttributeValue(int fd, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

// Makes to hold exactly from's attributes: names only on to are removed, and every name on from is
// set to from's value.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!ListAttributes(from, wanted) || !ListAttributes(to, present))
        return false;
    // Removal comes first, so a name present only on to is gone before any value is written.
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    for (const std::string& name : wanted) {
        const std::optional<std::string> value = AttributeValue(from, name);
        if (!value)
            return false;
        // Only values that differ are written, so equal ones are left untouched. A name missing on
        // to reads as nullopt, which differs from any value; flag 0 creates or replaces.
        if (AttributeValue(to, name) != value && ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace storage::fileio::detail
