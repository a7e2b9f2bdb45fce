// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>

namespace storage {

// A file-system failure. what() carries the system's description of the
// failure (strerror, in English) and the path it happened on; the windows
// word it for the user from code() and path().
class StorageError : public std::runtime_error {
public:
    StorageError(const std::string& path, int errorCode);
    int code() const noexcept { return code_; }
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
    int code_;
};

// Raises StorageError for errno (or the given code) on path.
[[noreturn]] void ThrowSystemError(const std::string& path, int errorCode);

} // namespace storage
