/*
 * Checks how SyncEngine orders pending operations and how a whole pass behaves between a Vault and
 * a FakeServer reached through NativeApi. The ordering tests call static functions on hand-built
 * operations; the others save records into the vault, often arm a fault for the next request to an
 * endpoint, await a pass, then compare what the server received with what the vault still holds. A
 * pass sends operations, then fetches the snapshot, then uploads files, so one that ends early
 * shows in the requests that never came. The clock is fixed, which makes retry times exact.
 */
#include "data/sync_engine.h"

#include "core/notes.h"
#include "data/api.h"
#include "support/fake_server.h"

#include "vault_fixture.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

// --- Order of operations -------------------------------------------------------------------

Json op(const char *id, qint64 createdAt, Json data = Json::object(), bool deleted = false,
    const char *status = "pending")
{
    // Each operation belongs to household "h1", which operationParents reports as a parent too. No
    // operation in these lists has that id, so it does not affect the expected orders.
    return Json { { "id", id }, { "opId", std::string("op-") + id }, { "baseRevision", 0 },
        { "entity",
            { { "id", id }, { "householdId", "h1" }, { "data", data }, { "deleted", deleted } } },
        { "status", status }, { "createdAt", createdAt } };
}

std::vector<std::string> idsOf(const std::vector<Json> &ops)
{
    std::vector<std::string> ids;
    for (const Json &o : ops)
        ids.push_back(o["id"]);
    return ids;
}

TEST(SyncEngineOrder, ParentsFirstOtherwiseFirstSaved)
{
    // Saving times alone would put "task" (0) first. It pulls in its parent "equipment" (1), which
    // pulls in "home" (2), so the three come out parent before child, and "other" (3) follows.
    // "refused" also has time 0 but is blocked, so it is left out of the result.
    const std::vector<Json> ops = {
        op("equipment", 1, { { "homeId", "home" } }),
        op("refused", 0, Json::object(), false, "blocked"),
        op("home", 2),
        op("other", 3),
        op("task", 0, { { "parentId", "equipment" } }),
    };
    EXPECT_EQ(idsOf(SyncEngine::orderOperations(ops)),
        (std::vector<std::string> { "home", "equipment", "task", "other" }));
}

TEST(SyncEngineOrder, CyclesAreCutAndDeletionsNeitherWaitNorPull)
{
    const std::vector<Json> cycle
        = { op("a", 1, { { "parentId", "b" } }), op("b", 2, { { "parentId", "a" } }) };
    // "a" is visited first and reaches "b", which is placed first.
    EXPECT_EQ(idsOf(SyncEngine::orderOperations(cycle)), (std::vector<std::string> { "b", "a" }));

    // "gone" goes first although its home is still pending, since a deletion does not need what it
    // referenced. "child" (3) precedes "dead" (4) because a parent's deletion is not pulled
    // forward. The result is plain saving order.
    const std::vector<Json> deletions
        = { op("gone", 1, { { "homeId", "home" } }, true), op("home", 2),
              op("child", 3, { { "homeId", "dead" } }), op("dead", 4, Json::object(), true) };
    EXPECT_EQ(idsOf(SyncEngine::orderOperations(deletions)),
        (std::vector<std::string> { "gone", "home", "child", "dead" }));
}

TEST(SyncEngineOrder, ParentsInTheirOrder)
{
    // The household comes first, then homeId, panelId, protectedBy and circuitId, and last the
    // supplies in array order, whatever the order of the keys here. "m1/o2" keeps the part before
    // the slash, giving "m1". Numbers and empty strings are skipped, so parentId and vehicleId add
    // nothing.
    const Json o = op("x", 1,
        { { "supplies", { "m1/o2", "p7", 3, "" } }, { "circuitId", "c" }, { "homeId", "home" },
            { "vehicleId", "" }, { "parentId", 5 }, { "protectedBy", "rcd" },
            { "panelId", "panel" } });
    const std::vector<QString> expected
        = { u"h1"_s, u"home"_s, u"panel"_s, u"rcd"_s, u"c"_s, u"m1"_s, u"p7"_s };
    EXPECT_EQ(SyncEngine::operationParents(o), expected);
}

