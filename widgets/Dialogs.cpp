// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Dialogs.h"

#include "storage/Recovery.h"
#include "text/Encoding.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace widgets {
namespace {

// A function-local static is built on first use, so a responder may be set before any dialog. An
// empty function, the starting state, means real dialogs.
DialogResponder& CurrentResponder()
{
    static DialogResponder responder;
    return responder;
}

// Empty until SetFailureWording is called. While it is empty, ReportException falls back to
// what().
FailureWording& CurrentWording()
{
    static FailureWording wording;
    return wording;
}

// The title of every box and input dialog shown here.
const QString kDialogTitle = QStringLiteral("Lexidril");

// The box wraps its text at spaces only, so a long path would make it as wide
// as it may grow and still be cut off. Invisible break opportunities go after
// every "/" and into every long run without one.
QString Wrappable(const QString& text)
{
    // run counts characters since the last break chance. At 30, the next character gets a
    // zero-width space before it, so 70 letters with no space become 30, break, 30, break, 10.
    constexpr qsizetype kLongestRun = 30;
    constexpr QChar kZeroWidthSpace(0x200B);
    QString wrappable;
    // An eighth extra is reserved for the inserted breaks. The string grows further when more are
    // needed.
    wrappable.reserve(text.size() + text.size() / 8);
    qsizetype run = 0;
    for (const QChar c : text) {
        // Never inside a character: not before its second half or its accent.
        if (run >= kLongestRun && !c.isLowSurrogate() && !c.isMark()) {
            wrappable += kZeroWidthSpace;
            // A low surrogate or mark arriving at 30 delays the break to the next character, so a
            // run can pass 30 by those.
            run = 0;
        }
        wrappable += c;
        // A space already allows a wrap, so it only resets the count. A slash gets a break after
        // it, so a path wraps at its folders.
        if (c.isSpace()) {
            run = 0;
        } else if (c == u'/') {
            wrappable += kZeroWidthSpace;
            run = 0;
        } else {
            ++run;
        }
    }
    return wrappable;
}

// The window a box belongs to, which it is centred over: the active one, or,
// while none is (the user is in another program, or the active window has
// just closed), one of the program's windows that are shown, one in front of
// its owner rather than the owner. Only with no window shown is there none.
QWidget* DialogOwner()
{
    // An open modal dialog comes before the active window, so a box raised from inside it is
    // placed over that dialog.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* owner = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = [](const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window->isVisible() && !window->isMinimized() && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen && type != Qt::Desktop;
    };
    // Each shown window replaces the choice when it owns no other shown window. One that owns
    // another is taken only while nothing is chosen yet. Example: with main window M and its
    // dialog D listed M then D, D is chosen; listed D then M, M does not replace D.
    for (QWidget* window : windows) {
        if (!shown(window))
            continue;
        const bool ownsAnother = std::any_of(windows.begin(), windows.end(), [&](const QWidget* other) {
            // Ownership is read through parentWidget()->window(), so a dialog parented to any
            // widget inside window counts as its own.
            return other != window && shown(other) && other->parentWidget()
                && other->parentWidget()->window() == window;
        });
        if (!owner || !ownsAnother)
            owner = window;
    }
    return owner;
}

bool ShowDialog(DialogKind kind, const QString& text)
{
    // For every kind, the return is the responder's accepted. A Message or Error answered false
    // returns false, while the real box below returns true.
    if (const DialogResponder& responder = CurrentResponder())
        return responder(DialogRequest{kind, text, {}, {}}).accepted;

    // A Message has no icon; Error and Question get the standard icons.
    QMessageBox box(kind == DialogKind::Error ? QMessageBox::Critical
            : kind == DialogKind::Question    ? QMessageBox::Question
                                              : QMessageBox::NoIcon,
        kDialogTitle, Wrappable(text), QMessageBox::NoButton, DialogOwner());
    if (kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
        // Enter on a fresh box answers Ne.
        box.setDefaultButton(no);
        box.exec();
        // Any outcome but a click on Ano, closing the box included, returns false.
        return box.clickedButton() == yes;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

// The file dialog, with Czech captions where it is Qt's own. Overwriting is
// asked about by AskSaveFileName, through the question box, so that tests
// see that question too.
QString ShowFileDialog(DialogKind kind, const QString& prompt, const QString& initial, const QString& filter)
{
    QFileDialog dialog(DialogOwner(), prompt, initial, filter);
    const bool save = kind == DialogKind::SaveFile;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Složka:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Název souboru:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Typ souboru:"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("Uložit") : QStringLiteral("Otevřít"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Zrušit"));
    // A cancel, or an accept with no file selected, gives an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString AskFileName(DialogKind kind, const QString& prompt, const QString& initial, const QString& filter)
{
    if (const DialogResponder& responder = CurrentResponder()) {
        const DialogAnswer answer = responder(DialogRequest{kind, prompt, initial, filter});
        // A rejected answer drops any value the responder gave, so the caller sees only an empty
        // name.
        return answer.accepted ? answer.value : QString();
    }
    return ShowFileDialog(kind, prompt, initial, filter);
}

} // namespace

