/*
 * Drives the desktop Google sign-in from the opened address to the finished grant, with a network
 * client playing the browser. The fixture takes the redirect address and the state out of whatever
 * address the opener is handed, then runs onOpen, which the tests set to page visits, a cancel or
 * raw sockets. What those send back to the loopback port settles the grant, which yields JSON or
 * throws a FormatError with a French sentence. Set onOpen or call visits before starting a grant,
 * and wait for visitsDone before reading a visit, since the grant can settle before the browser
 * has read its page.
 */
#include "data/google_auth.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/fake_platform.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace toravel {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::await;

// Compared whole with what the browser received, so a change to the served page, even in its
// spacing or line breaks, has to be made here too.
const QString okPage = QStringLiteral(
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Toravel</title>\n"
    "<style>body{font-family:system-ui,sans-serif;background:#f4f6f4;color:#1c2b27;"
    "display:grid;place-items:center;height:100vh;margin:0}main{background:#fff;padding:32px "
    "40px;border-radius:16px;max-width:420px}h1{font-size:22px;margin:0 0 8px;color:#146958}"
    "</style></head>\n<body><main><h1>Connexion réussie</h1><p>Vous pouvez fermer cet onglet "
    "et revenir dans Toravel.</p></main></body></html>");

// Swaps the heading and the sentence of okPage and keeps the rest. QString::replace does nothing
// when it finds no match, so both French texts must stay word for word as okPage has them; the
// sentence is split over two literals there but joins with a single space.
QString interruptedPage()
{
    QString page = okPage;
    return page
        .replace(QStringLiteral("Connexion réussie"), QStringLiteral("Connexion interrompue"))
        .replace(QStringLiteral("Vous pouvez fermer cet onglet et revenir dans Toravel."),
            QStringLiteral("Revenez dans Toravel pour réessayer."));
}

// What the browser got back for one address it loaded.
struct Visit {
    // Path and query as appended to the redirect address, already percent-encoded.
    QString target;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // Set once the reply finishes, failed or not: a visit that got no HTTP answer is done with
    // status 0.
    bool done = false;
};

// The parameters of an address in the order they were written, decoded.
QList<std::pair<QString, QString>> parametersOf(const QUrl &address)
{
    QList<std::pair<QString, QString>> parameters;
    // Splitting comes before decoding, so an encoded "&" or "=" inside a value does not cut it in
    // two.
    for (const QByteArray &pair : address.query(QUrl::FullyEncoded).toLatin1().split('&')) {
        const QList<QByteArray> parts = pair.split('=');
        // The plus signs become spaces before the percent decoding; the other way round a real
        // plus would be lost. "openid+email" gives "openid email", while "a%2Bb" gives "a+b". A
        // parameter without "=" gets an empty value.
        parameters.append({ QUrl::fromPercentEncoding(parts.value(0)),
            QUrl::fromPercentEncoding(QByteArray(parts.value(1)).replace('+', ' ')) });
    }
    return parameters;
}

