// What the error report says, in Czech, and the real message box with a long
// path in it.
#include "speech/Speech.h"
#include "storage/StorageError.h"
#include "widgets/Dialogs.h"
#include "widgets/FailureText.h"
#include "support/GuiHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace {

template <class Failure> QString TextOf(const Failure& failure)
{
    return dialogs::FailureText(std::make_exception_ptr(failure));
}

TEST(FailureText, FileSystemFailuresInCzechAfterThePath)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, "Soubor nebo složka neexistuje."},
        {EACCES, "Přístup byl odepřen."},
        {EPERM, "Přístup byl odepřen."},
        {ENOSPC, "Na disku není dost místa."},
        {EROFS, "Disk je jen pro čtení."},
        {ENAMETOOLONG, "Název je příliš dlouhý."},
        {EISDIR, "Místo souboru je tu složka."},
        {EFBIG, "Soubor je příliš velký."},
        {EINVAL, "Neplatný název nebo druh souboru."},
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

TEST(MessageBox, LongPathWrapsInsteadOfWideningTheBox)
{
    const QString path = QStringLiteral("/home/uživatel/") + QString(120, u'k') + QStringLiteral("/dlouhý název kurzu/")
        + QString(200, u'x') + QStringLiteral("/1.slo");
    const QString text = TextOf(storage::StorageError(path.toStdString(), EACCES));
    int width = 0;
    bool whole = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        width = box->width();
        // Every line fits: the label is as high as its text needs at its width.
        whole = label->width() >= label->minimumSizeHint().width()
            && label->height() >= label->heightForWidth(label->width());
        shown = label->text();
        box->accept();
    });
    dialogs::ReportError(text);
    EXPECT_LE(width, 520);
    EXPECT_TRUE(whole);
    shown.remove(QChar(0x200B)); // the invisible break opportunities
    EXPECT_EQ(shown, text);
}

} // namespace
