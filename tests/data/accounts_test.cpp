/*
 * Drives sign-in, reopening, locking and forgetting of device accounts with real files in a
 * temporary folder, against a fake server, key store and local authentication. In the AccountsTest
 * fixture, login() starts a Google sign-in, the fake opener hands the address to signIn(), and
 * that request to the redirect lets the sign-in finish with a controller kept in a shared list.
 * Tests that spoil a key, a file or a row first call closeAll(), because the vault must be closed
 * before its file is edited or opened again. They then compare two ways back in: unlock(), which
 * works from what the device holds, and login(), which can start again from the server. The
 * parameterised suites run this same sequence over several kinds of damage.
 */
#include "data/accounts.h"

#include "core/device_account.h"
#include "core/meters.h"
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
#include <QScopeGuard>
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

// Runs the call and returns the message of the exception it throws, or a marker text when it
// succeeds, so that an unexpected success shows up as a plain text mismatch. The await has to be
// inside the callable, since that is where the failure of an asynchronous call comes out.
QString failureOf(auto &&run)
{
    try {
        run();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"<succeeded>"_s;
}

// The sentence for a key that is lost or damaged. Tests of a locked key store or an unusable file
// expect other sentences, which keeps these causes apart for the user.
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
        // Copied because some tests destroy the server and still need the origin for file names
        // and for finding the remembered account.
        origin = server->origin();
        // The redirect must be fetched directly; a proxy configured on the machine running the
        // tests could otherwise take the request.
        browser.setProxy(QNetworkProxy::NoProxy);
        // Has to be in place before a login: the code that completes the sign-in comes from this
        // handler alone.
        opener.setOnOpen([this](const QUrl &address) { signIn(address); });
    }

    // Closes whatever a test left open while the server, the stores and the accounts still exist.
    // Controllers already shut down by a test can pass through here again, since shutdown() is one
    // operation shared by its callers.
    void TearDown() override
    {
        for (auto &controller : controllers)
            close(controller);
    }

    // Plays the browser and the user's consent. The code is issued for the redirect address and
    // code challenge found in the sign-in address, then sent back to that redirect together with
    // the state.
    void signIn(const QUrl &address)
    {
        const QUrlQuery query(address);
        const QString redirect = query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded);
        const std::string code = server->issueCode("u1",
            query.queryItemValue(u"code_challenge"_s, QUrl::FullyDecoded).toStdString(),
            redirect.toStdString());
        QUrl back(redirect);
        // The state stays percent-encoded because it goes straight back into a query string;
        // decoded, a "&" or "+" in it would change the query's meaning.
        back.setQuery(u"code="_s + QString::fromStdString(code) + u"&state="_s
            + query.queryItemValue(u"state"_s, QUrl::FullyEncoded));
        QNetworkReply *reply = browser.get(QNetworkRequest(back));
        // Nobody reads the answer, so the reply frees itself once it has finished.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    // The returned pointer is borrowed: the list owns the controller, and closeAll() makes the
    // pointer dangle. When the sign-in fails, await throws before push_back and nothing is added.
    OrvoController *login()
    {
        controllers.push_back(await(accounts.loginWithGoogle(server->origin(), google)));
        return controllers.back().get();
    }
    OrvoController *unlock(const DeviceAccount &account)
    {
        controllers.push_back(await(accounts.unlockDevice(account)));
        // The pending operations come with the read that follows the records.
        OrvoController *controller = controllers.back().get();
        // Without this wait a test could look at operations() before the vault's pending changes
        // were read, and take an empty list for a result.
        EXPECT_TRUE(waitUntil([controller] { return controller->operationsRead(); }));
        return controller;
    }
    // Waits until the shutdown is complete, so the vault is closed on return. The controller
    // object itself stays alive, and an empty pointer is skipped.
    static void close(std::unique_ptr<OrvoController> &controller)
    {
        if (controller)
            await(controller->shutdown().result());
    }
    // Closes and then destroys the controllers. Needed before a test touches the vault file or
    // opens the same account again, because an opening waits for the file's last vault to close.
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
        // Thrown rather than asserted, because a function that returns a value can't use ASSERT,
        // and reading the first element of an empty list would be out of bounds.
        if (found.size() != 1)
            throw std::runtime_error("not exactly one account remembered");
        return found[0];
    }
    // The key-store item and the three files all derive from the identity, so these names must
    // change together with the ones the accounts use.
    QString keyName() const { return u"orvo-keslin-"_s + identity(); }
    QString vaultPath() const { return filePath(identity() + u".sqlite"_s); }
    QString asidePath() const { return filePath(identity() + u".unreadable.sqlite"_s); }
    QString profilePath() const { return filePath(identity() + u".profile.json"_s); }

    Json profile() const
    {
        QFile file(profilePath());
        // EXPECT, since ASSERT can't be used where a value is returned; if the file can't be
        // opened, parsing the empty text then throws and ends the test.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString());
    }

    // Pending operations, as a vault holds them, added to the (closed) vault file.
    void addOperations(int count)
    {
        Database database = Database::open(vaultPath());
        // The one-byte payload is enough here: the tests that use these rows set the vault aside,
        // where the rows are counted and not read.
        for (int i = 0; i < count; ++i)
            database.prepare("INSERT INTO items(bucket,id,payload) VALUES('ops',?,x'00')")
                .bind(1, QString::number(i))
                .run();
    }

    // Optional so that a test can go offline by destroying it with reset().
    std::optional<test::FakeServer> server;
    QString origin;
    test::FakeSecureStore store;
    test::FakeLocalAuth localAuth;
    // Members are built in the order of declaration. The store and the local authentication come
    // before the keys, the keys before the accounts, and the opener before the Google sign-in that
    // uses it.
    SystemDeviceKeys keys { store, localAuth };
    Accounts accounts { keys, AccountDirectory(path()) };
    test::FakeUrlOpener opener;
    SystemGoogleAuth google { opener };
    QNetworkAccessManager browser;
    // Declared last, so destroyed first: controllers go away while the accounts, keys and server
    // they worked with are still there.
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
    // Masks out the owner's bits and requires the rest to be empty, so one permission for the
    // group or for others is enough to fail.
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
    // The order counts as well: these keys aren't alphabetical, so the comparison also holds the
    // profile to the order in which it is written.
    EXPECT_EQ(keys, (std::vector<std::string> { "user", "google", "endpoint", "opened" }));
    EXPECT_EQ(written["user"]["id"], "u1");
    // The reason shown to the user names the account. value(0) gives an empty string if no one was
    // asked, which fails the check instead of crashing.
    EXPECT_EQ(localAuth.reasons().value(0), u"Déverrouiller les données Toravel de Ana"_s);

    const auto sent = server->requestsTo("auth/google");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json()["device"]["name"], systemInfo::deviceName().toStdString());
    // The token the server issued last must be found unchanged in two places: the vault, from
    // which a reopening takes it, and the API object that sends it.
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
    // Destroyed only after the controllers have closed, so what follows can rest on nothing but
    // the device's own files and key.
    server.reset();
    OrvoController *reopened = unlock(account);
    EXPECT_EQ(reopened->api()->token(), QString::fromStdString(token));
    EXPECT_EQ(reopened->user()["name"], "Ana");
    EXPECT_FALSE(profile().contains("signedOut"));
}

