// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop notification service, for the reminder's test:
// it owns org.freedesktop.Notifications on the session bus it is given,
// answers as a freedesktop.org notification server (version 1.2) does, and prints
// every Notify call as one line of JSON on its standard output.
//
//   notification_standin click|close
//
// After a Notify it behaves as the user would: "click" invokes the default
// action and then closes the notification, as a server does with one that
// is not resident; "close" closes it unclicked. Either closing has reason 2
// (dismissed by the user). It prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

class Service final : public QDBusVirtualObject {
public:
    explicit Service(bool click)
        : click_(click)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QStringLiteral("GetCapabilities")) {
            connection.send(message.createReply(QVariant(
                QStringList{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")})));
            return true;
        }
        if (member == QStringLiteral("GetServerInformation")) {
            connection.send(message.createReply(QVariantList{QStringLiteral("stand-in"), QStringLiteral("lexidril"),
                QStringLiteral("1"), QStringLiteral("1.2")}));
            return true;
        }
        if (member == QStringLiteral("Notify")) {
            Record(message.arguments());
            const uint id = ++last_;
            connection.send(message.createReply(QVariant(id)));
            if (click_)
                Emit(connection, QStringLiteral("ActionInvoked"), {QVariant(id), QStringLiteral("default")});
            Emit(connection, QStringLiteral("NotificationClosed"), {QVariant(id), QVariant(2u)});
            return true;
        }
        if (member == QStringLiteral("CloseNotification")) {
            connection.send(message.createReply());
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

private:
    static void Emit(const QDBusConnection& connection, const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
        signal.setArguments(arguments);
        connection.send(signal);
    }

    static void Record(const QVariantList& arguments)
    {
        QJsonObject call;
        if (arguments.size() == 8) {
            call[QStringLiteral("app_name")] = arguments[0].toString();
            call[QStringLiteral("replaces_id")] = static_cast<qint64>(arguments[1].toUInt());
            call[QStringLiteral("app_icon")] = arguments[2].toString();
            call[QStringLiteral("summary")] = arguments[3].toString();
            call[QStringLiteral("body")] = arguments[4].toString();
            call[QStringLiteral("actions")] = QJsonArray::fromStringList(arguments[5].toStringList());
            QJsonObject hints;
            const QVariantMap map = qdbus_cast<QVariantMap>(arguments[6]);
            for (auto it = map.begin(); it != map.end(); ++it)
                hints[it.key()] = it.value().toString();
            call[QStringLiteral("hints")] = hints;
            call[QStringLiteral("expire_timeout")] = arguments[7].toInt();
        }
        std::printf("%s\n", QJsonDocument(call).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }

    bool click_;
    uint last_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Service service(argc > 1 && qstrcmp(argv[1], "click") == 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(kPath, &service) || !bus.registerService(kInterface))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
