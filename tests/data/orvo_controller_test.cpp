/*
 * Tests OrvoController over a vault: rows are written through the fixture, a read brings them into
 * the controller, and the test looks at what it then holds. The current household, the derived
 * values and the rights all follow from the records and memberships last read, so a row put into
 * the vault stays unseen until the next read. The counter named changes tells whether a read or a
 * choice gave notice. Every test calls build before anything else.
 */
#include "data/orvo_controller.h"

#include "data/sync_engine.h"

#include "controller_fixture.h"

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

// Keeps the order of the list, so comparing ids also checks the order of the records.
QStringList idsOf(const QList<EntityPtr> &records)
{
    QStringList ids;
    for (const EntityPtr &record : records)
        ids.append(record->id());
    return ids;
}

// --- Re-reading -----------------------------------------------------------------------------

TEST_F(ControllerTest, ReadsEveryBucketIntoItsField)
{
    build();
    put(record("h1", "household"));
    put(record("n1", "note"));
    // Marked deleted, not removed: the row stays in the vault and is read like the others.
    Entity gone = record("n2", "note").copy({ .deleted = true });
    put(gone);
    members({ { "h1", "u1", "admin" } });
    await(vault().put(u"meta"_s, u"todo"_s, Json { { "mine", true } }));
    // The file's bytes and its row in uploads are separate: the first fills localFiles, the second
    // uploads.
    await(vault().putFile(u"n1"_s, "bytes"));
    await(vault().put(u"uploads"_s, u"n1"_s, Json { { "id", "n1" } }));
    read();

    EXPECT_EQ(idsOf(controller->entities()), (QStringList { u"h1"_s, u"n1"_s, u"n2"_s }));
    EXPECT_EQ(controller->memberships().size(), 1);
    EXPECT_TRUE(controller->mine());
    EXPECT_EQ(controller->localFiles(), QSet<QString> { u"n1"_s });
    EXPECT_TRUE(controller->uploads().contains("n1"));
    // Nothing was chosen or remembered, so the first household becomes the current one.
    EXPECT_EQ(controller->householdId(), u"h1"_s);
    // One read covers several buckets but gives notice once, after which all the fields can be
    // used together.
    EXPECT_EQ(changes, 1);
    // find sees deleted records, list never does.
    ASSERT_TRUE(find("n2"));
    EXPECT_TRUE(find("n2")->deleted());
    EXPECT_EQ(idsOf(controller->list(u"note"_s)), QStringList { u"n1"_s });
    // An absent id is accepted and gives null, just as an unknown one does.
    EXPECT_EQ(controller->find(std::nullopt), nullptr);
    EXPECT_EQ(find("nobody"), nullptr);
}

TEST_F(ControllerTest, UnchangedRowsKeepTheirRecordAcrossReads)
{
    build();
    put(record("h1", "household"));
    put(record("a", "note"));
    put(record("b", "note"));
    read();
    // These pointers compare by address and not by content, so the equalities below mean that the
    // object itself was kept.
    const EntityPtr a = find("a");
    const EntityPtr b = find("b");

    put(record("b", "note", { { "title", "Autre" } }));
    read();
    EXPECT_EQ(find("a"), a); // the very same object: nothing re-parsed
    EXPECT_NE(find("b"), b);
    EXPECT_EQ(find("b")->title(), u"Autre"_s);

    // The rewrite of identical content is still a new payload, hence a new record.
    put(*find("a"));
    read();
    EXPECT_NE(find("a"), a);

    // A row gone from the middle: those after it are still recognised.
    put(record("c", "note"));
    read();
    const EntityPtr c = find("c");
    const EntityPtr b2 = find("b");
    // Removes the row itself, unlike a record marked deleted, which would still appear among the
    // entities.
    raw().prepare("DELETE FROM items WHERE bucket='records' AND id=?").bind(1, u"a"_s).run();
    read();
    // h1 stands before b, so the entities are not sorted by id.
    EXPECT_EQ(idsOf(controller->entities()), (QStringList { u"h1"_s, u"b"_s, u"c"_s }));
    EXPECT_EQ(find("b"), b2);
    EXPECT_EQ(find("c"), c);
}

