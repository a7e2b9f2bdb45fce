// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/ReviewRecorder.h"

#include "storage/PathLookup.h"
#include "storage/Windows1250.h"

#include <utility>

namespace drill {

ReviewRecorder::ReviewRecorder(std::string course, const Clock& clock)
    : course_(std::move(course))
    , clock_(clock)
{
}

void ReviewRecorder::Record(const Answer& answer)
{
    // An empty course name records nothing, so no folder is looked up and no log is opened.
    if (course_.empty())
        return;
    // The writer is made on the first answer only; if FindPath or the writer's constructor throws,
    // writer_ stays null and the next answer tries again.
    if (!writer_) {
        const std::string folder = storage::FindPath(course_);
        writer_ = std::make_unique<storage::ReviewLogWriter>(storage::DeviceLogPath(folder));
    }
    // The scratch strings are reused from answer to answer, so they are cleared before AppendUtf8
    // adds the converted texts.
    english_.clear();
    czech_.clear();
    storage::AppendUtf8(english_, answer.english);
    storage::AppendUtf8(czech_, answer.czech);
    const storage::ReviewLine line{clock_.Now(), answer.kind, answer.direction.EnglishAsked(), answer.grade, english_,
        czech_};
    writer_->Append(storage::FormatReviewLine(line));
}

void ReviewRecorder::Flush()
{
    // Before the first answer there is no writer, so there is nothing to sync.
    if (writer_)
        writer_->Sync();
}

} // namespace drill
