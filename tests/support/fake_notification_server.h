#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace toravel::test {

// One Notify call as the server received it.
struct ReceivedNotification {
    uint id = 0; // the id the server answered
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

// A freedesktop notification server for tests. It owns "org.freedesktop.Notifications" on
// a connection of its own to the session bus, so the code under test reaches it through the
// bus daemon exactly as it reaches a real one, and neither side ever waits on the other.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationServer(QStringList capabilities
        = { QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup") },
        QObject *parent = nullptr);
    ~FakeNotificationServer() override;
    Q_DISABLE_COPY_MOVE(FakeNotificationServer)

    // False when the bus was missing or the name already taken.
    bool registered() const { return _registered; }
    QDBusConnection connection() const { return _connection; }

    void setCapabilities(QStringList capabilities) { _capabilities = std::move(capabilities); }
    const QList<ReceivedNotification> &received() const { return _received; }
    QList<uint> closedByClient() const { return _closedByClient; }

    // As the user would: a click ("default") or a button.
    void invokeAction(uint id, const QString &actionKey) { Q_EMIT ActionInvoked(id, actionKey); }
    // As the server does when the user dismisses it (reason 2) or it expires (1).
    void close(uint id, uint reason = 2) { Q_EMIT NotificationClosed(id, reason); }

public Q_SLOTS:
    // The methods of the notification server, under their D-Bus names.
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion);
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
        const QString &summary, const QString &body, const QStringList &actions,
        const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QString _connectionName;
    QDBusConnection _connection;
    bool _registered = false;
    QStringList _capabilities;
    QList<ReceivedNotification> _received;
    QList<uint> _closedByClient;
    uint _lastId = 0;
};

} // namespace toravel::test