TEST_F(ControllerTest, PendingOperationsAreKeptAcrossReadsAndAnEditGivesTheNewest)
{
    build();
    put(record("h1", "household"));
    read();
    // Looks an operation up by its own id, which is that of the saved record. Null means that
    // nothing waits under that id.
    const auto operationOf = [this](const char *id) -> OperationPtr {
        for (const OperationPtr &operation : controller->operations()) {
            if ((*operation)["id"] == id)
                return operation;
        }
        return nullptr;
    };
    // Reads the title from the entity inside the operation, not from the controller's record. It
    // dereferences the lookup unchecked, so the id must have a waiting operation.
    const auto titleSent = [&](const char *id) {
        return QString::fromStdString(
            (*operationOf(id))["entity"]["data"]["title"].get<std::string>());
    };
    await(controller->save(record("a", "note", { { "title", "Un" } })));
    await(controller->save(record("b", "note")));
    const OperationPtr b = operationOf("b");
    ASSERT_TRUE(b);

    // Edited twice: each read gives the newest version, and the other operation is the very
    // map read before.
    for (const char *title : { "Deux", "Trois" }) {
        SCOPED_TRACE(title);
        Entity edited = find("a")->copy({ .data = Json { { "title", title } } });
        // No read is called in this loop: save brings both the record and its operation up to date
        // by the time it ends.
        await(controller->save(std::move(edited)));
        EXPECT_EQ(titleSent("a"), QString::fromUtf8(title));
        EXPECT_EQ(find("a")->title(), QString::fromUtf8(title));
        EXPECT_EQ(operationOf("b"), b);
    }
    // Three saves of a and one of b leave two operations, since a later save of a record takes the
    // place of the one still waiting.
    EXPECT_EQ(controller->operations().size(), 2);
    EXPECT_EQ(controller->waitingOperations(), 2);
    EXPECT_FALSE(controller->operationsTurnedBack());

    // Changed by another connection, which no journal of this vault knows.
    raw().prepare("DELETE FROM items WHERE bucket='ops' AND id='a'").run();
    // The row went without the controller being told, so the read has to notice that a is gone
    // while still handing back the same object for b.
    read();
    EXPECT_FALSE(operationOf("a"));
    EXPECT_EQ(operationOf("b"), b);
}

TEST_F(ControllerTest, AStoredRecordOfUnexpectedShapeIsLeftOut)
{
    build();
    put(record("h1", "household"));
    put(record("ok", "note"));
    Json broken = record("bad", "note").toJson();
    // Still valid JSON, but not a whole number, and this one field is enough to make the record
    // unreadable.
    broken["revision"] = 2.5;
    putRaw("bad", broken);
    putRaw("worse", Json { { "id", 3 } });
    read();
    // The unreadable rows are skipped one by one, and the read neither fails nor loses the good
    // ones.
    EXPECT_EQ(idsOf(controller->entities()), (QStringList { u"h1"_s, u"ok"_s }));

    // Left out at every read until the server sends a readable copy.
    read();
    EXPECT_EQ(controller->entities().size(), 2);
    // The same id replaces the broken row, so the record appears at the next read.
    put(record("bad", "note"));
    read();
    EXPECT_TRUE(find("bad"));
}

TEST_F(ControllerTest, TheRefreshKeyReadsOnlyAfterAChange)
{
    build();
    put(record("h1", "household"));
    read();
    // The key begins with the vault's count of writes, so a commit alters it. The other two parts
    // are null here; a sync error also enters the key, as the next test shows.
    EXPECT_EQ(controller->readKey(), QString::number(vault().writes()) + u"|null|null"_s);
    EXPECT_EQ(changes, 1);

    // Unchanged key: the last read is handed back, nothing is read.
    await(controller->refresh().result());
    await(controller->refresh().result());
    EXPECT_EQ(changes, 1);

    // A commit changes the key.
    put(record("n1", "note"));
    await(controller->refresh().result());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(find("n1"));

    // A forced refresh always reads.
    read();
    EXPECT_EQ(changes, 3);
}

