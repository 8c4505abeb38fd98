#include "core/data_values.h"
#include "support/record_fixture.h"
#include "ui/today/due_list.h"

#include <gtest/gtest.h>

namespace toravel::today_tab {
namespace {

using namespace Qt::StringLiterals;
using toravel::test::RecordFixture;

// A Thursday, the 10th of a month of 31 days.
const QDate dueThursday(2025, 7, 10);

QString dueTitleOf(const DueItem &item)
{
    return item.todo ? item.todo->title() : titleText(*item.event);
}

QStringList dueTitles(const DueList &list, Moment moment)
{
    QStringList result;
    for (const DueItem &item : list.group(moment))
        result.append(dueTitleOf(item));
    return result;
}

TEST(MomentOf, SortsEachKindOfToDoByItsDate)
{
    RecordFixture source;
    const EntityPtr car = source.add(u"vehicle"_s, u"car"_s, { { "title", "Clio" } });
    const EntityPtr task = source.add(u"task"_s, u"t"_s, { { "title", "Rappel" } });
    const EntityPtr plant = source.add(u"plant"_s, u"p"_s, { { "title", "Rosier" } });
    const auto upkeep = [&](QDate due) {
        return Todo::ofUpkeep(car, Json { { "id", "l" }, { "label", "Pneus" } }, due);
    };
    struct Case {
        QDate today;
        Todo todo;
        std::optional<Moment> moment;
    };
    const QDate december(2025, 12, 10);
    const QDate leapFebruary(2024, 2, 10);
    const std::vector<Case> cases {
        { dueThursday, upkeep(dueThursday.addDays(-1)), Moment::late },
        { dueThursday, upkeep(dueThursday), Moment::today },
        { dueThursday, upkeep(QDate(2025, 7, 11)), Moment::week },
        { dueThursday, upkeep(QDate(2025, 7, 17)), Moment::week },
        { dueThursday, upkeep(QDate(2025, 7, 18)), Moment::month },
        { dueThursday, upkeep(QDate(2025, 7, 25)), Moment::month },
        { dueThursday, upkeep(QDate(2025, 7, 31)), Moment::month },
        { dueThursday, upkeep(QDate(2025, 8, 1)), Moment::later },
        // The cut at the end of December falls in the next year; February's on the 29th.
        { december, upkeep(QDate(2025, 12, 31)), Moment::month },
        { december, upkeep(QDate(2026, 1, 1)), Moment::later },
        { leapFebruary, upkeep(QDate(2024, 2, 29)), Moment::month },
        { leapFebruary, upkeep(QDate(2024, 3, 1)), Moment::later },
        // A plain task a week away is shown; one more day and it is not.
        { dueThursday,
            Todo::ofTask(source.add(
                u"task"_s, u"t7"_s, { { "title", "Rappel" }, { "date", "2025-07-17" } })),
            Moment::week },
        { dueThursday,
            Todo::ofTask(source.add(
                u"task"_s, u"t8"_s, { { "title", "Rappel" }, { "date", "2025-07-18" } })),
            std::nullopt },
        // A plant's care belongs to the month, whatever its date.
        { dueThursday, Todo::ofCare(plant, u"water"_s, QDate(2025, 7, 1)), Moment::month },
        { dueThursday, Todo::ofCare(plant, u"water"_s, QDate(2025, 9, 1)), Moment::month },
        // A deadline a week and a day away is still shown, in the month.
        { dueThursday, Todo::ofDeadline({ car, DeadlineType::inspection, QDate(2025, 7, 18), {} }),
            Moment::month },
    };
    Q_UNUSED(task);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.today.toString(Qt::ISODate).toStdString() + " → "
            + item.todo.date().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(momentOf(source, item.todo, item.today), item.moment);
    }
}

TEST(MomentOf, ALineWhoseCounterIsReachedIsLateWhateverItsDate)
{
    RecordFixture source;
    const EntityPtr car
        = source.add(u"vehicle"_s, u"car"_s, { { "title", "Clio" }, { "counter", 120000 } });
    const Json reached { { "id", "l" }, { "label", "Courroie" }, { "counter", "120000" },
        { "date", "2025-09-01" } };
    const Json ahead { { "id", "m" }, { "label", "Pneus" }, { "counter", "120400" },
        { "date", "2025-09-01" } };
    EXPECT_EQ(momentOf(source, Todo::ofUpkeep(car, reached, QDate(2025, 9, 1)), dueThursday),
        Moment::late);
    EXPECT_EQ(momentOf(source, Todo::ofUpkeep(car, ahead, QDate(2025, 9, 1)), dueThursday),
        Moment::later);
    // The reading the household's list made comes with its to-do and is not made again.
    EXPECT_EQ(
        momentOf(source, Todo::ofUpkeep(car, ahead, QDate(2025, 9, 1), CounterReading { 120400 }),
            dueThursday),
        Moment::late);
    EXPECT_EQ(
        momentOf(source, Todo::ofUpkeep(car, reached, QDate(2025, 9, 1), CounterReading { 119000 }),
            dueThursday),
        Moment::later);
}

// A household on the 10th: tasks, events, upkeep lines due by date or by counter, a plant.
class DueListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
        source.add(u"vehicle"_s, u"car"_s,
            { { "title", "Clio" }, { "counter", 100000 },
                { "todo",
                    Json::array({
                        Json { { "id", "a" }, { "label", "Pneus" }, { "date", "2025-07-25" },
                            { "counter", "100400" } },
                        Json { { "id", "b" }, { "label", "Vidange" }, { "date", "2025-08-01" },
                            { "counter", "100300" } },
                        Json {
                            { "id", "c" }, { "label", "Essuie-glaces" }, { "date", "2025-07-17" } },
                        Json { { "id", "d" }, { "label", "Courroie" }, { "date", "2025-09-01" },
                            { "counter", "99000" }, { "assignee", "Paul" },
                            { "assigneeId", "u2" } },
                    }) } });
        task(u"Impôts"_s, u"2025-07-09"_s);
        task(u"Pharmacie"_s, u"2025-07-10"_s, u"08:30"_s);
        task(u"Poubelles"_s, u"2025-07-10"_s);
        task(u"Banque"_s, u"2025-07-18"_s);
        task(u"Dentiste de Paul"_s, u"2025-07-12"_s, {}, u"Paul"_s);
        event(u"Réunion"_s, u"2025-07-10"_s);
        event(u"Yoga"_s, u"2025-07-10"_s, u"07:00"_s);
        event(u"Piscine"_s, u"2025-07-11"_s, u"09:00"_s);
        event(u"Anniversaire"_s, u"2025-07-12"_s);
        source.add(u"plant"_s, u"rose"_s,
            { { "title", "Rosier" }, { "care", Json { { "water", Json::array({ 7 }) } } } });
    }

    void task(const QString &title, const QString &date, const QString &time = {},
        const QString &assignee = {})
    {
        Json data { { "title", title.toStdString() }, { "date", date.toStdString() } };
        if (!time.isEmpty())
            data["time"] = time.toStdString();
        if (!assignee.isEmpty()) {
            data["assignee"] = assignee.toStdString();
            data["assigneeId"] = "u2";
        }
        source.add(u"task"_s, u"task-"_s + title, std::move(data));
    }

    void event(const QString &title, const QString &date, const QString &time = {})
    {
        Json data { { "title", title.toStdString() }, { "date", date.toStdString() } };
        if (!time.isEmpty())
            data["time"] = time.toStdString();
        source.add(u"event"_s, u"event-"_s + title, std::move(data));
    }

    RecordFixture source;
};

