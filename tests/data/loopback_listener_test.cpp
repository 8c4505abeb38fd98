/*
 * Talks raw HTTP to the loopback listener and checks the exact bytes it returns, what reaches its
 * handler and when it closes connections. The fixture starts listening on construction, and its
 * handler records each path and query before giving a fixed answer. A test sends a request through
 * RawClient, waits for the close and then compares the answer with the recorded calls; an empty
 * paths list proves that the handler never ran.
 */
#include "data/loopback_listener.h"

#include "support/async.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace toravel {
namespace {

using namespace std::chrono_literals;

// A client speaking raw HTTP to the listener, collecting all it is sent until the close.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(
            &_socket, &QTcpSocket::readyRead, [this] { _received += _socket.readAll(); });
        _socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    // May be called before the connection is up: QTcpSocket keeps the bytes and sends them once
    // connected.
    void send(const QByteArray &bytes) { _socket.write(bytes); }
    bool connected()
    {
        return test::waitUntil(
            [this] { return _socket.state() == QAbstractSocket::ConnectedState; });
    }
    bool closed()
    {
        return test::waitUntil(
            [this] { return _socket.state() == QAbstractSocket::UnconnectedState; });
    }
    // Adds what is still buffered in the socket; call it after closed() to have the whole answer.
    QByteArray received()
    {
        _received += _socket.readAll();
        return _received;
    }

private:
    QTcpSocket _socket;
    QByteArray _received;
};

class LoopbackListenerTest : public ::testing::Test {
protected:
    LoopbackListenerTest() { listener.listen(); }

    // Fits only requests after which the listener closes the connection, since it waits for that
    // close before returning what arrived.
    QByteArray exchange(const QByteArray &request)
    {
        RawClient client(listener.port());
        client.send(request);
        EXPECT_TRUE(client.closed());
        return client.received();
    }

    // Both lists are declared before the listener, whose handler writes to them, so they are built
    // before it and destroyed after it.
    QStringList paths;
    QList<QUrlQuery> queries;
    LoopbackListener listener { [this](const QString &path, const QUrlQuery &query) {
        paths.append(path);
        queries.append(query);
        return HttpAnswer { 200, QByteArrayLiteral("text/plain"), QByteArrayLiteral("vu") };
    } };
};

TEST_F(LoopbackListenerTest, AnswersAGetWithItsPathAndQueryAndCloses)
{
    // The fragment "#part" must not end up in the state, and "4%2F0A" reaches the handler as
    // "4/0A". The Content-Length of 2 is the size of "vu".
    EXPECT_EQ(exchange("GET /?code=4%2F0A&state=s#part HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
        "Connection: close\r\n\r\nvu");
    ASSERT_EQ(paths, QStringList { QStringLiteral("/") });
    EXPECT_EQ(queries[0].queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), u"4/0A");
    EXPECT_EQ(queries[0].queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), u"s");
}

TEST_F(LoopbackListenerTest, RefusesWhatIsNotAGetWithoutCallingTheHandler)
{
    struct Row {
        const char *name;
        QByteArray request;
        QByteArray statusLine;
        // Bytes left unread when the listener closes may reset the connection and cut the
        // answer short: what matters then is that the handler never ran.
        bool mayBeCutShort = false;
    };
    // The filler value alone is as long as the limit, so the head exceeds it with or without its
    // closing blank line.
    const QByteArray longHeader = "X-Filler: " + QByteArray(LoopbackListener::maxHeadBytes, 'a');
    for (const Row &row : {
             Row { "post", "POST / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 " },
             Row { "garbage", "\x16\x03\x01 hello\r\n\r\n", "HTTP/1.1 400 " },
             Row { "absolute target", "GET http://evil/ HTTP/1.1\r\n\r\n", "HTTP/1.1 400 " },
             Row { "head too long", "GET / HTTP/1.1\r\n" + longHeader + "\r\n\r\n", "HTTP/1.1 431 ",
                 true },
             Row { "head too long, unfinished", "GET / HTTP/1.1\r\n" + longHeader, "HTTP/1.1 431 ",
                 true },
         }) {
        SCOPED_TRACE(row.name);
        const QByteArray answer = exchange(row.request);
        // An empty answer is accepted only in the rows marked for it; one that did arrive must
        // have the right status.
        if (!answer.isEmpty() || !row.mayBeCutShort) {
            EXPECT_TRUE(answer.startsWith(row.statusLine)) << answer.left(40).toStdString();
        }
    }
    EXPECT_TRUE(paths.isEmpty());
}

TEST_F(LoopbackListenerTest, AHeadJustUnderTheLimitIsRead)
{
    QByteArray request = "GET /ok HTTP/1.1\r\nX-Filler: ";
    // The 4 leaves room for the closing "\r\n\r\n", which brings the request to exactly
    // maxHeadBytes: the limit itself is still accepted.
    request += QByteArray(LoopbackListener::maxHeadBytes - request.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(request.size(), LoopbackListener::maxHeadBytes);
    EXPECT_TRUE(exchange(request).startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(paths, QStringList { QStringLiteral("/ok") });
}

TEST_F(LoopbackListenerTest, AnIdleConnectionIsClosedWithoutAnAnswer)
{
    // Set before the clients connect, so that the short limit applies to both: one sends nothing,
    // the other stops in the middle of a header.
    listener.setIdleLimit(50ms);
    RawClient silent(listener.port());
    RawClient unfinished(listener.port());
    unfinished.send("GET / HTTP/1.1\r\nHost: ");
    EXPECT_TRUE(silent.closed());
    EXPECT_TRUE(unfinished.closed());
    EXPECT_TRUE(silent.received().isEmpty());
    EXPECT_TRUE(unfinished.received().isEmpty());
    EXPECT_TRUE(paths.isEmpty());
}

TEST_F(LoopbackListenerTest, ClosingDropsOpenConnectionsAndFreesThePort)
{
    const quint16 port = listener.port();
    RawClient waiting(port);
    waiting.send("GET / HTTP/1.1\r\n");
    // Let the listener take the connection in and start reading it.
    ASSERT_TRUE(waiting.connected());
    // Without this pause the close could come before the listener has accepted the connection, and
    // the test would not cover dropping one that is being read.
    test::settle();
    listener.close();
    EXPECT_TRUE(waiting.closed());
    EXPECT_TRUE(waiting.received().isEmpty());

    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    test::waitUntil([&] { return probe.state() == QAbstractSocket::UnconnectedState; });
    // A refusal, and not just a lost connection, shows that nothing listens on the port any more.
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(LoopbackListenerTest, ListensOnTheLoopbackAddressOnly)
{
    const auto addresses = QNetworkInterface::allAddresses();
    // Looks for an IPv4 address of this machine outside the loopback range; without one there is
    // nothing to try, so the test is skipped.
    const auto outside
        = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
              return a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback();
          });
    if (outside == addresses.end())
        GTEST_SKIP() << "this machine has no other IPv4 address";
    QTcpSocket probe;
    probe.connectToHost(*outside, listener.port());
    test::waitUntil([&] {
        return probe.state() == QAbstractSocket::ConnectedState
            || probe.state() == QAbstractSocket::UnconnectedState;
    });
    // Checks only that no connection came about: the attempt may be refused or, where packets are
    // dropped silently, still be pending when the wait ends.
    EXPECT_NE(probe.state(), QAbstractSocket::ConnectedState);
}

} // namespace
} // namespace toravel
