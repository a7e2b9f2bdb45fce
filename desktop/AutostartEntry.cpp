// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace desktop {

QString UserAutostartEntry()
{
    // Latin-1 conversion is enough here because the entry name is plain ASCII.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + QString::fromLatin1(kAutostartName);
}

bool RemindsAtLogin()
{
    const QString path = UserAutostartEntry();
    // With no user entry the system's entry applies, so the reminder runs.
    if (!QFileInfo::exists(path))
        return true;
    const QSettings entry(path, QSettings::IniFormat);
    // Only the exact value "true" hides it; a missing key or any other value counts as on.
    return entry.value(QStringLiteral("Desktop Entry/Hidden")).toString() != QStringLiteral("true");
}

bool SetRemindsAtLogin(bool on)
{
    const QString path = UserAutostartEntry();
    // Turning it on removes the user's entry, and an entry that is already absent counts as
    // success.
    if (on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves the old entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A whole desktop entry: the session takes this one in place of the
    // system's, and skips it.
    file.write("[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Lexidril reminder\n"
               "Exec=lexidril-launch --remind\n"
               "Hidden=true\n");
    return file.commit();
}

} // namespace desktop
