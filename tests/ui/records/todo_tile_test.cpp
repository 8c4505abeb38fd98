#include "ui/records/todo_tile.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/todos.h"
#include "records_fixture.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/record_helpers.h"
#include "ui/components/controls.h"
#include "ui/records/task_actions.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

using toravel::test::day;

// Puts label and ISO date of each choice in one string, so a single comparison checks the wording,
// the dates, the order and the number of choices.
QString choicesText(const QList<QPair<QString, QDate>> &choices)
{
    QStringList lines;
    for (const auto &[label, date] : choices)
        lines.append(label + u' ' + isoDate(date));
    return lines.join(u", "_s);
}

// The first argument is the present day and the second the day of the task. They differ in the
// Wednesday case alone: tomorrow the 12th and Saturday the 14th do not come after the task's 14th,
// which leaves Monday the 16th.
TEST(PostponeChoices, OnAFridayASundayAndForATaskAlreadyLater)
{
    // Friday: the weekend falls on tomorrow and is dropped.
    EXPECT_EQ(choicesText(postponeChoices(day("2025-06-13"), day("2025-06-13"))),
        u"Demain 2025-06-14, La semaine prochaine 2025-06-16"_s);
    // Sunday: tomorrow is next week's Monday; the next weekend comes six days later.
    EXPECT_EQ(choicesText(postponeChoices(day("2025-06-15"), day("2025-06-15"))),
        u"Demain 2025-06-16, Le week-end prochain 2025-06-21"_s);
    // Wednesday, a task of Saturday: only what comes after Saturday.
    EXPECT_EQ(choicesText(postponeChoices(day("2025-06-11"), day("2025-06-14"))),
        u"La semaine prochaine 2025-06-16"_s);
    // Monday: all three, by date.
    EXPECT_EQ(choicesText(postponeChoices(day("2025-06-09"), day("2025-06-09"))),
        u"Demain 2025-06-10, Ce week-end 2025-06-14, La semaine prochaine 2025-06-16"_s);
}

TEST(DeadlineWhen, EveryWording)
{
    const QDate today = day("2025-06-13");
    // This one has a purchase date and the next has none. It is used for a service that is due
    // although no earlier service is given.
    const EntityPtr bought = Entity::share(Entity(u"b"_s, u"equipment"_s, u"u"_s, u"h"_s,
        Json { { "title", "Chaudière" }, { "purchased", "2020-01-01" } }, u"private"_s));
    const EntityPtr plain = Entity::share(Entity(
        u"p"_s, u"equipment"_s, u"u"_s, u"h"_s, Json { { "title", "Chaudière" } }, u"private"_s));
    // The field in is a number of days from today, negative for the past, and last is the day of
    // the last service, empty when there is none. For example 90 days after 13 June is 11
    // September, and -1 is 12 June.
    struct Case {
        DeadlineType type;
        qint64 in;
        EntityPtr entity;
        std::optional<QDate> last;
        QString expected;
    };
    // The cases sit on the edges of the wording: 0 reads as today, 1 takes the singular "jour" and
    // 2 the plural, 90 days are told in months, and -1 turns to the past. The inspection 200 days
    // ahead gives its date without a distance.
    const QList<Case> cases {
        { DeadlineType::expiry, 90, plain, {}, u"Valable jusqu’au 11 septembre · dans 3 mois"_s },
        { DeadlineType::expiry, 1, plain, {}, u"Valable jusqu’au 14 juin · dans 1 jour"_s },
        { DeadlineType::expiry, 2, plain, {}, u"Valable jusqu’au 15 juin · dans 2 jours"_s },
        { DeadlineType::expiry, 0, plain, {}, u"Expire aujourd’hui"_s },
        { DeadlineType::expiry, -1, plain, {}, u"Expiré depuis le 12 juin"_s },
        { DeadlineType::warranty, 0, plain, {}, u"Se termine aujourd’hui"_s },
        { DeadlineType::warranty, 5, plain, {}, u"Jusqu’au 18 juin · dans 5 jours"_s },
        { DeadlineType::service, 0, plain, {}, u"Aucun entretien noté"_s },
        { DeadlineType::service, -3, bought, {}, u"À faire depuis le 10 juin"_s },
        { DeadlineType::service, -3, plain, day("2024-06-10"),
            u"En retard depuis le 10 juin · dernier le 10 juin 2024"_s },
        { DeadlineType::inspection, 200, plain, {}, u"Avant le 30 décembre"_s },
    };
    for (const Case &c : cases) {
        const Deadline deadline { c.entity, c.type, today.addDays(c.in), c.last };
        EXPECT_EQ(deadlineWhen(deadline, today), c.expected) << c.expected.toStdString();
    }
}

