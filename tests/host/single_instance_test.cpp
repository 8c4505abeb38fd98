/*
 * Plays several launches inside one process: SingleInstance objects share a directory, the first
 * claims it, and a later one gets false from claim after passing on its items. Messages reach the
 * first instance through a local socket while the event loop runs, so the tests wait with
 * waitUntil before checking results. Items are observed either through the itemsReceived signal
 * or, where handOver is connected, in the SystemBridge inbox. Other tests replace the second
 * launch with raw bytes on the socket, or the first with a leftover lock file.
 */
#include "single_instance.h"

#include "launch_items.h"

#include "support/async.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

namespace toravel {
namespace {

class SingleInstanceTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        test::TempDirTest::SetUp();
        SystemBridge::takeAll();
    }
    void TearDown() override { SystemBridge::takeAll(); }
};

TEST_F(SingleInstanceTest, ASecondLaunchRaisesTheFirstAndLeaves)
{
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    // The spies must be in place before the second launch, as they miss whatever was emitted
    // earlier.
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    QSignalSpy received(&first, &SingleInstance::itemsReceived);

    SingleInstance second(path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(test::waitUntil([&] { return raised.count() == 1; }));
    // A launch without items asks for activation but does not emit an empty itemsReceived.
    EXPECT_EQ(received.count(), 0);
}

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsItemsToTheFirstInOrder)
{
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    QObject::connect(&first, &SingleInstance::itemsReceived, &handOver);
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    {
        // The inner scope closes the file, and so flushes it, before the first instance reads it.
        QFile file(filePath(QStringLiteral("facture.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    const QString link = QStringLiteral(
        "https://toravel.example/rejoindre#0123456789abcdef0123456789abcdef0123456789abcdef");
    SingleInstance second(path());
    // Made from another working directory: the file travels by its absolute path.
    EXPECT_FALSE(second.claim(launchItems({ QStringLiteral("facture.pdf"), link }, path())));

    ASSERT_TRUE(test::waitUntil([&] { return SystemBridge::inbox().size() == 2; }));
    const QList<Received> inbox = SystemBridge::inbox();
    EXPECT_EQ(inbox[0].name, QStringLiteral("facture.pdf"));
    EXPECT_EQ(inbox[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(inbox[0].bytes, QByteArrayLiteral("%PDF-1.4\n%%EOF\n"));
    EXPECT_EQ(inbox[1].token, link);
    // One launch asks for one activation, however many items it carries.
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstanceTest, ItemsThatDoNotFitAreLeftOutFromTheEnd)
{
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    QSignalSpy received(&first, &SingleInstance::itemsReceived);

    // About 120 KiB of items, twice what one message may hold.
    QStringList items;
    // Each URL is about 1,015 characters, or some 1,018 with quotes and a comma. Half of the 120
    // items, about 60, should therefore fit, which is where the bounds of 50 and 66 below come
    // from.
    for (int i = 0; i < 120; ++i)
        items.append(QStringLiteral("file:///%1/%2.pdf").arg(QString(1000, u'a')).arg(i));
    SingleInstance second(path());
    EXPECT_FALSE(second.claim(items));

    ASSERT_TRUE(test::waitUntil([&] { return received.count() == 1; }));
    // The first index picks the emission, the second its argument, which is the list of items.
    const QStringList sent = received.at(0).at(0).toStringList();
    EXPECT_GT(sent.size(), 50);
    EXPECT_LT(sent.size(), 66);
    // Comparing with the start of the list shows that no item was skipped or cut in the middle.
    EXPECT_EQ(sent, items.first(sent.size()));
}

struct Malformed {
    const char *name;
    QByteArray bytes;

    // GoogleTest finds this through the argument's type and prints the name instead of the raw
    // bytes, which run to 60,000 brackets in one row.
    friend void PrintTo(const Malformed &row, std::ostream *out) { *out << row.name; }
};

// A separate fixture keeps the plain tests of SingleInstanceTest free of parameters while sharing
// its set-up and clean-up.
class MalformedMessageTest : public SingleInstanceTest,
                             public ::testing::WithParamInterface<Malformed> { };

// Whatever reaches the socket, the instance neither crashes nor acts on it, and still
// answers the next launch.
TEST_P(MalformedMessageTest, IsIgnored)
{
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    QObject::connect(&first, &SingleInstance::itemsReceived, &handOver);
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    QLocalSocket peer;
    // Connects without a SingleInstance, so the bytes sent are not shaped by claim. The socket's
    // name is the application id joined to ".socket" at compile time.
    peer.connectToServer(filePath(QStringLiteral(TORAVEL_APP_ID ".socket")));
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write(GetParam().bytes);
    // The instance closes the connection once it has dealt with what it got.
    EXPECT_TRUE(test::waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    // Only meaningful after the connection has closed; checked earlier, a count of zero could just
    // mean that the message was still on its way.
    EXPECT_EQ(raised.count(), 0);
    EXPECT_TRUE(SystemBridge::inbox().isEmpty());

    // An ordinary launch must still get through, taking the count from 0 to 1.
    SingleInstance second(path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(test::waitUntil([&] { return raised.count() == 1; }));
}

// Well-formed apart from its length: the text alone fills maxMessageBytes and the JSON around it
// adds 27 bytes, newline included.
const QByteArray tooLong = QByteArrayLiteral("{\"version\":1,\"items\":[\"")
    + QByteArray(SingleInstance::maxMessageBytes, 'a') + QByteArrayLiteral("\"]}\n");

// UnknownVersion differs from an acceptable message only in its number. In ItemNotText the 7
// spoils the whole message, so the valid "a" before it must not be delivered either.
INSTANTIATE_TEST_SUITE_P(Socket, MalformedMessageTest,
    ::testing::Values(Malformed { "NotJson", QByteArrayLiteral("activate\n") },
        Malformed { "BinaryNoise", QByteArray::fromHex("00ff13370a") },
        Malformed { "NotAnObject", QByteArrayLiteral("[\"file:///tmp/a.pdf\"]\n") },
        Malformed { "UnknownVersion", QByteArrayLiteral("{\"version\":2,\"items\":[]}\n") },
        Malformed { "ItemNotText", QByteArrayLiteral("{\"version\":1,\"items\":[\"a\",7]}\n") },
        Malformed { "ItemsMissing", QByteArrayLiteral("{\"version\":1}\n") },
        Malformed { "DeeplyNested", QByteArray(60000, '[') + '\n' },
        Malformed { "TooLong", tooLong }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SingleInstanceTest, ALockLeftByADeadInstanceIsTakenOver)
{
    {
        // A lock file whose owner no longer runs (pid 0 never names a live process of ours).
        QFile stale(filePath(QStringLiteral(TORAVEL_APP_ID ".lock")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("999999\nToravel\nnowhere\n");
    }
    // Created after the inner scope has closed the leftover file, so its content is on disk when
    // claim looks at it.
    SingleInstance instance(path());
    EXPECT_TRUE(instance.claim());
}

} // namespace
} // namespace toravel
