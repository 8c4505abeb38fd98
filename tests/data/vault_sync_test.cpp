/*
 * Exercises how a vault keeps local changes in step with a server, with JSON built by hand in
 * place of the server. A save stores the record and an operation in "ops"; merge takes in a
 * snapshot, and acknowledge applies the server's answer to one operation. A refused operation
 * stays until rebase, discard or resolve settles it. The tests follow one record id through the
 * buckets "records", "server", "ops", "files", "blobs", "uploads" and "history", and compare whole
 * JSON values, so a stray or lost field fails them.
 */
#include "data/vault.h"

#include "core/notes.h"

#include "support/record_helpers.h"
#include "vault_fixture.h"

namespace toravel::test {
namespace {

// The timestamp is fixed so that two calls with the same arguments give equal JSON. That lets a
// test rebuild the expected record instead of keeping the one it saved.
Entity note(const char *id, const char *text, qint64 revision = 0, bool deleted = false)
{
    return Entity(s(id), s("note"), s("u1"), s("h1"),
        Json { { "title", "Note" }, { "text", text } }, s("household"), revision, deleted, {}, {},
        s("2026-01-01T00:00:00.000Z"));
}

// The same note in the JSON form the server sends and the vault stores.
Json form(const char *id, const char *text, qint64 revision = 0, bool deleted = false)
{
    return note(id, text, revision, deleted).toJson();
}

// The membership and the file id "f" are the same in each snapshot; only the entities and the
// version vary. Entities are taken as raw JSON so that malformed ones can be passed too.
Json snapshotOf(const std::vector<Json> &entities, const char *version = "v1")
{
    Json list = Json::array();
    for (const Json &entity : entities)
        list.push_back(entity);
    return Json { { "entities", list },
        { "memberships",
            J(R"([{"householdId": "h1", "userId": "u1", "name": "Ana", "role": "owner"}])") },
        { "version", version }, { "fileIds", J(R"(["f"])") } };
}

Json applied(const Json &entity)
{
    return Json { { "status", "applied" }, { "entity", entity } };
}

Json refused(const char *status, const Json &entity, const char *error = "Refusé.")
{
    return Json { { "status", status }, { "entity", entity }, { "error", error } };
}

// Keys in the order the object yields them. The expected lists are not alphabetical, so the tests
// also pin the order in which the vault writes its fields.
std::vector<std::string> keysOf(const Json &map)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : map.items())
        keys.push_back(key);
    return keys;
}

class VaultSyncTest : public VaultTest {
protected:
    // The clock reads the now member at each call, so a test moves the vault's time by changing
    // now.
    void SetUp() override
    {
        VaultTest::SetUp();
        vault = open();
        vault->setClock([this] { return now; });
    }

    // A missing operation comes back as null JSON, which can be indexed at once but hides the
    // absence; has() is the check that an operation is gone.
    Json op(const char *id) { return vault->get(s("ops"), s(id)).value_or(Json()); }
    std::optional<Json> record(const char *id) { return vault->get(s("records"), s(id)); }
    std::optional<Json> serverCopy(const char *id) { return vault->get(s("server"), s(id)); }

    // A stored operation refused by the server with the given status.
    void refuse(const char *id, const char *status, const Json &remote)
    {
        // Saved at revision 3, so a new operation has baseRevision 3. Tests can then tell it from
        // the remote's revision.
        await(vault->save({ note(id, "local", 3) }));
        // The operation is read back after the save because acknowledge needs it as stored, with
        // the opId just made.
        await(vault->acknowledge(op(id), refused(status, remote)));
    }

