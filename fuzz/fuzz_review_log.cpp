// SPDX-License-Identifier: GPL-3.0-or-later
// Review logs: any bytes are read without crashing; exactly the complete
// lines that parse are handed on (answers and renames, in file order), and
// each of them, written again and read back, gives the same line. The same
// bytes written in two parts and read after each, the second time from where
// the first reading ended, give the same lines.
#include "FuzzSupport.h"

#include "storage/ReviewLog.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Kept {
    std::int64_t time;
    storage::LessonKind kind;
    bool englishAsked;
    int grade;
    std::string english;
    std::string czech;
    bool operator==(const Kept&) const = default;
};

Kept Keep(const storage::ReviewLine& a)
{
    return Kept{a.time, a.kind, a.englishAsked, a.grade, std::string(a.english), std::string(a.czech)};
}

struct KeptRename {
    std::int64_t time;
    storage::LessonKind kind;
    std::string texts[4];
    bool operator==(const KeptRename&) const = default;
};

KeptRename Keep(const storage::RenameLine& r)
{
    return KeptRename{r.time, r.kind,
        {std::string(r.oldEnglish), std::string(r.oldCzech), std::string(r.newEnglish), std::string(r.newCzech)}};
}

class Collect final : public storage::ReviewLineSink {
public:
    std::vector<Kept> lines;
    std::vector<KeptRename> renames;
    std::string order; // "a" for an answer, "r" for a rename
    void Take(const storage::ReviewLine& a) override
    {
        lines.push_back(Keep(a));
        order += 'a';
    }
    void TakeRename(const storage::RenameLine& r) override
    {
        renames.push_back(Keep(r));
        order += 'r';
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string input = fuzzsupport::Scratch() / "reviews-fuzz.tsv";
    fuzzsupport::WriteBytes(input, bytes);
    Collect collect;
    storage::ReadReviewLog(input, collect);

    // The model: split at LF, drop the last piece (no LF), parse each line
    // short enough on its own.
    Collect expected;
    std::string scratch;
    std::size_t at = 0;
    for (std::size_t lf; (lf = bytes.find('\n', at)) != std::string_view::npos; at = lf + 1) {
        storage::ReviewLine answer;
        storage::RenameLine rename;
        if (lf - at >= storage::kMaxReviewLineBytes)
            continue;
        if (storage::ParseReviewLine(bytes.substr(at, lf - at), answer, scratch))
            expected.Take(answer);
        else if (storage::ParseRenameLine(bytes.substr(at, lf - at), rename, scratch))
            expected.TakeRename(rename);
    }
    FUZZ_CHECK(collect.lines == expected.lines);
    FUZZ_CHECK(collect.renames == expected.renames);
    FUZZ_CHECK(collect.order == expected.order);

    // Grown: the first byte chooses where the log is cut.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    fuzzsupport::WriteBytes(input, bytes.substr(0, cut));
    Collect grown;
    const std::optional<storage::ReviewLogEnd> first = storage::ReadReviewLogFrom(input, nullptr, grown);
    FUZZ_CHECK(first.has_value());
    fuzzsupport::WriteBytes(input, bytes);
    const std::optional<storage::ReviewLogEnd> second = storage::ReadReviewLogFrom(input, &*first, grown);
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(grown.lines == expected.lines);
    FUZZ_CHECK(grown.renames == expected.renames);
    FUZZ_CHECK(grown.order == expected.order);

    for (const Kept& k : collect.lines) {
        const std::string line = storage::FormatReviewLine(
            {k.time, k.kind, k.englishAsked, k.grade, k.english, k.czech});
        if (line.empty())
            continue; // escaped, the texts no longer fit one line
        storage::ReviewLine again;
        FUZZ_CHECK(line.back() == '\n');
        FUZZ_CHECK(storage::ParseReviewLine(std::string_view(line).substr(0, line.size() - 1), again, scratch));
        FUZZ_CHECK(Keep(again) == k);
    }
    for (const KeptRename& k : collect.renames) {
        const std::string line = storage::FormatRenameLine(
            {k.time, k.kind, k.texts[0], k.texts[1], k.texts[2], k.texts[3]});
        if (line.empty())
            continue;
        storage::RenameLine again;
        FUZZ_CHECK(line.back() == '\n');
        FUZZ_CHECK(storage::ParseRenameLine(std::string_view(line).substr(0, line.size() - 1), again, scratch));
        FUZZ_CHECK(Keep(again) == k);
    }
    return 0;
}
