// SPDX-License-Identifier: GPL-3.0-or-later
// Lesson files: any bytes are read without crashing, following the reading
// rules exactly, and what is read can be written and read back unchanged.
#include "FuzzSupport.h"

#include "storage/LessonFiles.h"
#include "tests/support/LessonItems.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using storage::Item;

// The reading rules, spelled out the slow and obvious way: lines end at LF,
// every CR is dropped (the one before an LF belongs to the line end, any
// other is dropped from the text), byte 26 at the start of a line ends the
// lesson, and field 1 / field 2 are before / between the first semicolons.
std::vector<Item> ModelRead(std::string_view bytes)
{
    std::vector<Item> items;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\x1a') {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\n') {
            if (bytes[i] != '\r')
                line += bytes[i];
            ++i;
        }
        if (i < bytes.size())
            ++i; // the LF
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == ';')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        items.push_back(Item{fields[0], fields.size() > 1 ? fields[1] : std::string()});
    }
    return items;
}

std::string ModelWrite(const std::vector<Item>& rows)
{
    std::string bytes;
    for (const Item& row : rows)
        if (!row.english.empty() && !row.czech.empty())
            bytes += row.english + ";" + row.czech + "\r\n";
    return bytes;
}

using fuzzsupport::Scratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string input = Scratch() / "input.slo";
    const std::string output = Scratch() / "output.slo";

    fuzzsupport::WriteBytes(input, bytes);
    const std::vector<Item> items = testsupport::ReadLessonItems(input);

    // Reading never writes, and never yields a text with a line break; a line
    // without a semicolon gives an empty Czech text.
    FUZZ_CHECK(fuzzsupport::ReadBytes(input) == bytes);
    for (const Item& item : items) {
        FUZZ_CHECK(!fuzzsupport::HasLineBreak(item.english));
        FUZZ_CHECK(!fuzzsupport::HasLineBreak(item.czech));
        FUZZ_CHECK(item.english.find(';') == std::string::npos);
        FUZZ_CHECK(item.czech.find(';') == std::string::npos);
    }
    FUZZ_CHECK(items == ModelRead(bytes));

    // Writing what was read (incomplete rows included) keeps the complete
    // rows only, byte for byte, and reading them back gives those rows, up to
    // a row whose English text starts with byte 26 (which ends a lesson).
    const int written = storage::WriteLessonItems(output, items);
    const std::string expectedBytes = ModelWrite(items);
    FUZZ_CHECK(fuzzsupport::ReadBytes(output) == expectedBytes);
    std::vector<Item> complete;
    for (const Item& item : items)
        if (!item.english.empty() && !item.czech.empty())
            complete.push_back(item);
    FUZZ_CHECK(written == static_cast<int>(complete.size()));
    const auto ctrlZ = std::find_if(complete.begin(), complete.end(),
        [](const Item& row) { return row.english.front() == '\x1a'; });
    const std::vector<Item> readable(complete.begin(), ctrlZ);
    FUZZ_CHECK(testsupport::ReadLessonItems(output) == readable);

    // The save leaves nothing else behind in the folder.
    std::vector<std::string> entries = Scratch().Entries();
    std::sort(entries.begin(), entries.end());
    FUZZ_CHECK((entries == std::vector<std::string>{"input.slo", "output.slo"}));
    return 0;
}
