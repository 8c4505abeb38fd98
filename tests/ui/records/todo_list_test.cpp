#include "ui/records/todo_list.h"

#include "records_fixture.h"
#include "support/person.h"
#include "support/record_helpers.h"
#include "ui/components/tiles.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

using toravel::test::day;
using toravel::test::settle;

// A list of to-dos at the top of the page, under a field that has the keyboard first.
class TodoListTest : public RecordsTest {
protected:
    // The base set-up runs first because page() and context() are used right after it. The widgets
    // are held by raw pointers: holder belongs to the page, and the field and the list belong to
    // holder, so nothing is deleted by hand.
    void SetUp() override
    {
        RecordsTest::SetUp();
        holder = new QWidget(page());
        holder->setGeometry(0, 0, page()->width(), page()->height());
        auto *column = new QVBoxLayout(holder);
        field = new QLineEdit(holder);
        field->setObjectName(u"before"_s);
        column->addWidget(field);
        list = new TodoList(context(), u"À faire"_s, holder);
        column->addWidget(list);
        // The stretch can take the height the rows leave over, so that the list need not fill the
        // holder. The last test compares list->height() between sets of rows.
        column->addStretch(1);
        holder->show();
        // The holder is in no layout of the page, so it has to be put above the siblings that were
        // there before it.
        holder->raise();
    }

    EntityPtr task(const char *title, const char *date)
    {
        return saved(u"task"_s, Json { { "title", title }, { "date", date } });
    }

    // A heading, two tasks, a task of someone else's that cannot be done from here, an event.
    void showRows()
    {
        // The two dates are one day apart on purpose: the task of the 12th is the one expected to
        // be late, in row 2.
        cantine = task("Payer la cantine", "2025-06-13");
        poubelles = task("Sortir les poubelles", "2025-06-12");
        // Built by hand and not passed to saved(). It has the controller's own household id, so
        // the owner "someone-else" is what sets it apart from the other tasks.
        foreign = Entity::share(
            Entity(u"foreign"_s, u"task"_s, u"someone-else"_s, controller->householdId(),
                Json { { "title", "Sa tâche" }, { "date", "2025-06-13" } }, u"private"_s));
        const EntityPtr event
            = saved(u"event"_s, Json { { "title", "Yoga" }, { "date", "2025-06-13" } });
        // The indexes used by the tests follow from this order: 0 the heading, 1 cantine, 2
        // poubelles, 3 foreign, 4 the event. The "(3)" of the heading is plain text here, not a
        // count made from the rows.
        list->setRows({ TodoRow::headingRow(u"today"_s, u"Aujourd’hui (3)"_s, gap::medium),
            TodoRow::todoRow(context(), Todo::ofTask(cantine)),
            TodoRow::todoRow(context(), Todo::ofTask(poubelles)),
            TodoRow::todoRow(context(), Todo::ofTask(foreign)),
            TodoRow::recordRow(event, { .title = u"Yoga"_s, .domain = domainOf(u"event") }) });
        // Pending layout and show events run now, before a test asks partRect() where something is
        // drawn.
        QApplication::processEvents();
    }

    // The point is in the coordinates of the viewport, so clicks at it have to be sent to
    // list->viewport() and not to the list.
    QPoint centreOf(int row, TodoPart part) const { return list->partRect(row, part).center(); }

    QWidget *holder = nullptr;
    QLineEdit *field = nullptr;
    TodoList *list = nullptr;
    EntityPtr cantine;
    EntityPtr poubelles;
    EntityPtr foreign;
};

