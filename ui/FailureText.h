// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's (Czech) text of a failure that ends a command, as the general
// error report shows it: a file-system failure as its path and what went
// wrong, a speech failure as what failed and why, in Czech (the engine's own
// reason is written to standard error only); any other failure shows its own
// text. The main window installs it in the report.
#include <QString>

#include <exception>

namespace ui {

QString FailureText(std::exception_ptr failure);

} // namespace ui