// Tells a closed port by the refusal of a new connection. If the probe connects, or is still
// trying when the wait ends, the error is not a refusal and the answer is false.
bool portIsClosed(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    test::waitUntil([&] {
        return probe.state() == QAbstractSocket::ConnectedState
            || probe.state() == QAbstractSocket::UnconnectedState;
    });
    return probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// A browser: once the sign-in address opens, it loads the given addresses under the redirect
// address one after the other, "{state}" standing for the state that address carried.
class GoogleAuthTest : public ::testing::Test {
protected:
    GoogleAuthTest()
    {
        // Requests to the loopback address must go straight to the listener, whatever proxy the
        // machine is set up with.
        browser.setProxy(QNetworkProxy::NoProxy);
        // The redirect and the state are stored before onOpen runs because the visits are built
        // from them. onOpen is looked up at the moment of opening, so a test can replace it after
        // the fixture is built.
        opener.setOnOpen([this](const QUrl &address) {
            const QUrlQuery query(address);
            redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
            state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
            onOpen();
        });
    }

    // Only queues the targets; the first one loads when the sign-in address opens. Loading starts
    // at index 0 of everything queued so far, so a second call in the same test would load the
    // earlier targets again.
    void visits(const QStringList &targets)
    {
        for (const QString &target : targets)
            loaded.push_back(std::make_unique<Visit>(Visit { target }));
        onOpen = [this] { load(0); };
    }

    // Loads one target and starts the next from its finished handler, so requests never overlap
    // and reach the port in the order listed. An index past the end stops the chain.
    void load(size_t index)
    {
        if (index >= loaded.size())
            return;
        Visit *visit = loaded[index].get();
        QString target = visit->target;
        target.replace(QStringLiteral("{state}"), state);
        // The target is parsed as already encoded, so "code=4%2F0AbC" travels as written and it is
        // left to the sign-in code to decode it.
        QNetworkReply *reply = browser.get(
            QNetworkRequest(QUrl::fromEncoded((redirect + target).toUtf8(), QUrl::StrictMode)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, visit, index] {
            visit->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            visit->contentType = reply->rawHeader("Content-Type");
            visit->body = reply->readAll();
            visit->done = true;
            reply->deleteLater();
            load(index + 1);
        });
    }

    Json grant(bool calendar = false) { return await(auth.grant(config, calendar)); }

    // The grant's failure sentence, or a note that it succeeded.
    QString failureOf(bool calendar = false)
    {
        try {
            // Only FormatError is turned into text. An exception of another type leaves this
            // method and fails the test.
            grant(calendar);
        } catch (const FormatError &failure) {
            return failure.message();
        }
        return QStringLiteral("<granted>");
    }

    // Means something only after an address was opened: with an empty redirect QUrl gives -1,
    // which becomes 65535 here.
    quint16 port() const { return QUrl(redirect).port(); }

    // Yields false if a page is still missing when the wait runs out, hence the ASSERT_TRUE around
    // it in tests that go on to read the visits.
    bool visitsDone()
    {
        return test::waitUntil([this] {
            for (const auto &visit : loaded)
                if (!visit->done)
                    return false;
            return true;
        });
    }

    Json config = {
        { "enabled", true },
        { "desktopClientId", "1234-desk.apps.example" },
        { "identityScopes", { "openid", "email", "profile" } },
        { "calendarScopes", { "https://www.googleapis.com/auth/calendar.events" } },
    };
    // Declared before auth, which takes it in its constructor.
    test::FakeUrlOpener opener;
    SystemGoogleAuth auth { opener };
    QNetworkAccessManager browser;
    // By default nobody answers after the address opens, which leaves the grant waiting.
    std::function<void()> onOpen = [] {};
    std::vector<std::unique_ptr<Visit>> loaded;
    QString redirect;
    QString state;
};

TEST_F(GoogleAuthTest, SignsInThroughTheBrowserAndYieldsTheGrant)
{
    // The browser asks for its icon first: that gets 404 and the grant goes on waiting.
    visits({ QStringLiteral("/favicon.ico"),
        QStringLiteral("/?state={state}&code=4%2F0AbC-d_e%2Bf&scope=email+openid") });
    const Json granted = grant();

    ASSERT_EQ(opener.requested().size(), 1);
    const QUrl address = opener.requested().first();
    EXPECT_EQ(address.scheme(), u"https");
    EXPECT_EQ(address.host(), u"accounts.google.com");
    EXPECT_EQ(address.path(), u"/o/oauth2/v2/auth");
    // The indexes used below rely on the order of the keys, which is checked first.
    const auto parameters = parametersOf(address);
    QStringList keys;
    for (const auto &[key, value] : parameters)
        keys.append(key);
    EXPECT_EQ(keys,
        QStringList({ u"client_id"_s, u"redirect_uri"_s, u"response_type"_s, u"scope"_s,
            u"code_challenge"_s, u"code_challenge_method"_s, u"state"_s, u"prompt"_s }));
    // Checked on the raw address, since the decoded list cannot tell a space sent as "+" from one
    // sent as "%20".
    EXPECT_TRUE(address.toEncoded().contains("&scope=openid+email+profile&"));
    EXPECT_EQ(parameters[0].second, u"1234-desk.apps.example");
    EXPECT_EQ(parameters[2].second, u"code");
    EXPECT_EQ(parameters[5].second, u"S256");
    EXPECT_EQ(parameters[7].second, u"select_account");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Ahttp://127\\.0\\.0\\.1:[0-9]+\\z"))
                    .match(redirect)
                    .hasMatch())
        << redirect.toStdString();

    const QString verifier = QString::fromStdString(granted.at("codeVerifier").get<std::string>());
    const QRegularExpression urlSafe(QStringLiteral("\\A[A-Za-z0-9_-]*\\z"));
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_TRUE(urlSafe.match(verifier).hasMatch());
    EXPECT_EQ(state.size(), 32);
    EXPECT_TRUE(urlSafe.match(state).hasMatch());
    const QString challenge = parameters[4].second;
    // SHA-256 gives 32 bytes, which base64 writes as 44 characters with one trailing "="; without
    // it 43 remain.
    EXPECT_EQ(challenge.size(), 43);
    EXPECT_EQ(challenge.toLatin1(),
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));

    // Comparing the dumps also pins the order of the fields and shows that no calendar field is
    // added. The code sent as "4%2F0AbC-d_e%2Bf" must come out decoded, its "%2B" as a plus and
    // not as a space.
    EXPECT_EQ(granted.dump(),
        Json({ { "code", "4/0AbC-d_e+f" }, { "codeVerifier", verifier.toStdString() },
                 { "redirectUri", redirect.toStdString() }, { "client", "desktop" } })
            .dump());

    ASSERT_TRUE(visitsDone());
    EXPECT_EQ(loaded[0]->status, 404);
    EXPECT_TRUE(loaded[0]->body.isEmpty());
    EXPECT_EQ(loaded[1]->status, 200);
    EXPECT_EQ(loaded[1]->contentType, "text/html; charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(loaded[1]->body), okPage);
    EXPECT_TRUE(portIsClosed(port()));
}

