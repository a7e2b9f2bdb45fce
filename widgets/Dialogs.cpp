#include "widgets/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace dialogs {
namespace {

Responder& CurrentResponder()
{
    static Responder responder;
    return responder;
}

const QString kTitle = QStringLiteral("Lexidril");

bool Show(Kind kind, const QString& text)
{
    if (const Responder& responder = CurrentResponder())
        return responder(Request{kind, text});

    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical
                    : kind == Kind::Question ? QMessageBox::Question
                                             : QMessageBox::NoIcon,
                    kTitle, text, QMessageBox::NoButton, QApplication::activeWindow());
    if (kind == Kind::Question) {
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

void SetResponder(Responder responder)
{
    CurrentResponder() = std::move(responder);
}

void ShowMessage(const QString& text)
{
    Show(Kind::Message, text);
}

void ReportError(const QString& text)
{
    Show(Kind::Error, text);
}

bool AskYesNo(const QString& text)
{
    return Show(Kind::Question, text);
}

void ReportException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Neznámá chyba"));
    }
}

} // namespace dialogs