// Saves tasks, shows a tile for a record and finds the button of the message area.
class TodoRows : public RecordsTest {
protected:
    // The extra fields are merged last, so a key in more that is also set here replaces the title
    // or the date.
    EntityPtr task(const char *title, const char *date, Json more = Json::object())
    {
        Json data { { "title", title }, { "date", date } };
        data.update(more);
        return saved(u"task"_s, data);
    }
    // The page owns the tile, so a tile stays until the page goes or a test deletes it; a later
    // one is raised above it. It shows the record it was given, so after a change the tests build
    // a new one from controller->find().
    TodoTile *row(const EntityPtr &record)
    {
        // At the top of the page, at its width, over what the page shows there.
        auto *tile = new TodoTile(context(), Todo::ofTask(record), true, page());
        tile->setGeometry(0, 0, page()->width(), tile->sizeHint().height());
        tile->show();
        tile->raise();
        return tile;
    }
    // Looked up anew at each call, and null when the message area holds no button. It has to be
    // called while the message with its action is there.
    QPushButton *messageAction() const
    {
        return Messenger::of(window.get())->findChild<QPushButton *>();
    }
};

TEST_F(TodoRows, LateInRedReadOnlyWithoutButtonsDeadlinesWithout)
{
    // With the 13th as the present day, a task of the 12th is late and one of the 13th is not yet.
    TodoTile *yesterday = row(task("Sortir les poubelles", "2025-06-12"));
    TodoTile *today = row(task("Payer la cantine", "2025-06-13"));
    EXPECT_TRUE(yesterday->late());
    EXPECT_FALSE(today->late());
    EXPECT_TRUE(yesterday->subtitle().startsWith(u"Hier"_s)) << yesterday->subtitle().toStdString();
    EXPECT_TRUE(today->postponeButton() && today->doneButton()->isEnabled());

    // Not saved, and in the same household, so the owner is what makes it read only.
    const EntityPtr foreign = Entity::share(
        Entity(u"foreign"_s, u"task"_s, u"someone-else"_s, controller->householdId(),
            Json { { "title", "Sa tâche" }, { "date", "2025-06-13" } }, u"private"_s));
    TodoTile *readOnly = row(foreign);
    // The two buttons differ here: postpone is left out altogether, while done is there but
    // disabled.
    EXPECT_FALSE(readOnly->postponeButton());
    ASSERT_TRUE(readOnly->doneButton());
    EXPECT_FALSE(readOnly->doneButton()->isEnabled());

    const EntityPtr boiler = titled(u"Chaudière gaz"_s);
    // The end date is 12 days in the past, so it is the kind of deadline, not the date, that keeps
    // this tile from being late.
    auto *warranty = new TodoTile(context(),
        Todo::ofDeadline({ boiler, DeadlineType::warranty, day("2025-06-01"), {} }), false, page());
    EXPECT_FALSE(warranty->late()) << "a warranty is never late";
    EXPECT_FALSE(warranty->doneButton());
    EXPECT_TRUE(warranty->hasChevron());
}

TEST_F(TodoRows, PostponedToAQuickChoiceOrAPickedDateThenUndone)
{
    const EntityPtr record = task("Rappeler le plombier", "2025-06-13");
    TodoTile *tile = row(record);
    person::click(tile->postponeButton());
    PanelHost *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<PanelHost *>(u"postponePanel"_s);
        return panel && panel->isVisible();
    }));
    const QList<ItemTile *> choices = panel->findChildren<ItemTile *>(u"postponeChoice"_s);
    // The 13th is a Friday, so the weekend choice is dropped and two remain: tomorrow, and Monday
    // the 16th as the last. The ASSERT also guards first() and last() against an empty list.
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.first()->title(), u"Demain"_s);
    EXPECT_EQ(choices.first()->subtitle(), u"Samedi 14 juin"_s);
    person::click(choices.last());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Reporté au lundi 16 juin."_s; }));
    EXPECT_EQ(controller->find(record->id())->text("date"), u"2025-06-16"_s);

    // The undo has to put back the date the task had, the 13th, which the second half of the test
    // starts from.
    person::click(messageAction());
    ASSERT_TRUE(
        waitUntil([&] { return controller->find(record->id())->text("date") == u"2025-06-13"_s; }));

    // Tomorrow picked in the calendar reads as tomorrow.
    tile = row(controller->find(record->id()));
    person::click(tile->postponeButton());
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<PanelHost *>(u"postponePanel"_s);
        return panel && panel->isVisible();
    }));
    // Filled in while the dialog is open and checked after it has closed.
    QDate opened;
    // The answer is registered before the click on "postponePick" further down, which is what
    // opens the dialog.
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *calendar = dialog.findChild<QCalendarWidget *>();
        opened = calendar->selectedDate();
        // The 14th, in the middle of the month's grid.
        auto *days = calendar->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
        ASSERT_NE(days, nullptr);
        const QAbstractItemModel *grid = days->model();
        // Rows 2 to 4 keep clear of the first and last weeks of the grid, where days of the
        // neighbouring months stand. A cell whose text is not a number gives 0 from toInt() and so
        // cannot match 14.
        for (int row = 2; row < 5; ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                if (grid->index(row, column).data().toInt() == 14)
                    person::clickItem(days, grid->index(row, column));
            }
        }
        person::clickButton(dialog, u"OK"_s);
    });
    person::click(panel->findChild<ItemTile *>(u"postponePick"_s));
    // Monday was told by its date above; the day after the present one is told as "demain", even
    // when it was picked in the calendar.
    ASSERT_TRUE(waitUntil([&] { return message() == u"Reporté à demain."_s; }));
    EXPECT_EQ(opened, day("2025-06-14")) << "the picker opens on the day after the task";
    EXPECT_EQ(controller->find(record->id())->text("date"), u"2025-06-14"_s);
}

