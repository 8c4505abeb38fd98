/*
 * Drives `complete`, `postpone` and `restore` on task records held by a `RecordFixture`, then
 * checks both what the fixture now holds and which batches were saved. `complete` and `postpone`
 * take the task as the caller knows it plus the current moment, and give back an `Undo` that
 * `restore` takes to reverse the change. Records are read again through `find` after a call, while
 * the pointer from `add` serves as the snapshot of the earlier state. GoogleTest builds a new
 * fixture for each `TEST_F`, so saved batches are counted from zero in each one.
 */
#include "core/tasks.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using test::RecordFixture;

// Without a time zone argument, QDateTime takes these values as local time, so the calendar day
// passed in is the local day the tests expect.
QDateTime taskAt(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The expected ids are written out because devices that complete the same task separately must
// arrive at the same id. A change in how the id is derived would make one occurrence exist twice,
// even if each device stayed consistent with itself.
TEST(Tasks, NextOccurrenceIdIsTheSameOnEveryDevice)
{
    EXPECT_EQ(nextOccurrenceId(QStringLiteral("task-1"), QStringLiteral("2024-03-15")),
        QStringLiteral("c9b574e2-1a0f-5d42-9cd5-84aacf74b461"));
    EXPECT_EQ(nextOccurrenceId(QStringLiteral("t1"), QStringLiteral("2025-03-17")),
        QStringLiteral("e20d0228-d59d-598c-9922-a1c96e2a2ac3"));
}

class TasksTest : public ::testing::Test {
protected:
    TasksTest()
    {
        fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u2"), QStringLiteral("member"),
            QStringLiteral("Bruno"));
    }

    // The due date of 10 March puts the next weekly occurrence on 17 March, and Camille being
    // assigned makes Bruno next in the rotation. The data has no "done" key, which lets a test
    // tell a true undo from one that merely sets it to false.
    EntityPtr weekly()
    {
        return fixture.add(Entity(QStringLiteral("t1"), QStringLiteral("task"),
            QStringLiteral("u2"), QStringLiteral("h1"),
            { { "title", "Sortir les poubelles" }, { "date", "2025-03-10" }, { "repeat", "weekly" },
                { "assignee", "Camille" }, { "assigneeId", "u1" },
                { "rotation",
                    Json::parse(R"([{"name":"Camille","id":"u1"},{"name":"Bruno","id":"u2"}])") } },
            QStringLiteral("selected"), 7, false, { QStringLiteral("u1") },
            { QStringLiteral("u2") }, QStringLiteral("2025-03-01T08:00:00.000Z")));
    }

    QString nextId() const
    {
        return nextOccurrenceId(QStringLiteral("t1"), QStringLiteral("2025-03-17"));
    }

    RecordFixture fixture;
};

TEST_F(TasksTest, CompletingARepeatedTaskMakesTheNextOccurrenceForTheNextPerson)
{
    const EntityPtr task = weekly();
    // Completion comes a day late, on 11 March, yet the next date is still 17 March: the week is
    // counted from the due date, not from the day of completion.
    const Undo undo = test::await(complete(fixture, *task, taskAt(2025, 3, 11)));

    ASSERT_EQ(fixture.saved().size(), 1);
    const QList<Entity> &batch = fixture.saved()[0];
    ASSERT_EQ(batch.size(), 2);
    EXPECT_EQ(batch[0].id(), QStringLiteral("t1"));
    EXPECT_EQ(batch[0].data()["done"], true);

    const Entity &next = batch[1];
    // Starting from the original's JSON means that every field not changed below, such as sharing
    // and visibility, must carry over to the new occurrence.
    Json expected = task->toJson();
    expected["id"] = nextId().toStdString();
    expected["revision"] = 0;
    Json data = task->data();
    data["date"] = "2025-03-17";
    data["done"] = false;
    data["assignee"] = "Bruno";
    data.erase("assigneeId");
    data["assigneeId"] = "u2";
    expected["data"] = data;
    EXPECT_EQ(next.toJson(), expected);

    ASSERT_TRUE(undo.entity.has_value());
    EXPECT_EQ(undo.entity->toJson(), task->toJson());
    EXPECT_EQ(undo.created, QStringList { nextId() });

    // Undoing marks the created occurrence as deleted and keeps its record, so `find` still
    // returns it.
    test::await(restore(fixture, undo));
    EXPECT_EQ(fixture.find(QStringLiteral("t1"))->data(), task->data());
    EXPECT_TRUE(fixture.find(nextId())->deleted());
}

