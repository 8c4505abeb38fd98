#include "platform/secure_store_keychain.h"

#include "support/async.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace toravel {
namespace {

using test::await;

const QString secretsName = QStringLiteral("org.freedesktop.secrets");

bool secretServiceReachable()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    return bus->isServiceRegistered(secretsName).value()
        || bus->activatableServiceNames().value().contains(secretsName);
}

// Every test files its items under a service of its own, so runs never see each other's.
QString freshService()
{
    return QStringLiteral("Toravel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(KeychainWithoutSecretService, EveryCallIsUnavailableAndNothingIsWrittenInTheClear)
{
    if (secretServiceReachable())
        GTEST_SKIP()
            << "this bus runs or can start a Secret Service; the test needs a bus without one";
    const QString service = freshService();
    KeychainSecureStore store(service);

    EXPECT_THROW(await(store.read(QStringLiteral("account"))), SecureStoreUnavailable);
    EXPECT_THROW(await(store.write(QStringLiteral("account"), QStringLiteral("c2VjcmV0"))),
        SecureStoreUnavailable);
    EXPECT_THROW(await(store.remove(QStringLiteral("account"))), SecureStoreUnavailable);

    // QtKeychain's plain-text fallback would have filed the secret in these settings.
    QSettings fallback(service);
    EXPECT_TRUE(fallback.allKeys().isEmpty()) << fallback.fileName().toStdString();
    EXPECT_FALSE(QFile::exists(fallback.fileName()));
}

// A real Secret Service: gnome-keyring-daemon on the private bus, its login collection
// created and unlocked with a password given on its standard input, in a home of its own.
// One daemon serves the whole suite: the Secret Service client keeps its session with the
// first daemon it met for the life of the process. Each test files its items under a
// service of its own.
class KeychainOnGnomeKeyring : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        _home = new QTemporaryDir;
        _daemon = new QProcess;
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(secretsName).value())
            _elsewhere = true;
        else
            _failure = start();
    }

    static void TearDownTestSuite()
    {
        if (_daemon->state() != QProcess::NotRunning) {
            _daemon->terminate();
            if (!_daemon->waitForFinished(5000))
                _daemon->kill();
            _daemon->waitForFinished(5000);
        }
        delete _daemon;
        delete _home;
    }

    void SetUp() override
    {
        // The tests would touch the keyring of the session they run in; ctest gives each a
        // private bus of its own.
        if (_elsewhere)
            GTEST_SKIP() << "this bus belongs to a session whose Secret Service already runs; "
                            "run the test through ctest, which gives it a private bus";
        ASSERT_TRUE(_failure.empty()) << _failure;
    }

    // Why the daemon cannot serve the tests; empty when it runs.
    static std::string start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            return "gnome-keyring-daemon is not installed: run scripts/install-deps";
        if (!_home->isValid())
            return "no temporary directory";
        const QString runtime = QDir(_home->path()).filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _home->path());
        environment.insert(
            QStringLiteral("XDG_DATA_HOME"), QDir(_home->path()).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
            QDir(_home->path()).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        _daemon->setProcessEnvironment(environment);
        _daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _daemon->start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                QStringLiteral("--components=secrets") });
        if (!_daemon->waitForStarted(5000))
            return "gnome-keyring-daemon did not start: " + _daemon->errorString().toStdString();
        _daemon->write("test-password");
        _daemon->closeWriteChannel();
        const bool registered = test::waitUntil([] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(secretsName)
                .value();
        });
        if (!registered)
            return "gnome-keyring-daemon did not take org.freedesktop.secrets on the private bus";
        return {};
    }

    // Locks the login collection, as the session does when the screen locks.
    static void lockEverything()
    {
        QDBusMessage lock = QDBusMessage::createMethodCall(secretsName,
            QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath> {
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login")) });
        const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    static inline QTemporaryDir *_home = nullptr;
    static inline QProcess *_daemon = nullptr;
    static inline bool _elsewhere = false;
    static inline std::string _failure;
};

TEST_F(KeychainOnGnomeKeyring, WritesReadsReplacesAndRemoves)
{
    KeychainSecureStore store(freshService());
    const QString name = QStringLiteral("toravel-key-a");
    const QString key = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq80=");

    EXPECT_EQ(await(store.read(name)), std::nullopt);
    EXPECT_NO_THROW(await(store.remove(name))) << "removing a name that holds nothing";

    await(store.write(name, key));
    EXPECT_EQ(await(store.read(name)), key);
    EXPECT_EQ(await(store.read(QStringLiteral("toravel-key-b"))), std::nullopt)
        << "names are distinct";

    await(store.write(name, QStringLiteral("remplacée")));
    EXPECT_EQ(await(store.read(name)), QStringLiteral("remplacée"));

    await(store.remove(name));
    EXPECT_EQ(await(store.read(name)), std::nullopt);
}

TEST_F(KeychainOnGnomeKeyring, ServicesKeepTheirItemsApart)
{
    KeychainSecureStore first(freshService());
    KeychainSecureStore second(freshService());
    await(first.write(QStringLiteral("same-name"), QStringLiteral("first")));
    EXPECT_EQ(await(second.read(QStringLiteral("same-name"))), std::nullopt);
    EXPECT_EQ(await(first.read(QStringLiteral("same-name"))), QStringLiteral("first"));
}

// With the collection locked and no prompt able to unlock it, the stored key is out of
// reach but not lost: every call must say so, never answer "nothing stored" or pretend the
// key was removed. It locks the suite's collection for good, so it comes last.
TEST_F(KeychainOnGnomeKeyring, ALockedKeyIsUnavailableNotAbsent)
{
    KeychainSecureStore store(freshService());
    await(store.write(QStringLiteral("account"), QStringLiteral("stored")));
    lockEverything();

    EXPECT_THROW(await(store.read(QStringLiteral("account"))), SecureStoreUnavailable);
    EXPECT_THROW(await(store.write(QStringLiteral("account"), QStringLiteral("other"))),
        SecureStoreUnavailable);
    EXPECT_THROW(await(store.remove(QStringLiteral("account"))), SecureStoreUnavailable)
        << "the locked item is still there";
}

} // namespace
} // namespace toravel
