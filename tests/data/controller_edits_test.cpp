/*
 * Exercises the controller's saves, removals, maintenance records, document reads and discards,
 * checking both the records it then shows and what reached the vault. EditsTest builds it without
 * a server; ServerEditsTest adds one, so that saves start a sync pass and missing files can be
 * downloaded. Tests seed records with put and then call read, so that the controller knows them
 * before an edit. Refused edits are checked by their exact message and, where nothing may be
 * stored, by an unchanged count of vault writes.
 */
#include "data/orvo_controller.h"

#include "data/sync_engine.h"

#include "controller_fixture.h"

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

// Refusals are compared as whole strings, so new wording in the controller must be repeated here.
const QString readOnlyHousehold
    = u"Vous avez accès à ce foyer en lecture seule : demandez à son "
      u"administrateur de vous nommer membre pour ajouter des fiches."_s;
const QString notYours = u"Vous ne pouvez pas modifier cet élément."_s;
const QString neighbourReadOnly = u"Un élément associé est en lecture seule. Sa suppression "
                                  u"nécessite les droits de modification."_s;

// u1 is member of h1 (u2 its admin) and reader of h2.
class EditsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        build();
        put(record("h1", "household", {}, "u2"));
        put(record("h2", "household", {}, "u2"));
        members({ { "h1", "u1", "member" }, { "h1", "u2", "admin" }, { "h2", "u1", "reader" },
            { "h2", "u2", "admin" } });
        read();
    }

    // A removed record can still be found, with its deleted flag set. An unknown id gives false.
    bool isDeleted(const char *id) const { return find(id) && find(id)->deleted(); }
};

TEST_F(EditsTest, SaveWritesRereadsAndNotifies)
{
    // Reset here because the setup has already read once; only what the save causes is counted.
    changes = 0;
    await(controller->save(record("n1", "note", { { "title", "Courses" } })));
    ASSERT_TRUE(find("n1"));
    EXPECT_EQ(find("n1")->title(), u"Courses"_s);
    EXPECT_EQ(changes, 1);
    // The pending operation is part of the state read.
    ASSERT_EQ(controller->operations().size(), 1);
    EXPECT_EQ((*controller->operations().front())["id"], "n1");
}

TEST_F(EditsTest, AnEmptyListDoesNothing)
{
    const qint64 writes = vault().writes();
    changes = 0;
    await(controller->saveAll(QList<Entity> {}));
    EXPECT_EQ(vault().writes(), writes);
    EXPECT_EQ(changes, 0);
}

TEST_F(EditsTest, ANewDocumentIsSavedWithItsFileAndItsUploadPlanned)
{
    const QByteArray bytes = "%PDF-1.7 devis";
    const Entity document = documentFor("d1", bytes);
    const Entity note = record("n1", "note");
    const qint64 writes = vault().writes();
    await(controller->saveDocument({ document, note }, bytes));
    EXPECT_EQ(vault().writes(), writes + 1) << "the records and the file in one write";
    ASSERT_TRUE(find("d1") && find("n1"));
    EXPECT_EQ(vault().fileBytes(u"d1"_s), bytes);
    // The bytes belong to the document alone; the note saved along with it gets no file.
    EXPECT_FALSE(vault().fileBytes(u"n1"_s));
    EXPECT_TRUE(controller->localFiles().contains(u"d1"_s));
    EXPECT_TRUE(controller->uploads().contains("d1"));
    // There is no server in this fixture, so the bytes can only come from the device.
    EXPECT_EQ(await(controller->document(*find("d1"))), bytes);
}

