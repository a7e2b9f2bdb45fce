#include "ui/FailureText.h"

#include "speech/Speech.h"
#include "storage/StorageError.h"
#include "widgets/Encoding.h"

#include <cerrno>
#include <system_error>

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

QString SpeechText(speech::SpeechError::Failure failure)
{
    using Failure = speech::SpeechError::Failure;
    switch (failure) {
    case Failure::NotInstalled:
        return QStringLiteral("Hlasový výstup není k dispozici: program espeak-ng není nainstalován.");
    case Failure::Start:
        return QStringLiteral("Hlasový výstup se nepodařilo spustit.");
    case Failure::Output:
        return QStringLiteral("Pro hlasový výstup se nepodařilo připravit zvukové zařízení.");
    case Failure::NoVoice:
        return QStringLiteral("Hlasový výstup nemá anglický hlas.");
    case Failure::Speak:
        return QStringLiteral("Text se nepodařilo přečíst nahlas.");
    case Failure::InUse:
        break;
    }
    return QStringLiteral("Hlasový výstup už je používán.");
}

} // namespace

QString FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const storage::StorageError& e) {
        const QString text = SystemText(e.code());
        return e.path().empty() ? text : encoding::FromPath(e.path()) + QStringLiteral(": ") + text;
    } catch (const speech::SpeechError& e) {
        return SpeechText(e.failure()) + u'\n' + QString::fromUtf8(e.reason());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Neznámá chyba");
    }
}