TEST_F(GoogleAuthTest, TheCalendarAddsItsScopesAndAsksForOfflineAccess)
{
    visits({ QStringLiteral("/?code=c0de&state={state}") });
    const Json granted = grant(/*calendar=*/true);

    const QUrl address = opener.requested().first();
    const auto parameters = parametersOf(address);
    // One more than without the calendar: access_type comes in at index 7 and moves prompt to 8.
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_EQ(parameters[3].second,
        u"openid email profile https://www.googleapis.com/auth/calendar.events");
    EXPECT_TRUE(address.toEncoded().contains(
        "scope=openid+email+profile+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar.events&"));
    EXPECT_EQ(parameters[7], std::pair(u"access_type"_s, u"offline"_s));
    EXPECT_EQ(parameters[8], std::pair(u"prompt"_s, u"consent"_s));

    QStringList keys;
    for (const auto &item : granted.items())
        keys.append(QString::fromStdString(item.key()));
    EXPECT_EQ(keys,
        QStringList(
            { u"code"_s, u"codeVerifier"_s, u"redirectUri"_s, u"client"_s, u"calendar"_s }));
    EXPECT_EQ(granted.at("code"), "c0de");
    EXPECT_EQ(granted.at("calendar"), true);
    EXPECT_TRUE(portIsClosed(port()));
}

// What the browser brings back decides the page shown and the outcome.
struct CallbackRow {
    const char *name;
    const char *target;
    // Kept apart from the failure because the two can disagree: a target with both a code and an
    // error shows okPage, yet the grant fails.
    bool pageOk;
    const char *failure;
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class GoogleCallback : public GoogleAuthTest, public ::testing::WithParamInterface<CallbackRow> { };

TEST_P(GoogleCallback, ShowsThePageAndSettlesTheGrant)
{
    const CallbackRow &row = GetParam();
    visits({ QString::fromUtf8(row.target) });
    EXPECT_EQ(failureOf(), QString::fromUtf8(row.failure));
    ASSERT_TRUE(visitsDone());
    EXPECT_EQ(loaded[0]->status, 200);
    EXPECT_EQ(QString::fromUtf8(loaded[0]->body), row.pageOk ? okPage : interruptedPage());
    EXPECT_TRUE(portIsClosed(port()));
}

// access_denied has a sentence of its own; another error is quoted in the parentheses, which stay
// empty when the answer carries neither a code nor an error.
INSTANTIATE_TEST_SUITE_P(Answers, GoogleCallback,
    ::testing::Values(CallbackRow { "AccessDenied", "/?state={state}&error=access_denied", false,
                          "Connexion Google annulée." },
        CallbackRow { "OtherError", "/?state={state}&error=invalid_scope", false,
            "Google a refusé la connexion (invalid_scope)." },
        CallbackRow { "CodeAndError", "/?state={state}&code=abc&error=server_error", true,
            "Google a refusé la connexion (server_error)." },
        CallbackRow {
            "NeitherCodeNorError", "/?state={state}", false, "Google a refusé la connexion ()." }),
    [](const auto &info) { return std::string(info.param.name); });

// A state that is forged or left out gets 400 and the interrupted page without settling the grant.
// The third visit shows that a forged error cannot end it either; only the fourth, with the real
// state, does.
TEST_F(GoogleAuthTest, AWrongStateIsRefusedAndTheRightAnswerStillCounts)
{
    // Another program on this computer tries the port before the browser comes back.
    visits({ QStringLiteral("/?state=forged&code=evil"), QStringLiteral("/?code=evil"),
        QStringLiteral("/?state=forged&error=access_denied"),
        QStringLiteral("/?state={state}&code=right") });
    EXPECT_EQ(grant().at("code"), "right");
    ASSERT_TRUE(visitsDone());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i]->status, 400);
        EXPECT_EQ(QString::fromUtf8(loaded[i]->body), interruptedPage());
    }
    EXPECT_EQ(loaded[3]->status, 200);
    EXPECT_EQ(QString::fromUtf8(loaded[3]->body), okPage);
    EXPECT_TRUE(portIsClosed(port()));
}