TEST_F(EditsTest, RefusalsComeBeforeAnyWrite)
{
    // Owned by u1, but in h2 where u1 only reads: the role in the household outweighs ownership.
    put(record("mine-read-only", "note", {}, "u1", "private", "h2"));
    // Here u1 is a member of the household, yet the record is private to u2.
    put(record("theirs", "note", {}, "u2", "private", "h1"));
    read();
    // Taken after the seeding, so every refused row is measured against the same count.
    const qint64 writes = vault().writes();

    struct Row {
        const char *name;
        QList<Entity> entities;
        QString refusal;
    };
    // In the third row the copy names u1 as a writer and is still refused: rights are judged on
    // the record already held, not on what the edit claims. In the fourth, a valid record comes
    // before the refused one, so the whole list has to be checked before the first write.
    const Row rows[] = {
        { "a reader's own record", { find("mine-read-only")->copy() }, notYours },
        { "a new record where the user reads only",
            { record("new", "note", {}, "u1", "household", "h2") }, readOnlyHousehold },
        { "a copy granting itself rights",
            { find("theirs")->copy(
                { .visibility = u"household"_s, .writers = QStringList { u"u1"_s } }) },
            notYours },
        { "the second of three refused",
            { record("a", "note"), find("theirs")->copy(), record("c", "note") }, notYours },
        { "an invalid record", { record("bad", "note", { { "title", "" } }) },
            u"Indiquez un titre de 1 à 180 caractères."_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failureOf(controller->saveAll(row.entities)), row.refusal);
        EXPECT_EQ(vault().writes(), writes);
    }
    EXPECT_FALSE(find("a"));

    // The same new record in a household where the user is member, and a new household.
    await(controller->saveAll(
        { record("new", "note"), record("h3", "household", {}, "u1", "household", "", {}, 0) }));
    EXPECT_TRUE(find("new"));
    EXPECT_TRUE(find("h3"));
}

TEST_F(EditsTest, RemovingAHomeCascadesAndDetaches)
{
    put(record("home", "home"));
    put(record("panel", "panel", { { "homeId", "home" } }));
    // Its homeId points elsewhere; it is reached only through the panel, so removal has to follow
    // links more than one step deep.
    put(record("circuit", "circuit", { { "homeId", "other" }, { "panelId", "panel" } }));
    put(record("doc", "document",
        { { "homeId", "home" }, { "mime", "application/pdf" }, { "size", 3 },
            { "sha256", std::string(64, 'a') } }));
    put(record("event", "event", { { "parentId", "home" }, { "date", "2025-03-01" } }));
    // Linked to the circuit twice and to another home. It survives the removal but must lose both
    // links to the circuit.
    put(record("oven", "equipment",
        { { "homeId", "other" }, { "circuitId", "circuit" }, { "protectedBy", "circuit" } }));
    // Pointing at the home but not the user's to change: it keeps its link.
    put(record("their-doc", "document",
        { { "homeId", "home" }, { "mime", "application/pdf" }, { "size", 3 },
            { "sha256", std::string(64, 'b') } },
        "u2", "private"));
    read();

    // The panel and the circuit. The document, the event and the oven aren't counted, because they
    // are detached rather than removed.
    EXPECT_EQ(controller->dependents(*find("home")).size(), 2);
    await(controller->remove(*find("home")));

    for (const char *id : { "home", "panel", "circuit" }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(isDeleted(id));
    }
    for (const char *id : { "doc", "event", "oven", "their-doc" }) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(isDeleted(id));
    }
    // A detached link is taken out of the data altogether, not left as an empty value.
    EXPECT_FALSE(find("doc")->data().contains("homeId"));
    EXPECT_FALSE(find("event")->data().contains("parentId"));
    EXPECT_FALSE(find("oven")->data().contains("circuitId"));
    EXPECT_FALSE(find("oven")->data().contains("protectedBy"));
    EXPECT_EQ(find("oven")->text("homeId"), u"other"_s);
    EXPECT_EQ(find("their-doc")->text("homeId"), u"home"_s);
    // One write for all of it.
    EXPECT_EQ(controller->operations().size(), 6);
}

TEST_F(EditsTest, RemovingAManifoldDropsItsSupplyEntries)
{
    put(record("house", "home"));
    put(record("manifold", "plumbing",
        { { "homeId", "house" }, { "point", "manifold" }, { "water", "cold" } }));
    put(record("kept", "plumbing", { { "homeId", "house" }, { "point", "valve" } }));
    // Both entries name outlets of the manifold, so nothing will be left in this list.
    put(record("washer", "equipment",
        { { "homeId", "house" }, { "supplies", { "manifold/o1", "manifold/o2" } } }));
    // "manifolds/o1" begins with the same letters but names another id. The part before the slash
    // must match in full, so a plain prefix test would wrongly drop it.
    put(record("sink", "equipment",
        { { "homeId", "house" }, { "supplies", { "manifold/o1", "kept", "manifolds/o1" } } }));
    read();

    await(controller->remove(*find("manifold")));
    EXPECT_TRUE(isDeleted("manifold"));
    // A list left empty is removed with its key.
    EXPECT_FALSE(find("washer")->data().contains("supplies"));
    // The remaining entries keep their order.
    EXPECT_EQ(find("sink")->data()["supplies"], Json({ "kept", "manifolds/o1" }));
}

