// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/CourseState.h"

#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <algorithm>

namespace drill {

namespace {

// The stamp of path, or nothing when it is gone or cannot be looked at.
std::optional<storage::FileStamp> StampOrNothing(const std::string& path)
{
    // Only StorageError becomes nothing; any other exception still propagates to the caller.
    try {
        return storage::StampOf(path);
    } catch (const storage::StorageError&) {
        return std::nullopt;
    }
}

} // namespace

CourseState::CourseState(const Clock& clock)
    : clock_(clock)
    , history_(std::make_unique<ReviewHistory>(clock))
{
    // Replaying the empty history makes Today and AnswerCount valid before the first Refresh.
    history_->Replay();
}

void CourseState::Refresh(const std::string& course)
{
    const std::string folder = course.empty() ? std::string() : storage::FindPath(course);
    // Another course, or the same name now found in another folder, drops everything read,
    // including the announced names. It bumps version_ so that no cached choice survives.
    if (course != course_ || folder != folder_) {
        course_ = course;
        folder_ = folder;
        logs_.clear();
        lessons_.clear();
        words_ = 0;
        lessonFiles_.clear();
        unreadable_.clear();
        announced_.clear();
        history_ = std::make_unique<ReviewHistory>(clock_);
        history_->Replay();
        ++version_;
    }
    const std::vector<std::string> paths = course_.empty() ? std::vector<std::string>()
                                                           : storage::ReviewLogPaths(folder_);
    // Counts only this call's reading: the grown tails, or every log when all are read anew.
    logBytesRead_ = 0;
    const std::size_t answers = history_->AnswerCount();
    const std::int64_t day = history_->Today();
    bool changed = false;
    // Tails appended to the same files update the history in place. A log that is added, removed,
    // replaced, shrunk or unreadable makes all logs be read anew, which always counts as a change.
    if (ReadGrownLogs(paths)) {
        history_->Update();
    } else {
        ReadAllLogs(paths);
        changed = true;
    }
    // A new learning day counts as a change without any new answer, since the daily choice depends
    // on Today.
    changed = changed || history_->AnswerCount() != answers || history_->Today() != day;
    // ReadLessons stands first, so short-circuit evaluation never skips it once changed is already
    // true.
    changed = ReadLessons() || changed;
    if (changed)
        ++version_;
}

bool CourseState::ReadGrownLogs(const std::vector<std::string>& paths)
{
    // logs_ is matched index by index, so the paths must be the same and in the same order.
    if (paths.size() != logs_.size())
        return false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] != logs_[i].path)
            return false;
    }
    HistoryFiller filler(*history_);
    for (Log& log : logs_) {
        const std::optional<storage::FileStamp> stamp = StampOrNothing(log.path);
        // Only a file that grew, or kept its size, on the same device and inode is read on from
        // its saved end. Example: saved end 1200 and new end 1500 add 300 to logBytesRead_.
        if (!stamp || !(*stamp == log.end.stamp)) {
            if (!stamp || stamp->device != log.end.stamp.device || stamp->inode != log.end.stamp.inode
                || stamp->size < log.end.stamp.size)
                return false;
            try {
                std::optional<storage::ReviewLogEnd> end = storage::ReadReviewLogFrom(log.path, &log.end, filler);
                if (!end)
                    return false;
                logBytesRead_ += end->end - log.end.end;
                log.end = std::move(*end);
            } catch (const storage::StorageError&) {
                return false;
            }
        }
    }
    return true;
}

void CourseState::ReadAllLogs(const std::vector<std::string>& paths)
{
    // The fresh history also discards what a failed ReadGrownLogs already filled in before it
    // returned false.
    history_ = std::make_unique<ReviewHistory>(clock_);
    logs_.clear();
    logBytesRead_ = 0;
    HistoryFiller filler(*history_);
    for (const std::string& path : paths) {
        Log log{path, {}};
        try {
            log.end = *storage::ReadReviewLogFrom(path, nullptr, filler);
            logBytesRead_ += log.end.end;
        } catch (const storage::StorageError&) {
            // Passed over until it changes, as ReviewHistory::Load does: a
            // log being replaced by a synchronising program counts again
            // when it is whole.
            if (const std::optional<storage::FileStamp> stamp = StampOrNothing(path))
                log.end.stamp = *stamp;
        }
        logs_.push_back(std::move(log));
    }
    history_->Replay();
}