TEST_F(TodoListTest, TheButtonsActWhereTheyAreDrawnAndTheRowElsewhere)
{
    showRows();
    EXPECT_TRUE(list->rows()->row(2).look.late);
    EXPECT_EQ(list->partsOf(0), QList<TodoPart> {}) << "a heading offers nothing";
    EXPECT_EQ(
        list->partsOf(1), (QList<TodoPart> { TodoPart::row, TodoPart::postpone, TodoPart::done }));
    // The done button of this row still has a rectangle, which is clicked below, but it is not
    // among the parts that can be used.
    EXPECT_EQ(list->partsOf(3), QList<TodoPart> { TodoPart::row }) << "read only";

    // The greyed button of a task that is not the user's, then the gap between two rows: nothing.
    person::click(list->viewport(), centreOf(3, TodoPart::done));
    // QRect::bottomLeft() is still inside the rectangle, on its last line of pixels. Two more
    // pixels down is the second line below the row, which is in the gap.
    person::click(list->viewport(), list->partRect(1, TodoPart::row).bottomLeft() + QPoint(4, 2));
    // The checks that follow expect nothing to have happened, so there is no event to wait for;
    // pending work must have had its chance first.
    settle();
    EXPECT_FALSE(window->findChild<PanelHost *>(u"postponePanel"_s));
    EXPECT_TRUE(message().isEmpty());

    person::click(list->viewport(), centreOf(1, TodoPart::done));
    ASSERT_TRUE(waitUntil([&] { return message() == u"Rappel terminé."_s; }));
    EXPECT_EQ(controller->find(cantine->id())->text("done"), u"true"_s);

    person::click(list->viewport(), centreOf(2, TodoPart::postpone));
    PanelHost *panel = nullptr;
    // The panel can exist before it is shown, so both are waited for. The ASSERT also keeps a null
    // panel from reaching dismiss().
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<PanelHost *>(u"postponePanel"_s);
        return panel && panel->isVisible();
    }));
    person::dismiss(panel);
    settle();

    // Pressed on a button and let go on the row: neither acts, as with a widget.
    const EntityPtr before = controller->find(poubelles->id());
    // Press and release are sent apart because they must fall on different points, the release 200
    // pixels left of the row's centre.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(2, TodoPart::done));
    QTest::mouseRelease(
        list->viewport(), Qt::LeftButton, {}, centreOf(2, TodoPart::row) - QPoint(200, 0));
    settle();
    // Compared with the value read before the press, so the check holds however a task that is not
    // done stores that field.
    EXPECT_EQ(controller->find(poubelles->id())->text("done"), before->text("done"));

    person::clickItem(list, list->rows()->index(4));
    PanelHost *shown = sheet();
    ASSERT_TRUE(shown);
    EXPECT_EQ(sheetTitle(shown), u"Yoga"_s);
}

TEST_F(TodoListTest, TabGoesThroughEachRowAndItsButtonsThenOnAndReturnPressesThem)
{
    showRows();
    // Starting from the field just above, the first Tab enters the list at row 1; the heading in
    // row 0 takes no stop.
    person::click(field);
    struct Step {
        int row;
        TodoPart part;
    };
    // The greyed button of the task of someone else is passed over, as a disabled widget is.
    for (const Step step : { Step { 1, TodoPart::row }, Step { 1, TodoPart::postpone },
             Step { 1, TodoPart::done }, Step { 2, TodoPart::row }, Step { 2, TodoPart::postpone },
             Step { 2, TodoPart::done }, Step { 3, TodoPart::row }, Step { 4, TodoPart::row } }) {
        person::press(Qt::Key_Tab);
        // The list stays the focused widget through the eight steps; what moves is its current
        // index and focusedPart(). An ASSERT, since the later steps mean nothing once the focus is
        // elsewhere.
        ASSERT_EQ(person::focused(), list);
        EXPECT_EQ(list->currentIndex().row(), step.row);
        EXPECT_EQ(list->focusedPart(), step.part);
    }
    person::press(Qt::Key_Tab);
    EXPECT_NE(person::focused(), list) << "past its last row, Tab leaves the list";
    person::press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(list->currentIndex().row(), 4) << "and Shift+Tab comes back to it";
    // From row 4, three steps back are the row of 3, the done button of 2 and the postpone button
    // of 2.
    for (int back = 0; back < 3; ++back)
        person::press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(list->focusedPart(), TodoPart::postpone);
    // One step forward again, from postpone to done, so that Return finishes the task.
    person::press(Qt::Key_Tab);
    person::press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return message() == u"Rappel terminé."_s; }));
    EXPECT_EQ(controller->find(poubelles->id())->text("done"), u"true"_s);
}