TEST_F(EditsTest, AReadOnlyNeighbourRefusesTheWholeRemoval)
{
    put(record("home", "home"));
    put(record("panel", "panel", { { "homeId", "home" } }));
    // A panel would have to be deleted with its home, and this one belongs to u2. That refuses
    // everything, whereas the foreign document in the cascade test was only to be detached and
    // simply kept its link.
    put(record("their-panel", "panel", { { "homeId", "home" } }, "u2", "private"));
    read();
    const qint64 writes = vault().writes();

    EXPECT_EQ(failureOf(controller->remove(*find("home"))), neighbourReadOnly);
    EXPECT_EQ(vault().writes(), writes);
    EXPECT_FALSE(isDeleted("home"));
    // The user's own panel could have been deleted, but it stays too: no part of a refused removal
    // is carried out.
    EXPECT_FALSE(isDeleted("panel"));
}

TEST_F(EditsTest, DependentsFollowChainsInJoiningOrder)
{
    // This task's parentId makes it a dependent of the vehicle, while the event in the cascade
    // test was only detached from its home.
    put(record("child", "task", { { "parentId", "vehicle" }, { "date", "2025-03-01" } }));
    put(record("vehicle", "vehicle", { { "homeId", "home" }, { "type", "Voiture" } }));
    put(record("home", "home"));
    // Its homeId matches, but it is already deleted and so isn't a dependent.
    put(record("gone", "task", { { "homeId", "home" } }).copy({ .deleted = true }));
    read();
    QStringList ids;
    for (const EntityPtr &record : controller->dependents(*find("home")))
        ids.append(record->id());
    // "child" is seen before "vehicle" joins, so it joins on the next walk.
    EXPECT_EQ(ids, (QStringList { u"vehicle"_s, u"child"_s }));
}

TEST_F(EditsTest, RecordMaintenanceStrikesOffOnlyTheLinesStillListed)
{
    put(record("rex", "pet",
        { { "species", "Chien" },
            { "todo",
                { { { "id", "a" }, { "label", "Vaccin" } }, { { "id", "b" }, { "label", "Puce" } },
                    { { "id", "c" }, { "label", "Tonte" } } } } }));
    read();
    // The intervention lists "a" and "b" but not "c", which sets it apart from the ids passed
    // below.
    const Entity visit = record("visit", "intervention",
        { { "parentId", "rex" }, { "date", "2025-03-01" },
            { "items",
                { { { "id", "a" }, { "label", "Vaccin" } },
                    { { "id", "b" }, { "label", "Puce" } } } } });

    // "c" was taken out of the intervention form: it stays to do.
    await(controller->recordMaintenance(u"rex"_s, visit, { u"a"_s, u"c"_s }));
    EXPECT_TRUE(find("visit"));
    const Json todo = find("rex")->data()["todo"];
    // Only "a" is struck off, being both passed and among the intervention's items. "b" is in the
    // items but wasn't passed; "c" was passed but isn't in the items.
    ASSERT_EQ(todo.size(), 2u);
    EXPECT_EQ(todo[0]["id"], "b");
    EXPECT_EQ(todo[1]["id"], "c");

    struct Row {
        const char *target;
        QString refusal;
    };
    // Still found by its id, but a deleted target can't take maintenance.
    put(record("gone", "pet", { { "species", "Chat" } }).copy({ .deleted = true }));
    put(record("house", "home"));
    put(record("someone", "person"));
    read();
    // The wording follows the type of the target, with a general form for a person. An id that
    // finds nothing gets the vehicle's wording.
    const Row rows[] = {
        { "gone", u"Cet animal ne peut plus être modifié."_s },
        { "house", u"Cette maison ne peut plus être modifiée."_s },
        { "someone", u"Cette fiche ne peut plus être modifiée."_s },
        { "missing", u"Ce véhicule ne peut plus être modifié."_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.target);
        // Linked to another record than the target: refused too.
        EXPECT_EQ(failureOf(controller->recordMaintenance(
                      QString::fromUtf8(row.target), visit, { u"a"_s })),
            row.refusal);
    }
}

// --- With the server ---------------------------------------------------------------------------

class ServerEditsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The flag adds the server that the tests below prepare and inspect.
        build(true);
        put(record("h1", "household"));
        members({ { "h1", "u1", "admin" } });
        read();
    }
};

TEST_F(ServerEditsTest, DocumentDownloadsChecksAndKeepsTheFile)
{
    const QByteArray bytes = "%PDF-1.7 facture";
    // Record and file are put on the server only, so the first call has to download.
    server->putRecord(documentFor("d1", bytes).toJson());
    server->putFile("d1", bytes);
    EXPECT_EQ(await(controller->document(documentFor("d1", bytes))), bytes);
    EXPECT_EQ(vault().fileBytes(u"d1"_s), bytes);
    EXPECT_TRUE(controller->localFiles().contains(u"d1"_s));

    // Now on the device: no further download.
    server->clearRequests();
    // The request log was cleared just before, so the check below sees only what this second call
    // sends.
    EXPECT_EQ(await(controller->document(documentFor("d1", bytes))), bytes);
    EXPECT_TRUE(server->requestsTo("files/d1").empty());
}

TEST_F(ServerEditsTest, ADamagedDownloadKeepsNothing)
{
    server->putRecord(documentFor("d2", "%PDF-1.7 tronqué").toJson());
    // Shorter than the bytes the record was made from, so its checksum can't match.
    server->putFile("d2", "%PDF-1.7 tronq");
    EXPECT_EQ(failureOf(controller->document(documentFor("d2", "%PDF-1.7 tronqué"))),
        u"Le fichier reçu est incomplet. Réessayez."_s);
    // The check comes before storing: a file that fails it leaves no trace that a later call could
    // take for a good copy.
    EXPECT_FALSE(vault().fileBytes(u"d2"_s));
    // Without "sha256" nothing ever matches.
    Entity unchecked = record("d2", "document");
    EXPECT_EQ(
        failureOf(controller->document(unchecked)), u"Le fichier reçu est incomplet. Réessayez."_s);
}

TEST_F(ServerEditsTest, SaveStartsAPassWithoutWaitingForIt)
{
    // A new record: revision 0.
    await(controller->save(record("n1", "note", {}, "u1", "household", "h1", {}, 0)));
    // The save returns once the local write is done, so the record's arrival has to be polled. On
    // a timeout the sync error is printed.
    ASSERT_TRUE(waitUntil([this] { return server->record("n1").has_value(); }))
        << controller->sync()->error().value_or(u"no error"_s).toStdString();
    ASSERT_TRUE(waitUntil([this] { return !controller->sync()->running(); }));
    // The server can hold the record before the device has taken in the answer. Waiting for the
    // pass to end and the queue to empty keeps the revision check from running too early.
    ASSERT_TRUE(waitUntil([this] { return controller->operations().isEmpty(); }));
    // It was saved with revision 0, so 1 shows that the server's answer reached the local record.
    EXPECT_EQ(find("n1")->revision(), 1);
}

TEST_F(ServerEditsTest, DiscardDropsTheLocalChange)
{
    // Set up before the save, because the save itself starts the pass that has to fail.
    server->failNext("sync", 400, Json { { "error", "Refusé." } });
    await(controller->save(record("n1", "note")));
    ASSERT_TRUE(waitUntil([this] { return !controller->sync()->running(); }));
    // The refused operation isn't dropped: it stays in the list as "blocked" until it is
    // discarded.
    ASSERT_TRUE(waitUntil([this] {
        return controller->operations().size() == 1
            && (*controller->operations().front())["status"] == "blocked";
    }));
    // Told apart without parsing: nothing waits, one is turned back.
    EXPECT_EQ(controller->waitingOperations(), 0);
    EXPECT_TRUE(controller->operationsTurnedBack());
    ASSERT_EQ(controller->turnedBackOperations().size(), 1);
    EXPECT_EQ((*controller->turnedBackOperations().front())["id"], "n1");
    // Takes the record's id, which is also the "id" the operation carries.
    await(controller->discard(u"n1"_s));
    EXPECT_TRUE(controller->operations().isEmpty());
}

TEST_F(EditsTest, ADocumentNotOnTheDeviceIsUnavailableWithoutAServer)
{
    // The record was never stored and has no file here, and without a server there is nowhere to
    // fetch one.
    EXPECT_EQ(failureOf(controller->document(record("d1", "document"))),
        u"Ce document n’est pas disponible sur cet appareil."_s);
}

} // namespace
} // namespace toravel::test