TEST_F(ControllerTest, ASyncErrorReadsEvenWithoutACommit)
{
    build(true);
    read();
    await(controller->sync()->run().result());
    ASSERT_FALSE(controller->sync()->error());
    // A pass that commits nothing and ends as the last one did reads nothing.
    await(controller->sync()->run().result());
    // Earlier passes have stored what there was to store, so the counts taken here can be compared
    // with those after one more pass.
    const int before = changes;
    const qint64 writes = vault().writes();
    await(controller->sync()->run().result());
    // A condition for the check that follows: had the pass committed something, a new read would
    // be right and the comparison would say nothing.
    ASSERT_EQ(vault().writes(), writes);
    EXPECT_EQ(changes, before);

    server->failNext("snapshot", 500, Json { { "error", "Panne du serveur." } });
    const int beforeError = changes;
    await(controller->sync()->run().result());
    ASSERT_TRUE(controller->sync()->error());
    // Asks only for a rise, not for an exact number of notices.
    EXPECT_GT(changes, beforeError);
    // The error text is part of the key, so an error makes it differ even when the count of writes
    // does not.
    EXPECT_TRUE(controller->readKey()->contains(*controller->sync()->error()));
}

TEST_F(ControllerTest, AReadFinishingAfterCloseAssignsNothing)
{
    build();
    put(record("h1", "household"));
    read();
    put(record("n1", "note"));

    // Occupies the vault's queue first, so the read started next is still waiting when the
    // shutdown begins. Starting these three in another order would no longer test a late read.
    QCoro::Task<void> held = vault().exclusive<void>([] { return holdQueue(); });
    SharedResult<void> reading = controller->refresh(true);
    // With no deferred write to run first, the shutdown marks the controller closed at once.
    SharedResult<void> closing = controller->shutdown();
    await(reading.result());
    await(std::move(held));
    await(closing.result());

    // n1 is in the vault, but the late read must drop its result and give no notice.
    EXPECT_FALSE(find("n1"));
    EXPECT_EQ(changes, 1);
    // Once closed nothing is read.
    await(controller->refresh(true).result());
    EXPECT_EQ(changes, 1);
}

// --- Households --------------------------------------------------------------------------------

TEST_F(ControllerTest, TheCurrentHouseholdStaysThenFallsBackToTheRememberedThenTheFirst)
{
    build();
    for (const char *id : { "h1", "h2", "h3" })
        put(record(id, "household"));
    // The note belongs to h2, so the list of notes reveals which household is current.
    put(record("n1", "note", {}, "u1", "household", "h2"));
    // The shown row of meta holds the remembered household. It wins over h1, which comes first.
    await(vault().put(u"meta"_s, u"shown"_s, Json { { "id", "h2" } }));
    read();
    EXPECT_EQ(controller->householdId(), u"h2"_s);
    EXPECT_EQ(idsOf(controller->list(u"note"_s)), QStringList { u"n1"_s });
    // Households are listed whichever one is current, unlike notes.
    EXPECT_EQ(controller->list(u"household"_s).size(), 3);

    // Chosen, shown at once, remembered only when the deferred writes run.
    changes = 0;
    // Choosing the same household twice gives notice twice but leaves a single deferred write.
    controller->selectHousehold(u"h3"_s);
    controller->selectHousehold(u"h3"_s);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(controller->list(u"note"_s).isEmpty());
    ASSERT_EQ(controller->deferredWrites().size(), 1u);
    EXPECT_EQ(vault().get(u"meta"_s, u"shown"_s)->at("id"), "h2");

    // The current one stays across reads while it exists.
    read();
    EXPECT_EQ(controller->householdId(), u"h3"_s);

    // Deleted by the server: the remembered one takes over, then the first.
    put(record("h3", "household").copy({ .deleted = true }));
    read();
    // The deferred write for h3 has not run, so the vault still names h2. Once h2 is deleted too,
    // the remembered id no longer helps and h1 is taken as the first left.
    EXPECT_EQ(controller->householdId(), u"h2"_s);
    put(record("h2", "household").copy({ .deleted = true }));
    read();
    EXPECT_EQ(controller->householdId(), u"h1"_s);
    put(record("h1", "household").copy({ .deleted = true }));
    read();
    EXPECT_FALSE(controller->householdId());
    // n1 is still stored and not deleted, but without a current household no note is listed.
    EXPECT_TRUE(controller->list(u"note"_s).isEmpty());
    EXPECT_TRUE(controller->list(u"household"_s).isEmpty());
}