// --- Passes against the fake server --------------------------------------------------------

const QDateTime fixedNow = QDateTime::fromString(u"2025-03-01T10:00:00.000Z"_s, Qt::ISODateWithMs);

class SyncEngineTest : public VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        vault = open();
        server.addUser("u1", "Ana");
        server.addHousehold("h1", "u1");
        api.setToken(QString::fromStdString(server.addSession("u1")));
        // The callback counts notifications: a pass gives one when it starts and one when it ends,
        // even on a failure, but a stopped pass gives just the first. mergeNotes is handed in to
        // combine the two sides of a conflicting note.
        engine = std::make_unique<SyncEngine>(
            vault.get(), &api, [this] { ++changes; }, [] { return fixedNow; }, mergeNotes);
    }

    // Overwrites any "title" in data, so callers give just the fields their case needs. Revision 0
    // is for a record the server has not accepted yet; an edit of an accepted record passes the
    // revision it starts from.
    static Entity record(const char *id, const char *kind, Json data, qint64 revision = 0)
    {
        data["title"] = "Titre";
        return Entity(QString::fromUtf8(id), QString::fromUtf8(kind), u"u1"_s, u"h1"_s,
            std::move(data), u"household"_s, revision);
    }

    void pass(bool retryBlocked = false) { await(engine->run(retryBlocked).result()); }

    // Ids in the order the requests arrived, refused ones included. The list grows across passes
    // until clearRequests(), so a test with two passes sees both.
    std::vector<std::string> sentIds() const
    {
        std::vector<std::string> ids;
        for (const LoggedRequest &request : server.requestsTo("sync"))
            ids.push_back(request.json()["id"]);
        return ids;
    }

    std::optional<Json> stored(const char *bucket, const char *id)
    {
        return vault->get(QString::fromUtf8(bucket), QString::fromUtf8(id));
    }

    // The order matters: the initializer of api reads server.origin(), so server must be built
    // first. Members are destroyed in reverse, so the engine goes before the vault and the api it
    // was given pointers to.
    FakeServer server;
    NativeApi api { server.origin() };
    std::unique_ptr<Vault> vault;
    std::unique_ptr<SyncEngine> engine;
    int changes = 0;
};

TEST_F(SyncEngineTest, SendsParentsFirstThenMergesTheSnapshot)
{
    await(vault->save({ record("equipment", "equipment", { { "homeId", "home" } }) }));
    await(vault->save({ record("home", "home", Json::object()) }));
    pass();

    EXPECT_EQ(sentIds(), (std::vector<std::string> { "home", "equipment" }));
    for (const LoggedRequest &request : server.requestsTo("sync"))
        EXPECT_FALSE(request.json().contains("base"));
    EXPECT_TRUE(vault->all(u"ops"_s).empty());
    EXPECT_EQ(stored("records", "equipment")->at("revision"), 1);
    EXPECT_EQ(vault->snapshotVersion(), QString::fromStdString(server.version()));
    EXPECT_FALSE(engine->error().has_value());
    EXPECT_FALSE(engine->running());
    EXPECT_EQ(changes, 2);

    // Nothing changed: the next snapshot request carries the version and nothing is merged.
    pass();
    EXPECT_EQ(server.requestsTo("snapshot").back().query,
        (std::vector<std::pair<std::string, std::string>> { { "since", server.version() } }));
}

