// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files for the layers above storage (an import reads one, an export
// writes one), with the guarantees of the lesson files: a read first deals
// with a save of the file that was killed, a write is atomic where it can be,
// and a new file never replaces one. Failures raise StorageError.
#include "storage/FileIo.h"

#include <optional>
#include <string>
#include <string_view>

namespace storage {

// The whole contents of the regular file at path (see fileio::ReadWholeFile).
inline std::string ReadWholeFile(const std::string& path)
{
    return fileio::ReadWholeFile(path);
}

// Gives path exactly these bytes (see fileio::WriteWholeFile).
inline FileStamp WriteWholeFile(const std::string& path, std::string_view bytes)
{
    return fileio::WriteWholeFile(path, bytes);
}

// Creates path with these bytes only if no entry of that name exists at the
// moment of writing; false, with nothing written, when the name was taken
// (see fileio::CreateWholeFile).
bool CreateWholeFile(const std::string& path, std::string_view bytes);

} // namespace storage