// What a screen derives from the records is made once, and again only when the records read
// are new or another household is shown: never left over from records no longer there.
TEST_F(ControllerTest, WhatIsDerivedIsKeptUntilTheRecordsOrTheHouseholdChange)
{
    build();
    for (const char *id : { "h1", "h2" })
        put(record(id, "household"));
    put(record("n1", "note", {}, "u1", "household", "h1"));
    put(record("n2", "note", {}, "u1", "household", "h2"));
    put(record("n3", "note", {}, "u1", "household", "h2"));
    await(vault().put(u"meta"_s, u"shown"_s, Json { { "id", "h1" } }));
    read();
    int made = 0;
    // Counts how often the value is really computed. The maker runs only when derivedOf has
    // nothing current under this name, so made stays put while a kept value is handed out.
    const auto notes = [&] {
        return *derivedOf<qsizetype>(*controller, u"notes"_s, [&] {
            ++made;
            return std::make_shared<const qsizetype>(controller->list(u"note"_s).size());
        });
    };
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(made, 1);

    put(record("n4", "note", {}, "u1", "household", "h1"));
    read();
    // n1 and n4 are now in h1, and the newly read records force a second computation.
    EXPECT_EQ(notes(), 2);
    EXPECT_EQ(made, 2);

    controller->selectHousehold(u"h2"_s);
    // h2 holds n2 and n3, so the value is 2 as before, and only the counter proves that it was not
    // carried over from h1.
    EXPECT_EQ(notes(), 2);
    EXPECT_EQ(made, 3);
    put(record("n2", "note", {}, "u1", "household", "h2").copy({ .deleted = true }));
    read();
    // n2 is now deleted, which leaves n3 alone.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(made, 4);
}

TEST_F(ControllerTest, TheRememberedHouseholdIsWrittenOnceByTheDeferredWrite)
{
    build();
    put(record("h1", "household"));
    put(record("h2", "household"));
    read();
    controller->selectHousehold(u"h2"_s);
    // Held in a local because running the write removes its entry from the controller, as the
    // empty list afterwards shows.
    const auto writes = controller->deferredWrites();
    ASSERT_EQ(writes.size(), 1u);
    await(writes.front().second());
    EXPECT_TRUE(controller->deferredWrites().empty());
    EXPECT_EQ(vault().get(u"meta"_s, u"shown"_s)->at("id"), "h2");

    // The next opening shows it first.
    controller.reset();
    // The first controller is gone, so h2 can only come from the stored row. Without it, h1 would
    // be shown.
    build();
    read();
    EXPECT_EQ(controller->householdId(), u"h2"_s);
}

TEST_F(ControllerTest, ShowMineOnlyNotifiesThenStores)
{
    build();
    read();
    changes = 0;
    await(controller->showMineOnly(true));
    EXPECT_TRUE(controller->mine());
    EXPECT_EQ(changes, 1);
    // A read fills the flag from the vault again, so it stays true only if it was really stored.
    read();
    EXPECT_TRUE(controller->mine());
}

