/*
 * Exercises completing, postponing and restoring tasks through the controller. The fixture stores
 * a household with two members and a weekly chore, then reads them back; the tests compare the
 * visible entities, the queued operations and the Undo value that each action returns. The last
 * test starts from the base fixture instead, with a fake server and a second controller on its own
 * vault, so that two devices complete the same occurrence. Much of it leans on one rule: the id of
 * the next occurrence is derived, so that repeating a completion finds the same record again.
 */
#include "data/orvo_controller.h"

#include "core/tasks.h"
#include "data/sync_engine.h"

#include "controller_fixture.h"

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

QDateTime at(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// A weekly chore that Ana (u1) and Bruno (u2) take in turn, Ana first.
Json weeklyChore()
{
    // The rotation lists Ana before Bruno and Ana holds the task, so the occurrence after this one
    // must go to Bruno (u2).
    return Json { { "title", "Sortir les poubelles" }, { "date", "2025-03-10" },
        { "repeat", "weekly" }, { "assignee", "Ana" }, { "assigneeId", "u1" },
        { "rotation", Json::parse(R"([{"name":"Ana","id":"u1"},{"name":"Bruno","id":"u2"}])") } };
}

// The id every device derives for the occurrence after t1's of 2025-03-10.
QString nextOfT1()
{
    // The date is the planned day plus one week, 10 + 7 = 17 March, not a week after the day of
    // completion. The tests therefore expect this same id whether t1 is completed on the 11th or
    // the 12th.
    return nextOccurrenceId(u"t1"_s, u"2025-03-17"_s);
}

class TasksTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        build();
        put(record("h1", "household"));
        members({ { "h1", "u1", "admin" }, { "h1", "u2", "member" } });
        put(record("t1", "task", weeklyChore()));
        // Reading comes last, once the records are stored; a test that stores more records or
        // changes the roles calls read() again before it looks.
        read();
    }

    bool pendingFor(const QString &id) const
    {
        const QList<OperationPtr> &operations = controller->operations();
        return std::any_of(
            operations.cbegin(), operations.cend(), [&id](const OperationPtr &operation) {
                return (*operation)["id"] == id.toStdString();
            });
    }
};

TEST_F(TasksTest, CompletingMakesTheNextOccurrenceAndUndoTakesItBack)
{
    const QString nextId = nextOfT1();
    // Copied by value, since the record found after the completion holds other data and the undo
    // is compared with this earlier state.
    const Entity task = *find("t1");
    const Undo undo = await(controller->complete(task, at(2025, 3, 11)));

    EXPECT_EQ(find("t1")->data()["done"], true);
    const EntityPtr next = controller->find(nextId);
    ASSERT_TRUE(next);
    // Revision 0 means that no server has accepted the record yet; the two-device test sees
    // revision 1 on its occurrence after a sync.
    EXPECT_EQ(next->revision(), 0);
    EXPECT_EQ(next->data()["date"], "2025-03-17");
    EXPECT_EQ(next->data()["done"], false);
    EXPECT_EQ(next->data()["assignee"], "Bruno");
    EXPECT_EQ(next->data()["assigneeId"], "u2");
    EXPECT_TRUE(pendingFor(u"t1"_s));
    EXPECT_TRUE(pendingFor(nextId));
    EXPECT_EQ(undo.created, QStringList { nextId });

    await(controller->restore(undo));
    EXPECT_EQ(find("t1")->data(), task.data());
    // Undoing marks the occurrence as deleted and leaves it findable, which is what lets a later
    // completion bring it back under the same id.
    EXPECT_TRUE(controller->find(nextId)->deleted());

    // Completed again, the deleted next occurrence comes back rather than a second one.
    const qsizetype count = controller->entities().size();
    const Undo again = await(controller->complete(*find("t1"), at(2025, 3, 12)));
    // The count was taken while the occurrence was deleted, so an equal size shows both that
    // deleted records are counted and that none was added.
    EXPECT_EQ(controller->entities().size(), count);
    EXPECT_FALSE(controller->find(nextId)->deleted());
    EXPECT_EQ(controller->find(nextId)->data()["assignee"], "Bruno");
    EXPECT_EQ(again.created, QStringList { nextId });
}

TEST_F(TasksTest, CompletingADoneTaskChangesNothing)
{
    const Undo first = await(controller->complete(*find("t1"), at(2025, 3, 11)));
    ASSERT_FALSE(first.created.isEmpty());
    const qint64 writes = vault().writes();
    // The Undo of a completion that did nothing holds no entity. Restoring it must be harmless, so
    // the write count is compared only after both calls.
    const Undo undo = await(controller->complete(*find("t1"), at(2025, 3, 12)));
    EXPECT_FALSE(undo.entity);
    await(controller->restore(undo));
    EXPECT_EQ(vault().writes(), writes);
}

