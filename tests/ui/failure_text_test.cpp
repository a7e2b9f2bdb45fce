// What the general error report says: failures worded in Czech.
#include "ui/FailureText.h"
#include "speech/Speech.h"
#include "storage/StorageError.h"
#include "support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace {

template <class Failure> QString TextOf(const Failure& failure)
{
    return FailureText(std::make_exception_ptr(failure));
}

TEST(FailureText, FileSystemFailuresInCzechAfterThePath)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, "Soubor nebo složka neexistuje."}, {EACCES, "Přístup byl odepřen."}, {EPERM, "Přístup byl odepřen."},
        {ENOSPC, "Na disku není dost místa."}, {EROFS, "Disk je jen pro čtení."},
        {ENAMETOOLONG, "Název je příliš dlouhý."}, {EISDIR, "Místo souboru je tu složka."},
        {EFBIG, "Soubor je příliš velký."}, {EINVAL, "Neplatný název nebo druh souboru."},
        {EIO, "Chyba při čtení nebo zápisu na disk."},
        {ENOTDIR, "Not a directory"}, // the system's own text for the rest
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(storage::StorageError("Kurz češtiny/1.slo", c.code)),
            QStringLiteral("Kurz češtiny/1.slo: ") + QString::fromUtf8(c.text));
    EXPECT_EQ(TextOf(storage::StorageError("", ENOSPC)), QStringLiteral("Na disku není dost místa."));
}

TEST(FailureText, SpeechFailuresInCzechFollowedByTheEnginesReason)
{
    using Failure = speech::SpeechError::Failure;
    EXPECT_EQ(TextOf(speech::SpeechError(Failure::Start, "Error processing file 'phontab': No such file")),
        QStringLiteral("Hlasový výstup se nepodařilo spustit.\nError processing file 'phontab': No such file"));
    EXPECT_EQ(TextOf(speech::SpeechError(Failure::Speak, "Failed to open audio device")),
        QStringLiteral("Text se nepodařilo přečíst nahlas.\nFailed to open audio device"));
    EXPECT_EQ(TextOf(std::runtime_error("Hlasový výstup není k dispozici")),
        QStringLiteral("Hlasový výstup není k dispozici"));
}

} // namespace
