// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splitting of a lesson line into its fields, and a small integer helper.
// Texts are 8-bit strings; positions are 1-based.
#include <cstdint>
#include <string>
#include <string_view>

class TWork {
public:
    // Field N of Line (fields are separated by every occurrence of Separator);
    // the empty text when Line has fewer than N fields or N is below 1.
    std::string ExtractField(std::string_view Line, std::int32_t N, char Separator) const;
    // The same field as a view into Line, for readers that keep texts in place.
    std::string_view FieldOf(std::string_view Line, std::int32_t N, char Separator) const;

    // Number of fields of Line: separators + 1, or 0 for the empty text.
    std::int32_t CountFields(std::string_view Line, char Separator) const;

    // Position just after the first separator at or after Position.
    std::int32_t NextFieldStart(std::string_view Line, std::int32_t Position, char Separator) const;

    // Characters from Position up to the next separator or the end of Line.
    std::string CopyUntilSeparator(std::string_view Line, std::int32_t Position, char Separator) const;

    std::int32_t MinOf(std::int32_t A, std::int32_t B) const;
};

// The one instance, created before any window and kept until the process ends.
extern TWork* SharedWork;
