#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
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
// bus daemon exactly as it reaches a real one, and neither side ever waits on the other. Like
// a real server it sends a notification's signals to its sender only, and an action leaves
// the notification open: only the user or its sender closes it.
class FakeNotificationServer : public QObject, protected QDBusContext {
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

    // Notify answers an error for a notification of this summary, as a server that cannot
    // show one.
    void refuse(const QString &summary) { _refused.insert(summary); }

    // As the user would: a click ("default") or a button. An id the server never gave goes
    // to every client, as from another application's notification on an older server.
    void invokeAction(uint id, const QString &actionKey);
    // As the server does when the user dismisses it (reason 2) or it expires (1).
    void close(uint id, uint reason = 2);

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
    // The signal to the notification's sender, or to every client for an id not ours.
    void sendSignal(uint id, const QString &name, const QVariantList &arguments);

    QString _connectionName;
    QDBusConnection _connection;
    bool _registered = false;
    QStringList _capabilities;
    QList<ReceivedNotification> _received;
    QList<uint> _closedByClient;
    QHash<uint, QString> _senders; // id -> unique bus name of the client that sent it
    QSet<QString> _refused;
    uint _lastId = 0;
};

} // namespace toravel::test