TEST_F(ControllerTest, MembershipHelpers)
{
    build();
    for (const char *id : { "h1", "h2", "h3", "h4" })
        put(record(id, "household"));
    // u1 has two rows in h3, member before admin, and none in h4.
    members({ { "h1", "u1", "admin" }, { "h2", "u1", "reader" }, { "h2", "u2", "admin" },
        { "h3", "u1", "member" }, { "h3", "u1", "admin" } });
    read();

    // The current household is h1 by default, and these two helpers answer for the current one.
    EXPECT_TRUE(controller->isAdmin());
    EXPECT_FALSE(controller->reader());
    // The first membership found decides.
    EXPECT_EQ(controller->roleIn(u"h3"_s), u"member"_s);
    EXPECT_EQ(controller->roleIn(u"h2"_s, u"u2"_s), u"admin"_s);
    EXPECT_FALSE(controller->roleIn(u"h4"_s));
    EXPECT_FALSE(controller->roleIn(std::nullopt));
    // h2 is missing because u2 belongs to it as well. h3 counts although it has two rows, both
    // being u1's, and so does h4, which has none.
    EXPECT_EQ(idsOf(controller->householdsAlone()), (QStringList { u"h1"_s, u"h3"_s, u"h4"_s }));

    controller->selectHousehold(u"h2"_s);
    EXPECT_TRUE(controller->reader());
    EXPECT_FALSE(controller->isAdmin());
    controller->selectHousehold(std::nullopt);
    // Without a current household there is no role, so this turns false although u1 is still a
    // reader in h2.
    EXPECT_FALSE(controller->reader());
    EXPECT_EQ(controller->name(), u"Ana"_s);

    // This user has an id but no name, so a fallback text is given.
    OrvoController anonymous(open(), Json { { "id", "u9" } });
    EXPECT_EQ(anonymous.name(), u"Vous"_s);
}

// --- Rights
// ---------------------------------------------------------------------------------------

TEST_F(ControllerTest, TheRightsTable)
{
    build();
    members({ { "h1", "u1", "member" }, { "h1", "u2", "admin" }, { "h1", "u3", "reader" },
        { "h1", "u4", "member" } });
    // The memberships must be read before any right is asked, since editable decides from them.
    // The entities in the table are passed in directly and need not be stored.
    read();

    struct Row {
        const char *name;
        Entity entity;
        const char *user;
        bool editable;
    };
    // A reader is refused whatever else speaks for him, be it owning the record or being listed as
    // writer. A household is its creator's until accepted, which the last argument 0 or 1 tells
    // apart, and its admins' afterwards. Another record is open to its owner, to the writers it
    // names and, when shared with the household, to members such as u4. Being admin opens no
    // private record.
    const Row rows[] = {
        { "new household of its creator, before any membership",
            record("hn", "household", {}, "u5", "household", "", {}, 0), "u5", true },
        { "accepted household, its creator no longer decides",
            record("h1", "household", {}, "u1", "household", "", {}, 1), "u1", false },
        { "accepted household, its admin", record("h1", "household", {}, "u1"), "u2", true },
        { "a reader's own record", record("r", "note", {}, "u3"), "u3", false },
        { "a reader listed as writer", record("r", "note", {}, "u1", "private", "h1", { u"u3"_s }),
            "u3", false },
        { "an owner's private record", record("p", "note", {}, "u1", "private"), "u1", true },
        { "a record shared with the household, another member", record("s", "note", {}, "u1"), "u4",
            true },
        { "a record shared with the household, no membership", record("s", "note", {}, "u1"), "u9",
            false },
        { "another member's private record", record("p", "note", {}, "u1", "private"), "u4",
            false },
        { "another member's selected record naming him writer",
            record("p", "note", {}, "u1", "selected", "h1", { u"u4"_s }), "u4", true },
        { "an admin has no extra right", record("p", "note", {}, "u1", "private"), "u2", false },
        { "readers play no part",
            record("p", "note", {}, "u1", "private").copy({ .readers = QStringList { u"u4"_s } }),
            "u4", false },
    };
    // The user is passed explicitly, so one controller can answer for all the users in the table.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(controller->editable(row.entity, QString::fromUtf8(row.user)), row.editable);
    }
    // The signed-in user by default.
    EXPECT_TRUE(controller->editable(record("p", "note", {}, "u1", "private")));
}

} // namespace
} // namespace toravel::test