// After its first pass the opening upgrades older records, then reads the linked calendar
// through the controller: the screens see it being read, its status is kept, and a pass
// brings home what the server imported.
TEST_F(AccountsTest, TheOpeningUpgradesThenReadsTheCalendarAndFetchesWhatItBrought)
{
    server->addHousehold("h1", "u1");
    // Builds a record in the server's form. Everything but id, kind and data is the same for both:
    // owned by "u1", in household "h1", at revision 1 and not deleted.
    const auto onServer = [](const char *id, const char *kind, Json data) {
        return Json { { "id", id }, { "kind", kind }, { "ownerId", "u1" }, { "householdId", "h1" },
            { "data", std::move(data) }, { "visibility", "household" }, { "revision", 1 },
            { "deleted", false }, { "readers", Json::array() }, { "writers", Json::array() },
            { "updatedAt", "2025-01-01T00:00:00.000Z" } };
    };
    server->putRecord(onServer("home1", "home", Json { { "title", "Maison" } }));
    // A water meter kept as a plumbing point, as older versions did.
    server->putRecord(onServer("p1", "plumbing",
        Json { { "title", "Compteur d’eau" }, { "homeId", "home1" }, { "point", "meter" } }));
    // Linked before the sign-in, so the first opening already finds a calendar to read.
    server->linkGoogle("u1", test::FakeGoogleLink { "ana@example.org", true, "h1", {}, {} });

    OrvoController *controller = login();
    // The syncing state passes too quickly to be checked from outside, so its value is noted at
    // each change signal and the whole series is examined later.
    std::vector<bool> syncing;
    const QMetaObject::Connection watching = QObject::connect(controller, &OrvoController::changed,
        controller, [&] { syncing.push_back(controller->googleSyncing()); });
    // The slot writes to a local vector, but the controller lives on until TearDown. Without the
    // disconnect, a signal during shutdown would write to a vector that is gone.
    const auto unwatch = qScopeGuard([&] { QObject::disconnect(watching); });
    // The new meter's id is computed from the id of the old plumbing point, so the test knows
    // which record to expect before it exists.
    const std::string meterId = waterMeterIdOf(u"p1"_s).toStdString();
    // All the conditions must hold at the same moment. The event and the meter show that the work
    // was done; the rest show that no read, pass or unsent change is still under way.
    ASSERT_TRUE(waitUntil(
        [&] {
            return controller->find(u"google-event-u1"_s) && server->record(meterId)
                && !controller->googleSyncing() && !controller->sync()->running()
                && controller->operations().isEmpty();
        },
        std::chrono::seconds(60)));

    // The upgrade went first, on what the first pass brought.
    EXPECT_EQ(server->record("p1")->value("deleted", false), true);
    // The old point is marked deleted on the server and a meter record for water has taken its
    // place.
    EXPECT_EQ((*server->record(meterId))["data"]["energy"], "water");
    // Then the calendar, once, shown as being read, its status kept.
    const std::vector<test::LoggedRequest> log = server->requests();
    // Keeps the two endpoints that matter, in order of arrival. A log of snapshot, google/sync,
    // snapshot passes: one calendar read, not in first place, with a pass after it.
    std::vector<std::string> order;
    for (const test::LoggedRequest &request : log) {
        if (request.endpoint == "snapshot" || request.endpoint == "google/sync")
            order.push_back(request.endpoint);
    }
    ASSERT_EQ(std::count(order.begin(), order.end(), "google/sync"), 1);
    const auto calendar = std::find(order.begin(), order.end(), "google/sync");
    EXPECT_NE(calendar, order.begin()) << "the calendar waits for the first pass";
    EXPECT_NE(std::find(calendar, order.end(), "snapshot"), order.end())
        << "no pass after the calendar";
    // Guards back() below. The series must contain true at some point and end with false, or the
    // screens would miss the reading or show it without end.
    ASSERT_FALSE(syncing.empty());
    EXPECT_NE(std::find(syncing.begin(), syncing.end(), true), syncing.end());
    EXPECT_FALSE(syncing.back());
    ASSERT_TRUE(controller->googleLink());
    EXPECT_EQ(controller->googleLink()->value("calendar", false), true);
    EXPECT_TRUE(controller->googleLink()->contains("lastSync"));
    EXPECT_EQ(controller->find(u"google-event-u1"_s)->data()["source"], "google");
    EXPECT_TRUE(controller->find(QString::fromStdString(meterId)));
}

