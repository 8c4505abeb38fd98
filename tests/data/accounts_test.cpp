#include "data/accounts.h"

#include "core/device_account.h"
#include "data/api.h"
#include "data/device_keys.h"
#include "data/google_auth.h"
#include "data/orvo_controller.h"
#include "data/sqlite.h"
#include "data/system.h"
#include "data/vault.h"
#include "platform/secure_store.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

QString failureOf(auto &&run)
{
    try {
        run();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"<succeeded>"_s;
}

const QString lostData
    = u"Les données de cet appareil ne peuvent plus être ouvertes. Reconnectez-vous "
      u"avec Google pour les récupérer depuis le serveur."_s;

// An account directory in a temporary folder, the fake server and a browser that signs "u1"
// (Ana) in at Google as soon as the sign-in address opens.
class AccountsTest : public test::TempDirTest {
protected:
    AccountsTest()
    {
        server.emplace();
        server->addUser("u1", "Ana");
        origin = server->origin();
        browser.setProxy(QNetworkProxy::NoProxy);
        opener.setOnOpen([this](const QUrl &address) { signIn(address); });
    }

    void TearDown() override
    {
        for (auto &controller : controllers)
            close(controller);
    }

    void signIn(const QUrl &address)
    {
        const QUrlQuery query(address);
        const QString redirect = query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded);
        const std::string code = server->issueCode("u1",
            query.queryItemValue(u"code_challenge"_s, QUrl::FullyDecoded).toStdString(),
            redirect.toStdString());
        QUrl back(redirect);
        back.setQuery(u"code="_s + QString::fromStdString(code) + u"&state="_s
            + query.queryItemValue(u"state"_s, QUrl::FullyEncoded));
        QNetworkReply *reply = browser.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    OrvoController *login()
    {
        controllers.push_back(await(accounts.loginWithGoogle(server->origin(), google)));
        return controllers.back().get();
    }
    OrvoController *unlock(const DeviceAccount &account)
    {
        controllers.push_back(await(accounts.unlockDevice(account)));
        return controllers.back().get();
    }
    static void close(std::unique_ptr<OrvoController> &controller)
    {
        if (controller)
            await(controller->shutdown().result());
    }
    void closeAll()
    {
        for (auto &controller : controllers)
            close(controller);
        controllers.clear();
    }

    QString identity() const { return DeviceAccount::identityOf(origin, u"u1"_s); }
    // The one account remembered for the server.
    DeviceAccount remembered() const
    {
        const QList<DeviceAccount> found = accounts.deviceAccounts(origin);
        if (found.size() != 1)
            throw std::runtime_error("not exactly one account remembered");
        return found[0];
    }
    QString keyName() const { return u"orvo-keslin-"_s + identity(); }
    QString vaultPath() const { return filePath(identity() + u".sqlite"_s); }
    QString asidePath() const { return filePath(identity() + u".unreadable.sqlite"_s); }
    QString profilePath() const { return filePath(identity() + u".profile.json"_s); }

    Json profile() const
    {
        QFile file(profilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString());
    }

    // Pending operations, as a vault holds them, added to the (closed) vault file.
    void addOperations(int count)
    {
        Database database = Database::open(vaultPath());
        for (int i = 0; i < count; ++i)
            database.prepare("INSERT INTO items(bucket,id,payload) VALUES('ops',?,x'00')")
                .bind(1, QString::number(i))
                .run();
    }

    std::optional<test::FakeServer> server;
    QString origin;
    test::FakeSecureStore store;
    test::FakeLocalAuth localAuth;
    SystemDeviceKeys keys { store, localAuth };
    Accounts accounts { keys, AccountDirectory(path()) };
    test::FakeUrlOpener opener;
    SystemGoogleAuth google { opener };
    QNetworkAccessManager browser;
    std::vector<std::unique_ptr<OrvoController>> controllers;
};

TEST_F(AccountsTest, TheAccountDirectoryIsReadableByTheUserOnly)
{
    const QString folder = filePath(u"données"_s);
    AccountDirectory(folder).create();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
}

TEST_F(AccountsTest, SignInMakesTheKeyVaultAndProfileThenReopensWithoutTheServer)
{
    OrvoController *controller = login();

    EXPECT_TRUE(store.items().contains(keyName()));
    EXPECT_TRUE(QFile::exists(vaultPath()));
    const Json written = profile();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "user", "google", "endpoint", "opened" }));
    EXPECT_EQ(written["user"]["id"], "u1");
    EXPECT_EQ(localAuth.reasons().value(0), u"Déverrouiller les données Toravel de Ana"_s);

    const auto sent = server->requestsTo("auth/google");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json()["device"]["name"], systemInfo::deviceName().toStdString());
    const std::string token = server->sessions().back().token;
    EXPECT_EQ(controller->vault().get(u"meta"_s, u"session"_s),
        std::optional<Json>(Json { { "token", token } }));
    EXPECT_EQ(controller->api()->token(), QString::fromStdString(token));
    ASSERT_TRUE(controller->account());
    EXPECT_EQ(controller->account()->identity(), identity());
    EXPECT_FALSE(controller->notice());
    EXPECT_TRUE(controller->timerArmed());
    closeAll();

    // The server is gone: the account reopens from its profile, key and stored session.
    const DeviceAccount account = remembered();
    server.reset();
    OrvoController *reopened = unlock(account);
    EXPECT_EQ(reopened->api()->token(), QString::fromStdString(token));
    EXPECT_EQ(reopened->user()["name"], "Ana");
    EXPECT_FALSE(profile().contains("signedOut"));
}

