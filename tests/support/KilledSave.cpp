// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/KilledSave.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace testsupport {

namespace {

using storage::fileio::SaveStep;

// Captureless hook lambdas in StepsOf reach the vector of the call under way through this pointer,
// so it is valid only while StepsOf runs.
std::vector<SaveStep>* recorded = nullptr;

// The child's side: its own copy of these after fork().
int stopAtStep = -1;
// Counts every step the hook sees in the child, from 0, so that stopAtStep can pick one by its
// index.
int stepsSeen = 0;
bool holdAtStep = true;
// The write end of the pipe in the child; the parent reads the other end.
int reportFd = -1;

void Report(char what)
{
    // Retries a write that a signal interrupted; any other error is dropped, and the parent then
    // sees no report.
    while (::write(reportFd, &what, 1) < 0 && errno == EINTR) {
    }
}

void StopAt(SaveStep)
{
    // Only the step whose index equals stopAtStep reports: with stopAt 2, steps 0 and 1 pass by
    // and the third one reports 's'.
    if (stepsSeen++ != stopAtStep)
        return;
    Report('s');
    // With hold, the child sleeps here until the parent's SIGKILL ends it; without, it returns at
    // once and the save goes on.
    while (holdAtStep)
        ::pause();
}

} // namespace

std::vector<SaveStep> StepsOf(const std::function<void()>& save)
{
    std::vector<SaveStep> steps;
    recorded = &steps;
    storage::fileio::SetSaveStepHook([](SaveStep step) { recorded->push_back(step); });
    try {
        save();
    } catch (...) {
        // The hook is cleared before rethrowing, so that a later save cannot push into the vector
        // this call is about to destroy.
        storage::fileio::SetSaveStepHook(nullptr);
        throw;
    }
    storage::fileio::SetSaveStepHook(nullptr);
    return steps;
}

bool KillSaveAtStep(const std::function<void()>& save, int stopAt, bool hold)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << errno;
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        // After fork() these globals are the child's own copies, so setting them leaves the
        // parent's untouched.
        reportFd = fds[1];
        stopAtStep = stopAt;
        holdAtStep = hold;
        stepsSeen = 0;
        storage::fileio::SetSaveStepHook(&StopAt);
        char result = 'd';
        try {
            save();
        } catch (...) {
            result = 'f';
        }
        // The final report is 'd' when save returned and 'f' when it threw; _exit then ends the
        // child without running exit handlers or static destructors.
        Report(result);
        ::_exit(0);
    }
    ::close(fds[1]);
    char report = 0;
    ssize_t n;
    // Only the first byte is read: 's' when the step was reached, otherwise the final 'd' or 'f'.
    // Because the parent has closed its write end, read returns 0 when the child dies without
    // reporting.
    while ((n = ::read(fds[0], &report, 1)) < 0 && errno == EINTR) {
    }
    ::close(fds[0]);
    const bool stopped = n == 1 && report == 's';
    if (stopped)
        ::kill(child, SIGKILL);
    int status = 0;
    // The child is reaped in every case, whether it was killed or ended by itself.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) {
        // Not held, the child may finish its save before the signal arrives.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (!hold && WIFEXITED(status)))
            << "the saving child was not killed";
    } else {
        // When nothing was read, report stays 0 and this fails; so does a reported 'f'.
        EXPECT_EQ(report, 'd') << "the save failed in the child, or the child died";
    }
    return stopped;
}

StateHome::StateHome(const std::string& folder)
{
    if (const char* before = std::getenv("XDG_STATE_HOME"))
        saved_ = before;
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
}

StateHome::~StateHome()
{
    if (saved_)
        ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

} // namespace testsupport