TEST_F(GoogleAuthTest, CancelEndsTheWaitAndClosesThePort)
{
    auth.cancel(); // before any grant: nothing to end
    // The zero timer puts the cancel off until the open handler has returned to the event loop, so
    // it does not run inside the opening itself.
    onOpen = [this] { QTimer::singleShot(0, [this] { auth.cancel(); }); };
    EXPECT_EQ(failureOf(), u"Connexion Google annulée.");
    EXPECT_TRUE(portIsClosed(port()));
    auth.cancel(); // after the grant: nothing to end

    // The next grant has a cancel signal of its own.
    visits({ QStringLiteral("/?state={state}&code=again") });
    // The second address has overwritten the redirect and the state, so this visit goes to the new
    // grant's port.
    EXPECT_EQ(grant().at("code"), "again");
}

TEST_F(GoogleAuthTest, GivesUpAfterTheTimeLimit)
{
    // onOpen is left at its default, so nothing but the limit can end this grant.
    auth.setTimeLimit(50ms);
    EXPECT_EQ(failureOf(), u"La connexion Google a expiré. Réessayez.");
    EXPECT_TRUE(portIsClosed(port()));
}

TEST_F(GoogleAuthTest, ABrowserThatDoesNotOpenEndsTheGrant)
{
    opener.setAnswer(false);
    EXPECT_EQ(failureOf(), u"Le navigateur n’a pas pu s’ouvrir.");
    // Read from the address the opener recorded, so the check does not depend on the open handler
    // having filled in redirect.
    const QUrlQuery query(opener.requested().first());
    const QUrl redirectUri(
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_TRUE(portIsClosed(redirectUri.port()));
}

TEST_F(GoogleAuthTest, WithoutADesktopClientNothingStarts)
{
    Json withNull = config;
    withNull["desktopClientId"] = nullptr;
    Json without = config;
    without.erase("desktopClientId");
    // A null client and an absent one must fail alike. The opener is shared by both rounds, so the
    // check after the loop covers the two of them.
    for (const Json &unconfigured : { withNull, without }) {
        SCOPED_TRACE(unconfigured.dump());
        config = unconfigured;
        EXPECT_EQ(failureOf(),
            u"La connexion Google n’est pas configurée pour les ordinateurs sur ce serveur.");
    }
    EXPECT_TRUE(opener.requested().isEmpty());
}

TEST_F(GoogleAuthTest, OnlyTheFirstAnswerCountsAndOpenConnectionsAreDropped)
{
    // One connection that never finishes its request, then two answers sent at once.
    QTcpSocket idle;
    std::array<QTcpSocket, 2> answers;
    std::array<QByteArray, 2> received;
    for (size_t i = 0; i < answers.size(); ++i)
        QObject::connect(
            &answers[i], &QTcpSocket::readyRead, [&, i] { received[i] += answers[i].readAll(); });
    // Captures the local sockets by reference, which holds because the grant is awaited inside
    // this test.
    onOpen = [&] {
        const QByteArray query = "/?state=" + state.toLatin1() + "&code=";
        idle.connectToHost(QHostAddress(QHostAddress::LocalHost), port());
        // Ends after the Host line without the blank line that closes a request head, so its code
        // "late" must never be taken. Bytes written while a QTcpSocket is still connecting are
        // kept and sent once it is connected.
        idle.write("GET " + query + "late HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        for (size_t i = 0; i < answers.size(); ++i) {
            answers[i].connectToHost(QHostAddress(QHostAddress::LocalHost), port());
            answers[i].write(
                "GET " + query + QByteArray::number(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
    };

    const std::string code = grant().at("code").get<std::string>();
    // The idle socket can only get here by being dropped, since it never completes a request.
    ASSERT_TRUE(test::waitUntil([&] {
        return idle.state() == QAbstractSocket::UnconnectedState
            && answers[0].state() == QAbstractSocket::UnconnectedState
            && answers[1].state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_TRUE(idle.readAll().isEmpty());
    // The answer that came first got the page and made the grant; the other found the grant
    // settled (404) or the port already closed, and never got a page.
    const size_t first = code == "0" ? 0 : 1;
    // Also catches a code from neither answer: "late" would make first 1 and then differ from "1".
    ASSERT_EQ(code, std::to_string(first));
    // Picks up bytes still buffered after the last readyRead, so the page is compared whole.
    for (size_t i = 0; i < answers.size(); ++i)
        received[i] += answers[i].readAll();
    EXPECT_TRUE(received[first].startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received[first].endsWith(okPage.toUtf8()));
    const QByteArray &other = received[1 - first];
    EXPECT_TRUE(other.isEmpty() || other.startsWith("HTTP/1.1 404 ")) << other.toStdString();
    EXPECT_TRUE(portIsClosed(port()));
}

} // namespace
} // namespace toravel
