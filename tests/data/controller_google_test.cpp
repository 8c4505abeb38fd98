/*
 * Tests how a controller links a Google account, synchronises and disconnects its calendar, and
 * confirms an identity, against a fake server and a scripted browser. A grant starts in the
 * controller, passes through `SystemGoogleAuth` to the opener, whose callback obtains a code from
 * the server and loads the redirect address; the controller then sends the result to the server.
 * The tests compare three views of the outcome: the status returned, the one kept in `googleLink`,
 * and what the server stored or logged. Synchronisation passes run beside these calls, so tests
 * wait for them to end before watching notifications or expecting records.
 */
#include "data/orvo_controller.h"

#include "data/google_auth.h"
#include "data/sync_engine.h"
#include "support/fake_platform.h"

#include "controller_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

const QString notConfigured = u"La connexion Google n’est pas configurée sur ce serveur."_s;

// u1 ("Ana") is the admin of h1, on the device and on the server. The browser plays Google: it
// asks the fake server for a code (a code with a "/" in it, as Google's are) and loads the
// redirect address with it.
class GoogleTest : public ControllerTest {
protected:
    // The server must exist before the opener's callback can use it, and `read` comes after the
    // seeding so that the controller sees h1 and the admin membership. The proxy is turned off so
    // that the redirect is requested directly, whatever the machine's settings.
    void SetUp() override
    {
        ControllerTest::SetUp();
        build(true);
        put(record("h1", "household"));
        members({ { "h1", "u1", "admin" } });
        read();
        browser.setProxy(QNetworkProxy::NoProxy);
        opener.setOnOpen([this](const QUrl &address) { playGoogle(address); });
    }

    void playGoogle(const QUrl &address)
    {
        // The code is issued for the challenge and redirect address found in the request itself,
        // so the later exchange can be checked against the same values.
        const QUrlQuery query(address);
        const QString redirect = query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded);
        // The scopes asked for decide whether the code grants the calendar: a request with
        // identity scopes alone gives false.
        const bool calendar = address.query(QUrl::FullyDecoded).contains(u"calendar.events"_s);
        const std::string code = server->issueCode("u1",
            query.queryItemValue(u"code_challenge"_s, QUrl::FullyDecoded).toStdString(),
            redirect.toStdString(), calendar);
        // The code is percent-encoded because it may hold reserved characters: "a/b" travels as
        // "a%2Fb".
        const QString target = redirect + u"/?state="_s
            + query.queryItemValue(u"state"_s, QUrl::FullyDecoded) + u"&code="_s
            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(code)));
        // `get` returns at once, so the opener's callback ends before the redirect is answered;
        // the event loop carries the rest. The reply's content is not read, only released when
        // finished.
        QNetworkReply *reply = browser.get(QNetworkRequest(QUrl(target)));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    bool passesDone()
    {
        return waitUntil([this] { return !controller->sync()->running(); });
    }

    // What `googleSyncing` was at each notification.
    void watchSyncing()
    {
        // Call this once per test, after `passesDone`: a notification from an earlier pass would
        // put a false ahead of the expected true, and a second connection would record each value
        // twice.
        QObject::connect(controller.get(), &OrvoController::changed, controller.get(),
            [this] { syncing.push_back(controller->googleSyncing()); });
    }

    QNetworkAccessManager browser;
    FakeUrlOpener opener;
    // Built from `opener`, so it must stay declared after it: members are initialised in
    // declaration order.
    SystemGoogleAuth auth { opener };
    std::vector<bool> syncing;
};