TEST_F(TasksTest, ASecondCompletionAddsNothing)
{
    const EntityPtr task = weekly();
    test::await(complete(fixture, *task, taskAt(2025, 3, 11)));

    // Another device completes the same occurrence: the next one is found, not made again.
    const Undo again = test::await(complete(fixture, *task, taskAt(2025, 3, 12)));
    ASSERT_EQ(fixture.saved().size(), 2);
    ASSERT_EQ(fixture.saved()[1].size(), 1);
    EXPECT_EQ(fixture.saved()[1][0].id(), QStringLiteral("t1"));
    EXPECT_TRUE(again.created.isEmpty());

    // The record now held is done: nothing is saved and the undo does nothing.
    const Undo none
        = test::await(complete(fixture, *fixture.find(QStringLiteral("t1")), taskAt(2025, 3, 12)));
    EXPECT_EQ(fixture.saved().size(), 2);
    EXPECT_FALSE(none.entity.has_value());
    test::await(restore(fixture, none));
    EXPECT_EQ(fixture.saved().size(), 2);
}

TEST_F(TasksTest, CompletingRevivesADeletedNextOccurrenceAndUndoDeletesItAgain)
{
    const EntityPtr task = weekly();
    // This deleted record already occupies the id that the completion will derive. It has to be
    // reused at its revision 4, with its old title replaced by that of the series, rather than
    // added as a new record at revision 0.
    fixture.add(Entity(nextId(), QStringLiteral("task"), QStringLiteral("u1"), QStringLiteral("h1"),
        { { "title", "Ancienne" }, { "date", "2025-03-17" } }, QStringLiteral("household"), 4,
        true));

    const Undo undo = test::await(complete(fixture, *task, taskAt(2025, 3, 11)));
    const EntityPtr revived = fixture.find(nextId());
    EXPECT_FALSE(revived->deleted());
    EXPECT_EQ(revived->revision(), 4);
    EXPECT_EQ(revived->text("title"), QStringLiteral("Sortir les poubelles"));
    EXPECT_EQ(revived->text("assignee"), QStringLiteral("Bruno"));
    EXPECT_EQ(undo.created, QStringList { nextId() });

    test::await(restore(fixture, undo));
    EXPECT_TRUE(fixture.find(nextId())->deleted());
    EXPECT_FALSE(fixture.find(QStringLiteral("t1"))->data().contains("done"));
    EXPECT_EQ(fixture.find(QStringLiteral("t1"))->revision(), 7);
}

TEST_F(TasksTest, AMonthlySeriesKeepsItsDayAndDropsThePlannedDate)
{
    // The task was planned for 31 January and moved to 3 February. The next date counts from the
    // planned day: one month after 31 January is cut to 28 February, as 2025 is not a leap year.
    // `repeatDay` keeps the 31, which the shortened date alone would lose.
    const EntityPtr task = fixture.add(QStringLiteral("task"), QStringLiteral("m1"),
        { { "title", "Loyer" }, { "date", "2025-02-03" }, { "planned", "2025-01-31" },
            { "repeat", "monthly" }, { "assignee", "Dora" } });
    test::await(complete(fixture, *task, taskAt(2025, 2, 3)));
    const Entity &next = fixture.saved()[0][1];
    EXPECT_EQ(next.id(), nextOccurrenceId(QStringLiteral("m1"), QStringLiteral("2025-02-28")));
    EXPECT_EQ(next.data(),
        (Json { { "title", "Loyer" }, { "date", "2025-02-28" }, { "repeat", "monthly" },
            { "assignee", "Dora" }, { "done", false }, { "repeatDay", 31 } }));
}

