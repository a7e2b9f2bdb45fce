// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FailureText.h"

#include "speech/Voice.h"
#include "storage/StorageError.h"
#include "text/Encoding.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace ui {
namespace {

// The failures a user can meet, in Czech; others keep the system's text.
QString SystemText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("Soubor nebo složka neexistuje.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Přístup byl odepřen.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Na disku není dost místa.");
    case EROFS:
        return QStringLiteral("Disk je jen pro čtení.");
    case ENAMETOOLONG:
        return QStringLiteral("Název je příliš dlouhý.");
    case EISDIR:
        return QStringLiteral("Místo souboru je tu složka.");
    case EFBIG:
        return QStringLiteral("Soubor je příliš velký.");
    case EINVAL:
        return QStringLiteral("Neplatný název nebo druh souboru.");
    case EIO:
        return QStringLiteral("Chyba při čtení nebo zápisu na disk.");
    default:
        return QString::fromLocal8Bit(std::error_code(code, std::generic_category()).message());
    }
}

// One sentence, all of it Czech: the common causes have a Czech reason, the
// others say that the cause is not known. The engine's own text (English) is
// for whoever reads the log: it goes to standard error alone.
QString SpeechText(const speech::SpeechError& e)
{
    using Failure = speech::SpeechError::Failure;
    const QString engine = QString::fromUtf8(speech::EngineName());
    if (const QString reason = QString::fromUtf8(e.reason()).trimmed(); !reason.isEmpty())
        std::fprintf(stderr, "lexidril: %s: %s\n", speech::EngineName(), reason.toUtf8().constData());
    switch (e.failure()) {
    case Failure::NotInstalled:
        return QStringLiteral("Text nelze číst nahlas, protože není nainstalován program %1.").arg(engine);
    case Failure::Start:
        // The engine's start reads nothing but its voice data.
        return QStringLiteral("Text nelze číst nahlas, protože chybí data hlasů programu %1.").arg(engine);
    case Failure::NoVoice:
        return QStringLiteral("Text nelze číst nahlas, protože chybí data anglického hlasu.");
    case Failure::NoDevice:
        return QStringLiteral("Text nelze číst nahlas, protože není k dispozici žádné zvukové zařízení.");
    case Failure::Output:
        return QStringLiteral("Hlasový výstup se nepodařilo připravit, příčina není známa.");
    case Failure::Speak:
        return QStringLiteral("Text se nepodařilo přečíst nahlas, příčina není známa.");
    case Failure::InUse:
        break;
    }
    return QStringLiteral("Text nelze číst nahlas, protože hlasový výstup už je používán.");
}

} // namespace

QString FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const storage::StorageError& e) {
        const QString text = SystemText(e.code());
        return e.path().empty() ? text : text::FromPath(e.path()) + QStringLiteral(": ") + text;
    } catch (const speech::SpeechError& e) {
        return SpeechText(e);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Neznámá chyba");
    }
}

} // namespace ui
