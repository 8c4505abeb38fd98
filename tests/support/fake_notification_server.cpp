#include "support/fake_notification_server.h"

#include <QAtomicInt>

namespace toravel::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("fake-notification-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities, QObject *parent)
    : QObject(parent)
    , _connectionName(nextConnectionName())
    , _connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName))
    , _capabilities(std::move(capabilities))
{
    _registered = _connection.isConnected()
        && _connection.registerObject(
            objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && _connection.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer()
{
    if (_connection.isConnected()) {
        _connection.unregisterService(serviceName);
        _connection.unregisterObject(objectPath);
    }
    QDBusConnection::disconnectFromBus(_connectionName);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return _capabilities;
}

QString FakeNotificationServer::GetServerInformation(
    QString &vendor, QString &version, QString &protocolVersion)
{
    vendor = QStringLiteral("Tests");
    version = QStringLiteral("1.0");
    protocolVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &actions,
    const QVariantMap &hints, int expireTimeout)
{
    // Ids start well away from ours so that a mix-up between the two would show.
    const uint id = replacesId != 0 ? replacesId : 1000 + ++_lastId;
    _received.append(
        { id, appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout });
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    _closedByClient.append(id);
    Q_EMIT NotificationClosed(id, 3);
}

} // namespace toravel::test
