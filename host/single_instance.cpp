#include "single_instance.h"

#include "core/logging.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

#include <optional>

namespace toravel {

namespace {

constexpr int connectTimeoutMs = 1000;
// A launch that connects and then says nothing must not hold a connection open.
constexpr int readTimeoutMs = 5000;
constexpr int messageVersion = 1;

// One line of compact JSON: {"version": 1, "items": [...]}. JSON escapes line breaks inside
// the items, so the line ends the message.
QByteArray encode(const QStringList &items)
{
    QJsonObject message;
    message.insert(QStringLiteral("version"), messageVersion);
    message.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// The message for as many of the items as fit, in order: what does not fit is left out from
// the end, rather than have the whole message refused.
QByteArray encodeFitting(const QStringList &items)
{
    qsizetype fitting = 0;
    qsizetype tooMany = items.size() + 1;
    while (tooMany - fitting > 1) {
        const qsizetype middle = fitting + (tooMany - fitting) / 2;
        if (encode(items.first(middle)).size() <= SingleInstance::maxMessageBytes)
            fitting = middle;
        else
            tooMany = middle;
    }
    if (fitting < items.size())
        qCWarning(lcPlatform) << items.size() - fitting
                              << "items left out: too many to pass to the running instance";
    return encode(items.first(fitting));
}

std::optional<QStringList> decode(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const QJsonValue version = message.value(QStringLiteral("version"));
    const QJsonValue items = message.value(QStringLiteral("items"));
    if (!version.isDouble() || version.toDouble() != messageVersion || !items.isArray())
        return std::nullopt;
    QStringList decoded;
    for (const QJsonValue &item : items.toArray()) {
        if (!item.isString())
            return std::nullopt;
        decoded.append(item.toString());
    }
    return decoded;
}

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

bool SingleInstance::claim(const QStringList &items)
{
    if (!_lock.tryLock(0)) {
        if (notifyRunning(items))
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
        while (QLocalSocket *socket = _server->nextPendingConnection())
            accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket *socket)
{
    // One byte more than a message may hold tells a message that is too long.
    socket->setReadBufferSize(maxMessageBytes + 1);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(readTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0)
        read(socket);
}

void SingleInstance::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes) {
            qCWarning(lcPlatform) << "A later launch sent an overlong message; ignored";
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const std::optional<QStringList> items = decode(socket->readLine(maxMessageBytes + 1));
    // One message per connection, answered by closing: the later launch waits for that before
    // it leaves.
    QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    if (!items) {
        qCWarning(lcPlatform) << "A later launch sent a message that cannot be read; ignored";
        return;
    }
    Q_EMIT activationRequested();
    if (!items->isEmpty())
        Q_EMIT itemsReceived(*items);
}

bool SingleInstance::notifyRunning(const QStringList &items) const
{
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    const QByteArray message = encodeFitting(items);
    socket.write(message);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

} // namespace toravel