void SetDialogResponder(DialogResponder responder)
{
    CurrentResponder() = std::move(responder);
}

void SetFailureWording(FailureWording wording)
{
    CurrentWording() = std::move(wording);
}

void ShowMessage(const QString& text)
{
    ShowDialog(DialogKind::Message, text);
}

void ReportError(const QString& text)
{
    ShowDialog(DialogKind::Error, text);
}

bool AskYesNo(const QString& text)
{
    return ShowDialog(DialogKind::Question, text);
}

QString AskOpenFileName(const QString& prompt, const QString& folder, const QString& filter)
{
    return AskFileName(DialogKind::OpenFile, prompt, folder, filter);
}

QString AskSaveFileName(const QString& prompt, const QString& proposed, const QString& filter)
{
    const QString name = AskFileName(DialogKind::SaveFile, prompt, proposed, filter);
    // The existence check runs on the real file system for a responder's answer too. A test that
    // answers with an existing path therefore gets the Question request next.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return name;
    const QString question = QStringLiteral("Soubor %1 už existuje. Nahradit ho?").arg(name);
    // Ne empties the name, which the caller takes as a cancel.
    return AskYesNo(question) ? name : QString();
}

std::optional<QString> AskText(const QString& prompt, const QString& proposed)
{
    if (const DialogResponder& responder = CurrentResponder()) {
        // answer is not const here, so its value can be moved out below.
        DialogAnswer answer = responder(DialogRequest{DialogKind::Text, prompt, proposed, {}});
        if (!answer.accepted)
            return std::nullopt;
        return std::move(answer.value);
    }
    QInputDialog dialog(DialogOwner());
    dialog.setWindowTitle(kDialogTitle);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Zrušit"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<int> AskNumber(const QString& prompt, int proposed, int minimum, int maximum)
{
    if (const DialogResponder& responder = CurrentResponder()) {
        // The offered number reaches the responder as text, and its answer is parsed back. An
        // answer of "abc", or 150 with a maximum of 99, returns nullopt like a cancel.
        const DialogAnswer answer = responder(DialogRequest{DialogKind::Number, prompt, QString::number(proposed), {}});
        bool number = false;
        const int value = answer.value.toInt(&number);
        if (!answer.accepted || !number || value < minimum || value > maximum)
            return std::nullopt;
        return value;
    }
    QInputDialog dialog(DialogOwner());
    dialog.setWindowTitle(kDialogTitle);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setLabelText(prompt);
    // The spin box holds the value within the range itself, so the real dialog's result needs no
    // check.
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(proposed);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Zrušit"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

void ReportException(std::exception_ptr failure)
{
    // A set wording gives the whole text, and the exception is not rethrown.
    if (const FailureWording& wording = CurrentWording()) {
        ReportError(wording(failure));
        return;
    }
    try {
        // Rethrowing is how the object inside an exception_ptr is reached. A std::exception's
        // what() is read as local 8-bit text; any other exception gets a fixed text.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Neznámá chyba"));
    }
}

void ReportSetAsideJournals()
{
    for (const storage::SetAsideJournal& journal : storage::TakeSetAsideJournals()) {
        const QString file = text::FromPath(journal.file);
        // damaged chooses the reason the message opens with: a damaged journal, or a file changed
        // since the save.
        QString text = journal.damaged
            ? QStringLiteral("Uložení souboru „%1“ bylo přerušeno a záznam pro jeho obnovení je poškozený, proto "
                             "soubor zůstal, jak je.")
                  .arg(file)
            : QStringLiteral("Uložení souboru „%1“ bylo přerušeno a soubor se od té doby změnil, proto zůstal, "
                             "jak je.")
                  .arg(file);
        // A non-empty kept path names the file holding the earlier text. Otherwise, the copy of
        // the whole journal is named instead.
        if (!journal.kept.empty())
            text += QStringLiteral(" Text z doby před přerušeným uložením je v souboru „%1“.")
                        .arg(text::FromPath(journal.kept));
        else
            text += QStringLiteral(" Text z doby před přerušeným uložením z něj obnovit nelze, záznam je celý "
                                   "v souboru „%1“.")
                        .arg(text::FromPath(journal.damagedCopy));
        // The interrupted save's own text is mentioned only when its path is non-empty.
        if (!journal.interrupted.empty())
            text +=
                QStringLiteral(" Text přerušeného uložení je v souboru „%1“.").arg(text::FromPath(journal.interrupted));
        // One box per journal, shown in turn. Each box waits for the user before the next one
        // appears.
        ShowMessage(text);
    }
}

} // namespace widgets