TEST_F(DueListTest, GroupsAndOrdersOnTheTenth)
{
    const DueList list = dueList(source, dueThursday);
    EXPECT_EQ(dueTitles(list, Moment::late), (QStringList { u"Impôts"_s, u"Courroie · Clio"_s }));
    // Within the day: the untimed task, the untimed event, then the timed ones by time.
    EXPECT_EQ(dueTitles(list, Moment::today),
        (QStringList { u"Poubelles"_s, u"Réunion"_s, u"Yoga"_s, u"Pharmacie"_s }));
    // Tomorrow's event, not the one after; the task a week and a day away is left out.
    EXPECT_EQ(dueTitles(list, Moment::week),
        (QStringList { u"Piscine"_s, u"Dentiste de Paul"_s, u"Essuie-glaces · Clio"_s }));
    // The care is keyed by the start of its period, the first of the month.
    EXPECT_EQ(
        dueTitles(list, Moment::month), (QStringList { u"Arroser · Rosier"_s, u"Pneus · Clio"_s }));
    EXPECT_EQ(dueTitles(list, Moment::later), (QStringList { u"Vidange · Clio"_s }));
    // The occurrence of the recurring event is dated on its day.
    EXPECT_EQ(list.group(Moment::week).front().event->text("date"), u"2025-07-11"_s);
    EXPECT_EQ(list.others, 2);
}

// The year 0 is a date the text allows and the calendar cannot hold: such a task, or an upkeep
// line so dated, has no day to be shown on, and nothing overflows ordering it.
TEST_F(DueListTest, LeavesOutDatesTheCalendarCannotHold)
{
    task(u"Année zéro"_s, u"0000-01-01"_s, u"23:59"_s);
    task(u"Avant-hier de l’an zéro"_s, u"0000-12-31"_s);
    source.add(u"vehicle"_s, u"old"_s,
        { { "title", "Vieille" },
            { "todo",
                Json::array({ Json {
                    { "id", "z" }, { "label", "Révision" }, { "date", "0000-02-29" } } }) } });
    const DueList list = dueList(source, dueThursday);
    EXPECT_EQ(dueTitles(list, Moment::late), (QStringList { u"Impôts"_s, u"Courroie · Clio"_s }));
    EXPECT_EQ(dueTitles(list, Moment::today),
        (QStringList { u"Poubelles"_s, u"Réunion"_s, u"Yoga"_s, u"Pharmacie"_s }));
}

TEST_F(DueListTest, MineLeavesOutOthersToDosButCountsThem)
{
    source.setMine(true);
    const DueList list = dueList(source, dueThursday);
    EXPECT_EQ(list.others, 2);
    EXPECT_EQ(dueTitles(list, Moment::late), (QStringList { u"Impôts"_s }));
    EXPECT_EQ(
        dueTitles(list, Moment::week), (QStringList { u"Piscine"_s, u"Essuie-glaces · Clio"_s }));
}

TEST(DueListEmpty, SaysWhyNothingShows)
{
    RecordFixture source;
    source.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    source.add(u"task"_s, u"t"_s,
        { { "title", "Courses" }, { "date", "2025-07-11" }, { "assignee", "Paul" },
            { "assigneeId", "u2" } });
    source.setMine(true);
    const DueList list = dueList(source, dueThursday);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.others, 1);
    EXPECT_EQ(emptyText(true, 1),
        u"Rien pour vous cette semaine. Une tâche revient à un autre membre du foyer."_s);
    EXPECT_EQ(emptyText(true, 3),
        u"Rien pour vous cette semaine. 3 tâches reviennent à d’autres membres du foyer."_s);
    EXPECT_EQ(emptyText(false, 3), u"Rien à faire cette semaine."_s);
    EXPECT_EQ(emptyText(true, 0), u"Rien à faire cette semaine."_s);
}

} // namespace
} // namespace toravel::today_tab