TEST_F(TasksTest, CompletingAOneOffTaskOnlyMarksItDone)
{
    const EntityPtr task = fixture.add(QStringLiteral("task"), QStringLiteral("o1"),
        { { "title", "Appeler le plombier" }, { "date", "2025-03-10" }, { "repeat", "none" } });
    const Undo undo = test::await(complete(fixture, *task, taskAt(2025, 3, 11)));
    ASSERT_EQ(fixture.saved().size(), 1);
    EXPECT_EQ(fixture.saved()[0].size(), 1);
    EXPECT_TRUE(undo.created.isEmpty());
    test::await(restore(fixture, undo));
    EXPECT_EQ(fixture.find(QStringLiteral("o1"))->data(), task->data());
}

TEST_F(TasksTest, CompletingWithAnUnreadableDateSavesNothing)
{
    const EntityPtr task = fixture.add(QStringLiteral("task"), QStringLiteral("b1"),
        { { "title", "Sans date" }, { "date", "bientôt" }, { "repeat", "weekly" } });
    // The exception comes out through `await`, and the empty list below shows that the task was
    // not marked done before its date was found unreadable.
    EXPECT_THROW(test::await(complete(fixture, *task, taskAt(2025, 3, 11))), FormatError);
    EXPECT_TRUE(fixture.saved().isEmpty());
}

TEST_F(TasksTest, PostponingASeriesKeepsTheFirstPlannedDate)
{
    const EntityPtr task = fixture.add(QStringLiteral("task"), QStringLiteral("m1"),
        { { "title", "Loyer" }, { "date", "2025-01-31" }, { "repeat", "monthly" } });
    const Undo first = test::await(postpone(fixture, *task, taskAt(2025, 2, 3, 23)));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->text("date"), QStringLiteral("2025-02-03"));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->text("planned"), QStringLiteral("2025-01-31"));

    // The second postponement starts from a record dated 3 February, but "planned" must stay at 31
    // January, or the series would drift with each delay.
    test::await(postpone(fixture, *fixture.find(QStringLiteral("m1")), taskAt(2025, 2, 5)));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->text("date"), QStringLiteral("2025-02-05"));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->text("planned"), QStringLiteral("2025-01-31"));

    // The first undo holds the state from before both postponements, so restoring it skips the
    // intermediate date and removes "planned" as well.
    test::await(restore(fixture, first));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->data(), task->data());

    // The day is the local one: half past eleven in the evening UTC is already the next day.
    test::await(postpone(fixture, *fixture.find(QStringLiteral("m1")),
        QDateTime(QDate(2025, 2, 3), QTime(23, 30), Qt::UTC)));
    EXPECT_EQ(fixture.find(QStringLiteral("m1"))->text("date"), QStringLiteral("2025-02-04"));
}

TEST_F(TasksTest, PostponingWithoutASeriesRhythmRecordsNoPlannedDate)
{
    // Neither rule records a planned date: one does not repeat, and the other is weekly with
    // `afterDone` set. Both passes use the id `p1` in the same fixture, and the trace tells which
    // rule failed.
    for (const Json &rule :
        { Json { { "repeat", "none" } }, Json { { "repeat", "weekly" }, { "afterDone", true } } }) {
        SCOPED_TRACE(rule.dump());
        Json data { { "title", "Vidange" }, { "date", "2025-01-31" } };
        data.update(rule);
        const EntityPtr task = fixture.add(QStringLiteral("task"), QStringLiteral("p1"), data);
        test::await(postpone(fixture, *task, taskAt(2025, 2, 3)));
        EXPECT_EQ(fixture.find(QStringLiteral("p1"))->text("date"), QStringLiteral("2025-02-03"));
        EXPECT_FALSE(fixture.find(QStringLiteral("p1"))->data().contains("planned"));
    }
}

TEST_F(TasksTest, ARefusedSaveLeavesEverythingAsItWas)
{
    const EntityPtr task = weekly();
    // Only `t1` is refused, so the next occurrence could have been saved on its own. Its absence
    // shows that the two records are stored together or not at all.
    fixture.setEditable([](const Entity &entity) { return entity.id() != QStringLiteral("t1"); });
    EXPECT_THROW(test::await(complete(fixture, *task, taskAt(2025, 3, 11))), StateError);
    EXPECT_EQ(fixture.find(nextId()), nullptr);
    EXPECT_EQ(fixture.find(QStringLiteral("t1"))->data(), task->data());
}

} // namespace
} // namespace toravel