bool CourseState::ReadLessons()
{
    const std::vector<storage::LessonFile> files = storage::ListLessonFiles(course_);
    // When the same paths have the same known stamps, nothing is read and no change is reported.
    if (LessonsAsRead(files))
        return false;
    // Lessons whose files are as they were are kept, the others read.
    std::vector<CourseLesson> lessons;
    std::vector<Lesson> readFiles;
    std::vector<storage::UnreadableLesson> unreadable;
    std::vector<Lesson> unreadableFiles;
    for (const storage::LessonFile& file : files) {
        // Only the first lessons_.size() entries of lessonFiles_ pair with lessons_ by index. The
        // entries after them are unreadable files, so they are never reused and always read again.
        const auto known = std::find_if(lessonFiles_.begin(),
            lessonFiles_.begin() + static_cast<std::ptrdiff_t>(lessons_.size()),
            [&file](const Lesson& lesson) { return lesson.file.path == file.path; });
        const std::size_t at = static_cast<std::size_t>(known - lessonFiles_.begin());
        if (at < lessons_.size() && known->stamp && StampOrNothing(file.path) == known->stamp) {
            lessons.push_back(std::move(lessons_[at]));
            readFiles.push_back(std::move(*known));
            continue;
        }
        storage::FileStamp stamp;
        try {
            lessons.push_back(storage::ReadCourseLesson(file, &stamp));
            readFiles.push_back(Lesson{file, stamp});
        } catch (const storage::StorageError& error) {
            unreadable.push_back(storage::UnreadableLesson{file, error});
            // A missing stamp makes LessonsAsRead report a change on every call, so the file is
            // tried again each Refresh.
            unreadableFiles.push_back(Lesson{file, StampOrNothing(file.path)});
        }
    }
    lessons_ = std::move(lessons);
    // Lessons() takes the first words_ entries as the word lessons, so the file list is expected
    // to put word lessons first.
    words_ = static_cast<std::size_t>(std::count_if(lessons_.begin(), lessons_.end(),
        [](const CourseLesson& lesson) { return lesson.kind == storage::LessonKind::Words; }));
    unreadable_ = std::move(unreadable);
    lessonFiles_ = std::move(readFiles);
    // Read files come first and unreadable ones after them, the order that the lookup of known
    // lessons depends on.
    lessonFiles_.insert(lessonFiles_.end(), unreadableFiles.begin(), unreadableFiles.end());
    // A lesson that could be read again is named again when it fails anew.
    for (auto it = announced_.begin(); it != announced_.end();) {
        const bool still = std::any_of(unreadable_.begin(), unreadable_.end(),
            [&it](const storage::UnreadableLesson& lesson) { return lesson.file.path == *it; });
        // A path that no longer fails leaves announced_, so TakeUnannounced names it again if it
        // fails later.
        it = still ? std::next(it) : announced_.erase(it);
    }
    return true;
}

bool CourseState::Current(const std::string& course) const
{
    // Checks without reading anything: course, resolved folder, history day, each log's stamp and
    // the lesson stamps. Any difference means Refresh has work to do.
    if (course != course_ || (course.empty() ? std::string() : storage::FindPath(course)) != folder_
        || !history_->UpToDate())
        return false;
    const std::vector<std::string> paths = course_.empty() ? std::vector<std::string>()
                                                           : storage::ReviewLogPaths(folder_);
    if (paths.size() != logs_.size())
        return false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] != logs_[i].path || !(StampOrNothing(paths[i]) == logs_[i].end.stamp))
            return false;
    }
    return LessonsAsRead(storage::ListLessonFiles(course_));
}

bool CourseState::LessonsAsRead(const std::vector<storage::LessonFile>& files) const
{
    if (files.size() != lessonFiles_.size())
        return false;
    for (const storage::LessonFile& file : files) {
        const auto known = std::find_if(lessonFiles_.begin(), lessonFiles_.end(),
            [&file](const Lesson& lesson) { return lesson.file.path == file.path; });
        if (known == lessonFiles_.end() || !known->stamp || StampOrNothing(file.path) != known->stamp)
            return false;
    }
    return true;
}

std::span<const CourseLesson> CourseState::Lessons(bool words, bool phrases) const
{
    const std::span<const CourseLesson> all(lessons_);
    // Example: with 3 word and 2 phrase lessons, words only gives the first 3, phrases only the
    // last 2, and neither gives an empty span.
    if (words && phrases)
        return all;
    if (words)
        return all.first(words_);
    if (phrases)
        return all.subspan(words_);
    return {};
}

std::vector<storage::UnreadableLesson> CourseState::TakeUnannounced()
{
    std::vector<storage::UnreadableLesson> named;
    for (const storage::UnreadableLesson& lesson : unreadable_) {
        // insert reports true only for a path not yet announced, so each unreadable file is handed
        // out once until it reads again.
        if (announced_.insert(lesson.file.path).second)
            named.push_back(lesson);
    }
    return named;
}

std::size_t CourseState::ChoiceSlot(Direction language)
{
    // English uses slot 1 and any other direction slot 0, so each keeps its own cached choice.
    return language == Direction::English ? 1U : 0U;
}

const ReviewChoice& CourseState::Choice(int newLimit, Direction language)
{
    CachedReview& cached = choices_[ChoiceSlot(language)];
    // The choice is rebuilt when the course data changed (version_), the learning day moved on, or
    // the new-item limit differs.
    if (!cached.choice || cached.version != version_ || cached.day != history_->Today()
        || cached.newLimit != newLimit) {
        cached.choice = ChooseDailyReview(*history_, Lessons(true, true), history_->Today(), newLimit, language);
        cached.version = version_;
        cached.day = history_->Today();
        cached.newLimit = newLimit;
    }
    return *cached.choice;
}

const ReviewChoice* CourseState::CachedChoice(int newLimit, Direction language) const
{
    const CachedReview& cached = choices_[ChoiceSlot(language)];
    // Gives null instead of computing, so it works on a const state; a stale cache entry never
    // counts.
    return cached.choice && cached.version == version_ && cached.day == history_->Today() && cached.newLimit == newLimit
        ? &*cached.choice
        : nullptr;
}

} // namespace drill