TEST_F(GoogleTest, TheConfigurationCountsOnlyWhenEnabledIsTrue)
{
    const Json usual = Json { { "enabled", true }, { "desktopClientId", "test-client" },
        { "identityScopes", Json::array({ "openid", "email", "profile" }) },
        { "calendarScopes", Json::array({ "https://www.googleapis.com/auth/calendar.events" }) } };
    // The result is the object found under "google", without that outer key.
    EXPECT_EQ(await(OrvoController::googleConfigOf(*controller->api())), usual);

    struct Row {
        const char *name;
        Json answer;
    };
    // The text "true" is refused like false, and a client id does not make up for a missing
    // `enabled`.
    const std::vector<Row> rows {
        { "no google", Json::object() },
        { "google null", Json { { "google", nullptr } } },
        { "google a text", Json { { "google", "oui" } } },
        { "enabled false", Json { { "google", { { "enabled", false } } } } },
        { "enabled as text", Json { { "google", { { "enabled", "true" } } } } },
        { "enabled absent", Json { { "google", { { "desktopClientId", "c" } } } } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server->setConfig(row.answer);
        EXPECT_EQ(failureOf(OrvoController::googleConfigOf(*controller->api())), notConfigured);
    }
}

TEST_F(GoogleTest, LinkSynchroniseAndUnlinkTheCalendar)
{
    // Drops whatever SetUp counted, so that the 1 expected below belongs to `googleStatus` alone.
    changes = 0;
    const Json unlinked = await(controller->googleStatus());
    EXPECT_EQ(unlinked["linked"], false);
    EXPECT_EQ(controller->googleLink(), unlinked);
    EXPECT_EQ(changes, 1);

    // A household made on this device reaches the server before the link names it.
    await(controller->save(record("h2", "household", {}, "u1", "household", "h1", {}, 0)));
    // The link names the selected household: h2 is expected in the server's link and on the
    // imported event, though h1 was there first.
    controller->selectHousehold(u"h2"_s);
    const Json linked = await(controller->linkGoogle(auth));
    EXPECT_EQ(linked["calendar"], true);
    EXPECT_EQ(controller->googleLink(), linked);
    ASSERT_TRUE(server->googleLink("u1"));
    EXPECT_EQ(server->googleLink("u1")->householdId, "h2");
    const std::vector<LoggedRequest> links = server->requestsTo("google/link");
    ASSERT_EQ(links.size(), 1U);
    // The expected keys are not alphabetical, so the comparison fixes the order in which the body
    // lists them as well as their presence.
    std::vector<std::string> keys;
    const Json body = links.front().json();
    for (const auto &[key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "code", "codeVerifier", "redirectUri", "client", "calendar", "householdId" }));
    // The grant went through the browser with the calendar asked.
    ASSERT_EQ(opener.requested().size(), 1);
    // Offline access is what makes Google issue a refresh token, which lets the server read the
    // calendar later without the user.
    EXPECT_TRUE(opener.requested().front().query().contains(u"access_type=offline"_s));

    ASSERT_TRUE(passesDone());
    watchSyncing();
    const Json synced = await(controller->syncGoogle());
    EXPECT_TRUE(synced.contains("lastSync"));
    EXPECT_EQ(controller->googleLink(), synced);
    EXPECT_FALSE(controller->googleSyncing());
    // Only the first and last values are fixed, since a pass may notify in between.
    ASSERT_FALSE(syncing.empty());
    EXPECT_TRUE(syncing.front());
    EXPECT_FALSE(syncing.back());
    // The pass started after the server's import brings the event.
    ASSERT_TRUE(waitUntil([this] { return find("google-event-u1") != nullptr; }));
    EXPECT_EQ(find("google-event-u1")->data()["source"], "google");
    EXPECT_EQ(find("google-event-u1")->householdId(), u"h2"_s);

    const Json disconnected = await(controller->disconnectCalendar());
    EXPECT_EQ(disconnected["calendar"], false);
    EXPECT_EQ(controller->googleLink(), disconnected);
    EXPECT_EQ(server->record("google-event-u1")->value("deleted", false), true);
    // The deletion exists only on the server so far. Waiting out any current pass ensures that the
    // one run next begins after it and brings it to the device, where the record stays findable
    // but marked deleted.
    ASSERT_TRUE(passesDone());
    await(controller->sync()->run().result());
    EXPECT_TRUE(find("google-event-u1")->deleted());
}

TEST_F(GoogleTest, AnIdentityConfirmationAsksNoCalendarAndSignsOutEverywhere)
{
    const Json grant = await(controller->confirmWithGoogle(auth));
    ASSERT_EQ(opener.requested().size(), 1);
    // The word has no characters that need encoding, so searching the raw query is enough.
    EXPECT_FALSE(opener.requested().front().query().contains(u"calendar"_s));
    EXPECT_TRUE(grant.contains("code"));

    await(controller->logoutEverywhere(grant));
    EXPECT_TRUE(controller->signedOut());
    EXPECT_EQ(server->requestsTo("logout-all").size(), 1U);
}