TEST_F(TodoListTest, AReaderHearsEachRowWithItsButtonsNamedAfterItAndPressesThem)
{
    showRows();
    // Qt's accessibility cache keeps the interface, so the test does not delete it.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->role(), QAccessible::List);
    EXPECT_EQ(heard->text(QAccessible::Name), u"À faire"_s);
    // The heading counts as a child too, so the children have the same indexes as the rows of the
    // model.
    ASSERT_EQ(heard->childCount(), 5);
    ASSERT_TRUE(heard->child(0) && heard->child(1) && heard->child(3));
    EXPECT_EQ(heard->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(heard->child(0)->text(QAccessible::Name), u"Aujourd’hui (3)"_s);
    QAccessibleInterface *row = heard->child(1);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), u"Payer la cantine"_s);
    EXPECT_EQ(row->text(QAccessible::Description), list->rows()->row(1).look.subtitle);
    EXPECT_EQ(heard->indexOfChild(row), 1);
    // The row's children are its buttons alone, postpone then done, whereas partsOf(1) also counts
    // the row itself and gives three.
    ASSERT_EQ(row->childCount(), 2);
    ASSERT_TRUE(row->child(0) && row->child(1) && row->child(1)->actionInterface());
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), u"Reporter « Payer la cantine »"_s);
    EXPECT_EQ(row->child(1)->text(QAccessible::Name), u"Marquer comme fait « Payer la cantine »"_s);
    EXPECT_EQ(row->child(1)->parent(), row);
    EXPECT_EQ(row->indexOfChild(row->child(1)), 1);
    // Accessible rectangles are in screen coordinates, hence the mapToGlobal() in the comparison.
    const QRect place = row->child(1)->rect();
    EXPECT_EQ(place.center(), list->viewport()->mapToGlobal(centreOf(1, TodoPart::done)));
    // A reader still finds the greyed button here, marked as disabled and without an action,
    // although partsOf(3) leaves it out.
    ASSERT_EQ(heard->child(3)->childCount(), 1);
    ASSERT_TRUE(heard->child(3)->child(0));
    EXPECT_TRUE(heard->child(3)->child(0)->state().disabled) << "someone else's task";
    EXPECT_TRUE(heard->child(3)->child(0)->actionInterface()->actionNames().isEmpty());

    row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return message() == u"Rappel terminé."_s; }));
    EXPECT_EQ(controller->find(cantine->id())->text("done"), u"true"_s);

    // Rows that change let go of what was heard of them.
    list->setRows({});
    // The old pointer is asked on purpose: the interface has to outlive its row and answer that it
    // is no longer valid.
    EXPECT_FALSE(row->isValid());
    EXPECT_EQ(heard->childCount(), 0);
}

TEST_F(TodoListTest, NewRowsChangeOnlyWhatDiffersAndKeepTheModelSound)
{
    // Attached before the first rows are set, so it checks the model through each change below. In
    // Fatal mode a broken model ends the program at once.
    QAbstractItemModelTester tester(
        list->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const EntityPtr a = task("Arroser", "2025-06-13");
    const EntityPtr b = task("Balayer", "2025-06-13");
    const EntityPtr c = task("Cirer", "2025-06-14");
    // The heading keeps the key "h" while its text holds the number of tasks, so a change of count
    // is a change to the same row and not a new row.
    const auto rowsOf = [&](const QList<EntityPtr> &tasks) {
        QList<TodoRow> rows { TodoRow::headingRow(
            u"h"_s, u"Cette semaine (%1)"_s.arg(tasks.size()), 0) };
        for (const EntityPtr &t : tasks)
            rows.append(TodoRow::todoRow(context(), Todo::ofTask(controller->find(t->id()))));
        return rows;
    };
    list->setRows(rowsOf({ a, b, c }));
    // The spies start after the first filling, so its signals are not in the counts.
    QSignalSpy resets(list->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(list->rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(list->rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list->rows(), &QAbstractItemModel::dataChanged);
    const int tall = list->height();

    // From a, b, c to a, c: one removal for b, and one dataChanged for the heading, whose count
    // goes from 3 to 2. The rows of a and c send nothing.
    list->setRows(rowsOf({ a, c }));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(changed.size(), 1) << "the heading's count";
    EXPECT_LT(list->height(), tall);
    // Putting b back between a and c is one insertion, and the list must return to exactly its
    // former height.
    list->setRows(rowsOf({ a, b, c }));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(list->height(), tall);
    EXPECT_EQ(resets.size(), 0);
    // Another order starts afresh.
    list->setRows(rowsOf({ c, a, b }));
    // The tasks are the same three, only moved, and this is the first reset since the spies began.
    // Below, c is in row 1 because the heading keeps row 0.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(list->rows()->row(1).look.title, u"Cirer"_s);
}

} // namespace
} // namespace toravel::records::test
