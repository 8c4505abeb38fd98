#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <chrono>
#include <functional>

class QTcpSocket;

namespace toravel {

// What the listener answers to one request.
struct HttpAnswer {
    int status = 404;
    QByteArray contentType; // none when empty
    QByteArray body;
};

// A small HTTP server on 127.0.0.1 for the address a browser is sent back to. Each connection
// carries one GET whose head is read within bounds, is answered once and then closed; what
// the peer sends is never trusted beyond that. Lives on the thread's event loop.
class LoopbackListener {
public:
    // Called for each well-formed GET with the decoded path and the query as received.
    using Handler = std::function<HttpAnswer(const QString &path, const QUrlQuery &query)>;

    // Longer request heads are refused: a browser's redirect needs a few kilobytes at most.
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    // A connection that has not sent its whole head by then is dropped.
    static constexpr std::chrono::milliseconds defaultIdleLimit { 10'000 };

    explicit LoopbackListener(Handler handler);
    ~LoopbackListener();
    Q_DISABLE_COPY_MOVE(LoopbackListener)

    // Starts listening on the IPv4 loopback address, on a port the system chooses. Fails with
    // a StateError when no port can be opened.
    void listen();
    quint16 port() const { return _server.serverPort(); }
    bool isListening() const { return _server.isListening(); }

    // Stops listening and drops every connection not answered yet. An answer already written
    // still reaches its browser before its connection closes.
    void close();

    void setIdleLimit(std::chrono::milliseconds limit) { _idleLimit = limit; }

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpAnswer &answer);
    HttpAnswer respond(const QByteArray &head) const;

    Handler _handler;
    std::chrono::milliseconds _idleLimit = defaultIdleLimit;
    // The connections still being read, with what came of their head so far.
    QHash<QTcpSocket *, QByteArray> _reading;
    // Last, so that it goes first, with the connections it owns, while the rest still stands.
    QTcpServer _server;
};

} // namespace toravel
