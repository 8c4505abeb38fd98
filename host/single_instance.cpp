#include "single_instance.h"

#include <QDir>
#include <QLocalSocket>

namespace toravel {

namespace {
constexpr int connectTimeoutMs = 1000;
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent)
    , _lockPath(QDir(directory).filePath(QStringLiteral(TORAVEL_APP_ID ".lock")))
    , _socketPath(QDir(directory).filePath(QStringLiteral(TORAVEL_APP_ID ".socket")))
    , _lock(_lockPath)
{
    QDir().mkpath(directory);
    // A lock left by a crashed instance is taken over at once.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (!_lock.tryLock(0)) {
        if (notifyRunning())
            return false;
        // The holder does not answer: it died without a chance to clean up.
        _lock.removeStaleLockFile();
        if (!_lock.tryLock(0))
            return false;
    }
    QLocalServer::removeServer(_socketPath);
    _server = std::make_unique<QLocalServer>();
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketPath))
        return true; // still the first instance; later launches simply find no one to raise
    connect(_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(activateMessage.trimmed()))
                    Q_EMIT activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(activateMessage);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

} // namespace toravel
