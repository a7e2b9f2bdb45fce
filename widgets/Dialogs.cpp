// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Dialogs.h"

#include "storage/Recovery.h"
#include "text/Encoding.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace widgets {
namespace {

DialogResponder& CurrentResponder()
{
    static DialogResponder responder;
    return responder;
}

FailureWording& CurrentWording()
{
    static FailureWording wording;
    return wording;
}

const QString kDialogTitle = QStringLiteral("Lexidril");

// The box wraps its text at spaces only, so a long path would make it as wide
// as it may grow and still be cut off. Invisible break opportunities go after
// every "/" and into every long run without one.
QString Wrappable(const QString& text)
{
    constexpr qsizetype kLongestRun = 30;
    constexpr QChar kZeroWidthSpace(0x200B);
    QString wrappable;
    wrappable.reserve(text.size() + text.size() / 8);
    qsizetype run = 0;
    for (const QChar c : text) {
        // Never inside a character: not before its second half or its accent.
        if (run >= kLongestRun && !c.isLowSurrogate() && !c.isMark()) {
            wrappable += kZeroWidthSpace;
            run = 0;
        }
        wrappable += c;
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

bool ShowDialog(DialogKind kind, const QString& text)
{
    if (const DialogResponder& responder = CurrentResponder())
        return responder(DialogRequest{kind, text});

    QMessageBox box(kind == DialogKind::Error ? QMessageBox::Critical
            : kind == DialogKind::Question    ? QMessageBox::Question
                                              : QMessageBox::NoIcon,
        kDialogTitle, Wrappable(text), QMessageBox::NoButton, QApplication::activeWindow());
    if (kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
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

void ReportException(std::exception_ptr failure)
{
    if (const FailureWording& wording = CurrentWording()) {
        ReportError(wording(failure));
        return;
    }
    try {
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
        ShowMessage(QStringLiteral("Uložení souboru „%1“ bylo přerušeno a soubor se od té doby změnil, proto zůstal, "
                                   "jak je. Text z doby před přerušeným uložením je v souboru „%2“.")
                        .arg(text::FromPath(journal.file), text::FromPath(journal.kept)));
    }
}

} // namespace widgets
