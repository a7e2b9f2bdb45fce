#pragma once
// The user's (Czech) text of a failure that ends a command: file-system
// failures and speech failures are worded here, other failures show their
// own text.
#include <QString>

#include <exception>

namespace dialogs {

QString FailureText(std::exception_ptr failure);

} // namespace dialogs