TEST_F(AccountsTest, AVaultWithoutSessionOpensButIsListedSignedOut)
{
    login();
    await(controllers.back()->vault().put(u"meta"_s, u"session"_s, Json { { "token", nullptr } }));
    closeAll();
    unlock(remembered());
    EXPECT_EQ(profile()["signedOut"], true);
    closeAll();
    const DeviceAccount account = remembered();
    EXPECT_TRUE(account.signedOut());
    EXPECT_EQ(failureOf([&] { unlock(account); }), SignedOutAccount().message());
}

TEST_F(AccountsTest, ALostKeyRefusesTheReopeningAndSetsTheVaultAsideAtSignIn)
{
    login();
    closeAll();
    addOperations(3);
    store.items().remove(keyName());

    const DeviceAccount account = remembered();
    EXPECT_EQ(failureOf([&] { unlock(account); }), lostData);
    EXPECT_TRUE(QFile::exists(vaultPath()));
    EXPECT_FALSE(QFile::exists(asidePath()));

    OrvoController *controller = login();
    EXPECT_EQ(controller->notice(),
        u"3 modifications faites sur cet appareil sans connexion n’ont pas pu être récupérées : "
        u"la clé qui les protégeait a été perdue."_s);
    EXPECT_TRUE(QFile::exists(asidePath()));
    EXPECT_TRUE(store.items().contains(keyName()));
    EXPECT_TRUE(controller->operations().isEmpty());
}

TEST_F(AccountsTest, AKeyThatDoesNotOpenTheVaultIsSetAsideWithoutNoticeWhenNothingWasPending)
{
    login();
    closeAll();
    store.items()[keyName()] = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    OrvoController *controller = login();
    EXPECT_FALSE(controller->notice());
    EXPECT_TRUE(QFile::exists(asidePath()));
}

TEST_F(AccountsTest, ALockedKeyStoreIsNoLostKey)
{
    login();
    closeAll();
    const QString key = store.items().value(keyName());
    const QString expected = SecureStoreUnavailable().message();
    const DeviceAccount account = remembered();

    store.failNext(test::FakeSecureStore::Failure::Unavailable);
    EXPECT_EQ(failureOf([&] { unlock(account); }), expected);
    store.failNext(test::FakeSecureStore::Failure::Unavailable);
    EXPECT_EQ(failureOf([&] { login(); }), expected);

    EXPECT_FALSE(QFile::exists(asidePath()));
    EXPECT_EQ(store.items().value(keyName()), key);
    EXPECT_EQ(store.removes(), 0);
    // Once the store answers, the same key opens the same vault.
    EXPECT_EQ(unlock(account)->account()->identity(), identity());
}

TEST_F(AccountsTest, AVaultOfANewerVersionIsNeverSetAside)
{
    login();
    closeAll();
    Database::open(vaultPath()).execute("PRAGMA user_version=3");
    const QString key = store.items().value(keyName());
    const QString newer = u"Cette base nécessite une version plus récente de Toravel."_s;

    EXPECT_TRUE(failureOf([&] { unlock(remembered()); }).contains(newer));
    EXPECT_TRUE(failureOf([&] { login(); }).contains(newer));
    EXPECT_TRUE(QFile::exists(vaultPath()));
    EXPECT_FALSE(QFile::exists(asidePath()));
    EXPECT_EQ(store.items().value(keyName()), key);
}

TEST_F(AccountsTest, ASignInAnswerWithoutSessionTouchesNothing)
{
    server->rewriteNext("auth/google", [](const QByteArray &body) {
        Json answer = Json::parse(body.toStdString());
        answer.erase("sessionToken");
        return QByteArray::fromStdString(answer.dump());
    });
    EXPECT_EQ(failureOf([&] { login(); }), u"Service indisponible."_s);
    EXPECT_TRUE(QDir(path()).isEmpty());
    EXPECT_TRUE(store.items().isEmpty());
}

