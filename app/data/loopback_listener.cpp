#include "data/loopback_listener.h"

#include "core/errors.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace toravel {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    default:
        return QByteArrayLiteral("Status");
    }
}

QByteArray serialised(const HttpAnswer &answer)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        bytes += "Content-Type: " + answer.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    return bytes + answer.body;
}

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

} // namespace

LoopbackListener::LoopbackListener(Handler handler)
    : _handler(std::move(handler))
{
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] { accept(); });
}

LoopbackListener::~LoopbackListener()
{
    close();
}

void LoopbackListener::listen()
{
    if (!_server.listen(QHostAddress(QHostAddress::LocalHost), 0))
        throw StateError(
            QStringLiteral("Toravel n’a pas pu se préparer à recevoir la réponse du navigateur."));
}

void LoopbackListener::close()
{
    _server.close();
    const auto open = std::exchange(_reading, {});
    for (QTcpSocket *socket : open.keys()) {
        socket->abort();
        socket->deleteLater();
    }
}

void LoopbackListener::accept()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        _reading.insert(socket, {});
        // Qt stops taking bytes from the system once this much waits unread.
        socket->setReadBufferSize(maxHeadBytes + 1);
        QObject::connect(
            socket, &QTcpSocket::readyRead, &_server, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, &_server, [this, socket] {
            if (_reading.remove(socket))
                socket->deleteLater();
        });
        // An idle connection (a browser's spare one, or a peer that never finishes) is closed.
        QTimer::singleShot(_idleLimit, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(
            socket, &QObject::destroyed, &_server, [this, socket] { _reading.remove(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void LoopbackListener::read(QTcpSocket *socket)
{
    const auto found = _reading.find(socket);
    if (found == _reading.end()) {
        socket->readAll(); // answered already: whatever follows is not read
        return;
    }
    QByteArray &head = *found;
    head += socket->read(maxHeadBytes + 1 - head.size());
    const qsizetype end = head.indexOf(headEnd);
    if (end < 0 && head.size() <= maxHeadBytes)
        return;
    HttpAnswer reply = end < 0 || end + headEnd.size() > maxHeadBytes ? HttpAnswer { 431, {}, {} }
                                                                      : respond(head.left(end));
    _reading.erase(found);
    // Whatever else arrived is read now: closing on unread bytes would reset the connection
    // and the browser could lose the answer.
    socket->readAll();
    answer(socket, reply);
}

HttpAnswer LoopbackListener::respond(const QByteArray &head) const
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.") || !parts[1].startsWith('/'))
        return { 400, {}, {} };
    if (parts[0] != "GET")
        return { 405, {}, {} };
    QByteArray target = parts[1];
    if (const qsizetype fragment = target.indexOf('#'); fragment >= 0)
        target.truncate(fragment);
    const qsizetype mark = target.indexOf('?');
    const QString path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    const QUrlQuery query(mark < 0 ? QString() : QString::fromUtf8(target.mid(mark + 1)));
    return _handler(path, query);
}

void LoopbackListener::answer(QTcpSocket *socket, const HttpAnswer &answer)
{
    socket->write(serialised(answer));
    // Handed to the system before the close, so the browser receives the whole answer.
    socket->flush();
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Still writing: the connection outlives the listener until the answer is out (or the
    // idle limit drops it), so closing the listener never cuts an answer short.
    socket->setParent(nullptr);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace toravel
