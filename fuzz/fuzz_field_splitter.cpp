// SPDX-License-Identifier: GPL-3.0-or-later
// The field splitter against a plain model of fields: every occurrence of
// the separator separates, the empty text has no fields, absent fields are
// empty texts.
//
// Input layout: separator byte, field number (signed byte), position (signed
// 16-bit, little endian), then the line.
#include "FuzzSupport.h"

#include "storage/Work.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> ModelFields(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    if (line.empty())
        return fields;
    fields.emplace_back();
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const char separator = static_cast<char>(data[0]);
    const std::int32_t n = static_cast<std::int8_t>(data[1]);
    const std::int32_t position = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[2] | (data[3] << 8)));
    const std::string_view line(reinterpret_cast<const char*>(data) + 4, size - 4);
    const TWork& work = *SharedWork;

    const std::vector<std::string> fields = ModelFields(line, separator);
    const auto count = static_cast<std::int32_t>(fields.size());
    FUZZ_CHECK(work.CountFields(line, separator) == count);
    FUZZ_CHECK(
        count == (line.empty() ? 0 : 1 + static_cast<std::int32_t>(std::count(line.begin(), line.end(), separator))));

    // The field asked for, and every field from 0 to one past the last.
    const auto expected = [&](std::int32_t i) {
        return i >= 1 && i <= count ? fields[static_cast<std::size_t>(i - 1)] : std::string();
    };
    FUZZ_CHECK(work.ExtractField(line, n, separator) == expected(n));
    std::string rejoined;
    for (std::int32_t i = 0; i <= count + 1; ++i) {
        const std::string field = work.ExtractField(line, i, separator);
        FUZZ_CHECK(field == expected(i));
        FUZZ_CHECK(field.find(separator) == std::string::npos);
        if (i >= 1 && i <= count)
            rejoined += (i > 1 ? std::string(1, separator) : std::string()) + field;
    }
    FUZZ_CHECK(rejoined == line);

    // The steps ExtractField is built from, at any position inside the line.
    const auto length = static_cast<std::int32_t>(line.size());
    if (position >= 1 && position <= length) {
        const std::string_view rest = line.substr(static_cast<std::size_t>(position - 1));
        const std::size_t found = rest.find(separator);
        const std::int32_t next = found == std::string_view::npos ? length + 1
                                                                  : position + static_cast<std::int32_t>(found) + 1;
        FUZZ_CHECK(work.NextFieldStart(line, position, separator) == next);
        FUZZ_CHECK(work.CopyUntilSeparator(line, position, separator) == std::string(rest.substr(0, found)));
    } else if (position > length) {
        FUZZ_CHECK(work.CopyUntilSeparator(line, position, separator).empty());
    }
    const std::int32_t other = static_cast<std::int8_t>(data[0]);
    FUZZ_CHECK(work.MinOf(n, position) == std::min(n, position));
    FUZZ_CHECK(work.MinOf(position, other) == std::min(position, other));
    return 0;
}