TEST_F(AccountsTest, AVaultWithoutSessionOpensButIsListedSignedOut)
{
    login();
    // The session row stays but holds a null token, so the vault opens normally and yet has no
    // session to offer.
    await(controllers.back()->vault().put(u"meta"_s, u"session"_s, Json { { "token", nullptr } }));
    closeAll();
    // This first opening still succeeds, because the missing session is known only once the vault
    // is open. It is then noted in the profile, which is what refuses the next opening.
    unlock(remembered());
    EXPECT_EQ(profile()["signedOut"], true);
    closeAll();
    // Asked for again, since the account object used for the first opening was made before the
    // profile said signed out.
    const DeviceAccount account = remembered();
    EXPECT_TRUE(account.signedOut());
    EXPECT_EQ(failureOf([&] { unlock(account); }), SignedOutAccount().message());
}

// Reopening and signing in treat a lost key differently. Reopening refuses and leaves the file
// where it is; signing in can fetch the household again, so it moves the old vault aside and makes
// a new key under the same name.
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
    // The number comes from the three rows added above: they can be counted without the key,
    // although their content can't be read.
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
    // These 32 bytes have the form of a proper key, so the item itself is accepted and the failure
    // shows only when the vault is tried. Having no pending rows, the sign-in has nothing to
    // report.
    store.items()[keyName()] = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    OrvoController *controller = login();
    EXPECT_FALSE(controller->notice());
    EXPECT_TRUE(QFile::exists(asidePath()));
}

// A store that doesn't answer says nothing about the key, which may well still be there. Treating
// it as lost would set a good vault aside and replace the key that opens it, so both ways in must
// fail and change nothing.
TEST_F(AccountsTest, ALockedKeyStoreIsNoLostKey)
{
    login();
    closeAll();
    const QString key = store.items().value(keyName());
    const QString expected = SecureStoreUnavailable().message();
    const DeviceAccount account = remembered();

    store.failNext(test::FakeSecureStore::Failure::Unavailable);
    EXPECT_EQ(failureOf([&] { unlock(account); }), expected);
    // Armed a second time, because the refusal above used up the first failure.
    store.failNext(test::FakeSecureStore::Failure::Unavailable);
    EXPECT_EQ(failureOf([&] { login(); }), expected);

    EXPECT_FALSE(QFile::exists(asidePath()));
    EXPECT_EQ(store.items().value(keyName()), key);
    EXPECT_EQ(store.removes(), 0);
    // Once the store answers, the same key opens the same vault.
    EXPECT_EQ(unlock(account)->account()->identity(), identity());
}

// The header of the vault names the older layout over rows of the new one: the key still opens
// every row, so the account opens with it, at a reopening as at a sign-in, and keeps it.
TEST_F(AccountsTest, AVaultWhoseHeaderNamesTheOlderLayoutOpensWithItsKey)
{
    login();
    closeAll();
    const QString key = store.items().value(keyName());
    for (const bool signingIn : { false, true }) {
        // Both ways in run on the same vault, the sign-in on what the reopening left behind, and
        // the key is compared each time with the one from the very first login.
        SCOPED_TRACE(signingIn ? "sign-in" : "reopening");
        // Changes the version number alone and leaves the rows as they are. The temporary Database
        // ends with this statement, so the file is free for the opening below.
        Database::open(vaultPath()).execute("PRAGMA user_version=1");
        OrvoController *controller = signingIn ? login() : unlock(remembered());
        EXPECT_FALSE(controller->notice());
        EXPECT_TRUE(controller->vault().get(u"meta"_s, u"session"_s).has_value());
        closeAll();
        EXPECT_FALSE(QFile::exists(asidePath()));
        EXPECT_EQ(store.items().value(keyName()), key);
        EXPECT_EQ(store.removes(), 0);
    }
}

// A key-store item that is no key (not Base64, or not 32 bytes) opens nothing, now or later:
// it is a lost key. Reopening says to sign in again, and signing in sets the vault aside and
// starts again from the server with a new key, as for any lost key.
struct DamagedKey {
    const char *name;
    // Put into the key store as it stands, in place of the Base64 text of a key.
    const char *stored;
};

// GoogleTest finds this overload through the type's namespace and prints the case by name; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const DamagedKey &key, std::ostream *out)
{
    *out << key.name;
}

class DamagedKeyTest : public AccountsTest, public ::testing::WithParamInterface<DamagedKey> { };

