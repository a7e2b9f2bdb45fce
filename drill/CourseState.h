// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is known of one course's learning between commands: the replay of
// its review logs and its lessons as read, kept while the files stay as
// they were. The context menu's count, the daily review and the learning
// overview all read this one state, so a command pays for what changed
// since the last one, not for the whole course again.
//
// A file is taken as unchanged while its stamp is (storage::FileStamp:
// inode, size, modification and change time). The logs are only appended
// to, so a log that grew is read from where the last reading ended. Not
// thread-safe: one thread at a time (the caller's worker, or the window's).
#include "drill/Clock.h"
#include "drill/DailyReview.h"
#include "drill/ReviewHistory.h"
#include "storage/FileStamp.h"
#include "storage/LessonList.h"
#include "storage/ReviewLog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace drill {

class CourseState {
public:
    // An empty state; the clock (not owned) outlives it.
    explicit CourseState(const Clock& clock);

    // Brings the state to the course's files as they are now (course as
    // FindPath finds it; "" has no files). A log that only grew is read
    // from its old end on; any other change to the logs (one replaced,
    // truncated or rewritten, one added or gone) reads every log afresh. A
    // lesson is read again when its stamp changed. Another course than the
    // last starts afresh. Raises nothing: a log that cannot be read is
    // passed over (as ReviewHistory::Load does), a lesson that cannot be
    // read is listed in Unreadable().
    void Refresh(const std::string& course);
    // True when Refresh(course) would read nothing and change nothing: the
    // same course, the same files with the same stamps, the same learning
    // day. Looks at the stamps only; raises nothing.
    bool Current(const std::string& course) const;

    const std::string& Course() const { return course_; }
    const ReviewHistory& History() const { return *history_; }
    // The lessons read, of the kinds asked for: words first, each kind in
    // number order.
    std::span<const CourseLesson> Lessons(bool words, bool phrases) const;
    // The lesson files of the course that could not be read, in the same
    // order.
    const std::vector<storage::UnreadableLesson>& Unreadable() const { return unreadable_; }
    // Those of them not returned by an earlier call: each is named once for
    // as long as it stays unreadable.
    std::vector<storage::UnreadableLesson> TakeUnannounced();
    // Changes whenever the history or the lessons change.
    std::uint64_t Version() const { return version_; }
    // Bytes of the logs the last Refresh read.
    std::uint64_t LogBytesRead() const { return logBytesRead_; }

    // ChooseDailyReview over every lesson, as of the history's day, with
    // newLimit new items a day and new cards asked in language first:
    // computed once for each version, day, limit and language.
    const ReviewChoice& Choice(int newLimit, Direction language);
    // That choice when it has been computed for the state as it stands;
    // nullptr when not.
    const ReviewChoice* CachedChoice(int newLimit, Direction language) const;

private:
    struct Log {
        std::string path;
        storage::ReviewLogEnd end; // end.stamp only, when it could not be read
    };
    struct Lesson {
        storage::LessonFile file;
        std::optional<storage::FileStamp> stamp;
    };
    struct CachedReview {
        std::uint64_t version = 0;
        std::int64_t day = 0;
        int newLimit = 0;
        std::optional<ReviewChoice> choice;
    };
    // False when the logs must be read afresh.
    bool ReadGrownLogs(const std::vector<std::string>& paths);
    void ReadAllLogs(const std::vector<std::string>& paths);
    // True when a lesson changed.
    bool ReadLessons();
    // True when files are those read, each with the stamp it had then.
    bool LessonsAsRead(const std::vector<storage::LessonFile>& files) const;
    static std::size_t ChoiceSlot(Direction language);

    const Clock& clock_;
    std::string course_;
    std::string folder_;
    std::unique_ptr<ReviewHistory> history_;
    std::vector<Log> logs_;
    std::vector<CourseLesson> lessons_; // words first
    std::size_t words_ = 0;             // lessons_ before this are words
    std::vector<Lesson> lessonFiles_;   // of lessons_, then of unreadable_
    std::vector<storage::UnreadableLesson> unreadable_;
    std::set<std::string> announced_; // paths of unreadable lessons named
    std::uint64_t version_ = 0;
    std::uint64_t logBytesRead_ = 0;
    std::array<CachedReview, 2> choices_; // by language
};

} // namespace drill