// Opens the file in the background; finishes at once unless an earlier vault of the file is
// still open.
SharedResult<bool> openInBackground(const QString &file, const QByteArray &key)
{
    return SharedResult<bool>::of([](QString path, QByteArray bytes) -> QCoro::Task<bool> {
        QCoro::Task<std::unique_ptr<Vault>> opening = Accounts::openLocal(path, bytes);
        std::unique_ptr<Vault> vault = co_await std::move(opening);
        if (!vault)
            co_return false;
        QCoro::Task<void> closing = vault->close();
        co_await std::move(closing);
        co_return true;
    }(file, key));
}

TEST_F(AccountsTest, AFailedOpeningClosesTheVaultItOpened)
{
    ASSERT_TRUE(QDir(path()).mkdir(identity() + u".profile.json"_s));
    EXPECT_EQ(failureOf([&] { login(); }),
        u"Le profil de ce compte n’a pas pu être enregistré sur cet appareil."_s);
    // Had the vault stayed open, this opening would wait half a minute for its closing.
    SharedResult<bool> reopening = openInBackground(
        vaultPath(), QByteArray::fromBase64(store.items().value(keyName()).toLatin1()));
    ASSERT_TRUE(waitUntil([&] { return reopening.isFinished(); }));
    EXPECT_TRUE(await(reopening.result()));
}

TEST_F(AccountsTest, RemembersTheAccountsOfOneServerOriginSortedByName)
{
    const QString origin = server->origin();
    struct Profile {
        const char *user;
        QString endpoint;
        Json google;
    };
    const Profile profiles[] = {
        { "alice", origin + u"/"_s, true },
        { "Zoé", origin, true },
        { "Bob", origin + u"/chemin"_s, true },
        { "other", u"http://localhost:1/"_s, true },
        { "notGoogle", origin, false },
    };
    int index = 0;
    for (const Profile &profile : profiles) {
        const QString id = DeviceAccount::identityOf(origin, QString::number(index++));
        Json user { { "id", std::to_string(index) }, { "name", profile.user } };
        AccountDirectory(path()).writeProfile(id,
            Json { { "user", user }, { "google", profile.google },
                { "endpoint", profile.endpoint.toStdString() } });
    }
    QFile notJson(filePath(DeviceAccount::identityOf(origin, u"x"_s) + u".profile.json"_s));
    ASSERT_TRUE(notJson.open(QIODevice::WriteOnly));
    notJson.write("{not json");
    notJson.close();
    ASSERT_TRUE(QDir(path()).mkdir(DeviceAccount::identityOf(origin, u"y"_s) + u".profile.json"_s));
    QFile badName(filePath(u"evil.profile.json"_s));
    ASSERT_TRUE(badName.open(QIODevice::WriteOnly));
    badName.write(R"({"user":{"id":"e","name":"Eve"},"google":true,"endpoint":")" + origin.toUtf8()
        + R"("})");
    badName.close();

    QStringList names;
    for (const DeviceAccount &account : accounts.deviceAccounts(origin))
        names.append(account.userName());
    EXPECT_EQ(names, (QStringList { u"Bob"_s, u"Zoé"_s, u"alice"_s }));
    EXPECT_TRUE(
        Accounts(keys, AccountDirectory(filePath(u"missing"_s))).deviceAccounts(origin).isEmpty());
}

TEST_F(AccountsTest, OpeningAFileWaitsForItsLastVaultToClose)
{
    const QByteArray key(32, 'k');
    const QString file = filePath(u"w.sqlite"_s);
    std::unique_ptr<Vault> first = await(Accounts::openLocal(file, key));
    ASSERT_TRUE(first);

    SharedResult<bool> second = openInBackground(file, key);
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(second.isFinished());

    await(first->close());
    EXPECT_TRUE(await(second.result()));

    // A key that does not open the vault yields nothing and touches nothing.
    EXPECT_EQ(await(Accounts::openLocal(file, QByteArray(32, 'x'))), nullptr);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(AccountsTest, SettingAsideReplacesTheLastUnreadableCopy)
{
    const QString file = filePath(u"v.sqlite"_s);
    const QString aside = filePath(u"v.unreadable.sqlite"_s);
    for (const char *content : { "first", "second" }) {
        for (const QString &suffix : { QString(), u"-wal"_s }) {
            QFile made(file + suffix);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.write(content);
        }
        EXPECT_EQ(Accounts::setAside(file, aside), 0); // not a database: nothing counted
    }
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "second");
    EXPECT_TRUE(QFile::exists(aside + u"-wal"_s));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + u"-wal"_s));
}

