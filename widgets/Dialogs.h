// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal message box of the program goes through here, so that tests can
// answer them in advance instead of blocking on a real dialog.
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace widgets {

enum class DialogKind {
    Message, // standard message box with one OK button
    Error,   // the general error report: the failure's text, one OK button
    Question // Ano / Ne
};

struct DialogRequest {
    DialogKind kind;
    QString text;
};

// A responder replaces the real dialogs; it returns true for "Ano" (or OK).
// Pass an empty function to go back to real dialogs.
using DialogResponder = std::function<bool(const DialogRequest&)>;
void SetDialogResponder(DialogResponder responder);

void ShowMessage(const QString& text);
void ReportError(const QString& text);
bool AskYesNo(const QString& text);

// The general error report: text of an exception escaping a handler, as the
// wording gives it. Without a wording (an empty function) the report shows
// the exception's own text (what()).
using FailureWording = std::function<QString(std::exception_ptr)>;
void SetFailureWording(FailureWording wording);
void ReportException(std::exception_ptr failure);

// Tells the user, one message each, of the journals of interrupted saves
// that the reads since the last call kept aside instead of applying them
// (storage::TakeSetAsideJournals): which file stayed as it was, and which
// file holds the text from before the interrupted save.
void ReportSetAsideJournals();

// Runs an event handler; an exception that escapes it is shown by the general
// error report and the program goes on. Returns false when one escaped. What
// the handler's reads kept aside of interrupted saves is told afterwards.
template <class Handler> bool Guarded(Handler&& handler) noexcept
{
    bool ran = true;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportException(std::current_exception());
        ran = false;
    }
    try {
        ReportSetAsideJournals();
    } catch (...) {
        ReportException(std::current_exception());
    }
    return ran;
}

} // namespace widgets
