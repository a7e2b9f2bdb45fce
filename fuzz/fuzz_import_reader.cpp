// SPDX-License-Identifier: GPL-3.0-or-later
// Files to import: any bytes are read as a text table (CSV, TSV, Anki's
// text), in the encoding they show and in one chosen, and as a KVTML document
// without crashing; every item kept is one a lesson can hold, every text
// shown is cut; and what was kept comes back unchanged through each export
// format.
#include "FuzzSupport.h"

#include "exchange/CourseExport.h"
#include "exchange/KvtmlReader.h"
#include "exchange/TableReader.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using exchange::ImportChoice;
using exchange::ImportedItems;

std::vector<std::pair<std::string, std::string>> Kept(const ImportedItems& items, const ImportChoice& choice)
{
    std::vector<std::pair<std::string, std::string>> kept;
    for (const exchange::LessonSpan& span : items.Lessons(choice)) {
        FUZZ_CHECK(span.from < span.to);
        const ImportedItems::Rows rows = items.LessonRows(span, choice);
        for (std::size_t i = 0; i < rows.size(); ++i)
            kept.emplace_back(std::string(*rows.Held(i, true)), std::string(*rows.Held(i, false)));
    }
    return kept;
}

bool Holdable(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ';')
            return false;
    return true;
}

void CheckItems(const ImportedItems& items)
{
    ImportChoice choice;
    choice.lessonSize = 7;
    const auto kept = Kept(items, choice);
    FUZZ_CHECK(kept.size() == items.ItemCount(choice));
    FUZZ_CHECK(items.LeftOut(choice).size() <= ImportedItems::kListed);
    for (const exchange::LeftOutItem& item : items.LeftOut(choice))
        FUZZ_CHECK(item.english.size() <= ImportedItems::kShown && item.czech.size() <= ImportedItems::kShown);
    for (const auto& [english, czech] : kept)
        FUZZ_CHECK(Holdable(english) && Holdable(czech));
    if (kept.empty())
        return;

    // All kept items as one lesson, out through every format and in again.
    exchange::CourseLesson lesson;
    lesson.number = 1;
    for (const auto& [english, czech] : kept)
        lesson.items.Append(english, czech);
    std::vector<exchange::CourseLesson> lessons;
    lessons.push_back(std::move(lesson));
    ImportChoice whole;
    whole.lessonSize = static_cast<int>(kept.size());
    for (const exchange::ExportFormat format :
        {exchange::ExportFormat::Kvtml, exchange::ExportFormat::Csv, exchange::ExportFormat::AnkiText}) {
        std::string bytes = exchange::FormatExport(lessons, format, QStringLiteral("Kurz"));
        const ImportedItems back = format == exchange::ExportFormat::Kvtml ? exchange::ReadKvtml(bytes)
                                                                           : exchange::ReadTable(std::move(bytes));
        whole.header = back.SuggestHeader();
        whole.swap = back.SuggestSwap();
        FUZZ_CHECK(back.LeftOutCount(whole) == 0);
        FUZZ_CHECK(Kept(back, whole) == kept);
    }
}

} // namespace

// The reader names a broken document's fault on standard error; many a second
// would only bury the fuzzer's own report.
[[maybe_unused]] const QtMessageHandler kQuiet = qInstallMessageHandler(
    [](QtMsgType, const QMessageLogContext&, const QString&) {});

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckItems(exchange::ReadTable(bytes));
    CheckItems(exchange::ReadTable(bytes, true));
    if (size > 0)
        CheckItems(exchange::ReadTable(bytes.substr(1), false, static_cast<exchange::FileEncoding>(data[0] % 4)));
    try {
        CheckItems(exchange::ReadKvtml(bytes));
    } catch (const exchange::FormatError&) {
    }
    return 0;
}
