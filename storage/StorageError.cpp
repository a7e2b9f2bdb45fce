// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/StorageError.h"

#include <cerrno>
#include <system_error>

namespace storage {

namespace {

// A code of 0 would describe no failure at all; report it as an I/O error.
int NonZero(int code)
{
    return code != 0 ? code : EIO;
}

std::string Describe(const std::string& path, int code)
{
    // generic_category() gives the C library's description (strerror), in a
    // thread-safe way.
    std::string text = std::error_code(code, std::generic_category()).message();
    if (path.empty())
        return text;
    return path + ": " + text;
}

} // namespace

StorageError::StorageError(const std::string& path, int errorCode)
    : std::runtime_error(Describe(path, NonZero(errorCode)))
    , path_(path)
    , code_(NonZero(errorCode))
{
}

void ThrowSystemError(const std::string& path, int errorCode)
{
    // 0 means "the failure that errno holds".
    throw StorageError(path, errorCode != 0 ? errorCode : errno);
}

} // namespace storage