TEST_F(SyncEngineTest, AChildWaitsForItsRefusedParentAndOthersGoOn)
{
    await(vault->save({ record("equipment", "equipment", { { "homeId", "home" } }) }));
    await(vault->save({ record("home", "home", Json::object()) }));
    await(vault->save({ record("other", "home", Json::object()) }));
    // The fault is used up by one request, and that is "home", since it sorts ahead of its child.
    // The next pass therefore meets no fault.
    server.failNext("sync", 500, Json { { "error", "Base en panne." } });
    pass();

    EXPECT_EQ(sentIds(), (std::vector<std::string> { "home", "other" }));
    EXPECT_EQ(stored("ops", "home")->at("status"), "pending");
    EXPECT_EQ(stored("ops", "equipment")->at("status"), "pending");
    EXPECT_FALSE(stored("ops", "other").has_value());
    EXPECT_EQ(server.requestsTo("snapshot").size(), 1u);
    EXPECT_EQ(engine->error(),
        u"Une modification n’a pas pu être envoyée (Base en panne.) : elle sera renvoyée à "
        u"la prochaine synchronisation."_s);

    pass();
    EXPECT_TRUE(vault->all(u"ops"_s).empty());
    EXPECT_FALSE(engine->error().has_value());
}

TEST_F(SyncEngineTest, ADamagedChangeIsNeitherSentNorDeletedAndWhatHangsOnANewOneWaits)
{
    await(vault->save({ record("equipment", "equipment", { { "homeId", "home" } }) }));
    await(vault->save({ record("home", "home", Json::object()) }));
    await(vault->save({ record("other", "home", Json::object()) }));
    // "home" was never sent: its change, now damaged, is all the server would learn of it.
    QByteArray damaged = payload(u"ops"_s, u"home"_s);
    // One flipped bit is enough to make the stored change unreadable while its row stays in place.
    damaged[16] = char(damaged[16] ^ 1);
    setPayload(u"ops"_s, u"home"_s, damaged);
    pass();
    EXPECT_EQ(sentIds(), (std::vector<std::string> { "other" }));
    EXPECT_EQ(payload(u"ops"_s, u"home"_s), damaged);
    EXPECT_EQ(stored("ops", "equipment")->at("status"), "pending");
    EXPECT_FALSE(engine->error().has_value());

    // Saved again, the change replaces the damaged one and both go out in order.
    await(vault->save({ record("home", "home", Json::object()) }));
    pass();
    EXPECT_EQ(sentIds(), (std::vector<std::string> { "other", "home", "equipment" }));
    EXPECT_TRUE(vault->all(u"ops"_s).empty());
}

TEST_F(SyncEngineTest, ADeletionDoesNotWaitForWhatItReferenced)
{
    await(vault->save({ record("home", "home", Json::object()) }));
    // The last argument marks the entity deleted. It still names "home", whose sending fails
    // below, yet it goes out in the same pass.
    await(vault->save({ Entity(u"gone"_s, u"equipment"_s, u"u1"_s, u"h1"_s,
        Json { { "title", "Vieux" }, { "homeId", "home" } }, u"household"_s, 0, true) }));
    server.failNext("sync", 500, Json { { "error", "Base en panne." } });
    pass();
    EXPECT_EQ(sentIds(), (std::vector<std::string> { "home", "gone" }));
    EXPECT_FALSE(stored("ops", "gone").has_value());
}

TEST_F(SyncEngineTest, RefusedRequestsBlockTheOperation)
{
    for (const int status : { 400, 413 }) {
        SCOPED_TRACE(status);
        // In the second round this replaces the blocked operation with a pending one; a blocked
        // one is not sent, so the 413 would meet no request.
        await(vault->save({ record("home", "home", Json::object()) }));
        server.failNext("sync", status, Json { { "error", "Fiche refusée." } });
        pass();
        const Json blocked = *stored("ops", "home");
        EXPECT_EQ(blocked["status"], "blocked");
        EXPECT_EQ(blocked["error"], "Fiche refusée.");
        // The refusal is kept on the operation itself and does not count as a failure of the pass.
        EXPECT_FALSE(engine->error().has_value());
    }
}

struct EndingCase {
    const char *name;
    std::function<void(FakeServer &)> fault;
    QString error;
    bool unauthorized;
};

class SyncEngineEnding : public SyncEngineTest,
                         public ::testing::WithParamInterface<EndingCase> { };

