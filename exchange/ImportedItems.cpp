// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportedItems.h"

#include "exchange/ItemFault.h"
#include "text/Encoding.h"

#include <QStringList>

#include <algorithm>

namespace exchange {

namespace {

QString SideReason(bool english, const QString& reason)
{
    return (english ? QStringLiteral("Anglický text: ") : QStringLiteral("Český text: ")) + reason;
}

QString DecodeStored(std::string_view bytes)
{
    return text::FromAnsi(std::string(bytes));
}

} // namespace

void ImportedItems::BeginLesson()
{
    if (lessonStarts_.empty() || lessonStarts_.back() != items_.size())
        lessonStarts_.push_back(items_.size());
}

void ImportedItems::Record(std::size_t record)
{
    if (firstRecord_ == 0)
        firstRecord_ = record;
}

void ImportedItems::Add(std::size_t record, const QString& first, const QString& second)
{
    Record(record);
    QString firstReason = ItemFault(first);
    QString secondReason = ItemFault(second);
    if (firstReason.isEmpty() && secondReason.isEmpty()) {
        if (record == firstRecord_)
            firstRecordKept_ = true;
        if (lessonStarts_.empty())
            lessonStarts_.push_back(0);
        items_.Append(text::ToAnsi(first), text::ToAnsi(second));
        return;
    }
    ++faultCount_;
    if (faults_.size() < kListed)
        faults_.push_back(Fault{record, first, second, std::move(firstReason), std::move(secondReason)});
}

void ImportedItems::AddPlain(std::size_t record, std::string_view first, std::string_view second)
{
    if (first.empty() || second.empty()) {
        Add(record, QString::fromLatin1(first.data(), static_cast<qsizetype>(first.size())),
            QString::fromLatin1(second.data(), static_cast<qsizetype>(second.size())));
        return;
    }
    Record(record);
    if (record == firstRecord_)
        firstRecordKept_ = true;
    if (lessonStarts_.empty())
        lessonStarts_.push_back(0);
    items_.Append(first, second);
}

bool ImportedItems::HeaderIsItem(const ImportChoice& choice) const
{
    return table_ && choice.header && firstRecordKept_ && !items_.empty();
}

bool ImportedItems::HeaderIsFault(const ImportChoice& choice) const
{
    return table_ && choice.header && !firstRecordKept_ && !faults_.empty() && faults_.front().record == firstRecord_;
}

std::vector<LessonSpan> ImportedItems::Lessons(const ImportChoice& choice) const
{
    std::vector<LessonSpan> lessons;
    const std::size_t from = HeaderIsItem(choice) ? 1 : 0;
    const std::size_t count = items_.size();
    if (SizedLessons()) {
        const std::size_t size = static_cast<std::size_t>(std::max(1, choice.lessonSize));
        for (std::size_t at = from; at < count; at += size)
            lessons.push_back(LessonSpan{at, std::min(count, at + size)});
        return lessons;
    }
    for (std::size_t i = 0; i < lessonStarts_.size(); ++i) {
        const std::size_t start = std::max(from, lessonStarts_[i]);
        const std::size_t end = i + 1 < lessonStarts_.size() ? lessonStarts_[i + 1] : count;
        if (start < end)
            lessons.push_back(LessonSpan{start, end});
    }
    return lessons;
}

std::size_t ImportedItems::ItemCount(const ImportChoice& choice) const
{
    std::size_t count = 0;
    for (const LessonSpan& span : Lessons(choice))
        count += span.to - span.from;
    return count;
}

std::vector<std::pair<QString, QString>> ImportedItems::Preview(const ImportChoice& choice, std::size_t count) const
{
    std::vector<std::pair<QString, QString>> rows;
    for (const LessonSpan& span : Lessons(choice)) {
        for (std::size_t i = span.from; i < span.to && rows.size() < count; ++i) {
            QString first = DecodeStored(items_.English(i));
            QString second = DecodeStored(items_.Czech(i));
            if (choice.swap)
                std::swap(first, second);
            rows.emplace_back(std::move(first), std::move(second));
        }
        if (rows.size() >= count)
            break;
    }
    return rows;
}

std::vector<LeftOutItem> ImportedItems::LeftOut(const ImportChoice& choice) const
{
    std::vector<LeftOutItem> listed;
    const std::size_t from = HeaderIsFault(choice) ? 1 : 0;
    for (std::size_t i = from; i < faults_.size(); ++i) {
        const Fault& fault = faults_[i];
        LeftOutItem item;
        item.record = fault.record;
        const bool firstIsEnglish = !choice.swap;
        item.english = firstIsEnglish ? fault.first : fault.second;
        item.czech = firstIsEnglish ? fault.second : fault.first;
        QStringList reasons;
        if (!fault.firstReason.isEmpty())
            reasons << SideReason(firstIsEnglish, fault.firstReason);
        if (!fault.secondReason.isEmpty())
            reasons << SideReason(!firstIsEnglish, fault.secondReason);
        if (choice.swap)
            std::reverse(reasons.begin(), reasons.end());
        item.reason = reasons.join(u' ');
        listed.push_back(std::move(item));
    }
    return listed;
}

std::size_t ImportedItems::LeftOutCount(const ImportChoice& choice) const
{
    return faultCount_ - (HeaderIsFault(choice) ? 1 : 0);
}

} // namespace exchange
