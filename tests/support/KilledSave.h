// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saves that die part-way: a child process runs a save and is killed with
// SIGKILL at a chosen step of it (storage::fileio::SaveStep), reported
// through a pipe, so a kill lands where it is meant to on any machine.
#include "storage/FileIo.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The steps one run of save goes through, in this process.
std::vector<storage::fileio::SaveStep> StepsOf(const std::function<void()>& save);

// Forks a child that runs save and is killed when it reaches step number
// stopAt (counted from 0 over the steps StepsOf lists). With hold, the child
// waits there for the kill; without, it goes on saving while the kill is on
// its way, so the kill lands a little later at some unknown point. Returns
// false when the child ended before reaching that step (then it was not
// killed). Fails the calling test when the child dies in another way.
bool KillSaveAtStep(const std::function<void()>& save, int stopAt, bool hold = true);

// While alive, journals that cannot lie beside their file go to
// folder/lexidril (XDG_STATE_HOME), not to the user's own state folder.
class StateHome {
public:
    explicit StateHome(const std::string& folder);
    ~StateHome();
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace testsupport
