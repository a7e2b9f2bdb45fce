// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal message box of the program goes through here, so that tests can
// answer them in advance instead of blocking on a real dialog.
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace widgets {

enum class DialogKind {
    Message,  // standard message box with one OK button
    Error,    // the general error report: the failure's text, one OK button
    Question, // Ano / Ne
    OpenFile, // a file to read: its name
    SaveFile, // a file to write: its name
    Text,     // one line of text typed in
    Number    // a whole number in a spin box
};

struct DialogRequest {
    DialogKind kind;
    QString text;    // the message or question; for the others the prompt
    QString initial; // file dialogs: the folder or file offered; Text, Number: the text or number offered
    QString filter;  // file dialogs: the kinds of file offered ("Lekce (*.slo *.fra)")
};

// What the user answered: accepted is true for "Ano" (or OK); value holds the
// file name chosen or the text typed. A bool converts to an answer with no
// value, a QString to an accepted one holding it, so a responder may return
// either.
struct DialogAnswer {
    DialogAnswer(bool yes = true)
        : accepted(yes)
    {
    }
    DialogAnswer(QString chosen)
        : accepted(true)
        , value(std::move(chosen))
    {
    }
    bool accepted;
    QString value;
};

// A responder replaces the real dialogs. Pass an empty function to go back to
// real dialogs.
using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
void SetDialogResponder(DialogResponder responder);

void ShowMessage(const QString& text);
void ReportError(const QString& text);
bool AskYesNo(const QString& text);

// The name of an existing file to read, as the file dialog returns it; empty
// when the user cancelled (an answer without a name cancels as well).
// folder is where the dialog starts; filter the kinds of file it offers.
QString AskOpenFileName(const QString& prompt, const QString& folder, const QString& filter);

// The name of a file to write. When a file of that name exists already, the
// user is asked ("Soubor … už existuje. Nahradit ho?", a Question request
// after the SaveFile one); "Ne" cancels. Empty when cancelled. proposed is the
// file (or folder) the dialog offers.
QString AskSaveFileName(const QString& prompt, const QString& proposed, const QString& filter);

// One line of text, proposed offered to start with; nullopt when the user
// cancelled. An accepted answer may be empty.
std::optional<QString> AskText(const QString& prompt, const QString& proposed = {});

// A whole number from minimum to maximum in a spin box, proposed offered to
// start with; nullopt when the user cancelled. A responder's answer that is
// no number in the range cancels as well.
std::optional<int> AskNumber(const QString& prompt, int proposed, int minimum, int maximum);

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
