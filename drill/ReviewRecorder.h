// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer sink of the drills: each answer becomes a line of this device's
// review log of the course (storage/ReviewLog.h), timed by the clock.
#include "drill/Clock.h"
#include "drill/DrillSession.h"
#include "storage/ReviewLog.h"

#include <memory>
#include <string>

namespace drill {

class ReviewRecorder final : public AnswerSink {
public:
    // course: the course folder's name as the main window holds it (found
    // as FindPath finds it when the first answer comes). Nothing is opened
    // or made before then.
    ReviewRecorder(std::string course, const Clock& clock = SystemClock());

    // Appends the answer's line (texts in UTF-8); an answer too long for a
    // log line is left out. Raises StorageError, also when the device id
    // cannot be had; the next answer tries again.
    void Record(const Answer& answer) override;
    // fsync of the log. Raises StorageError.
    void Flush() override;

    // The log written to; empty before the first answer.
    std::string LogPath() const { return writer_ ? writer_->Path() : std::string(); }

private:
    std::string course_;
    const Clock& clock_;
    std::unique_ptr<storage::ReviewLogWriter> writer_;
    std::string english_; // scratch
    std::string czech_;
};

} // namespace drill
