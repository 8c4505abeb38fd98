#include "data/api.h"

#include "support/async.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTcpServer>

#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace toravel {
namespace {

using test::await;
using test::FakeServer;

// Awaits a task that must fail with E and answers the failure.
template <typename E, typename T> E failureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "failed otherwise: " << other.what();
        throw;
    }
    ADD_FAILURE() << "did not fail";
    throw std::logic_error("no failure");
}

// --- Address rules -------------------------------------------------------------------------

struct AddressCase {
    const char *name;
    QString endpoint;
    QString refusal; // empty: accepted
};

class NativeApiAddress : public ::testing::TestWithParam<AddressCase> { };

TEST_P(NativeApiAddress, IsAcceptedOrRefusedWithItsSentence)
{
    const AddressCase &row = GetParam();
    if (row.refusal.isEmpty()) {
        EXPECT_NO_THROW(NativeApi { row.endpoint });
        return;
    }
    try {
        NativeApi api(row.endpoint);
        ADD_FAILURE() << "accepted";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), row.refusal);
    }
}

const QString invalid = u"Adresse du serveur invalide."_s;
const QString httpsOnly = u"Utilisez une adresse HTTPS pour ce serveur."_s;

INSTANTIATE_TEST_SUITE_P(Rules, NativeApiAddress,
    ::testing::Values(
        AddressCase { "HttpsWithPortAndPath", u"https://serveur.example:8443/base/x"_s, {} },
        AddressCase { "HttpLocalhost", u"http://localhost"_s, {} },
        AddressCase { "HttpLocalhostWithPort", u"http://localhost:8080"_s, {} },
        AddressCase { "HttpLoopback", u"http://127.0.0.1:3000"_s, {} },
        AddressCase { "HttpEmulatorHost", u"http://10.0.2.2:3000"_s, {} },
        AddressCase { "HttpPrivateNetwork", u"http://192.168.1.10"_s, httpsOnly },
        AddressCase { "HttpPublicHost", u"http://serveur.example"_s, httpsOnly },
        AddressCase { "Ftp", u"ftp://serveur.example"_s, invalid },
        AddressCase { "UserInfo", u"https://moi:secret@serveur.example"_s, invalid },
        AddressCase { "Query", u"https://serveur.example/?a=1"_s, invalid },
        AddressCase { "Fragment", u"https://serveur.example/#x"_s, invalid },
        AddressCase { "NoHost", u"https:///chemin"_s, invalid },
        AddressCase { "NotAnAddress", u"serveur"_s, invalid },
        AddressCase { "Unparsable", u"https://exa mple.com:port"_s, invalid }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NativeApiAllowance, GrowsOneSecondPerWhole32KiB)
{
    EXPECT_EQ(NativeApi::allowance(0), 20s);
    EXPECT_EQ(NativeApi::allowance(32'767), 20s);
    EXPECT_EQ(NativeApi::allowance(32'768), 21s);
    EXPECT_EQ(NativeApi::allowance(65'536), 22s);
    EXPECT_EQ(NativeApi::allowance(25 * 1024 * 1024), 820s);
}

TEST(NativeApiMessages, OutdatedNamesTheDownloadPage)
{
    EXPECT_EQ(NativeApi::outdatedMessage(),
        u"Une nouvelle version de Toravel est nécessaire : téléchargez-la sur "_s
            + QStringLiteral(TORAVEL_DOWNLOAD_PAGE)
            + u", puis remplacez celle du dossier Applications."_s);
}

TEST(NativeApiMessages, LibraryFailuresBecomeOurOwnSentence)
{
    try {
        const Json parsed = Json::parse("{oops");
        ADD_FAILURE() << parsed.dump();
    } catch (const std::exception &error) {
        EXPECT_EQ(failureText(error), u"Réponse inattendue du serveur."_s);
    }
    EXPECT_EQ(failureText(std::runtime_error("disk I/O error")),
        u"Une erreur inattendue est survenue. Réessayez."_s);
    EXPECT_EQ(failureText(ApiException(u"Refusé."_s, 403)), u"Refusé."_s);
    EXPECT_EQ(failureText(NetworkError(u"Le serveur met trop de temps à répondre."_s)),
        u"Le serveur de Toravel ne répond pas. Vérifiez la connexion à internet, puis réessayez."_s);
}

// --- Against the fake server ---------------------------------------------------------------

class NativeApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser("u-alice", "Alice");
        token = server.addSession("u-alice");
        api.setToken(QString::fromStdString(token));
        server.addHousehold("h1", "u-alice");
        server.putRecord(Json { { "id", "doc-1" }, { "kind", "document" }, { "ownerId", "u-alice" },
            { "householdId", "h1" }, { "data", Json::object() }, { "visibility", "household" },
            { "revision", 1 }, { "deleted", false }, { "readers", Json::array() },
            { "writers", Json::array() }, { "updatedAt", "2025-03-01T08:04:05.120Z" } });
    }

    test::LoggedRequest last() const
    {
        const auto all = server.requests();
        if (all.empty()) {
            ADD_FAILURE() << "no request reached the server";
            return {};
        }
        return all.back();
    }

    FakeServer server;
    NativeApi api { server.origin() };
    std::string token;
};

TEST_F(NativeApiTest, RequestShapeOnTheWire)
{
    NativeApi withPath(server.origin() + u"/ancien/chemin"_s);
    withPath.setToken(QString::fromStdString(token));
    server.rawNext("sync", 200, "{}");
    await(
        withPath.json(u"sync"_s, RequestOptions { "POST", Json { { "b", 1 }, { "a", "é" } }, {} }));
    const test::LoggedRequest sent = last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/sync");
    EXPECT_EQ(sent.header("X-Orvo-Keslin-Api"), "4");
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + token);
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent.body, R"({"b":1,"a":"é"})");

    await(api.upload(u"doc-1"_s, QByteArray("\x00\x01\x02", 3)));
    const test::LoggedRequest upload = last();
    EXPECT_EQ(upload.method, "PUT");
    EXPECT_EQ(upload.target, "/api/files/doc-1");
    EXPECT_EQ(upload.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(upload.body, std::string("\x00\x01\x02", 3));
}

TEST_F(NativeApiTest, NoTokenNoAuthorizationAndNoBodyOnGet)
{
    api.setToken(std::nullopt);
    await(api.config());
    const test::LoggedRequest sent = last();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_FALSE(sent.header("Authorization").has_value());
    EXPECT_FALSE(sent.header("Content-Type").has_value());
    EXPECT_TRUE(sent.body.empty());

    const ApiException refused = failureOf<ApiException>(api.sessions());
    EXPECT_EQ(refused.status(), 401);
    EXPECT_EQ(refused.error(), u"Session expirée."_s);
}

TEST_F(NativeApiTest, TokenIsReadAtEachRequest)
{
    await(api.sessions());
    const std::string other = server.addSession("u-alice", "Autre");
    api.setToken(QString::fromStdString(other));
    await(api.sessions());
    EXPECT_EQ(last().header("Authorization"), "Bearer " + other);
}

TEST_F(NativeApiTest, SnapshotQuery)
{
    await(api.snapshot(std::nullopt));
    EXPECT_EQ(last().target, "/api/snapshot");

    await(api.snapshot(u"v1+2&x y"_s));
    const test::LoggedRequest sent = last();
    ASSERT_EQ(sent.query.size(), 1u);
    EXPECT_EQ(sent.query[0], (std::pair<std::string, std::string>("since", "v1+2&x y")));
    EXPECT_NE(sent.target.find("%2B"), std::string::npos) << sent.target;
}

// --- Status mapping ------------------------------------------------------------------------

struct StatusCase {
    const char *name;
    int status;
    QByteArray body;
    QString message;
};

class NativeApiStatus : public NativeApiTest, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(NativeApiStatus, BecomesApiException)
{
    const StatusCase &row = GetParam();
    server.rawNext("google", row.status, row.body);
    const ApiException error = failureOf<ApiException>(api.google());
    EXPECT_EQ(error.status(), row.status);
    EXPECT_EQ(error.error(), row.message);
    EXPECT_STREQ(error.what(), row.message.toUtf8().constData());
    EXPECT_FALSE(NativeApi::networkUnavailable(error));
}

const QString unavailableText = u"Service indisponible."_s;

INSTANTIATE_TEST_SUITE_P(Answers, NativeApiStatus,
    ::testing::Values(StatusCase { "ServerTextOn500", 500, R"({"error":"Base en maintenance."})",
                          u"Base en maintenance."_s },
        StatusCase { "ServerTextOn403", 403, R"({"error":"Interdit ici."})", u"Interdit ici."_s },
        StatusCase { "EmptyBody", 500, "", unavailableText },
        StatusCase { "HtmlBody", 502, "<html><body>Bad gateway</body></html>", unavailableText },
        StatusCase { "NumericError", 500, R"({"error":42})", unavailableText },
        StatusCase { "NoErrorKey", 400, R"({"message":"x"})", unavailableText },
        StatusCase { "JsonArray", 400, R"(["error"])", unavailableText },
        StatusCase { "MalformedJson", 404, R"({"error":"x)", unavailableText },
        StatusCase { "NotUtf8", 500, "{\"error\":\"\xff\xfe\"}", unavailableText },
        StatusCase { "DeepJson", 500,
            "{\"error\":\"x\",\"y\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}",
            unavailableText },
        StatusCase { "OutdatedWhateverTheBody", 426, R"({"error":"Mettez à jour."})",
            NativeApi::outdatedMessage() },
        StatusCase { "OutdatedEmpty", 426, "", NativeApi::outdatedMessage() },
        StatusCase { "Redirect300", 300, "{}",
            u"Le serveur redirige la connexion. Configurez son adresse HTTPS définitive."_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NativeApiTest, RedirectIsNeverFollowed)
{
    for (const int status : { 301, 302, 307, 308 }) {
        SCOPED_TRACE(status);
        server.clearRequests();
        server.redirectNext("sessions", server.origin().toStdString() + "/api/config", status);
        const ApiException error = failureOf<ApiException>(api.sessions());
        EXPECT_EQ(error.status(), status);
        EXPECT_EQ(error.error(),
            u"Le serveur redirige la connexion. Configurez son adresse HTTPS définitive."_s);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(NativeApiTest, JsonNeedsAnObject)
{
    for (const QByteArray &body : { QByteArray(), QByteArray("<html></html>"), QByteArray("[1]"),
             QByteArray("{\"a\":"), QByteArray("\"texte\""),
             "{\"linked\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}" }) {
        SCOPED_TRACE(body.toStdString());
        server.rawNext("google", 200, body);
        const FormatError error = failureOf<FormatError>(api.google());
        EXPECT_EQ(error.message(), u"Réponse inattendue du serveur."_s);
        EXPECT_FALSE(NativeApi::networkUnavailable(error));
    }
    server.rawNext("google", 200, R"({"linked":true})");
    EXPECT_EQ(await(api.google()), (Json { { "linked", true } }));
}

TEST_F(NativeApiTest, AnswersPastTheLimitOfTheirKindAreCut)
{
    // Trailing spaces keep the JSON valid: only the size is at fault.
    server.padNext("sessions", NativeApi::maxAnswerBytes);
    EXPECT_EQ(
        failureOf<FormatError>(api.sessions()).message(), u"Réponse inattendue du serveur."_s);
    server.padNext("snapshot", NativeApi::maxSnapshotBytes);
    EXPECT_EQ(failureOf<FormatError>(api.snapshot(std::nullopt)).message(),
        u"Réponse inattendue du serveur."_s);
    // A snapshot may be larger than any other answer.
    server.padNext("snapshot", NativeApi::maxAnswerBytes);
    EXPECT_TRUE(await(api.snapshot(std::nullopt)).contains("entities"));
}

TEST(NativeApiTls, ACertificateNobodyVouchesForIsRefusedAndIsNoOfflineState)
{
    FakeServer server(FakeServer::Transport::selfSigned);
    NativeApi api(server.origin());
    ASSERT_EQ(api.base().scheme(), u"https"_s);
    const UntrustedServerError error = failureOf<UntrustedServerError>(api.config());
    EXPECT_EQ(error.message(),
        u"La connexion sécurisée au serveur a été refusée : son certificat n’est pas valide. "
        u"Vos modifications restent enregistrées sur cet appareil."_s);
    EXPECT_FALSE(NativeApi::networkUnavailable(error));
    EXPECT_EQ(failureText(error), error.message());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NativeApiTest, AnySuccessStatusIsAnAnswer)
{
    server.rawNext("files/doc-1", 204, "");
    EXPECT_NO_THROW(await(api.upload(u"doc-1"_s, "x")));
}

// --- Network failures ----------------------------------------------------------------------

TEST_F(NativeApiTest, DroppedConnectionIsANetworkFailure)
{
    server.dropNext("sessions");
    const NetworkError error = failureOf<NetworkError>(api.sessions());
    EXPECT_TRUE(NativeApi::networkUnavailable(error));
    EXPECT_TRUE(NativeApi::networkUnavailable(std::make_exception_ptr(error)));
    EXPECT_FALSE(error.message().isEmpty());
}

TEST(NativeApiNetwork, RefusedConnectionIsANetworkFailure)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    NativeApi api(u"http://127.0.0.1:%1"_s.arg(port));
    const NetworkError error = failureOf<NetworkError>(api.config());
    EXPECT_TRUE(NativeApi::networkUnavailable(error));
}

TEST_F(NativeApiTest, NoHeadersWithinTheAllowanceTimesOut)
{
    // Held until released: the limit passes first whatever the machine's speed.
    api.setTimeLimits(150ms, 30s, u"sessions"_s);
    server.holdNext("sessions");
    const NetworkError error = failureOf<NetworkError>(api.sessions());
    EXPECT_EQ(error.message(), u"Le serveur met trop de temps à répondre."_s);
    server.release();
    // The client is still usable.
    api.setTimeLimits(std::nullopt, 30s);
    EXPECT_NO_THROW(await(api.sessions()));
}

TEST_F(NativeApiTest, SilenceInTheBodyTimesOutButAShortPauseDoesNot)
{
    server.putFile("doc-1", QByteArray(4096, 'a'));
    api.setTimeLimits(std::nullopt, 150ms);
    server.stallNext("files/doc-1");
    const NetworkError error = failureOf<NetworkError>(api.download(u"doc-1"_s));
    EXPECT_EQ(error.message(), u"Le serveur met trop de temps à répondre."_s);
    server.release();

    api.setTimeLimits(std::nullopt, 30s);
    server.stallNext("files/doc-1", 400ms);
    EXPECT_EQ(await(api.download(u"doc-1"_s)).size(), 4096);
}

TEST_F(NativeApiTest, CloseAbortsRequestsUnderWayAndRefusesLaterOnes)
{
    server.holdNext("sessions");
    auto pending = api.sessions();
    ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("sessions").empty(); }, 60s));
    api.close();
    server.release();
    const NetworkError aborted = failureOf<NetworkError>(std::move(pending));
    EXPECT_TRUE(NativeApi::networkUnavailable(aborted));
    const std::size_t before = server.requests().size();
    const NetworkError later = failureOf<NetworkError>(api.config());
    EXPECT_EQ(later.message(), u"La connexion au serveur est fermée."_s);
    EXPECT_EQ(server.requests().size(), before);
}

// --- Files ---------------------------------------------------------------------------------

TEST_F(NativeApiTest, FileIdsMustBeIdentifiers)
{
    const QString tooLong(81, u'a');
    for (const QString &id : { u"../session/revoke"_s, u"a/b"_s, u""_s, u"d%2F1"_s, u"dé"_s,
             u"a b"_s, u"a?b"_s, tooLong }) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(failureOf<FormatError>(api.download(id)).message(),
            u"Identifiant de document invalide."_s);
        EXPECT_EQ(failureOf<FormatError>(api.upload(id, "x")).message(),
            u"Identifiant de document invalide."_s);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NativeApiTest, DownloadStopsPastTheLargestFile)
{
    server.rawNext("files/doc-1", 200, QByteArray(NativeApi::maxFileBytes + 1, 'x'),
        "application/octet-stream");
    EXPECT_EQ(failureOf<FormatError>(api.download(u"doc-1"_s)).message(),
        u"Le fichier reçu est incomplet. Réessayez."_s);

    server.rawNext(
        "files/doc-1", 200, QByteArray(NativeApi::maxFileBytes, 'x'), "application/octet-stream");
    EXPECT_EQ(await(api.download(u"doc-1"_s)).size(), NativeApi::maxFileBytes);
}

// --- Logging -------------------------------------------------------------------------------

std::mutex capturedMutex;
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(capturedMutex);
    captured << message;
}

TEST_F(NativeApiTest, TokenIsNeverLogged)
{
    QLoggingCategory::setFilterRules(u"toravel.*=true"_s);
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    await(api.sessions());
    server.dropNext("sessions");
    EXPECT_THROW(await(api.sessions()), NetworkError);
    server.rawNext("sessions", 200, "<html>");
    EXPECT_THROW(await(api.sessions()), FormatError);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(captured.isEmpty());
    for (const QString &line : std::as_const(captured))
        EXPECT_FALSE(line.contains(QString::fromStdString(token))) << line.toStdString();
}

// --- Endpoints -----------------------------------------------------------------------------

struct EndpointCase {
    const char *name;
    std::function<QCoro::Task<Json>(NativeApi &)> call;
    std::string method;
    std::string endpoint;
    std::string body; // empty: none
};

class NativeApiEndpoint : public NativeApiTest,
                          public ::testing::WithParamInterface<EndpointCase> { };

TEST_P(NativeApiEndpoint, SendsItsMethodPathAndBody)
{
    const EndpointCase &row = GetParam();
    server.rawNext(row.endpoint, 200, R"({"ok":true})");
    EXPECT_EQ(await(row.call(api)), (Json { { "ok", true } }));
    const test::LoggedRequest sent = last();
    EXPECT_EQ(sent.method, row.method);
    EXPECT_EQ(sent.target, "/api/" + row.endpoint);
    EXPECT_EQ(sent.body, row.body);
}

const Json grant { { "code", "4/c" }, { "codeVerifier", "v" },
    { "redirectUri", "http://127.0.0.1:9" }, { "client", "desktop" } };

INSTANTIATE_TEST_SUITE_P(All, NativeApiEndpoint,
    ::testing::Values(EndpointCase { "Sync",
                          [](NativeApi &a) {
                              return a.sync(Json { { "id", "r1" } });
                          },
                          "POST", "sync", R"({"id":"r1"})" },
        EndpointCase { "Snapshot", [](NativeApi &a) { return a.snapshot(std::nullopt); }, "GET",
            "snapshot", "" },
        EndpointCase { "AuthGoogle", [](NativeApi &a) { return a.authGoogle(grant); }, "POST",
            "auth/google", grant.dump() },
        EndpointCase { "Config", [](NativeApi &a) { return a.config(); }, "GET", "config", "" },
        EndpointCase { "Google", [](NativeApi &a) { return a.google(); }, "GET", "google", "" },
        EndpointCase { "GoogleSync", [](NativeApi &a) { return a.googleSync(); }, "POST",
            "google/sync", "{}" },
        EndpointCase { "GoogleLink", [](NativeApi &a) { return a.googleLink(grant); }, "POST",
            "google/link", grant.dump() },
        EndpointCase { "GoogleDisconnect",
            [](NativeApi &a) { return a.googleCalendarDisconnect(); }, "POST",
            "google/calendar/disconnect", "{}" },
        EndpointCase {
            "Sessions", [](NativeApi &a) { return a.sessions(); }, "GET", "sessions", "" },
        EndpointCase { "RevokeSession", [](NativeApi &a) { return a.revokeSession(u"s1"_s); },
            "POST", "session/revoke", R"({"id":"s1"})" },
        EndpointCase { "Accept", [](NativeApi &a) { return a.accept(u"abc"_s); }, "POST", "accept",
            R"({"token":"abc"})" },
        EndpointCase { "Invite", [](NativeApi &a) { return a.invite(u"h1"_s, u"reader"_s); },
            "POST", "invite", R"({"householdId":"h1","role":"reader"})" },
        EndpointCase { "InviteWithoutHousehold",
            [](NativeApi &a) { return a.invite(std::nullopt, u"member"_s); }, "POST", "invite",
            R"({"householdId":null,"role":"member"})" },
        EndpointCase { "RevokeInvitations",
            [](NativeApi &a) { return a.revokeInvitations(u"h1"_s); }, "POST", "invitations/revoke",
            R"({"householdId":"h1"})" },
        EndpointCase { "Role",
            [](NativeApi &a) { return a.setRole(u"h1"_s, u"u-bob"_s, u"admin"_s); }, "POST", "role",
            R"({"householdId":"h1","userId":"u-bob","role":"admin"})" },
        EndpointCase { "RemoveMember",
            [](NativeApi &a) { return a.removeMember(u"h1"_s, u"u-bob"_s); }, "POST",
            "member/remove", R"({"householdId":"h1","userId":"u-bob"})" },
        EndpointCase { "Leave", [](NativeApi &a) { return a.leave(u"h1"_s); }, "POST", "leave",
            R"({"householdId":"h1"})" },
        EndpointCase { "Logout", [](NativeApi &a) { return a.logout(); }, "POST", "logout", "{}" },
        EndpointCase { "LogoutAll", [](NativeApi &a) { return a.logoutAll(grant); }, "POST",
            "logout-all", Json { { "google", grant } }.dump() },
        EndpointCase { "DeleteAccount", [](NativeApi &a) { return a.deleteAccount(grant); }, "POST",
            "account/delete", Json { { "google", grant } }.dump() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NativeApiTest, DownloadAnswersTheBytes)
{
    const QByteArray bytes("%PDF-1.7\x00\xff", 10);
    server.rawNext("files/doc-1", 200, bytes, "application/octet-stream");
    EXPECT_EQ(await(api.download(u"doc-1"_s)), bytes);
    EXPECT_EQ(last().method, "GET");
}

} // namespace
} // namespace toravel
