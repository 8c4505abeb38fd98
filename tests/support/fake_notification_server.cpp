/*
 * Plays the desktop's notification service on the session bus, so that tests can inspect what a
 * client sends and answer as a user would. The constructor exports the object and takes the
 * service name on a connection of its own. Notify records each accepted call and remembers its
 * sender by id; invokeAction and close then direct their signals to that sender.
 */
#include "support/fake_notification_server.h"

#include <QAtomicInt>
#include <QDBusMessage>

namespace toravel::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// Qt returns the existing connection when a name is reused, so each server needs a different one.
// The first gets suffix 0.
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
    // The object is exported before the name is taken, so a client that sees the name finds the
    // object ready. The chain stops at the first failure and leaves _registered false.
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

// In the D-Bus reply the return value comes first, followed by the reference parameters in order.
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
    // A refused summary gets an error reply and is not recorded; the 0 is never sent, since the
    // error already answers the call.
    if (_refused.contains(summary)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("cannot show this notification"));
        return 0;
    }
    // Ids start well away from ours so that a mix-up between the two would show.
    const uint id = replacesId != 0 ? replacesId : 1000 + ++_lastId;
    // A replacement, say of 1001, keeps id 1001 and does not advance _lastId, but is appended as a
    // further record.
    _received.append(
        { id, appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout });
    // message() is valid only during a bus call. A direct call stores no sender, so its signals
    // are broadcast.
    if (calledFromDBus())
        _senders.insert(id, message().service());
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    _closedByClient.append(id);
    // In the notification specification, reason 3 means closed by a CloseNotification call.
    close(id, 3);
}

void FakeNotificationServer::invokeAction(uint id, const QString &actionKey)
{
    sendSignal(id, QStringLiteral("ActionInvoked"), { id, actionKey });
}

void FakeNotificationServer::close(uint id, uint reason)
{
    // Sent before the id is forgotten: without its sender the signal would go to everyone on the
    // bus.
    sendSignal(id, QStringLiteral("NotificationClosed"), { id, reason });
    _senders.remove(id);
}

void FakeNotificationServer::sendSignal(uint id, const QString &name, const QVariantList &arguments)
{
    // An unknown or already closed id gives an empty string, which selects the broadcast form
    // below.
    const QString sender = _senders.value(id);
    QDBusMessage outgoing = sender.isEmpty()
        ? QDBusMessage::createSignal(objectPath, interfaceName, name)
        : QDBusMessage::createTargetedSignal(sender, objectPath, interfaceName, name);
    outgoing.setArguments(arguments);
    _connection.send(outgoing);
}

} // namespace toravel::test