TEST_F(TasksTest, PostponingASeriesKeepsTheDayFirstPlannedUntilUndone)
{
    Json monthly = weeklyChore();
    monthly["repeat"] = "monthly";
    monthly["date"] = "2025-03-31";
    put(record("t2", "task", monthly));
    read();

    // At 23:00 on 2 April the task still moves to 2 April: the day given is the new date, and the
    // 31 March it was planned for goes into "planned". The second postponement moves the date
    // again but must not overwrite "planned".
    const Undo first = await(controller->postpone(*find("t2"), at(2025, 4, 2, 23)));
    EXPECT_EQ(find("t2")->data()["date"], "2025-04-02");
    EXPECT_EQ(find("t2")->data()["planned"], "2025-03-31");
    await(controller->postpone(*find("t2"), at(2025, 4, 5)));
    EXPECT_EQ(find("t2")->data()["date"], "2025-04-05");
    EXPECT_EQ(find("t2")->data()["planned"], "2025-03-31");

    // The first Undo is restored after two postponements, so it goes back past both. Comparing the
    // whole data also proves that "planned" is gone again.
    await(controller->restore(first));
    EXPECT_EQ(find("t2")->data(), monthly);
}

TEST_F(TasksTest, AReaderCannotComplete)
{
    members({ { "h1", "u1", "reader" }, { "h1", "u2", "admin" } });
    read();
    const QString nextId = nextOfT1();
    // The write count is taken after the roles are stored, so that it covers the refused
    // completion alone.
    const qint64 writes = vault().writes();
    EXPECT_EQ(failureOf(controller->complete(*find("t1"), at(2025, 3, 11))),
        u"Vous ne pouvez pas modifier cet élément."_s);
    EXPECT_EQ(vault().writes(), writes);
    EXPECT_FALSE(controller->find(nextId));
}

// --- Two devices ----------------------------------------------------------------------------

TEST_F(ControllerTest, ASecondDeviceCompletingTheSameTaskAddsNothing)
{
    // Nothing from TasksTest is set up here: t1 is put on the server and reaches both devices by
    // synchronising.
    build(true);
    const QString nextId = nextOfT1();
    server->addUser("u2", "Bruno");
    server->addMember("h1", "u2", "member");
    server->putRecord(record("t1", "task", weeklyChore()).toJson());
    await(controller->sync()->run().result());
    ASSERT_TRUE(find("t1"));

    // The other device of the same user, on a vault of its own.
    auto api = std::make_unique<NativeApi>(server->origin());
    api->setToken(QString::fromStdString(server->addSession("u1", "Portable")));
    auto otherVault
        = std::make_unique<Vault>(Database::open(filePath(u"other.sqlite"_s)), vaultCipher());
    await(otherVault->initialize());
    OrvoController other(
        std::move(otherVault), Json { { "id", "u1" }, { "name", "Ana" } }, std::move(api));
    await(other.sync()->run().result());
    ASSERT_TRUE(other.find(u"t1"_s));
    // What the other device's screen still shows.
    const Entity shown = *other.find(u"t1"_s);

    await(controller->complete(*find("t1"), at(2025, 3, 11)));
    ASSERT_TRUE(
        waitUntil([this, &nextId] { return server->record(nextId.toStdString()).has_value(); }));
    // The run started next must begin after the server has the occurrence, so a run already under
    // way is left to finish first.
    ASSERT_TRUE(waitUntil([&other] { return !other.sync()->running(); }));
    await(other.sync()->run().result());
    ASSERT_TRUE(other.find(nextId));

    const Undo undo = await(other.complete(shown, at(2025, 3, 11, 20)));
    EXPECT_TRUE(undo.created.isEmpty());
    const QList<OperationPtr> &operations = other.operations();
    EXPECT_FALSE(std::any_of(
        operations.cbegin(), operations.cend(), [&nextId](const OperationPtr &operation) {
            return (*operation)["id"] == nextId.toStdString();
        }));
    // Still at the revision the server gave to the first device's record: completing from the
    // outdated copy did not touch it.
    EXPECT_EQ(other.find(nextId)->revision(), 1);
    ASSERT_TRUE(waitUntil([&other] { return !other.sync()->running(); }));
    ASSERT_TRUE(waitUntil([this] { return !controller->sync()->running(); }));
}

} // namespace
} // namespace toravel::test