    // A whole second, so the expected stamps are exact: createdAt counts microseconds, giving
    // 1'780'000'000'000'000, and history writes the same instant as 2026-05-28T20:26:40.000Z.
    std::chrono::system_clock::time_point now
        = std::chrono::system_clock::time_point(std::chrono::seconds(1'780'000'000));
    std::unique_ptr<Vault> vault;
};

// Without a server copy the base is null and baseRevision is the record's own revision, here 0.
// The opId is 36 characters long, the length of a UUID in text with its hyphens.
TEST_F(VaultSyncTest, savingANewRecordMakesAPendingOperation)
{
    await(vault->save({ note("a", "un") }));
    const Json operation = op("a");
    EXPECT_EQ(keysOf(operation),
        (std::vector<std::string> {
            "id", "opId", "baseRevision", "entity", "status", "createdAt", "base" }));
    EXPECT_EQ(operation["id"], "a");
    EXPECT_EQ(operation["baseRevision"], 0);
    EXPECT_EQ(operation["entity"], form("a", "un"));
    EXPECT_EQ(operation["status"], "pending");
    EXPECT_EQ(operation["createdAt"], 1'780'000'000'000'000);
    EXPECT_TRUE(operation["base"].is_null());
    EXPECT_EQ(operation["opId"].get<std::string>().size(), 36u);
    EXPECT_EQ(record("a"), form("a", "un"));
    EXPECT_EQ(vault->ids(s("records")), QStringList { s("a") });
}

// Both server copies are at revision 4. "a" is saved at 4, so that copy is what the user edited
// and becomes the base; "b" is saved at 3, so the copy is not its ancestor and the base stays
// null.
TEST_F(VaultSyncTest, theBaseIsTheServerCopyOnlyWhenItHasTheRecordsRevision)
{
    await(vault->merge(snapshotOf({ form("a", "serveur", 4), form("b", "serveur", 4) })));
    await(vault->save({ note("a", "local", 4), note("b", "local", 3) }));
    EXPECT_EQ(op("a")["base"], form("a", "serveur", 4));
    EXPECT_EQ(op("a")["baseRevision"], 4);
    EXPECT_TRUE(op("b")["base"].is_null());
    EXPECT_EQ(op("b")["baseRevision"], 3);
}

// The base describes what the first unsent edit started from, so later saves must not move it.
// Here the second save carries revision 7, yet baseRevision stays 2 and base stays the copy at
// revision 2. Only the entity and opId are new, and the conflict's status, remote and error go.
TEST_F(VaultSyncTest, savingAgainKeepsTheFirstBasesAndStampButDropsTheRefusal)
{
    await(vault->merge(snapshotOf({ form("a", "serveur", 2) })));
    await(vault->save({ note("a", "un", 2) }));
    const Json first = op("a");
    await(vault->acknowledge(first, refused("conflict", form("a", "autre", 5))));
    ASSERT_EQ(op("a")["status"], "conflict");

    // Moving the clock makes the createdAt check meaningful: a stamp taken again would differ by
    // five minutes.
    now += std::chrono::minutes(5);
    await(vault->save({ note("a", "deux", 7) }));
    const Json second = op("a");
    EXPECT_NE(second["opId"], first["opId"]);
    EXPECT_EQ(second["createdAt"], first["createdAt"]);
    EXPECT_EQ(second["baseRevision"], 2);
    EXPECT_EQ(second["base"], form("a", "serveur", 2));
    EXPECT_EQ(second["status"], "pending");
    EXPECT_EQ(second["entity"], form("a", "deux", 7));
    EXPECT_FALSE(second.contains("remote"));
    EXPECT_FALSE(second.contains("error"));
}

// The valid note comes first in the batch, so this also shows that nothing is stored before the
// whole batch has been checked. The empty title is what fails.
TEST_F(VaultSyncTest, aSaveFailingValidationWritesNothing)
{
    const qint64 writes = vault->writes();
    const Entity wrong(
        s("b"), s("note"), s("u1"), s("h1"), Json { { "title", "" } }, s("household"));
    EXPECT_THROW(await(vault->save({ note("a", "un"), wrong })), FormatError);
    EXPECT_EQ(vault->writes(), writes);
    EXPECT_FALSE(record("a"));
}

// File bytes may arrive as base64 text or as a list of numbers: "b2N0ZXRz" decodes to "octets",
// and 104, 105 are the codes of "hi". The stored metadata no longer holds them; fileBytes returns
// them. Only "f", marked as not uploaded, enters "uploads".
TEST_F(VaultSyncTest, savedFilesKeepTheirBytesApartAndWaitForUpload)
{
    const VaultFile fromText = VaultFile::fromMap(
        J(R"({"id": "f", "bytes": "b2N0ZXRz", "uploaded": false, "name": "a.pdf"})"));
    const VaultFile fromList
        = VaultFile::fromMap(J(R"({"id": "g", "bytes": [104, 105], "uploaded": true})"));
    // 300 does not fit in a byte, and "@@" is outside the base64 alphabet; both must be refused
    // rather than cut short.
    EXPECT_THROW(VaultFile::fromMap(J(R"({"id": "h", "bytes": [300]})")), FormatError);
    EXPECT_THROW(VaultFile::fromMap(J(R"({"id": "h", "bytes": "@@"})")), FormatError);
    await(vault->save({ note("f", "un") }, { fromText, fromList }));
    EXPECT_EQ(
        vault->get(s("files"), s("f")), J(R"({"id": "f", "uploaded": false, "name": "a.pdf"})"));
    EXPECT_EQ(vault->get(s("files"), s("g")), J(R"({"id": "g", "uploaded": true})"));
    EXPECT_EQ(vault->fileBytes(s("f")), QByteArray("octets"));
    EXPECT_EQ(vault->fileBytes(s("g")), QByteArray("hi"));
    EXPECT_EQ(vault->all(s("uploads")), std::vector<Json> { J(R"({"id": "f"})") });
}

// The server copy is stored for a pending record too, while the visible record keeps the local
// text. That copy is what a later discard can fall back on.
TEST_F(VaultSyncTest, mergeFollowsTheServerWhereNothingIsPending)
{
    await(vault->save({ note("mine", "local") }));
    await(vault->merge(snapshotOf(
        { form("a", "serveur", 1), form("mine", "serveur", 2), form("gone", "x", 3, true) })));
    EXPECT_EQ(record("a"), form("a", "serveur", 1));
    EXPECT_EQ(record("mine"), form("mine", "local")) << "a pending change keeps the user's version";
    EXPECT_EQ(serverCopy("mine"), form("mine", "serveur", 2));
    EXPECT_EQ(record("gone"), form("gone", "x", 3, true))
        << "a deleted record stays, marked deleted";
    EXPECT_EQ(vault->snapshotVersion(), s("v1"));
    const auto [fileIds, available] = vault->remoteState();
    EXPECT_EQ(fileIds, QSet<QString> { s("f") });
    // "gone" is missing because it is deleted on the server; "mine" is listed although its local
    // change is still pending.
    EXPECT_EQ(available, (QSet<QString> { s("a"), s("mine") }));
    EXPECT_EQ(vault->get(s("meta"), s("snapshot")),
        J(R"({"version": "v1", "fileIds": ["f"], "available": ["a", "mine"]})"));
    EXPECT_EQ((*vault->get(s("meta"), s("memberships")))["value"][0]["name"], "Ana");
}

// Compares the stored bytes, since the deciphered value would be equal even if the row had been
// rewritten. The new version is kept all the same.
TEST_F(VaultSyncTest, anUnchangedServerCopyIsNotWrittenAgain)
{
    await(vault->merge(snapshotOf({ form("a", "serveur", 1), form("b", "serveur", 1) })));
    const QByteArray before = payload(s("server"), s("a"));
    await(vault->merge(snapshotOf({ form("a", "serveur", 1), form("b", "changé", 2) }, "v2")));
    EXPECT_EQ(payload(s("server"), s("a")), before);
    EXPECT_EQ(serverCopy("b"), form("b", "changé", 2));
    EXPECT_EQ(vault->snapshotVersion(), s("v2"));
}

// A snapshot is the full list, so absence means the record is no longer there for this user. "a"
// then goes from each bucket, its queued upload included, while "b" keeps its record, server copy
// and file because a local change is waiting.
TEST_F(VaultSyncTest, aRecordLeftOutOfTheSnapshotLeavesTheDeviceUnlessPending)
{
    await(vault->merge(snapshotOf({ form("a", "x", 1), form("b", "x", 1), form("d", "x", 1) })));
    for (const char *id : { "a", "b" })
        await(vault->putFile(s(id), "octets"));
    // Queued by hand so that the loop below also proves the upload queue is emptied.
    await(vault->put(s("uploads"), s("a"), J(R"({"id": "a"})")));
    await(vault->save({ note("b", "local", 1) }));
    // "d" is deleted on the server: its file goes, its record stays marked deleted.
    await(vault->putFile(s("d"), "octets"));
    await(vault->merge(snapshotOf({ form("d", "x", 2, true) }, "v2")));

    for (const char *bucket : { "records", "server", "files", "blobs", "uploads" }) {
        SCOPED_TRACE(bucket);
        EXPECT_FALSE(has(s(bucket), s("a")));
    }
    EXPECT_EQ(record("b"), form("b", "local", 1));
    EXPECT_TRUE(serverCopy("b"));
    EXPECT_EQ(vault->fileBytes(s("b")), QByteArray("octets"));
    EXPECT_EQ(record("d"), form("d", "x", 2, true));
    EXPECT_FALSE(has(s("files"), s("d")));
    EXPECT_FALSE(has(s("blobs"), s("d")));
}

// Without a list, the absence of records says nothing. Reading these answers as an empty snapshot
// would remove "a", so merge must throw before its first write.
TEST_F(VaultSyncTest, aSnapshotWithoutAListOfRecordsChangesNothing)
{
    await(vault->merge(snapshotOf({ form("a", "x", 1) })));
    const qint64 writes = vault->writes();
    // In turn: entities that are an object, no entities at all, and a snapshot that is not an
    // object.
    for (const char *text : { R"({"entities": {}})", R"({"version": "v2"})", "[]" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(await(vault->merge(J(text))), FormatError);
    }
    EXPECT_EQ(vault->writes(), writes);
    EXPECT_TRUE(record("a"));
}

// One bad entry must not cost the others. "b" moves to revision 2 in the same snapshot where "a"
// has revision 2.5, "c" has text for data, an id contains a space and one entry is just a number.
TEST_F(VaultSyncTest, aMalformedServerRecordIsLeftOutAndTheRestKept)
{
    await(vault->merge(snapshotOf({ form("a", "x", 1), form("b", "x", 1) })));
    Json realRevision = form("a", "changé", 2);
    realRevision["revision"] = 2.5;
    Json noData = form("c", "x", 1);
    noData["data"] = "texte";
    const Json badId = J(R"({"id": "a b", "kind": "note", "ownerId": "u1", "data": {}})");
    await(vault->merge(
        snapshotOf({ realRevision, form("b", "changé", 2), noData, badId, Json(7) }, "v2")));

    // "a" counts as present though its new version cannot be read. If it were treated as left out,
    // the merge would remove it.
    EXPECT_EQ(record("a"), form("a", "x", 1))
        << "the unreadable version does not replace, nor remove";
    EXPECT_EQ(record("b"), form("b", "changé", 2));
    EXPECT_FALSE(record("c"));
    EXPECT_EQ(vault->ids(s("records")), (QStringList { s("a"), s("b") }));
    for (const Json &entity : vault->all(s("records")))
        EXPECT_NO_THROW(Entity::fromJson(entity));
}

// The server's version replaces the local one in "records" and "server", which is how the record
// goes from revision 0 to 1.
TEST_F(VaultSyncTest, anAppliedAnswerMakesTheServerCopyTheRecord)
{
    await(vault->save({ note("a", "un") }));
    const Json sent = op("a");
    await(vault->acknowledge(sent, applied(form("a", "un", 1))));
    EXPECT_FALSE(has(s("ops"), s("a")));
    EXPECT_EQ(record("a"), form("a", "un", 1));
    EXPECT_EQ(serverCopy("a"), form("a", "un", 1));
    // A late answer for an operation that is gone changes nothing.
    const qint64 writes = vault->writes();
    await(vault->acknowledge(sent, applied(form("a", "un", 1))));
    EXPECT_EQ(vault->writes(), writes);
}

// The remote is kept only if it is a copy of the same record: an answer without an entity, or with
// the entity of "z", leaves null. A missing error is stored as null as well, so both keys are
// present after a refusal. The local record is untouched throughout.
TEST_F(VaultSyncTest, aRefusalIsStoredWithTheServersCopyAndExplanation)
{
    struct Case {
        const char *name;
        Json answer;
        Json remote;
        Json error;
    };
    const Case cases[] = {
        { "conflict", refused("conflict", form("a", "autre", 5)), form("a", "autre", 5),
            "Refusé." },
        { "forbidden without copy", J(R"({"status": "forbidden"})"), Json(), Json() },
        { "other text", refused("quota", form("a", "autre", 5), "Plein."), form("a", "autre", 5),
            "Plein." },
        { "copy of another record", refused("conflict", form("z", "autre", 5)), Json(), "Refusé." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Saving over the refusal of the previous case makes the operation pending again, so each
        // case starts from a fresh one.
        await(vault->save({ note("a", "un") }));
        await(vault->acknowledge(op("a"), c.answer));
        const Json operation = op("a");
        EXPECT_EQ(operation["status"], c.answer["status"]);
        EXPECT_EQ(operation["remote"], c.remote);
        EXPECT_EQ(operation["error"], c.error);
        EXPECT_EQ(keysOf(operation).back(), "error");
        EXPECT_EQ(record("a"), form("a", "un"));
    }
}

// The user edits again while the first save is on its way. Once the server applies "un" as
// revision 1, the newer "deux" must build on it: baseRevision and the entity's revision go from 0
// to 1 and the base becomes the applied copy, while the text stays "deux". Otherwise the next send
// would start from a revision the server has already passed.
TEST_F(VaultSyncTest, anAnswerForAnOlderVersionRebasesTheNewerOne)
{
    await(vault->save({ note("a", "un") }));
    const Json sent = op("a");
    await(vault->save({ note("a", "deux") }));
    // A refusal of the older version changes nothing.
    const qint64 writes = vault->writes();
    await(vault->acknowledge(sent, refused("conflict", form("a", "autre", 5))));
    EXPECT_EQ(vault->writes(), writes);

    await(vault->acknowledge(sent, applied(form("a", "un", 1))));
    const Json operation = op("a");
    EXPECT_EQ(operation["status"], "pending");
    EXPECT_EQ(operation["baseRevision"], 1);
    EXPECT_EQ(operation["entity"], form("a", "deux", 1));
    EXPECT_EQ(operation["base"], form("a", "un", 1));
    EXPECT_EQ(record("a"), form("a", "deux", 1));
    EXPECT_EQ(serverCopy("a"), form("a", "un", 1));
}

// An applied answer removes the operation, so it must bring a readable copy of the same record
// first. If these answers were accepted, the only trace of the user's unsent change would be lost.
TEST_F(VaultSyncTest, anAppliedAnswerWithoutItsRecordFailsAndWritesNothing)
{
    await(vault->save({ note("a", "un") }));
    const Json sent = op("a");
    const qint64 writes = vault->writes();
    Json unreadable = form("a", "un", 1);
    unreadable["data"] = 3;
    // No entity, the entity of another record, data that is not an object, and a status that is
    // not text.
    for (const Json &answer : { J(R"({"status": "applied"})"), applied(form("b", "un", 1)),
             applied(unreadable), J(R"({"status": 3})") }) {
        SCOPED_TRACE(answer.dump());
        EXPECT_THROW(await(vault->acknowledge(sent, answer)), FormatError);
    }
    EXPECT_EQ(vault->writes(), writes);
    EXPECT_EQ(op("a"), sent);
    EXPECT_FALSE(has(s("records"), s("b")));
}

// Each side changed another field since revision 2: the title locally, the text on the server. The
// join keeps "Titre" and takes "deux", then waits as a new operation on top of revision 3. The
// error and createdAt carry over, the remote goes, and "history" keeps both sides and the result.
TEST_F(VaultSyncTest, rebaseJoinsAConflictingNote)
{
    Entity base(s("a"), s("note"), s("u1"), s("h1"), J(R"({"title": "Note", "text": "un"})"),
        s("household"), 2);
    await(vault->merge(snapshotOf({ base.toJson() })));
    await(vault->save({ Entity(s("a"), s("note"), s("u1"), s("h1"),
        J(R"({"title": "Titre", "text": "un"})"), s("household"), 2) }));
    const Json remote = Entity(s("a"), s("note"), s("u1"), s("h1"),
        J(R"({"title": "Note", "text": "deux"})"), s("household"), 3)
                            .toJson();
    await(vault->acknowledge(op("a"), refused("conflict", remote)));
    const Json conflict = op("a");

    EXPECT_TRUE(await(vault->rebase(s("a"), mergeNotes)));
    const Json operation = op("a");
    EXPECT_EQ(operation["status"], "pending");
    EXPECT_NE(operation["opId"], conflict["opId"]);
    EXPECT_EQ(operation["baseRevision"], 3);
    EXPECT_EQ(operation["entity"]["revision"], 3);
    EXPECT_EQ(operation["entity"]["data"], J(R"({"title": "Titre", "text": "deux"})"));
    EXPECT_EQ(operation["base"], remote);
    EXPECT_FALSE(operation.contains("remote"));
    EXPECT_EQ(operation["error"], conflict["error"]);
    EXPECT_EQ(operation["createdAt"], conflict["createdAt"]);
    EXPECT_EQ(record("a"), operation["entity"]);
    const std::vector<Json> traces = vault->all(s("history"));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(
        keysOf(traces[0]), (std::vector<std::string> { "id", "local", "remote", "joined", "at" }));
    EXPECT_EQ(traces[0]["local"], conflict["entity"]);
    EXPECT_EQ(traces[0]["at"], "2026-05-28T20:26:40.000Z");
}

// When nothing can be joined, rebase returns false and leaves the operation as it was; when the
// joined record is invalid it throws. In neither case is a history entry written.
TEST_F(VaultSyncTest, rebaseLeavesWhatItCannotJoin)
{
    // Not a note: the merge declines and the conflict stays for the user.
    Json task = form("t", "x", 1);
    task["kind"] = "task";
    // Put straight into "ops" to get a conflict on a task without going through save and
    // acknowledge.
    await(vault->put(s("ops"), s("t"),
        Json { { "id", "t" }, { "opId", "o" }, { "baseRevision", 1 }, { "entity", task },
            { "status", "conflict" }, { "createdAt", 1 }, { "base", task }, { "remote", task },
            { "error", nullptr } }));
    const Json stored = op("t");
    EXPECT_FALSE(await(vault->rebase(s("t"), mergeNotes)));
    EXPECT_EQ(op("t"), stored);

    // Pending, or without a remote: nothing to join.
    await(vault->save({ note("p", "x") }));
    EXPECT_FALSE(await(vault->rebase(s("p"), mergeNotes)));
    refuse("r", "conflict", Json());
    EXPECT_FALSE(await(vault->rebase(s("r"), mergeNotes)));
    EXPECT_FALSE(await(vault->rebase(s("none"), mergeNotes)));

    // A joined note that fails validation fails the rebase and keeps the conflict.
    refuse("n", "conflict", form("n", "serveur", 4));
    const Json conflict = op("n");
    const NoteMerge invalid = [](const Json &, const Json &local, const Json &) {
        Json merged = local;
        // An empty title does not pass validation, so the merge function succeeds and the failure
        // comes from the check on its result.
        merged["data"]["title"] = "";
        return std::optional<Json>(merged);
    };
    EXPECT_THROW(await(vault->rebase(s("n"), invalid)), FormatError);
    EXPECT_EQ(op("n"), conflict);
    EXPECT_TRUE(vault->all(s("history")).empty());
}

// Where the record goes back to depends on the refusal: the remote given with it, else the last
// server copy, and for "forbidden" nothing at all. "c" therefore ends at revision 4, not 3, and
// "b" at 3. "d" takes the remote's deletion, and its file goes too.
TEST_F(VaultSyncTest, discardGoesBackToTheServersVersion)
{
    await(vault->merge(
        snapshotOf({ form("c", "serveur", 3), form("f", "serveur", 3), form("b", "serveur", 3) })));
    refuse("c", "conflict", form("c", "distant", 4));
    refuse("f", "forbidden", Json());
    refuse("b", "blocked", Json());
    refuse("d", "quota", form("d", "supprimé", 5, true));
    await(vault->putFile(s("d"), "octets"));
    await(vault->save({ note("p", "x") }));

    // The pending "p" and the unknown "none" are passed as well; both must be ignored without an
    // error, which is why four history entries are expected below.
    for (const char *id : { "c", "f", "b", "d", "p", "none" })
        await(vault->discard(s(id)));

    EXPECT_EQ(record("c"), form("c", "distant", 4)) << "the copy given with the refusal";
    EXPECT_EQ(record("b"), form("b", "serveur", 3)) << "else the last server copy";
    EXPECT_FALSE(record("f")) << "a forbidden change leaves the device, server copy or not";
    EXPECT_FALSE(serverCopy("f"));
    EXPECT_EQ(record("d"), form("d", "supprimé", 5, true));
    EXPECT_FALSE(has(s("files"), s("d")));
    EXPECT_FALSE(has(s("blobs"), s("d")));
    EXPECT_TRUE(has(s("ops"), s("p"))) << "a pending change cannot be discarded";
    for (const char *id : { "c", "f", "b", "d" })
        EXPECT_FALSE(has(s("ops"), s(id)));
    // The merge had stored "v1". With the version forgotten, the next snapshot cannot be skipped
    // as already known.
    EXPECT_FALSE(vault->snapshotVersion());
    const std::vector<Json> traces = vault->all(s("history"));
    ASSERT_EQ(traces.size(), 4u);
    // The second entry belongs to "f", the second id discarded.
    EXPECT_EQ(keysOf(traces[1]), (std::vector<std::string> { "id", "local", "discarded", "at" }));
    EXPECT_EQ(traces[1]["discarded"], "forbidden");
}

// Keeping mine puts the local text on top of the remote: "mine" goes from baseRevision 3 to 6 and
// waits under a new opId. Taking the server's drops the operation and stores the remote; with no
// remote and no server copy, as for "orphan", the record leaves the device.
TEST_F(VaultSyncTest, resolveKeepsMineOrTakesTheServers)
{
    // Gives the vault a snapshot version, so that its absence at the end shows that resolve
    // cleared it.
    await(vault->merge(snapshotOf({ form("a", "serveur", 3) })));
    refuse("mine", "conflict", form("mine", "distant", 6));
    refuse("theirs", "conflict", form("theirs", "distant", 6));
    refuse("orphan", "conflict", Json());
    refuse("deleted", "conflict", form("deleted", "distant", 6, true));
    await(vault->putFile(s("deleted"), "octets"));
    refuse("blocked", "blocked", Json());
    const Json mine = op("mine");

    await(vault->resolve(s("mine"), true));
    await(vault->resolve(s("theirs"), false));
    await(vault->resolve(s("orphan"), false));
    await(vault->resolve(s("deleted"), false));
    await(vault->resolve(s("blocked"), false));

    const Json kept = op("mine");
    EXPECT_EQ(kept["status"], "pending");
    EXPECT_EQ(kept["baseRevision"], 6);
    EXPECT_EQ(kept["entity"], form("mine", "local", 6));
    EXPECT_NE(kept["opId"], mine["opId"]);
    EXPECT_FALSE(kept.contains("remote"));
    EXPECT_EQ(kept["error"], mine["error"]);
    EXPECT_EQ(record("mine"), form("mine", "local", 6));

    EXPECT_FALSE(has(s("ops"), s("theirs")));
    EXPECT_EQ(record("theirs"), form("theirs", "distant", 6));
    EXPECT_FALSE(record("orphan"));
    EXPECT_EQ(record("deleted"), form("deleted", "distant", 6, true));
    EXPECT_FALSE(has(s("blobs"), s("deleted")));
    EXPECT_EQ(op("blocked")["status"], "blocked") << "only a conflict is resolved";
    EXPECT_FALSE(vault->snapshotVersion()) << "the next pass asks for everything";
    // One entry for each conflict settled; "blocked" leaves none.
    EXPECT_EQ(vault->all(s("history")).size(), 4u);
}

// The record was saved at revision 3, but with no copy on the server there is nothing at that
// revision to build on. It restarts at 0, as a new record does.
TEST_F(VaultSyncTest, keepingMineWithoutAServerCopyStartsFromRevisionZero)
{
    refuse("a", "conflict", Json());
    await(vault->resolve(s("a"), true));
    EXPECT_EQ(op("a")["baseRevision"], 0);
    EXPECT_EQ(op("a")["entity"]["revision"], 0);
}

} // namespace
} // namespace toravel::test
