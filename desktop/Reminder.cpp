// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Reminder.h"

#include "NotificationsProxy.h"
#include "desktop/CourseWorkList.h"

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace desktop {

namespace {

// The well-known bus name and object path of the freedesktop.org notification service.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The key of the action a click on the notification itself runs.
const QString kDefaultAction = QStringLiteral("default");
// A reminder stays until it is clicked or closed: a service that lets its
// notifications expire may not say so (notification-daemon does not), and
// then a click could no longer come.
constexpr int kNeverExpires = 0;

} // namespace

// Nothing is sent on the bus here; the service is first reached in Show.
Reminder::Reminder(const QDBusConnection& bus, Launch launch, QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , launch_(std::move(launch))
{
}

Reminder::~Reminder() = default;

bool Reminder::Show(const ReminderText& text)
{
    if (text.summary.isEmpty() || !bus_.isConnected())
        return false;
    // The proxy is kept in service_, so its signals keep coming for as long as the Reminder lives.
    service_ = std::make_unique<OrgFreedesktopNotificationsInterface>(kService, kPath, bus_);
    // Listening before the notification exists: a click cannot come before.
    connect(service_.get(), &OrgFreedesktopNotificationsInterface::ActionInvoked, this, &Reminder::ActionInvoked);
    connect(service_.get(), &OrgFreedesktopNotificationsInterface::NotificationClosed, this,
        &Reminder::NotificationClosed);
    // Waiting on the reply blocks until the service answers; an error, such as no notification
    // service on the bus, shows nothing and returns false.
    QDBusPendingReply<QStringList> capabilities = service_->GetCapabilities();
    capabilities.waitForFinished();
    if (capabilities.isError())
        return false;
    const QStringList can = capabilities.value();
    QString body;
    // A body goes only to a service that shows bodies; one that reads markup gets it HTML-escaped,
    // so a '<' or '&' in a course name shows as written.
    if (can.contains(QStringLiteral("body")))
        body = can.contains(QStringLiteral("body-markup")) ? text.body.toHtmlEscaped() : text.body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("lexidril"));
    // A replaces id of 0 asks for a new notification; the actions list pairs the key
    // kDefaultAction with its label.
    QDBusPendingReply<uint> sent = service_->Notify(QStringLiteral("Lexidril"), 0, QStringLiteral("lexidril"),
        text.summary, body, {kDefaultAction, QStringLiteral("Opakovat")}, hints, kNeverExpires);
    sent.waitForFinished();
    if (sent.isError())
        return false;
    // id_ stays 0 until Notify succeeds, and both handlers test it, so signals for other
    // notifications are ignored.
    id_ = sent.value();
    course_ = text.course;
    // If the service leaves the bus, no click can come any more, so the reminder finishes; the
    // timer bounds the wait in the same way.
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Reminder::Finish);
    timeout_ = new QTimer(this);
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, &Reminder::Finish);
    timeout_->start(kLongestWaitMs);
    return true;
}

void Reminder::ActionInvoked(uint id, const QString& action)
{
    // Only the click on the notification itself launches, and only once: done_ turns away a later
    // click.
    if (done_ || id_ == 0 || id != id_ || action != kDefaultAction)
        return;
    launch_(course_);
    Finish();
}

void Reminder::NotificationClosed(uint id, uint /*reason*/)
{
    if (id_ != 0 && id == id_)
        Finish();
}

void Reminder::Finish()
{
    // done_ makes Finish run once, so finished is emitted once whichever of click, close,
    // unregistration or timeout comes first.
    if (done_)
        return;
    done_ = true;
    if (timeout_)
        timeout_->stop();
    emit finished();
}

int Remind()
{
    const ReminderText text = TextOf(CountCourses(drill::SystemClock()));
    // The courses were counted in the current folder, so the launched program starts in that same
    // folder.
    const QString folder = QDir::currentPath();
    Reminder reminder(QDBusConnection::sessionBus(), [folder](const QString& course) {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--review"), course}, folder);
    });
    if (!reminder.Show(text))
        return 0;
    // The connection is queued, so quit runs from the event loop after Finish and any launch have
    // returned.
    QObject::connect(&reminder, &Reminder::finished, QCoreApplication::instance(), &QCoreApplication::quit,
        Qt::QueuedConnection);
    QCoreApplication::exec();
    // It returns 0 in every case, whether or not a reminder was shown.
    return 0;
}

} // namespace desktop
