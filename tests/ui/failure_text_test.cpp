// SPDX-License-Identifier: GPL-3.0-or-later
// What the general error report says: failures worded in Czech.
#include "ui/FailureText.h"
#include "speech/Voice.h"
#include "storage/StorageError.h"
#include "support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace {

// Each case goes through std::make_exception_ptr, so the function under test gets it as an
// exception_ptr whatever type was thrown. That makes storage, speech and standard exceptions
// interchangeable in the tables below.
template <class Failure> QString TextOf(const Failure& failure)
{
    return ui::FailureText(std::make_exception_ptr(failure));
}

TEST(FailureText, FileSystemFailuresInCzechAfterThePath)
{
    // Each errno code is paired with the exact text expected after the path. EACCES and EPERM
    // share one sentence, and ENOTDIR has no Czech entry, so it comes through in the system's own
    // wording.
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
    // The report is the path, a colon and a space, then the sentence. The path holds Czech letters
    // and has to come back unchanged, which shows the conversion to QString is UTF-8 on both
    // sides.
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(storage::StorageError("Kurz češtiny/1.slo", c.code)),
            QStringLiteral("Kurz češtiny/1.slo: ") + QString::fromUtf8(c.text));
    // With an empty path, neither the path nor the ": " separator appears. Only the sentence is
    // left.
    EXPECT_EQ(TextOf(storage::StorageError("", ENOSPC)), QStringLiteral("Na disku není dost místa."));
}

TEST(FailureText, SpeechFailuresAreOneCzechSentence)
{
    using Failure = speech::SpeechError::Failure;
    // Each case pairs a failure kind and the engine's reason with the one sentence the user sees.
    // The reason itself never shows in that sentence, whether it is known, unknown or empty.
    const struct {
        Failure failure;
        const char* reason;
        const char* text;
    } cases[] = {
        // The common causes have a Czech reason and no English one.
        {Failure::NoDevice, "Connection refused",
            "Text nelze číst nahlas, protože není k dispozici žádné zvukové zařízení."},
        {Failure::Start, "Error processing file 'phontab': No such file",
            "Text nelze číst nahlas, protože chybí data hlasů programu espeak-ng."},
        {Failure::NoVoice, "Voice not found", "Text nelze číst nahlas, protože chybí data anglického hlasu."},
        {Failure::NotInstalled, "libespeak-ng.so.1: cannot open shared object file",
            "Text nelze číst nahlas, protože není nainstalován program espeak-ng."},
        // The others say in Czech that the cause is not known.
        {Failure::Speak, "Internal error", "Text se nepodařilo přečíst nahlas, příčina není známa."},
        {Failure::Output, "Out of memory.", "Hlasový výstup se nepodařilo připravit, příčina není známa."},
        {Failure::Speak, "", "Text se nepodařilo přečíst nahlas, příčina není známa."},
    };
    // Standard error is captured around each call because the reason goes there, with a fixed
    // prefix and one newline. The returned text has to stay a single line.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const QString text = TextOf(speech::SpeechError(c.failure, c.reason));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_FALSE(text.contains(u'\n'));
        // The engine's own text is kept for the log alone.
        if (*c.reason)
            EXPECT_EQ(log, std::string("lexidril: espeak-ng: ") + c.reason + "\n");
        else
            EXPECT_EQ(log, "");
    }
    // An exception of another type shows its own what() text, unchanged and without any added
    // wording.
    EXPECT_EQ(TextOf(std::runtime_error("Hlasový výstup není k dispozici")),
        QStringLiteral("Hlasový výstup není k dispozici"));
}

} // namespace