TEST(SetAsideNotice, AgreesWithTheNumber)
{
    EXPECT_EQ(Accounts::setAsideNotice(1),
        u"1 modification faite sur cet appareil sans connexion n’a pas pu être récupérée : "
        u"la clé qui les protégeait a été perdue."_s);
    EXPECT_EQ(Accounts::setAsideNotice(2),
        u"2 modifications faites sur cet appareil sans connexion n’ont pas pu être "
        u"récupérées : la clé qui les protégeait a été perdue."_s);
}

QCoro::Task<void> count(int *runs)
{
    ++*runs;
    co_return;
}

TEST_F(AccountsTest, ShutdownIsOneOperationForEveryCaller)
{
    OrvoController *controller = login();
    int runs = 0;
    controller->addDeferredWrite(u"count"_s, [&runs] { return count(&runs); });
    SharedResult<void> first = controller->shutdown();
    SharedResult<void> second = controller->shutdown();
    await(second.result());
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(controller->closed());
    EXPECT_TRUE(controller->vault().isClosed());
    EXPECT_FALSE(controller->timerArmed());
    EXPECT_TRUE(controller->sync()->stopped());
    controller->inBackground(false);
    EXPECT_FALSE(controller->timerArmed());
    await(controller->refresh(true).result());
}

TEST_F(AccountsTest, LockingDoesNotWaitForASlowServer)
{
    OrvoController *controller = login();
    ASSERT_TRUE(test::waitUntil([&] { return !controller->sync()->running(); }));
    const std::size_t sent = server->requestsTo("sync").size();
    // The server takes its time over the next change: the answer would come in a minute.
    server->stallNext("sync", std::chrono::minutes(1));
    Entity note = Entity::create(u"household"_s, controller->userId(),
        Json { { "title", "Maison de Nantes" } }, NewEntity { std::nullopt, u"household"_s });
    await(controller->save(note));
    ASSERT_TRUE(test::waitUntil([&] { return server->requestsTo("sync").size() > sent; }));

    SharedResult<void> closing = controller->shutdown();
    // The request under way is cut, not awaited; the change stays pending for a later pass.
    EXPECT_TRUE(await(closing.finishedWithin(std::chrono::seconds(20))));
    EXPECT_TRUE(controller->vault().isClosed());
    const QList<Json> pending = controller->operations();
    EXPECT_TRUE(std::any_of(pending.begin(), pending.end(), [&](const Json &operation) {
        return operation.value("id", std::string()) == note.id().toStdString();
    }));
}

TEST_F(AccountsTest, TheBackgroundStopsTheTimerAndRunsTheDeferredWrites)
{
    server->addHousehold("h1", "u1");
    OrvoController *controller = login();
    ASSERT_TRUE(waitUntil([&] { return controller->householdId() == u"h1"_s; }));
    controller->selectHousehold(u"h1"_s);
    controller->inBackground(true);
    EXPECT_FALSE(controller->timerArmed());
    ASSERT_TRUE(
        waitUntil([&] { return controller->vault().get(u"meta"_s, u"shown"_s).has_value(); }));
    EXPECT_EQ((*controller->vault().get(u"meta"_s, u"shown"_s))["id"], "h1");

    ASSERT_TRUE(waitUntil([&] { return !controller->sync()->running(); }));
    server->clearRequests();
    controller->inBackground(false);
    controller->inBackground(false);
    EXPECT_TRUE(controller->timerArmed());
    EXPECT_TRUE(waitUntil([&] { return !server->requestsTo("snapshot").empty(); }));
    const QList<QTimer *> timers = controller->findChildren<QTimer *>();
    EXPECT_EQ(
        std::count_if(timers.begin(), timers.end(), [](QTimer *t) { return t->isActive(); }), 1);
}

TEST_F(AccountsTest, ForgettingTheAccountDeletesItsFilesAndKey)
{
    const DeviceAccount account = [&] {
        login();
        closeAll();
        return remembered();
    }();
    for (const QString &extra : { asidePath(), asidePath() + u"-shm"_s, vaultPath() + u"-wal"_s }) {
        QFile made(extra);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    await(accounts.forgetDevice(account));
    EXPECT_TRUE(QDir(path()).isEmpty()) << QDir(path())
                                               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                               .join(u", "_s)
                                               .toStdString();
    EXPECT_FALSE(store.items().contains(keyName()));
    await(accounts.forgetDevice(account));
}

TEST_F(AccountsTest, AnAccountWhoseIdentityNamesNoFileIsRefused)
{
    const DeviceAccount forged(
        u"../../x"_s, server->origin(), Json { { "id", "u1" }, { "name", "A" } });
    EXPECT_EQ(failureOf([&] { await(accounts.forgetDevice(forged)); }),
        u"Ce compte n’est pas reconnu sur cet appareil."_s);
    EXPECT_EQ(
        failureOf([&] { unlock(forged); }), u"Ce compte n’est pas reconnu sur cet appareil."_s);
}

} // namespace
} // namespace toravel