TEST_F(TodoRows, DoneInTurnThenUndoneRestoresTheTaskAndDropsTheNextOne)
{
    // Paul has the task and is last in the rotation, so the next turn wraps round to Élise at its
    // start.
    const Json rotation
        = Json::array({ Json { { "name", "Élise" } }, Json { { "name", "Paul" } } });
    const EntityPtr record = task("Sortir le chien", "2025-06-13",
        Json { { "repeat", "weekly" }, { "assignee", "Paul" }, { "rotation", rotation } });
    // Taken after the record was saved, so the count already includes it and the one extra task is
    // the next occurrence.
    const qsizetype before = controller->list(u"task"_s).size();
    TodoTile *tile = row(record);
    person::click(tile->doneButton());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Fait. Au tour d’Élise."_s; }));
    EXPECT_EQ(controller->find(record->id())->text("done"), u"true"_s);
    EXPECT_EQ(controller->list(u"task"_s).size(), before + 1) << "done, and its next one made";

    person::click(messageAction());
    // Tested as "not true" because the undo may leave the field absent as well as set to another
    // value.
    ASSERT_TRUE(
        waitUntil([&] { return controller->find(record->id())->text("done") != u"true"_s; }));
    const EntityPtr restored = controller->find(record->id());
    EXPECT_EQ(restored->text("assignee"), u"Paul"_s);
    QList<EntityPtr> open;
    for (const EntityPtr &t : controller->list(u"task"_s)) {
        // Matches by title, whether done or not, since the next occurrence has the same title as
        // the task. One match therefore means that the restored task is alone.
        if (titleText(*t) == u"Sortir le chien"_s)
            open.append(t);
    }
    EXPECT_EQ(open.size(), 1) << "the next occurrence went with the undo";
}

// The next time of a task repeated after it is done counts from the moment of the page, which
// the window's clock gives, not from the wall clock.
TEST_F(TodoRows, ATaskRepeatedAfterDoneComesBackFromThePagesDay)
{
    // Set before the tile is built and pressed. It is five days after the task's date, so the
    // possible starting points give different results: 18 June plus a week is the 25th, while 13
    // June plus a week would be the 20th.
    now = QDateTime(day("2025-06-18"), QTime(9, 0));
    const EntityPtr record = task("Arroser les plantes", "2025-06-13",
        Json { { "repeat", "weekly" }, { "afterDone", true } });
    toravel::test::person::click(row(record)->doneButton());
    ASSERT_TRUE(
        waitUntil([&] { return controller->find(record->id())->text("done") == u"true"_s; }));
    QStringList next;
    for (const EntityPtr &t : controller->list(u"task"_s)) {
        // The finished task has the same title, so it is left out by its id.
        if (t->id() != record->id() && titleText(*t) == u"Arroser les plantes"_s)
            next.append(t->text("date"));
    }
    EXPECT_EQ(next, QStringList { u"2025-06-25"_s });
}

// A list built again drops the row that was pressed: "Annuler" stays in the message area and
// still undoes, through the message area rather than through the row.
TEST_F(TodoRows, UndoneAfterItsRowHasGone)
{
    const EntityPtr record = task("Rendre les livres", "2025-06-13");
    TodoTile *tile = row(record);
    person::click(tile->doneButton());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Rappel terminé."_s; }));
    // Deleting a child widget also takes it out of its parent, so the page will not delete it
    // again. What the undo needs must therefore not live in the tile.
    delete tile;

    person::click(messageAction());
    ASSERT_TRUE(
        waitUntil([&] { return controller->find(record->id())->text("done") != u"true"_s; }));
}

// With no repetition and no rotation there is no next turn to announce, so the message is the
// short one.
TEST_F(TodoRows, APlainTaskIsToldFinished)
{
    TodoTile *tile = row(task("Classer les papiers", "2025-06-13"));
    person::click(tile->doneButton());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Rappel terminé."_s; }));
}

} // namespace
} // namespace toravel::records::test