TEST_F(GoogleTest, ASyncFailureIsShownAndTheFlagCleared)
{
    // Links the account on the server directly, without a trip through the browser.
    server->linkGoogle("u1", { "ana@example.com", true, "h1", std::nullopt, std::nullopt });
    const Json before = await(controller->googleStatus());

    // The server could not read the calendar: its sentence is in the status.
    server->setGoogleSyncError("Le calendrier Google n’a pas pu être lu.");
    // An unreadable calendar is not a failed request: the call returns normally and the error
    // arrives inside the status.
    const Json status = await(controller->syncGoogle());
    EXPECT_EQ((*controller->googleLink())["error"], "Le calendrier Google n’a pas pu être lu.");
    EXPECT_EQ(controller->googleLink(), status);

    // The request failed: passed on unchanged, the flag cleared, the last status kept.
    ASSERT_TRUE(passesDone());
    watchSyncing();
    server->failNext("google/sync", 500, Json { { "error", "Le serveur est indisponible." } });
    EXPECT_EQ(failureOf(controller->syncGoogle()), u"Le serveur est indisponible."_s);
    EXPECT_FALSE(controller->googleSyncing());
    // Exactly two notifications: one when the flag rises, one when it falls, even though the call
    // throws.
    EXPECT_EQ(syncing, (std::vector<bool> { true, false }));
    EXPECT_EQ(controller->googleLink(), status);
    // The kept status is the one carrying the calendar error, not the earlier one.
    EXPECT_NE(controller->googleLink(), before);
}

TEST_F(GoogleTest, AFailedLinkKeepsThePreviousStatus)
{
    struct Row {
        const char *name;
        std::function<void(FakeServer &, FakeUrlOpener &)> arrange;
        QString failure;
        bool browserOpened;
    };
    // The rows fail progressively later: on the configuration, on the client id, on opening the
    // browser, then on the server's refusal after a full trip. `browserOpened` means an address
    // was handed to the opener, so it is true even when the opener answers false.
    const std::vector<Row> rows {
        { "no Google on the server",
            [](FakeServer &server, FakeUrlOpener &) {
                server.setConfig(Json { { "enabled", false } });
            },
            notConfigured, false },
        { "no desktop client",
            [](FakeServer &server, FakeUrlOpener &) {
                server.setConfig(Json { { "google",
                    { { "enabled", true }, { "identityScopes", Json::array({ "openid" }) },
                        { "calendarScopes", Json::array({ "calendar" }) } } } });
            },
            u"La connexion Google n’est pas configurée pour les ordinateurs sur ce serveur."_s,
            false },
        { "the browser does not open",
            [](FakeServer &, FakeUrlOpener &opener) { opener.setAnswer(false); },
            u"Le navigateur n’a pas pu s’ouvrir."_s, true },
        { "the server refuses",
            [](FakeServer &server, FakeUrlOpener &) {
                server.failNext(
                    "google/link", 403, Json { { "error", "Autorisation Google invalide." } });
            },
            u"Autorisation Google invalide."_s, true },
    };
    const Json previous = await(controller->googleStatus());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the previous row's arrangement; otherwise the third row would still lack a
        // desktop client and fail with the second row's sentence.
        server->setConfig(Json { { "google",
            { { "enabled", true }, { "desktopClientId", "test-client" },
                { "identityScopes", Json::array({ "openid", "email", "profile" }) },
                { "calendarScopes",
                    Json::array({ "https://www.googleapis.com/auth/calendar.events" }) } } } });
        opener.setAnswer(true);
        // The opener's list grows across rows, so each row is judged by growth: the fourth starts
        // with the third's address already there.
        const qsizetype opened = opener.requested().size();
        row.arrange(*server, opener);
        EXPECT_EQ(failureOf(controller->linkGoogle(auth)), row.failure);
        EXPECT_EQ(opener.requested().size() > opened, row.browserOpened);
        EXPECT_EQ(controller->googleLink(), previous);
        EXPECT_FALSE(server->googleLink("u1"));
    }
}

TEST_F(ControllerTest, TheCalendarNeedsAServer)
{
    // Without a server the controller gets a null api, and both calls must fail with a sentence
    // instead of using it, leaving the syncing flag down.
    build();
    EXPECT_EQ(
        failureOf(controller->syncGoogle()), u"Cette action demande une connexion au serveur."_s);
    EXPECT_FALSE(controller->googleSyncing());
    EXPECT_EQ(
        failureOf(controller->googleStatus()), u"Cette action demande une connexion au serveur."_s);
}

} // namespace
} // namespace toravel::test
