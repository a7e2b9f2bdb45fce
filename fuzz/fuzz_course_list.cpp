// SPDX-License-Identifier: GPL-3.0-or-later
// The course list file "dir.txt": any bytes are read without crashing,
// following the line-end rules exactly, with the encoding the byte-order mark
// gives, and the list read can be written and read back unchanged, in the
// same encoding.
#include "FuzzSupport.h"

#include "storage/CourseList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A UTF-8 byte-order mark at the very start is no part of the first name;
// CR LF, a lone LF and a lone CR each end a line; a last line without an end
// is read; a line end at the very end adds no entry.
std::vector<std::string> ModelRead(std::string_view bytes)
{
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> names;
    std::string current;
    bool open = false; // characters seen since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            names.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        names.push_back(current);
    return names;
}

using fuzzsupport::Scratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string input = Scratch() / "dir.txt";
    const std::string output = Scratch() / "written.txt";

    fuzzsupport::WriteBytes(input, bytes);
    storage::ListEncoding encoding = storage::ListEncoding::Windows1250;
    const std::vector<std::string> names = storage::ReadCourseList(input, &encoding);
    FUZZ_CHECK(fuzzsupport::ReadBytes(input) == bytes);
    const bool utf8 = bytes.starts_with(kByteOrderMark);
    FUZZ_CHECK(encoding == (utf8 ? storage::ListEncoding::Utf8 : storage::ListEncoding::Windows1250));
    for (const std::string& name : names)
        FUZZ_CHECK(!fuzzsupport::HasLineBreak(name));
    FUZZ_CHECK(names == ModelRead(bytes));

    // No name read holds a line break, so the list survives a rewrite of the
    // file it came from: the byte-order mark it started with, if any, then
    // every name followed by CR LF, read back as the same names.
    fuzzsupport::WriteBytes(output, bytes);
    storage::WriteCourseList(output, names);
    std::string expectedBytes = utf8 ? std::string(kByteOrderMark) : std::string();
    for (const std::string& name : names)
        expectedBytes += name + "\r\n";
    FUZZ_CHECK(fuzzsupport::ReadBytes(output) == expectedBytes);
    FUZZ_CHECK(storage::ReadCourseList(output) == names);
    // Written in the encoding it was read in, over any file: the same bytes.
    fuzzsupport::WriteBytes(output, utf8 ? std::string_view() : kByteOrderMark);
    storage::WriteCourseList(output, names, encoding);
    FUZZ_CHECK(fuzzsupport::ReadBytes(output) == expectedBytes);

    std::vector<std::string> entries = Scratch().Entries();
    std::sort(entries.begin(), entries.end());
    FUZZ_CHECK((entries == std::vector<std::string>{"dir.txt", "written.txt"}));
    return 0;
}
