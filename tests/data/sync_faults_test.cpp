// Faults of the network and of the server at each step of a pass: whatever happens, no local
// change is lost or applied twice. The vault keeps every change the server has not
// acknowledged, and a later clean pass leaves the server with each record once, at the right
// revision and with the right content, and each file uploaded once.
//
// No row depends on the machine's speed: an answer that must come too late is held by the
// server until the test releases it, and only the request it holds has a short time limit.
#include "data/sync_engine.h"

#include "core/notes.h"
#include "data/api.h"
#include "support/fake_server.h"

#include "controller_fixture.h"
#include "vault_fixture.h"

#include <QCryptographicHash>

#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace toravel::test {
namespace {

const QDateTime faultTime = QDateTime::fromString(u"2025-03-01T10:00:00.000Z"_s, Qt::ISODateWithMs);
const QByteArray documentBytes("%PDF-1.7 facture de la chaudière");

// Where in the pass the fault strikes: the first operation sent, the second one, the snapshot,
// the upload.
enum class Phase { Sending, SendingLater, Snapshot, Upload };
// What the pass does after the fault.
enum class Outcome { Ends, GoesOn, Completes };

using Fault = std::function<void(FakeServer &, NativeApi &, const std::string &endpoint)>;

struct FaultRow {
    const char *name;
    Phase phase;
    Fault fault;
    bool processed; // the server did the work, only its answer went wrong
    Outcome outcome;
    std::optional<QString> error;
    bool unauthorized;
    std::optional<Json> upload; // the document's upload row once the faulty pass is over
};

void PrintTo(const FaultRow &row, std::ostream *out)
{
    *out << row.name;
}

std::string endpointOf(Phase phase)
{
    switch (phase) {
    case Phase::Sending:
    case Phase::SendingLater:
        return "sync";
    case Phase::Snapshot:
        return "snapshot";
    case Phase::Upload:
        return "files/doc";
    }
    return {};
}

// Requests of the faulty pass to "sync", "snapshot" and "files/doc". Six operations wait, the
// home first and then the equipment in it; when the home stays pending only the two unrelated
// homes go, when the equipment does, the intervention and the document on it wait as well.
std::array<std::size_t, 3> requestsOf(Phase phase, Outcome outcome)
{
    using Counts = std::array<std::size_t, 3>;
    if (outcome == Outcome::Completes || phase == Phase::Upload)
        return { 6, 1, 1 };
    switch (phase) {
    case Phase::Sending:
        return outcome == Outcome::Ends ? Counts { 1, 0, 0 } : Counts { 3, 1, 0 };
    case Phase::SendingLater:
        return outcome == Outcome::Ends ? Counts { 2, 0, 0 } : Counts { 4, 1, 0 };
    case Phase::Snapshot:
    case Phase::Upload:
        break;
    }
    return { 6, 1, 0 };
}

Fault status(int code, const char *error)
{
    return [code, error](FakeServer &server, NativeApi &, const std::string &endpoint) {
        server.failNext(endpoint, code, Json { { "error", error } });
    };
}

Fault rewritten(std::function<QByteArray(const QByteArray &)> rewrite)
{
    return [rewrite](FakeServer &server, NativeApi &, const std::string &endpoint) {
        server.rewriteNext(endpoint, rewrite);
    };
}

const Fault dropped = [](FakeServer &server, NativeApi &, const std::string &endpoint) {
    server.dropNext(endpoint);
};
// The server works on once released, after the client gave up waiting.
const Fault headersLate = [](FakeServer &server, NativeApi &api, const std::string &endpoint) {
    api.setTimeLimits(200ms, 30s, QString::fromStdString(endpoint));
    server.holdNext(endpoint);
};
const Fault bodyStalled = [](FakeServer &server, NativeApi &api, const std::string &endpoint) {
    api.setTimeLimits(std::nullopt, 200ms, QString::fromStdString(endpoint));
    server.stallNext(endpoint);
};
// One byte more than an answer of its kind may hold, announced and sent.
const Fault overLimit = [](FakeServer &server, NativeApi &, const std::string &endpoint) {
    server.padNext(
        endpoint, endpoint == "snapshot" ? NativeApi::maxSnapshotBytes : NativeApi::maxAnswerBytes);
};
QByteArray deepJson()
{
    return QByteArray(100'000, '[') + QByteArray(100'000, ']');
}
const Fault deep = rewritten([](const QByteArray &) { return deepJson(); });
const Fault deepError = [](FakeServer &server, NativeApi &, const std::string &endpoint) {
    server.rawNext(endpoint, 500, deepJson());
};
// Well-formed JSON of the wrong shape for its endpoint; an upload's answer is not read.
const Fault misshapen = rewritten([](const QByteArray &body) {
    const Json answer = Json::parse(body.toStdString(), nullptr, false);
    if (answer.contains("entities"))
        return QByteArrayLiteral(R"({"entities": "tout", "version": 1})");
    return QByteArrayLiteral(R"({"status": "applied", "entity": ["home"]})");
});
const Fault redirected = [](FakeServer &server, NativeApi &, const std::string &endpoint) {
    server.redirectNext(endpoint, "https://ailleurs.example/api/" + endpoint);
};
const Fault cutInHalf
    = rewritten([](const QByteArray &body) { return body.left(body.size() / 2); });
const Fault emptied = rewritten([](const QByteArray &) { return QByteArray(); });
const Fault padded
    = rewritten([](const QByteArray &body) { return body + QByteArray(4 << 20, ' '); });

QString refusal(const QString &text)
{
    return u"Une modification n’a pas pu être envoyée ("_s + text
        + u") : elle sera renvoyée à la prochaine synchronisation."_s;
}

const QString offline = SyncEngine::offlineMessage();
const QString outdated = NativeApi::outdatedMessage();
const QString redirectText
    = u"Le serveur redirige la connexion. Configurez son adresse HTTPS définitive."_s;
const QString unexpected = u"Réponse inattendue du serveur."_s;
const QString expired = u"Session expirée."_s;
const QString broken = u"Base en panne."_s;
const QString busy = u"Trop de requêtes."_s;

const Json untouched { { "id", "doc" } };
const Json deferredOnce { { "id", "doc" }, { "attempts", 1 },
    { "retryAt", "2025-03-01T10:02:00.000Z" } };
const Json deferredAMinute { { "id", "doc" }, { "attempts", 0 },
    { "retryAt", "2025-03-01T10:01:00.000Z" } };
Json refusedUpload(const QString &error)
{
    return Json { { "id", "doc" }, { "error", error.toStdString() } };
}

const std::vector<FaultRow> rows = {
    // The first operation sent.
    { "Dropped_Sending", Phase::Sending, dropped, false, Outcome::Ends, offline, false, untouched },
    { "HeadersLate_Sending", Phase::Sending, headersLate, true, Outcome::Ends, offline, false,
        untouched },
    { "BodyStalled_Sending", Phase::Sending, bodyStalled, true, Outcome::Ends, offline, false,
        untouched },
    { "Status500_Sending", Phase::Sending, status(500, "Base en panne."), false, Outcome::GoesOn,
        refusal(broken), false, untouched },
    { "Status401_Sending", Phase::Sending, status(401, "Session expirée."), false, Outcome::Ends,
        expired, true, untouched },
    { "Status426_Sending", Phase::Sending, status(426, "Trop vieux."), false, Outcome::Ends,
        outdated, false, untouched },
    { "Status429_Sending", Phase::Sending, status(429, "Trop de requêtes."), false, Outcome::GoesOn,
        refusal(busy), false, untouched },
    { "Redirect_Sending", Phase::Sending, redirected, false, Outcome::GoesOn, refusal(redirectText),
        false, untouched },
    { "MalformedJson_Sending", Phase::Sending, cutInHalf, true, Outcome::Ends, unexpected, false,
        untouched },
    { "EmptyBody_Sending", Phase::Sending, emptied, true, Outcome::Ends, unexpected, false,
        untouched },
    { "OversizedBody_Sending", Phase::Sending, padded, true, Outcome::Completes, std::nullopt,
        false, std::nullopt },
    { "OverLimit_Sending", Phase::Sending, overLimit, true, Outcome::Ends, unexpected, false,
        untouched },
    { "DeepJson_Sending", Phase::Sending, deep, true, Outcome::Ends, unexpected, false, untouched },
    { "DeepError_Sending", Phase::Sending, deepError, false, Outcome::GoesOn,
        refusal(u"Service indisponible."_s), false, untouched },
    { "WrongShape_Sending", Phase::Sending, misshapen, true, Outcome::Ends, unexpected, false,
        untouched },

    // A later operation: those sent before it stay delivered, those after it wait or go.
    { "Dropped_SendingLater", Phase::SendingLater, dropped, false, Outcome::Ends, offline, false,
        untouched },
    { "Status500_SendingLater", Phase::SendingLater, status(500, "Base en panne."), false,
        Outcome::GoesOn, refusal(broken), false, untouched },
    { "Status401_SendingLater", Phase::SendingLater, status(401, "Session expirée."), false,
        Outcome::Ends, expired, true, untouched },
    { "MalformedJson_SendingLater", Phase::SendingLater, cutInHalf, true, Outcome::Ends, unexpected,
        false, untouched },
    { "OverLimit_SendingLater", Phase::SendingLater, overLimit, true, Outcome::Ends, unexpected,
        false, untouched },
    { "WrongShape_SendingLater", Phase::SendingLater, misshapen, true, Outcome::Ends, unexpected,
        false, untouched },

    // The snapshot: every failure ends the pass before the uploads.
    { "Dropped_Snapshot", Phase::Snapshot, dropped, false, Outcome::Ends, offline, false,
        untouched },
    { "HeadersLate_Snapshot", Phase::Snapshot, headersLate, true, Outcome::Ends, offline, false,
        untouched },
    { "BodyStalled_Snapshot", Phase::Snapshot, bodyStalled, true, Outcome::Ends, offline, false,
        untouched },
    { "Status500_Snapshot", Phase::Snapshot, status(500, "Base en panne."), false, Outcome::Ends,
        broken, false, untouched },
    { "Status401_Snapshot", Phase::Snapshot, status(401, "Session expirée."), false, Outcome::Ends,
        expired, true, untouched },
    { "Status426_Snapshot", Phase::Snapshot, status(426, "Trop vieux."), false, Outcome::Ends,
        outdated, false, untouched },
    { "Status429_Snapshot", Phase::Snapshot, status(429, "Trop de requêtes."), false, Outcome::Ends,
        busy, false, untouched },
    { "Redirect_Snapshot", Phase::Snapshot, redirected, false, Outcome::Ends, redirectText, false,
        untouched },
    { "MalformedJson_Snapshot", Phase::Snapshot, cutInHalf, true, Outcome::Ends, unexpected, false,
        untouched },
    { "EmptyBody_Snapshot", Phase::Snapshot, emptied, true, Outcome::Ends, unexpected, false,
        untouched },
    { "OversizedBody_Snapshot", Phase::Snapshot, padded, true, Outcome::Completes, std::nullopt,
        false, std::nullopt },
    { "OverLimit_Snapshot", Phase::Snapshot, overLimit, true, Outcome::Ends, unexpected, false,
        untouched },
    { "DeepJson_Snapshot", Phase::Snapshot, deep, true, Outcome::Ends, unexpected, false,
        untouched },
    { "WrongShape_Snapshot", Phase::Snapshot, misshapen, true, Outcome::Ends, unexpected, false,
        untouched },

    // The upload: put off with back-off, refused until the user retries, or ending the pass.
    { "Dropped_Upload", Phase::Upload, dropped, false, Outcome::Ends, offline, false,
        deferredOnce },
    { "HeadersLate_Upload", Phase::Upload, headersLate, true, Outcome::Ends, offline, false,
        deferredOnce },
    { "BodyStalled_Upload", Phase::Upload, bodyStalled, true, Outcome::Ends, offline, false,
        deferredOnce },
    { "Status500_Upload", Phase::Upload, status(500, "Base en panne."), false, Outcome::Ends,
        broken, false, untouched },
    { "Status401_Upload", Phase::Upload, status(401, "Session expirée."), false, Outcome::Ends,
        expired, true, untouched },
    { "Status426_Upload", Phase::Upload, status(426, "Trop vieux."), false, Outcome::GoesOn,
        std::nullopt, false, refusedUpload(outdated) },
    { "Status429_Upload", Phase::Upload, status(429, "Trop de requêtes."), false, Outcome::GoesOn,
        std::nullopt, false, deferredAMinute },
    { "Redirect_Upload", Phase::Upload, redirected, false, Outcome::GoesOn, std::nullopt, false,
        refusedUpload(redirectText) },
    // The answer's body of an upload is not read: the file is there.
    { "MalformedJson_Upload", Phase::Upload, cutInHalf, true, Outcome::Completes, std::nullopt,
        false, std::nullopt },
    { "EmptyBody_Upload", Phase::Upload, emptied, true, Outcome::Completes, std::nullopt, false,
        std::nullopt },
    { "OversizedBody_Upload", Phase::Upload, padded, true, Outcome::Completes, std::nullopt, false,
        std::nullopt },
    // Even unread, an answer past its limit is cut: the next pass finds the file there.
    { "OverLimit_Upload", Phase::Upload, overLimit, true, Outcome::Ends, unexpected, false,
        untouched },
    { "DeepJson_Upload", Phase::Upload, deep, true, Outcome::Completes, std::nullopt, false,
        std::nullopt },
};

// A vault with six changes and a document waiting, and the household on the server.
class PassFixture : public VaultTest {
protected:
    explicit PassFixture(FakeServer::Transport transport = FakeServer::Transport::plain)
        : server(transport)
        , api(server.origin())
    {
    }

    void SetUp() override
    {
        VaultTest::SetUp();
        vault = open();
        server.addUser("u1", "Ana");
        server.addHousehold("h1", "u1");
        server.putRecord(home("garage", "Garage", 1).toJson());
        api.setToken(QString::fromStdString(server.addSession("u1")));
        engine = std::make_unique<SyncEngine>(
            vault.get(), &api, nullptr, [this] { return now; }, mergeNotes);

        // Saved children first, so that only the references put the home before them.
        saveAll(
            { entity("equipment", "equipment", { { "title", "Chaudière" }, { "homeId", "home" } }),
                entity("fix", "intervention",
                    { { "title", "Entretien" }, { "parentId", "equipment" },
                        { "date", "2025-02-01" } }) });
        const Entity document = entity("doc", "document",
            { { "title", "Facture" }, { "parentId", "equipment" }, { "mime", "application/pdf" },
                { "size", documentBytes.size() },
                { "sha256",
                    QCryptographicHash::hash(documentBytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
        VaultFile file;
        file.id = u"doc"_s;
        file.bytes = documentBytes;
        file.metadata = Json { { "id", "doc" }, { "uploaded", false } };
        await(vault->save({ document }, { file }));
        local.push_back(document);
        saveAll(
            { home("home", "Maison"), home("garage", "Garage isolé", 1), home("cabin", "Cabane") });
    }

    static Entity entity(const char *id, const char *kind, Json data, qint64 revision = 0)
    {
        return Entity(QString::fromUtf8(id), QString::fromUtf8(kind), u"u1"_s, u"h1"_s,
            std::move(data), u"household"_s, revision);
    }
    static Entity home(const char *id, const char *title, qint64 revision = 0)
    {
        return entity(id, "home", Json { { "title", title } }, revision);
    }

    void saveAll(std::vector<Entity> entities)
    {
        for (const Entity &each : entities) {
            await(vault->save({ each }));
            local.push_back(each);
        }
    }

    void pass(bool retryBlocked = false) { await(engine->run(retryBlocked).result()); }

    static qint64 finalRevision(const Entity &each) { return each.revision() + 1; }

    // Every copy the server holds of the record.
    std::vector<Json> onServer(const QString &id) const
    {
        std::vector<Json> copies;
        for (const Json &record : server.records()) {
            if (record.value("id", "") == id.toStdString())
                copies.push_back(record);
        }
        return copies;
    }

    // Each local change is either still waiting in the vault, unchanged, or on the server
    // exactly once with one new revision; never twice, never dropped.
    void expectNothingLostOrDoubled()
    {
        for (const Entity &each : local) {
            SCOPED_TRACE(each.id().toStdString());
            const Json data = each.toJson()["data"];
            EXPECT_EQ(vault->get(u"records"_s, each.id()).value_or(Json())["data"], data);
            const std::vector<Json> copies = onServer(each.id());
            ASSERT_LE(copies.size(), 1u);
            const bool delivered = !copies.empty() && copies.front()["data"] == data;
            if (delivered) {
                EXPECT_EQ(copies.front()["revision"], finalRevision(each));
            }
            if (const std::optional<Json> op = vault->get(u"ops"_s, each.id())) {
                EXPECT_EQ((*op)["status"], "pending");
                EXPECT_EQ((*op)["entity"]["data"], data);
                EXPECT_EQ((*op)["baseRevision"], each.revision());
            } else {
                EXPECT_TRUE(delivered) << "neither waiting on the device nor on the server";
            }
        }
    }

    FakeServer server;
    NativeApi api;
    std::unique_ptr<Vault> vault;
    std::unique_ptr<SyncEngine> engine;
    QDateTime now = faultTime;
    std::vector<Entity> local;
};

class SyncFaults : public PassFixture, public ::testing::WithParamInterface<FaultRow> { };

TEST_P(SyncFaults, NothingIsLostOrDeliveredTwice)
{
    const FaultRow &row = GetParam();
    const std::string endpoint = endpointOf(row.phase);
    if (row.phase == Phase::SendingLater)
        server.letThrough(endpoint, 1);
    row.fault(server, api, endpoint);
    pass();
    // Work the server carries on with after the client gave up is part of its state.
    server.release();
    ASSERT_TRUE(waitUntil([this] { return server.idle(); }, 60s));

    EXPECT_EQ(engine->error(), row.error);
    EXPECT_EQ(engine->unauthorized(), row.unauthorized);
    EXPECT_FALSE(engine->running());
    const auto [sends, snapshots, uploads] = requestsOf(row.phase, row.outcome);
    EXPECT_EQ(server.requestsTo("sync").size(), sends);
    EXPECT_EQ(server.requestsTo("snapshot").size(), snapshots);
    EXPECT_EQ(server.requestsTo("files/doc").size(), uploads);
    EXPECT_EQ(vault->get(u"uploads"_s, u"doc"_s), row.upload);
    expectNothingLostOrDoubled();
    if (const auto file = server.file("doc")) {
        EXPECT_EQ(*file, documentBytes);
    }

    // Later, with the usual limits; a refused upload goes again only when the user asks.
    now = faultTime.addSecs(2 * 3600);
    api.setTimeLimits(std::nullopt, 30s);
    const bool refused = row.upload && row.upload->contains("error");
    pass(refused);

    EXPECT_EQ(engine->error(), std::nullopt);
    EXPECT_FALSE(engine->unauthorized());
    EXPECT_TRUE(vault->all(u"ops"_s).empty());
    EXPECT_TRUE(vault->ids(u"uploads"_s).isEmpty());
    expectNothingLostOrDoubled();
    for (const Entity &each : local) {
        SCOPED_TRACE(each.id().toStdString());
        const std::vector<Json> copies = onServer(each.id());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies.front()["data"], each.toJson()["data"]);
        EXPECT_EQ(copies.front()["revision"], finalRevision(each));
        EXPECT_EQ(
            vault->get(u"records"_s, each.id()).value_or(Json())["revision"], finalRevision(each));
    }
    EXPECT_EQ(server.file("doc"), documentBytes);
    const std::size_t lostUpload = row.phase == Phase::Upload && !row.processed ? 1 : 0;
    EXPECT_EQ(server.requestsTo("files/doc").size(), 1u + lostUpload);
}

INSTANTIATE_TEST_SUITE_P(Table, SyncFaults, ::testing::ValuesIn(rows),
    [](const auto &info) { return std::string(info.param.name); });

// A server whose certificate nobody vouches for: someone may stand between the device and the
// real server. Nothing is sent to it, the user is told why, and every change keeps waiting.
class SyncOverUntrustedTls : public PassFixture {
protected:
    SyncOverUntrustedTls()
        : PassFixture(FakeServer::Transport::selfSigned)
    {
    }
};

TEST_F(SyncOverUntrustedTls, IsRefusedAndEveryChangeKeepsWaiting)
{
    ASSERT_TRUE(api.base().scheme() == u"https");
    const std::vector<Json> before = vault->all(u"ops"_s);
    ASSERT_EQ(before.size(), local.size());
    pass();

    EXPECT_EQ(engine->error(),
        u"La connexion sécurisée au serveur a été refusée : son certificat n’est pas valide. "
        u"Vos modifications restent enregistrées sur cet appareil."_s);
    EXPECT_FALSE(engine->unauthorized());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(vault->all(u"ops"_s), before);
    EXPECT_EQ(vault->get(u"uploads"_s, u"doc"_s), std::optional<Json>(untouched));
    expectNothingLostOrDoubled();
}

// Faults while a document is downloaded: the user gets a sentence, nothing half-received is
// kept, and the next download stores the file once.
struct DownloadRow {
    const char *name;
    Fault fault;
    QString failure;
};

void PrintTo(const DownloadRow &row, std::ostream *out)
{
    *out << row.name;
}

const QString unreachable
    = u"Le serveur de Toravel ne répond pas. Vérifiez la connexion à internet, puis réessayez."_s;
const QString damaged = u"Le fichier reçu est incomplet. Réessayez."_s;

const std::vector<DownloadRow> downloadRows = {
    { "Dropped", dropped, unreachable },
    { "HeadersLate", headersLate, unreachable },
    { "BodyStalled", bodyStalled, unreachable },
    { "Status500", status(500, "Base en panne."), broken },
    { "Status404", status(404, "Document inconnu."), u"Document inconnu."_s },
    { "Redirect", redirected, redirectText },
    { "CutInHalf", cutInHalf, damaged },
    { "Emptied", emptied, damaged },
    { "OverLimit",
        [](FakeServer &server, NativeApi &, const std::string &endpoint) {
            server.padNext(endpoint, NativeApi::maxFileBytes);
        },
        damaged },
};

class DownloadFaults : public ControllerTest, public ::testing::WithParamInterface<DownloadRow> {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        build(true);
        server->putFile("doc", documentBytes);
        document = record("doc", "document",
            Json { { "mime", "application/pdf" }, { "size", documentBytes.size() },
                { "sha256",
                    QCryptographicHash::hash(documentBytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
        put(document);
        server->putRecord(document.toJson());
        read();
    }

    // The sentence the screens show for the download's failure, or "" when it succeeded.
    QString shownFailure()
    {
        try {
            await(controller->document(document));
        } catch (const std::exception &error) {
            return failureText(error);
        }
        return {};
    }

    Entity document = record("doc", "document");
};

TEST_P(DownloadFaults, TellWhyAndKeepNothingHalfReceived)
{
    const DownloadRow &row = GetParam();
    row.fault(*server, *controller->api(), "files/doc");
    EXPECT_EQ(shownFailure(), row.failure);
    server->release();
    ASSERT_TRUE(waitUntil([this] { return server->idle(); }, 60s));
    EXPECT_EQ(vault().fileBytes(u"doc"_s), std::nullopt);

    controller->api()->setTimeLimits(std::nullopt, 30s);
    EXPECT_EQ(await(controller->document(document)), documentBytes);
    EXPECT_EQ(vault().fileBytes(u"doc"_s), std::optional<QByteArray>(documentBytes));
    EXPECT_EQ(server->requestsTo("files/doc").size(), 2u);
    // Stored now: read from the device from here on.
    EXPECT_EQ(await(controller->document(document)), documentBytes);
    EXPECT_EQ(server->requestsTo("files/doc").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadFaults, ::testing::ValuesIn(downloadRows),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace toravel::test
