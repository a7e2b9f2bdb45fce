// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reminder of the day's review as a desktop notification, through the
// freedesktop notification service (org.freedesktop.Notifications) on a
// D-Bus connection. A click on it (its default action) starts the review of
// the course it names.
#include "desktop/ReminderText.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class OrgFreedesktopNotificationsInterface;
class QDBusServiceWatcher;
class QTimer;

namespace desktop {

class Reminder : public QObject {
    Q_OBJECT
public:
    // launch starts the review of a course, when the notification is clicked.
    using Launch = std::function<void(const QString& course)>;

    Reminder(const QDBusConnection& bus, Launch launch, QObject* parent = nullptr);
    ~Reminder() override;

    // Sends one notification with text (the body only where the service
    // shows one, escaped where it reads markup), which does not expire, and
    // waits for it to be clicked or closed. False, with nothing sent, when the text is empty or
    // no notification service answers; then finished() does not follow.
    bool Show(const ReminderText& text);

    // How long a notification that is neither clicked nor closed is waited
    // for (a service that keeps it in a list for later may never close it).
    static constexpr int kLongestWaitMs = 12 * 3600 * 1000;

signals:
    // The notification was clicked (launch has run), closed, or the service
    // left the bus, or the longest wait passed: nothing more will come.
    void finished();

private:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
    void Finish();

    QDBusConnection bus_;
    Launch launch_;
    std::unique_ptr<OrgFreedesktopNotificationsInterface> service_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer* timeout_ = nullptr;
    QString course_;
    uint id_ = 0; // 0 until the service has given the notification its number
    bool done_ = false;
};

// "lexidril --remind": counts the day's work of every course listed in the
// current folder and, when there is some, shows the reminder on the session
// bus and runs the event loop of the QCoreApplication that exists until it
// is done; a click starts this program in this folder with "--review" and
// the course. Returns the exit status: 0, also when there is nothing to tell
// or no notification service.
int Remind();

} // namespace desktop
