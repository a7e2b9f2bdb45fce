// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Work.h"

namespace {

// TWork holds no state, so the one instance is constant-initialised: it exists
// before any code of the program runs (in particular before any window is
// created, whatever the order of static initialisation), and it is never
// destroyed.
TWork theSharedWork;

// The characters of Line from Position up to the next separator or the end.
std::string_view UntilSeparator(std::string_view Line, std::int32_t Position, char Separator)
{
    if (Position < 1 || static_cast<std::size_t>(Position) > Line.size())
        return {};
    const std::string_view rest = Line.substr(static_cast<std::size_t>(Position - 1));
    return rest.substr(0, rest.find(Separator));
}

} // namespace

constinit TWork* SharedWork = &theSharedWork;

std::string TWork::ExtractField(std::string_view Line, std::int32_t N, char Separator) const
{
    return std::string(FieldOf(Line, N, Separator));
}

std::string_view TWork::FieldOf(std::string_view Line, std::int32_t N, char Separator) const
{
    if (N < 1 || Line.empty() || CountFields(Line, Separator) < N)
        return {};
    std::int32_t position = 1;
    for (std::int32_t field = 1; field < N; ++field)
        position = NextFieldStart(Line, position, Separator);
    return UntilSeparator(Line, position, Separator);
}

std::int32_t TWork::CountFields(std::string_view Line, char Separator) const
{
    if (Line.empty())
        return 0;
    std::int32_t fields = 1;
    for (char c : Line)
        if (c == Separator)
            ++fields;
    return fields;
}

std::int32_t TWork::NextFieldStart(std::string_view Line, std::int32_t Position, char Separator) const
{
    const auto from = static_cast<std::size_t>(Position < 1 ? 0 : Position - 1);
    const auto found = from < Line.size() ? Line.find(Separator, from) : std::string_view::npos;
    if (found == std::string_view::npos)
        return static_cast<std::int32_t>(Line.size()) + 1;
    return static_cast<std::int32_t>(found) + 2;
}

std::string TWork::CopyUntilSeparator(std::string_view Line, std::int32_t Position, char Separator) const
{
    return std::string(UntilSeparator(Line, Position, Separator));
}

std::int32_t TWork::MinOf(std::int32_t A, std::int32_t B) const
{
    return A < B ? A : B;
}
