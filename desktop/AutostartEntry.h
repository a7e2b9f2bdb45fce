// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the reminder runs at login. The package installs the system's
// autostart entry (/etc/xdg/autostart/lexidril-remind.desktop); a user turns
// it off, as freedesktop.org autostart works, with an entry of the same
// name in their own autostart folder that holds Hidden=true, and on again by
// removing that entry. The entries are the one record of the choice: the
// session reads them, and so does the menu that shows it.
#include <QString>

namespace desktop {

inline constexpr const char* kAutostartName = "lexidril-remind.desktop";

// The user's own entry: $XDG_CONFIG_HOME/autostart/lexidril-remind.desktop
// (~/.config by default).
QString UserAutostartEntry();

// False while the user's entry hides the reminder.
bool RemindsAtLogin();

// Writes (off) or removes (on) the user's entry; the folder is made when
// missing. False, with the entry as it was, when that cannot be done.
bool SetRemindsAtLogin(bool on);

} // namespace desktop