TEST_P(SyncEngineEnding, EndsThePassAndKeepsTheOperation)
{
    const EndingCase &row = GetParam();
    await(vault->save({ record("home", "home", Json::object()) }));
    row.fault(server);
    pass();
    EXPECT_EQ(engine->error(), row.error);
    EXPECT_EQ(engine->unauthorized(), row.unauthorized);
    EXPECT_EQ(stored("ops", "home")->at("status"), "pending");
    // The pass stopped at the failed operation, where a 500 would have let it go on to the
    // snapshot.
    EXPECT_TRUE(server.requestsTo("snapshot").empty());
    EXPECT_FALSE(engine->running());
    EXPECT_EQ(changes, 2);
}

INSTANTIATE_TEST_SUITE_P(Failures, SyncEngineEnding,
    ::testing::Values(EndingCase { "Unauthorized",
                          [](FakeServer &s) {
                              s.failNext("sync", 401, Json { { "error", "Session expirée." } });
                          },
                          u"Session expirée."_s, true },
        EndingCase { "Outdated", [](FakeServer &s) { s.failNext("sync", 426, Json::object()); },
            NativeApi::outdatedMessage(), false },
        EndingCase { "Offline", [](FakeServer &s) { s.dropNext("sync"); },
            SyncEngine::offlineMessage(), false },
        EndingCase { "NotAnObject", [](FakeServer &s) { s.rawNext("sync", 200, "<html>"); },
            u"Réponse inattendue du serveur."_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

// A record another device nested deeper than a record may be is left out of the snapshot as
// one of a wrong shape: the rest is merged, the pass ends well, and what this device held of
// that record stays as it was. One just within the bound is kept whole.
TEST_F(SyncEngineTest, ARecordNestedTooDeepIsLeftOutAndTheRestMerged)
{
    // The record, its data and `levels` objects inside.
    const auto nested = [](const char *id, int levels) {
        // The innermost string is not a level. With maxRecordDepth - 2 objects, plus the record
        // and its data, the total is exactly maxRecordDepth; one object more goes past it.
        Json value = "fond";
        for (int i = 0; i < levels; ++i)
            value = Json { { "n", std::move(value) } };
        return record(id, "note", Json { { "deep", std::move(value) } }, 1).toJson();
    };
    server.putRecord(record("deep", "note", Json::object(), 1).toJson());
    pass();
    const std::optional<Json> before = stored("records", "deep");
    ASSERT_TRUE(before);

    server.putRecord(nested("limit", maxRecordDepth - 2));
    server.putRecord(nested("deep", maxRecordDepth - 1));
    server.putRecord(nested("abyss", 500));
    server.putRecord(record("plain", "note", Json::object(), 1).toJson());
    pass();
    // The streamed text is evaluated only when the check fails, so an empty error is never
    // dereferenced.
    EXPECT_FALSE(engine->error().has_value()) << engine->error()->toStdString();
    ASSERT_TRUE(stored("records", "limit"));
    EXPECT_EQ(stored("records", "limit")->at("data"), nested("limit", maxRecordDepth - 2)["data"]);
    EXPECT_EQ(stored("records", "deep"), before);
    EXPECT_FALSE(stored("records", "abyss").has_value());
    EXPECT_TRUE(stored("records", "plain").has_value());
}

TEST_F(SyncEngineTest, SnapshotRefusalEndsThePass)
{
    // Unlike a 500 on an operation, a failed snapshot ends the pass, and the server's sentence is
    // reported as it is, without the wording about a change to be sent again.
    server.failNext("snapshot", 503, Json { { "error", "Maintenance." } });
    pass();
    EXPECT_EQ(engine->error(), u"Maintenance."_s);
    EXPECT_FALSE(engine->unauthorized());
}

TEST_F(SyncEngineTest, AConflictingNoteIsMergedAndSentAgainInThePass)
{
    const auto noteOf = [](const char *title, const char *text, qint64 revision) {
        return Entity(u"n1"_s, u"note"_s, u"u1"_s, u"h1"_s,
            Json { { "title", title }, { "text", text } }, u"household"_s, revision);
    };
    // Both sides start from revision 1, "Note" and "un". The device then changes the title and the
    // server, now at 2, the text, so the first send conflicts. The merge takes the title from one
    // and the text from the other, and the second send turns revision 2 into 3.
    server.putRecord(noteOf("Note", "un", 1).toJson());
    pass();
    await(vault->save({ noteOf("Titre", "un", 1) }));
    server.putRecord(noteOf("Note", "deux", 2).toJson());
    server.clearRequests();
    pass();

    EXPECT_EQ(sentIds(), (std::vector<std::string> { "n1", "n1" }));
    const Json onServer = *server.record("n1");
    EXPECT_EQ(onServer["revision"], 3);
    EXPECT_EQ(onServer["data"]["title"], "Titre");
    EXPECT_EQ(onServer["data"]["text"], "deux");
    EXPECT_FALSE(stored("ops", "n1").has_value());
    EXPECT_FALSE(engine->error().has_value());
}

TEST_F(SyncEngineTest, RunJoinsThePassUnderWayAndStopEndsIt)
{
    await(vault->save({ record("home", "home", Json::object()) }));
    server.delayNext("sync", std::chrono::milliseconds(200));
    SharedResult<void> first = engine->run();
    SharedResult<void> second = engine->run(true);
    SharedResult<void> third = engine->run();
    EXPECT_TRUE(engine->running());
    // Waiting for the last result is enough: the three calls share one pass, hence one snapshot
    // request and two notifications.
    await(third.result());
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(server.requestsTo("snapshot").size(), 1u);
    EXPECT_EQ(changes, 2);

    await(vault->save({ record("home", "home", Json { { "note", "encore" } }, 1) }));
    server.delayNext("sync", std::chrono::milliseconds(200));
    SharedResult<void> running = engine->run();
    await(engine->stop());
    EXPECT_TRUE(running.isFinished());
    EXPECT_EQ(changes, 3); // the stopped pass did not report its end
    EXPECT_EQ(server.requestsTo("snapshot").size(), 1u);
    // Once stopped, the engine starts no new pass: run() hands back a result already finished.
    EXPECT_TRUE(engine->run().isFinished());
    EXPECT_FALSE(engine->running());
}

// --- Uploads -------------------------------------------------------------------------------

class SyncEngineUploads : public SyncEngineTest {
protected:
    // Saves the record and its file in one call under the same id, so the pass finds both an
    // operation and an upload row. The size and hash are computed from the bytes themselves, so
    // the record matches the file.
    void saveDocument(const char *id = "doc")
    {
        const QByteArray bytes("%PDF-1.7 contenu");
        Entity document = record(id, "document",
            { { "mime", "application/pdf" }, { "size", bytes.size() },
                { "sha256",
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
        VaultFile file;
        file.id = QString::fromUtf8(id);
        file.bytes = bytes;
        file.metadata = Json { { "id", id }, { "uploaded", false } };
        await(vault->save({ document }, { file }));
    }

    // A row that is gone gives a null Json, so indexing it yields null and a comparison with a
    // value fails without dereferencing an empty optional.
    Json upload(const char *id = "doc") { return stored("uploads", id).value_or(Json()); }
};

TEST_F(SyncEngineUploads, UploadsWhatTheServerLacks)
{
    saveDocument();
    pass();
    EXPECT_EQ(server.file("doc"), QByteArray("%PDF-1.7 contenu"));
    EXPECT_TRUE(vault->ids(u"uploads"_s).isEmpty());
    EXPECT_FALSE(engine->error().has_value());
}

TEST_F(SyncEngineUploads, NetworkFailuresBackOff)
{
    saveDocument();
    server.dropNext("files/doc");
    pass();
    EXPECT_EQ(engine->error(), SyncEngine::offlineMessage());
    EXPECT_EQ(upload()["attempts"], 1);
    // The wait is 2 to the power of attempts, in minutes: one failure gives 2 minutes after 10:00.
    EXPECT_EQ(upload()["retryAt"], "2025-03-01T10:02:00.000Z");

    // Not yet time: skipped without a request.
    pass();
    EXPECT_TRUE(server.requestsTo("files/doc").size() == 1u);

    // After three failures in a row the wait is 8 minutes, after five 32.
    await(vault->uploadDeferred(u"doc"_s, 2, fixedNow.addSecs(-1)));
    server.dropNext("files/doc");
    pass();
    EXPECT_EQ(upload()["attempts"], 3);
    EXPECT_EQ(upload()["retryAt"], "2025-03-01T10:08:00.000Z");
    await(vault->uploadDeferred(u"doc"_s, 4, fixedNow.addSecs(-1)));
    server.dropNext("files/doc");
    pass();
    EXPECT_EQ(upload()["retryAt"], "2025-03-01T10:32:00.000Z");
    // The tenth failure would give 1024 minutes, but the wait is capped at 60, hence 11:00.
    await(vault->uploadDeferred(u"doc"_s, 9, fixedNow.addSecs(-1)));
    server.dropNext("files/doc");
    pass();
    EXPECT_EQ(upload()["retryAt"], "2025-03-01T11:00:00.000Z");
}

TEST_F(SyncEngineUploads, TooManyRequestsWaitsAMinuteWithoutCounting)
{
    saveDocument();
    pass();
    ASSERT_TRUE(server.file("doc").has_value());
    saveDocument("doc2");
    await(vault->uploadDeferred(u"doc2"_s, 2, fixedNow.addSecs(-1)));
    server.failNext("files/doc2", 429, Json { { "error", "Trop de requêtes." } });
    pass();
    // A 429 leaves the count at 2 and sets a flat minute, where a third network failure would have
    // given 3 and eight minutes.
    EXPECT_EQ(upload("doc2")["attempts"], 2);
    EXPECT_EQ(upload("doc2")["retryAt"], "2025-03-01T10:01:00.000Z");
    EXPECT_FALSE(engine->error().has_value());
}

TEST_F(SyncEngineUploads, RefusalsAreKeptUntilTheUserRetries)
{
    saveDocument();
    server.failNext("files/doc", 404, Json { { "error", "Document inconnu." } });
    pass();
    EXPECT_EQ(upload()["error"], "Document inconnu.");
    EXPECT_FALSE(engine->error().has_value());

    pass();
    EXPECT_EQ(server.requestsTo("files/doc").size(), 1u);
    pass(true);
    EXPECT_EQ(server.file("doc"), QByteArray("%PDF-1.7 contenu"));
    EXPECT_TRUE(vault->ids(u"uploads"_s).isEmpty());
}

TEST_F(SyncEngineUploads, AJoinedRunKeepsThePassOwnRetryChoice)
{
    saveDocument();
    server.failNext("files/doc", 404, Json { { "error", "Document inconnu." } });
    pass();
    // Uploads come after the snapshot, so delaying it lets run(true) join before they are reached.
    server.delayNext("snapshot", std::chrono::milliseconds(200));
    SharedResult<void> first = engine->run();
    await(engine->run(true).result());
    EXPECT_TRUE(first.isFinished());
    // Still the single request of the refused pass: joining with true does not make the running
    // pass retry.
    EXPECT_EQ(server.requestsTo("files/doc").size(), 1u);
}

TEST_F(SyncEngineUploads, ServerFailureEndsThePass)
{
    saveDocument();
    server.failNext("files/doc", 500, Json { { "error", "Stockage plein." } });
    pass();
    EXPECT_EQ(engine->error(), u"Stockage plein."_s);
    // No refusal is recorded on the row, so the upload need not wait for the user to retry it.
    EXPECT_FALSE(upload().contains("error"));
}

} // namespace
} // namespace toravel::test