TEST_P(DamagedKeyTest, IsALostKey)
{
    login();
    closeAll();
    addOperations(2);
    // Changes the key-store item only; the vault file with its two pending rows is intact.
    store.items()[keyName()] = QString::fromUtf8(GetParam().stored);
    const DeviceAccount account = remembered();

    EXPECT_EQ(failureOf([&] { unlock(account); }), lostData);
    EXPECT_TRUE(QFile::exists(vaultPath()));
    EXPECT_FALSE(QFile::exists(asidePath()));

    OrvoController *controller = login();
    // The two added rows are counted although no key can open the vault.
    EXPECT_EQ(controller->notice(), Accounts::setAsideNotice(2));
    EXPECT_TRUE(QFile::exists(asidePath()));
    // The unusable item was replaced under the same name: what is stored now decodes to a full 32
    // bytes.
    EXPECT_EQ(QByteArray::fromBase64(store.items().value(keyName()).toLatin1()).size(), 32);
    EXPECT_TRUE(controller->operations().isEmpty());
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits. "TooShort" is valid Base64, but its 20 characters yield 15 bytes, not 32.
INSTANTIATE_TEST_SUITE_P(Items, DamagedKeyTest,
    ::testing::Values(DamagedKey { "NotBase64", "pas une clé !" },
        DamagedKey { "TooShort", "a2V5IHRyb3AgY291cnRl" }, DamagedKey { "Empty", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// The vault of an account opened before on this device is found empty, or cut short: changes
// not yet sent may have gone with it, and the user is told so once the account is open.
struct LostVault {
    const char *name;
    // A plain function pointer, so the lambdas given below can't capture anything and work on the
    // path they receive.
    void (*spoil)(const QString &path);
    // The notice, from the account's profile being there.
    QString (*notice)();
};

void PrintTo(const LostVault &lost, std::ostream *out)
{
    *out << lost.name;
}

class LostVaultTest : public AccountsTest, public ::testing::WithParamInterface<LostVault> { };

// No count can be given for what was in a file that is empty, gone or cut, yet the profile left on
// the device shows that the account was used here, and that is reason enough for a warning.
TEST_P(LostVaultTest, SaysThatChangesMayBeLost)
{
    login();
    closeAll();
    GetParam().spoil(vaultPath());
    OrvoController *controller = login();
    EXPECT_EQ(controller->notice(), GetParam().notice());
    closeAll();

    // Once told, not again: the new vault is the account's own.
    EXPECT_FALSE(login()->notice());
}

INSTANTIATE_TEST_SUITE_P(Files, LostVaultTest,
    ::testing::Values(LostVault { "Empty",
                          [](const QString &path) {
                              // SQLite keeps recent changes in the "-wal" file beside the
                              // database, with "-shm" as its index. They are emptied too, or the
                              // log could still bring rows back.
                              for (const QString &suffix : { QString(), u"-wal"_s, u"-shm"_s })
                                  QFile::resize(path + suffix, 0);
                          },
                          [] { return Accounts::emptiedNotice(); } },
        LostVault { "Gone",
            [](const QString &path) {
                for (const QString &suffix : { QString(), u"-wal"_s, u"-shm"_s })
                    QFile::remove(path + suffix);
            },
            [] { return Accounts::emptiedNotice(); } },
        LostVault { "CutShort",
            [](const QString &path) {
                // The log goes first, so that SQLite can't rebuild the missing half from it. What
                // remains starts like a database but lacks its later pages, hence the sentence
                // about a damaged file and no number.
                for (const QString &suffix : { u"-wal"_s, u"-shm"_s })
                    QFile::remove(path + suffix);
                QFile::resize(path, QFileInfo(path).size() / 2);
            },
            [] {
                return Accounts::setAsideNotice(std::nullopt, VaultFileUnusable::Cause::Damaged);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SetAsideNotice, WithoutACountSaysChangesMayBeLost)
{
    EXPECT_EQ(Accounts::setAsideNotice(std::nullopt, VaultFileUnusable::Cause::Damaged),
        u"Des modifications faites sur cet appareil sans connexion n’ont peut-être pas pu être "
        u"récupérées : le fichier qui les gardait est abîmé. Ce fichier a été mis de côté sur cet "
        u"appareil, sans être effacé."_s);
    // This sentence doesn't mention a file set aside, since an empty or vanished file leaves
    // nothing to keep.
    EXPECT_EQ(Accounts::emptiedNotice(),
        u"Des modifications faites sur cet appareil sans connexion n’ont peut-être pas pu être "
        u"récupérées : le fichier qui les gardait est vide ou a disparu de cet appareil."_s);
}

// A vault file that no key can open: written by a newer version, or not a database any more.
struct UnusableFile {
    const char *name;
    // Chooses the sentence at the refused reopening and the reason given in the notice after the
    // sign-in.
    VaultFileUnusable::Cause cause;
    void (*spoil)(const QString &path);
    std::optional<qint64> operations; // counted when the file is set aside, if it can be
};

void PrintTo(const UnusableFile &file, std::ostream *out)
{
    *out << file.name;
}

class UnusableVaultTest : public AccountsTest,
                          public ::testing::WithParamInterface<UnusableFile> { };

// Here the file is at fault and not the key. That is why the key must be the same before and
// after, while the file moves aside just as it does for a lost key.
TEST_P(UnusableVaultTest, IsExplainedThenSetAsideAtSignInWithItsKeyKept)
{
    login();
    closeAll();
    addOperations(2);
    GetParam().spoil(vaultPath());
    const QString key = store.items().value(keyName());
    const DeviceAccount account = remembered();

    const QString explained = VaultFileUnusable(GetParam().cause).message();
    EXPECT_EQ(failureOf([&] { unlock(account); }), explained);
    // Waiting can't mend such a file, so the message must not suggest trying again shortly. It has
    // to name the step that helps, signing in again; case is ignored because the phrase may begin
    // a sentence.
    EXPECT_FALSE(explained.contains(u"réessayez dans un instant"_s));
    EXPECT_TRUE(explained.contains(u"reconnectez-vous avec Google"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(QFile::exists(vaultPath()));
    EXPECT_FALSE(QFile::exists(asidePath()));

    // Signing in again, as the sentence says: the file is set aside, never deleted, and a new
    // vault under the same key takes the household from the server.
    QFile original(vaultPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Read before the sign-in moves the file, to compare the copy set aside byte for byte.
    const QByteArray bytes = original.readAll();
    original.close();
    OrvoController *controller = login();
    QFile aside(asidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
    EXPECT_EQ(store.items().value(keyName()), key);
    EXPECT_EQ(store.removes(), 0);
    // Changes counted are told by number; uncounted ones of an account opened here before
    // may have been lost too.
    EXPECT_EQ(
        controller->notice(), Accounts::setAsideNotice(GetParam().operations, GetParam().cause));
    EXPECT_TRUE(controller->operations().isEmpty());
}

// "Newer" changes just the version number: the file is still a database, so its 2 pending rows are
// counted. "NotADatabase" overwrites it with 8192 equal bytes, which leaves no table to count
// from, so its number is missing.
INSTANTIATE_TEST_SUITE_P(Files, UnusableVaultTest,
    ::testing::Values(
        UnusableFile { "Newer", VaultFileUnusable::Cause::Newer,
            [](const QString &path) { Database::open(path).execute("PRAGMA user_version=3"); }, 2 },
        UnusableFile { "NotADatabase", VaultFileUnusable::Cause::Damaged,
            [](const QString &path) {
                for (const QString &suffix : { u"-wal"_s, u"-shm"_s })
                    QFile::remove(path + suffix);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(8192, 'x'));
            },
            std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

// The number decides the agreement, 1 giving the singular and 3 the plural, and the cause decides
// the second half of the sentence. Both end by saying that the file was kept.
TEST(SetAsideNotice, SaysWhyTheFileWasSetAside)
{
    EXPECT_EQ(Accounts::setAsideNotice(1, VaultFileUnusable::Cause::Damaged),
        u"1 modification faite sur cet appareil sans connexion n’a pas pu être récupérée : le "
        u"fichier qui la gardait est abîmé. Ce fichier a été mis de côté sur cet appareil, sans "
        u"être effacé."_s);
    EXPECT_EQ(Accounts::setAsideNotice(3, VaultFileUnusable::Cause::Newer),
        u"3 modifications faites sur cet appareil sans connexion n’ont pas pu être récupérées : "
        u"elles ont été enregistrées par une version plus récente de Toravel. Ce fichier a été "
        u"mis de côté sur cet appareil, sans être effacé."_s);
}

// One row of the vault damaged on the disk: a byte flipped in its payload.
struct DamagedRow {
    const char *name;
    const char *bucket;
    const char *id; // "A" and "B" stand for the two households' ids
};

void PrintTo(const DamagedRow &row, std::ostream *out)
{
    *out << row.name;
}

class DamagedRowTest : public AccountsTest, public ::testing::WithParamInterface<DamagedRow> {
protected:
    // The key-store item holds Base64 text, while opening a vault directly takes the raw bytes.
    QByteArray storedKey() const
    {
        return QByteArray::fromBase64(store.items().value(keyName()).toLatin1());
    }
    QByteArray payload(const QString &bucket, const QString &id) const
    {
        // Declared before the statement so that it is destroyed after it. This is a connection of
        // its own that reads the stored bytes as they are, also while a controller has the vault
        // open.
        Database database = Database::open(vaultPath());
        Statement select = database.prepare("SELECT payload FROM items WHERE bucket=? AND id=?");
        select.bind(1, bucket).bind(2, id);
        // Gives an empty array when the row doesn't exist, which the callers can tell from a
        // stored payload.
        return select.step() ? select.bytes(0) : QByteArray();
    }
    // Replaces the bytes behind the vault's back: bucket and id stay, so the row is still found
    // but no longer holds what the vault wrote there.
    void setPayload(const QString &bucket, const QString &id, const QByteArray &bytes) const
    {
        Database::open(vaultPath())
            .prepare("UPDATE items SET payload=? WHERE bucket=? AND id=?")
            .bindBlob(1, bytes)
            .bind(2, bucket)
            .bind(3, id)
            .run();
    }
    // The parameters are set up before the fixture creates the two households, so they can't
    // contain the real ids; "A" and "B" are replaced here and other ids pass unchanged.
    QString idOf(const char *id) const
    {
        if (std::string_view(id) == "A")
            return a.id();
        if (std::string_view(id) == "B")
            return b.id();
        return QString::fromUtf8(id);
    }

    // Two households with a change still to send each, a trace in the history and the to-do
    // filter, written to the closed vault of a signed-in account. The server's household "h1"
    // came with the sign-in's first pass.
    void fill()
    {
        server->addHousehold("h1", "u1");
        OrvoController *controller = login();
        // The pass must have ended as well, so that "h1" is in the vault before it closes.
        ASSERT_TRUE(
            waitUntil([&] { return controller->find(u"h1"_s) && !controller->sync()->running(); }));
        closeAll();
        // Opened without a controller, so nothing can send the two changes: they're still pending
        // when the test begins.
        std::unique_ptr<Vault> vault = await(Accounts::openLocal(vaultPath(), storedKey()));
        ASSERT_TRUE(vault);
        await(vault->save({ a, b }));
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        await(vault->put(
            u"history"_s, u"trace"_s, Json { { "id", "x" }, { "at", now.toStdString() } }));
        await(vault->put(u"meta"_s, u"todo"_s, Json { { "mine", true } }));
        // The file has to be closed before the tests alter its rows and open it again.
        await(vault->close());
    }

    // Both records exist before fill() runs and keep their ids for the whole test. The titles
    // matter too: the notice about a damaged change names "Maison B".
    const Entity a = Entity::create(u"household"_s, u"u1"_s, Json { { "title", "Maison A" } },
        NewEntity { std::nullopt, u"household"_s });
    const Entity b = Entity::create(u"household"_s, u"u1"_s, Json { { "title", "Maison B" } },
        NewEntity { std::nullopt, u"household"_s });
};

QStringList idsOf(const QList<EntityPtr> &records)
{
    QStringList ids;
    for (const EntityPtr &record : records)
        ids.append(record->id());
    return ids;
}

QStringList idsOf(const QList<OperationPtr> &operations)
{
    QStringList ids;
    for (const OperationPtr &operation : operations)
        ids.append(QString::fromStdString(operation->value("id", std::string())));
    // An operation without an id gives an empty string here, which shows up in the comparison
    // instead of throwing.
    return ids;
}

TEST_P(DamagedRowTest, OpensWithTheRestAndKeepsTheKey)
{
    fill();
    const QString bucket = QString::fromUtf8(GetParam().bucket);
    const QString id = idOf(GetParam().id);
    QByteArray damaged = payload(bucket, id);
    // An empty payload would mean that the row wasn't found, and the byte access below would be
    // out of range.
    ASSERT_FALSE(damaged.isEmpty());
    // Flips one bit of one byte. That must be enough for the vault to treat the row as damaged and
    // not hand out altered content.
    damaged[20] = char(damaged[20] ^ 1);
    setPayload(bucket, id, damaged);
    const QString key = store.items().value(keyName());
    const DeviceAccount account = remembered();
    // Offline: nothing the server says mends or hides the damage.
    server.reset();

    OrvoController *controller = unlock(account);
    EXPECT_EQ(store.items().value(keyName()), key);
    EXPECT_EQ(store.removes(), 0);
    // One unreadable row is no reason to give up the file: the rest must open from the same vault
    // with the same key.
    EXPECT_FALSE(QFile::exists(asidePath()));

    const bool records = bucket == u"records"_s;
    const bool ops = bucket == u"ops"_s;
    // Damage stays within its bucket. With A's record damaged, the entities are "h1" and B, but
    // both changes are still pending; with B's change damaged, all three records are there and
    // only A's change is listed.
    EXPECT_EQ(idsOf(controller->entities()),
        records ? (QStringList { u"h1"_s, b.id() }) : (QStringList { u"h1"_s, a.id(), b.id() }));
    EXPECT_EQ(idsOf(controller->operations()),
        ops ? QStringList { a.id() } : (QStringList { a.id(), b.id() }));
    // The filter was saved as true, so it reads false only when its own row is the damaged one.
    EXPECT_EQ(controller->mine(), !(bucket == u"meta"_s && id == u"todo"_s));
    if (id == u"check"_s) {
        // Written again: the key is this vault's, and the next opening checks it at once.
        EXPECT_NE(payload(bucket, id), damaged);
        EXPECT_EQ(controller->vault().get(bucket, id), (Json { { "value", Vault::checkMarker } }));
    } else {
        EXPECT_EQ(payload(bucket, id), damaged) << "a damaged row stays in the file as it is";
    }

    // The damaged pending change is told once, with what the user can do about it.
    if (ops) {
        // The damaged change is listed apart from operations(), by the id of its record. That
        // record is intact, which is how the notice can give its title.
        EXPECT_EQ(controller->damagedOperations(), QStringList { b.id() });
        EXPECT_EQ(controller->notice(),
            u"Une modification faite sur cet appareil n’a pas pu être relue : elle est abîmée "
            u"et n’a pas été envoyée au serveur. Ouvrez la fiche « Maison B » et "
            u"enregistrez-la de nouveau pour l’envoyer."_s);
        // Cleared so that the checks below catch a notice raised a second time, by a refresh or by
        // the next opening.
        controller->clearNotice();
    }
    EXPECT_FALSE(controller->notice());
    await(controller->refresh(true).result());
    EXPECT_FALSE(controller->notice());
    closeAll();
    // Having been told is remembered across openings: the damaged change is still listed, but it
    // isn't announced again.
    controller = unlock(account);
    EXPECT_FALSE(controller->notice());
    EXPECT_EQ(controller->damagedOperations(), ops ? QStringList { b.id() } : QStringList {});
    closeAll();
    if (id != u"check"_s) {
        EXPECT_EQ(payload(bucket, id), damaged) << "neither sent nor deleted";
    }
    EXPECT_EQ(store.items().value(keyName()), key);
}

// Each bucket written by fill() is hit once, and "meta" twice, because its "check" row is the one
// that gets rewritten while the others must stay as they are.
INSTANTIATE_TEST_SUITE_P(Buckets, DamagedRowTest,
    ::testing::Values(DamagedRow { "Check", "meta", "check" },
        DamagedRow { "Meta", "meta", "todo" }, DamagedRow { "History", "history", "trace" },
        DamagedRow { "Records", "records", "A" }, DamagedRow { "Ops", "ops", "B" }),
    [](const auto &info) { return std::string(info.param.name); });

// A plain test that borrows this fixture for fill() and the payload helpers. It has no parameter,
// so GetParam() can't be used in it.
TEST_F(DamagedRowTest, AtSignInTheKeyStaysTheDamagedChangeIsNotSentAndRecordsComeBack)
{
    fill();
    // B's pending change and the local copy of "h1" are damaged; a payload copied from another
    // row is damage as much as a flipped byte.
    const QByteArray moved = payload(u"ops"_s, a.id());
    // A's bytes are sound in their own row and still must not open in B's, so a payload is tied to
    // the row it was written for.
    setPayload(u"ops"_s, b.id(), moved);
    QByteArray record = payload(u"records"_s, u"h1"_s);
    record[30] = char(record[30] ^ 0x40);
    setPayload(u"records"_s, u"h1"_s, record);
    const QString key = store.items().value(keyName());
    // The requests counted below must come from the sign-in that follows, not from the one inside
    // fill().
    server->clearRequests();

    OrvoController *controller = login();
    // operations() becomes empty although B's change is still in the file, because a damaged
    // change isn't counted among those to send.
    ASSERT_TRUE(waitUntil([&] {
        return controller->operations().size() == 0 && controller->find(u"h1"_s)
            && !controller->sync()->running();
    }));
    EXPECT_FALSE(QFile::exists(asidePath()));
    EXPECT_EQ(store.items().value(keyName()), key);
    QStringList sent;
    for (const auto &request : server->requestsTo("sync"))
        sent.append(QString::fromStdString(request.json().value("id", std::string())));
    EXPECT_EQ(sent, QStringList { a.id() });
    EXPECT_EQ(payload(u"ops"_s, b.id()), moved);
    // The server's complete state was asked for and wrote the damaged copy back.
    const auto snapshots = server->requestsTo("snapshot");
    ASSERT_FALSE(snapshots.empty());
    // An empty query asks for everything. A request for recent changes alone could leave out "h1",
    // which hasn't changed on the server, and its damaged copy would remain.
    EXPECT_TRUE(snapshots.front().query.empty());
    EXPECT_NE(payload(u"records"_s, u"h1"_s), record);
    // "h1" is back from the server, and A and B were readable all along.
    EXPECT_EQ(idsOf(controller->entities()).size(), 3);
    ASSERT_TRUE(controller->notice());
    EXPECT_TRUE(controller->notice()->contains(u"« Maison B »"_s));

    // Saving B again replaces the damaged change, which then goes out like any other.
    await(controller->save(*controller->find(b.id())));
    ASSERT_TRUE(waitUntil(
        [&] { return controller->operations().isEmpty() && !controller->sync()->running(); }));
    EXPECT_TRUE(controller->damagedOperations().isEmpty());
    // Two since the requests were cleared: A's change during the sign-in, and B's after it was
    // saved again.
    EXPECT_EQ(server->requestsTo("sync").size(), 2u);
}

TEST_F(AccountsTest, ForgettingAsksTheKeyStoreBeforeDeletingAnything)
{
    login();
    closeAll();
    const DeviceAccount account = remembered();
    // The names of all files present, compared after each refusal to show that none was removed.
    const QStringList before = QDir(path()).entryList(QDir::Files);
    struct Case {
        test::FakeSecureStore::Failure failure;
        QString sentence;
    };
    for (const Case &refusal : {
             Case { test::FakeSecureStore::Failure::Unavailable,
                 u"Rien n’a été effacé : le trousseau de clés de la session, qui garde la clé de "
                 u"ce compte, ne répond pas. Vérifiez qu’il est ouvert et déverrouillé, puis "
                 u"réessayez."_s },
             Case { test::FakeSecureStore::Failure::Denied,
                 u"Rien n’a été effacé : le trousseau de clés de la session a refusé l’accès à "
                 u"la clé de ce compte."_s },
         }) {
        // The first access to the store fails, before a file is touched. With the opposite order,
        // a refusal would leave a key behind for an account whose files are gone.
        store.failNext(refusal.failure);
        EXPECT_EQ(failureOf([&] { await(accounts.forgetDevice(account)); }), refusal.sentence);
        EXPECT_EQ(QDir(path()).entryList(QDir::Files), before);
        EXPECT_TRUE(store.items().contains(keyName()));
        EXPECT_EQ(remembered().identity(), identity());
    }

    // The store answers, then fails on the key: the files are gone, and the user is told so.
    store.failNext(test::FakeSecureStore::Failure::Unavailable, 1, 1);
    EXPECT_EQ(
        failureOf([&] { await(accounts.forgetDevice(account)); }), AccountKeyKept().message());
    EXPECT_TRUE(QDir(path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(accounts.deviceAccounts(origin).isEmpty());
    EXPECT_TRUE(store.items().contains(keyName()));
    // The same account object still works when its files are gone, so repeating the call finishes
    // the job by removing the key that was left.
    await(accounts.forgetDevice(account));
    EXPECT_FALSE(store.items().contains(keyName()));
}

TEST_F(AccountsTest, ASignInAnswerWithoutSessionTouchesNothing)
{
    server->rewriteNext("auth/google", [](const QByteArray &body) {
        Json answer = Json::parse(body.toStdString());
        // The answer is still valid JSON and lacks just the session. It must be checked before the
        // key, the vault or the profile is made, as the empty folder and store below confirm.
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
    // The path and key are passed as parameters, which the coroutine copies into its own frame.
    // Captures would belong to the temporary lambda and be gone by the time the coroutine resumes.
    return SharedResult<bool>::of([](QString path, QByteArray bytes) -> QCoro::Task<bool> {
        QCoro::Task<std::unique_ptr<Vault>> opening = Accounts::openLocal(path, bytes);
        std::unique_ptr<Vault> vault = co_await std::move(opening);
        // No vault means that the key doesn't open the file. There is nothing to close in that
        // case, and the result is false.
        if (!vault)
            co_return false;
        // Closed before the result is given, so the next opening of the file doesn't have to wait
        // for this vault.
        QCoro::Task<void> closing = vault->close();
        co_await std::move(closing);
        co_return true;
    }(file, key));
}

TEST_F(AccountsTest, AFailedOpeningClosesTheVaultItOpened)
{
    // A directory where the profile file belongs makes writing it fail, which happens after the
    // vault has been opened.
    ASSERT_TRUE(QDir(path()).mkdir(identity() + u".profile.json"_s));
    EXPECT_EQ(failureOf([&] { login(); }),
        u"Le profil de ce compte n’a pas pu être enregistré sur cet appareil."_s);
    // Had the vault stayed open, this opening would wait half a minute for its closing.
    SharedResult<bool> reopening = openInBackground(
        vaultPath(), QByteArray::fromBase64(store.items().value(keyName()).toLatin1()));
    ASSERT_TRUE(waitUntil([&] { return reopening.isFinished(); }));
    // True also shows that the key left in the store is the one that opens the vault from the
    // failed sign-in.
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
    // A trailing slash or a path after the origin still counts as the same server. "other" is left
    // out for its endpoint and "notGoogle" for its flag.
    const Profile profiles[] = {
        { "alice", origin + u"/"_s, true },
        { "Zoé", origin, true },
        { "Bob", origin + u"/chemin"_s, true },
        { "other", u"http://localhost:1/"_s, true },
        { "notGoogle", origin, false },
    };
    int index = 0;
    for (const Profile &profile : profiles) {
        // The file name needs a valid identity of its own and isn't checked against the user id
        // inside: the first profile is named after "0" and contains id "1". All the names use the
        // same origin, so it is the stored endpoint that excludes "other".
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
    // A profile nested beyond any of ours is skipped like any damaged one, without a crash.
    QFile deep(filePath(DeviceAccount::identityOf(origin, u"z"_s) + u".profile.json"_s));
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    deep.write(R"({"user":{"id":"d","name":"Deep"},"google":true,"endpoint":")" + origin.toUtf8()
        + R"(","more":)" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}");
    deep.close();
    // A directory carrying a proper profile name has to be passed over as well.
    ASSERT_TRUE(QDir(path()).mkdir(DeviceAccount::identityOf(origin, u"y"_s) + u".profile.json"_s));
    // The content would be accepted; it is the name, which is no identity, that keeps this file
    // out.
    QFile badName(filePath(u"evil.profile.json"_s));
    ASSERT_TRUE(badName.open(QIODevice::WriteOnly));
    badName.write(R"({"user":{"id":"e","name":"Eve"},"google":true,"endpoint":")" + origin.toUtf8()
        + R"("})");
    badName.close();

    QStringList names;
    for (const DeviceAccount &account : accounts.deviceAccounts(origin))
        names.append(account.userName());
    // Sorted by character code, so capitals come before small letters: "B", then "Z", then "a".
    EXPECT_EQ(names, (QStringList { u"Bob"_s, u"Zoé"_s, u"alice"_s }));
    // A folder that doesn't exist yet gives an empty list and no failure, as on a device without
    // accounts.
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
    // Lets the background opening run as far as it can; checked right after the call, "not
    // finished" would prove little.
    test::settle();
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
        // SQLite finds the log by the database's name, so the "-wal" file has to move along with
        // the main file. The second round checks that an older copy is replaced and doesn't block
        // the move.
        for (const QString &suffix : { QString(), u"-wal"_s }) {
            QFile made(file + suffix);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.write(content);
        }
        EXPECT_EQ(Accounts::setAside(file, aside), std::nullopt); // not a database: no count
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
    // Without a cause, the sentence gives the lost key as the reason.
    EXPECT_EQ(Accounts::setAsideNotice(1),
        u"1 modification faite sur cet appareil sans connexion n’a pas pu être récupérée : "
        u"la clé qui les protégeait a été perdue."_s);
    EXPECT_EQ(Accounts::setAsideNotice(2),
        u"2 modifications faites sur cet appareil sans connexion n’ont pas pu être "
        u"récupérées : la clé qui les protégeait a été perdue."_s);
}

// A free function and not a coroutine lambda: the pointer is kept in the coroutine's frame, so it
// doesn't depend on how long the registered callable lives.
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
    // Waiting on the second result alone must finish the first one as well, and the deferred write
    // runs once and not once per call.
    await(second.result());
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(controller->closed());
    EXPECT_TRUE(controller->vault().isClosed());
    EXPECT_FALSE(controller->timerArmed());
    EXPECT_TRUE(controller->sync()->stopped());
    // Coming back to the foreground normally starts the timer; on a closed controller it must stay
    // off.
    controller->inBackground(false);
    EXPECT_FALSE(controller->timerArmed());
    // A refresh after closing still has to complete, or a caller waiting for it would hang.
    await(controller->refresh(true).result());
}

TEST_F(AccountsTest, LockingDoesNotWaitForASlowServer)
{
    OrvoController *controller = login();
    // The passes of the sign-in must be over, so that the stalled request below is the one for the
    // new record.
    ASSERT_TRUE(test::waitUntil([&] { return !controller->sync()->running(); }));
    const std::size_t sent = server->requestsTo("sync").size();
    // The server takes its time over the next change: the answer would come in a minute.
    server->stallNext("sync", std::chrono::minutes(1));
    Entity note = Entity::create(u"household"_s, controller->userId(),
        Json { { "title", "Maison de Nantes" } }, NewEntity { std::nullopt, u"household"_s });
    await(controller->save(note));
    // Shutting down before the request reaches the server would not test a request under way.
    ASSERT_TRUE(test::waitUntil([&] { return server->requestsTo("sync").size() > sent; }));

    SharedResult<void> closing = controller->shutdown();
    // The request under way is cut, not awaited; the change stays pending for a later pass.
    EXPECT_TRUE(await(closing.finishedWithin(std::chrono::seconds(20))));
    EXPECT_TRUE(controller->vault().isClosed());
    // The list can still be read after closing, and the unsent change must be in it, since the cut
    // request gave no confirmation.
    const QList<OperationPtr> pending = controller->operations();
    EXPECT_TRUE(std::any_of(pending.begin(), pending.end(), [&](const OperationPtr &operation) {
        return operation->value("id", std::string()) == note.id().toStdString();
    }));
}

TEST_F(AccountsTest, TheBackgroundStopsTheTimerAndRunsTheDeferredWrites)
{
    server->addHousehold("h1", "u1");
    OrvoController *controller = login();
    ASSERT_TRUE(waitUntil([&] { return controller->householdId() == u"h1"_s; }));
    // Leaves a deferred write of the shown household, which going to the background has to carry
    // out and not leave for later.
    controller->selectHousehold(u"h1"_s);
    controller->inBackground(true);
    EXPECT_FALSE(controller->timerArmed());
    ASSERT_TRUE(
        waitUntil([&] { return controller->vault().get(u"meta"_s, u"shown"_s).has_value(); }));
    EXPECT_EQ((*controller->vault().get(u"meta"_s, u"shown"_s))["id"], "h1");

    // An earlier pass must end before the log is cleared, so that the snapshot expected below is
    // due to the return to the foreground.
    ASSERT_TRUE(waitUntil([&] { return !controller->sync()->running(); }));
    server->clearRequests();
    controller->inBackground(false);
    // The second call is deliberate: repeating it must not start another timer beside the first.
    controller->inBackground(false);
    EXPECT_TRUE(controller->timerArmed());
    EXPECT_TRUE(waitUntil([&] { return !server->requestsTo("snapshot").empty(); }));
    // One periodic timer; the single shots that build search texts when idle may come and go.
    const QList<QTimer *> timers = controller->findChildren<QTimer *>();
    EXPECT_EQ(std::count_if(timers.begin(), timers.end(),
                  [](QTimer *t) { return t->isActive() && !t->isSingleShot(); }),
        1);
}

TEST_F(AccountsTest, ForgettingTheAccountDeletesItsFilesAndKey)
{
    // Signs in and closes first, so the constant holds an account whose files exist and whose
    // vault is closed.
    const DeviceAccount account = [&] {
        login();
        closeAll();
        return remembered();
    }();
    // Adds files that a plain sign-in may not leave: a copy set aside, its "-shm" companion and a
    // log of the vault. Forgetting must remove these as well.
    for (const QString &extra : { asidePath(), asidePath() + u"-shm"_s, vaultPath() + u"-wal"_s }) {
        QFile made(extra);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    await(accounts.forgetDevice(account));
    // On failure the message lists what was left behind.
    EXPECT_TRUE(QDir(path()).isEmpty()) << QDir(path())
                                               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                               .join(u", "_s)
                                               .toStdString();
    EXPECT_FALSE(store.items().contains(keyName()));
    // Forgetting again, with neither files nor key left, must pass without an error.
    await(accounts.forgetDevice(account));
}

TEST_F(AccountsTest, AnAccountWhoseIdentityNamesNoFileIsRefused)
{
    // File names are built from the identity, and this one contains path steps that would lead out
    // of the account directory. Both forgetting and opening must refuse it with the same sentence.
    const DeviceAccount forged(
        u"../../x"_s, server->origin(), Json { { "id", "u1" }, { "name", "A" } });
    EXPECT_EQ(failureOf([&] { await(accounts.forgetDevice(forged)); }),
        u"Ce compte n’est pas reconnu sur cet appareil."_s);
    EXPECT_EQ(
        failureOf([&] { unlock(forged); }), u"Ce compte n’est pas reconnu sur cet appareil."_s);
}

} // namespace
} // namespace toravel
