/*
 * Drives the Agenda tab as a person would, with clicks, keys and changes of window size, and
 * checks what it then shows and opens. The tests save records, reach the widgets by object name or
 * through the tab's accessors, act, and let the page settle before reading it. Later tests save
 * while the page is shown and check that its widgets stay the same objects and that focus and
 * scroll are kept. The clock stands on Thursday 10 July 2025, which the dates called today come
 * from.
 */
#include "agenda_fixture.h"

#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/agenda/week_strip.h"
#include "ui/components/choices.h"
#include "ui/components/tiles.h"
#include "ui/records/todo_list.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace toravel::agenda::test {
namespace {

namespace person = toravel::test::person;

// An ASSERT that fails in one of these helpers records the failure but leaves only the helper: the
// calling test goes on with its next line.
class AgendaTabTest : public AgendaTest {
protected:
    // Clicks `target` as a person does, in view first, then lets what it started happen.
    void tap(QWidget *target)
    {
        person::bringIntoView(target);
        person::click(target);
        settle();
    }

    // Clicks the chip of a view in the header.
    void chooseChip(CalendarView view)
    {
        auto *chips = agenda()->findChild<ChoiceChips *>(u"agendaViews"_s);
        ASSERT_TRUE(chips);
        // Chips are found by the number of the enum value, so they must stand in the order of
        // `CalendarView`.
        tap(chips->chip(int(view)));
    }

    // `button` is an object name, not the label shown.
    void press(const QString &button)
    {
        auto *found = agenda()->findChild<QAbstractButton *>(button);
        ASSERT_TRUE(found) << button.toStdString();
        tap(found);
    }

    // Presses the empty slot of `hour` in the day view's column.
    void pressSlot(int hour)
    {
        TimeGrid *grid = agenda()->timeGrid();
        ASSERT_TRUE(grid);
        const time_grid::Figures &shown = grid->figures();
        // Column 0 of 1: this holds only while the grid shows a single day, so callers switch to
        // the day view first.
        const auto [left, width] = time_grid::column(0, 1, grid->scale()->width());
        // The point lies 4 pixels inside the column's right edge and 4 below the top of the hour.
        // Hours count from the first one shown: with `first` at 7 and an hour 50 pixels high, hour
        // 9 gives y = 2 * 50 + 4 = 104. An hour outside the scale would miss it.
        QTest::mouseClick(grid->scale(), Qt::LeftButton, {},
            QPoint(int(left + width - 4), (hour - shown.first) * shown.hourHeight + 4));
        settle();
    }

    // Asking to leave need not close the form at once. The wait keeps the next step from starting
    // while it is still open.
    void leave(EntityForm *form)
    {
        form->requestLeave();
        ASSERT_TRUE(waitUntil([&] { return form->isClosed(); }));
        settle();
    }
};

TEST_F(AgendaTabTest, OpensOnTheWeekFromNineHundredWideUntilAViewIsChosen)
{
    ASSERT_TRUE(agenda());
    EXPECT_EQ(agenda()->view(), CalendarView::week);
    ASSERT_TRUE(agenda()->timeGrid());
    EXPECT_EQ(agenda()->timeGrid()->figures().days.size(), 7);
    EXPECT_EQ(agenda()->title(), u"7 – 13 juil. 2025"_s);

    // 899 is the widest window that opens on the day and 900 the narrowest that opens on the week.
    // The view follows the width both ways as long as nobody has chosen one.
    resize(QSize(899, 800));
    EXPECT_EQ(agenda()->view(), CalendarView::day);
    ASSERT_TRUE(agenda()->timeGrid());
    EXPECT_EQ(agenda()->timeGrid()->figures().days.size(), 1);
    EXPECT_EQ(agenda()->title(), u"Jeudi 10 juillet 2025"_s);
    resize(QSize(900, 800));
    EXPECT_EQ(agenda()->view(), CalendarView::week);

    chooseChip(CalendarView::month);
    EXPECT_EQ(agenda()->chosenView(), CalendarView::month);
    // The sizes lie on both sides of the 900 limit, so a view that still followed the width would
    // change here.
    for (const QSize size : { QSize(899, 800), QSize(600, 900), QSize(1280, 800) }) {
        resize(size);
        EXPECT_EQ(agenda()->view(), CalendarView::month);
        ASSERT_TRUE(agenda()->monthGrid());
        EXPECT_FALSE(agenda()->timeGrid());
    }
}

TEST_F(AgendaTabTest, MovesByDayWeekAndMonthWithTheButtonsAndTheKeys)
{
    agenda()->setFocusDay(QDate(2025, 12, 31));
    chooseChip(CalendarView::day);
    EXPECT_EQ(
        agenda()->findChild<QAbstractButton *>(u"agendaNext"_s)->toolTip(), u"Jour suivant"_s);
    press(u"agendaNext"_s);
    EXPECT_EQ(agenda()->focusDay(), QDate(2026, 1, 1));
    EXPECT_EQ(agenda()->title(), u"Jeudi 1 janvier 2026"_s);

    chooseChip(CalendarView::week);
    // A week back from 1 January is 25 December. The focus keeps its weekday, while the title
    // names the whole week, from Monday the 22nd.
    press(u"agendaPrevious"_s);
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 12, 25));
    EXPECT_EQ(agenda()->title(), u"22 – 28 déc. 2025"_s);

    agenda()->setFocusDay(QDate(2026, 1, 31));
    chooseChip(CalendarView::month);
    EXPECT_EQ(
        agenda()->findChild<QAbstractButton *>(u"agendaNext"_s)->toolTip(), u"Mois suivant"_s);
    // 31 January has no match in February, so the focus lands on the 28th. The 31st is not
    // remembered: Page Down below goes on to 28 March.
    press(u"agendaNext"_s);
    EXPECT_EQ(agenda()->focusDay(), QDate(2026, 2, 28));

    // The keys, from any control of the tab.
    window->activateWindow();
    // Keys only reach a widget that has the focus, and that needs an active window. Activation can
    // come late, hence the wait.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    auto *title = agenda()->findChild<QAbstractButton *>(u"agendaTitle"_s);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(agenda()->focusDay(), QDate(2026, 3, 28));
    chooseChip(CalendarView::day);
    // The click on the chip may have moved the focus, so it is put back on the title before the
    // arrows are tried.
    agenda()->findChild<QAbstractButton *>(u"agendaTitle"_s)->setFocus();
    // The key goes to whichever widget has the focus at that moment, since a move may change the
    // page. The step from 28 to 29 March 2026 also crosses onto the day the clocks change in
    // Paris.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    settle();
    EXPECT_EQ(agenda()->focusDay(), QDate(2026, 3, 29));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    settle();
    EXPECT_EQ(agenda()->focusDay(), QDate(2026, 3, 28));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    settle();
    EXPECT_EQ(agenda()->focusDay(), fixedNow.date());
    // Once the focus is back on today, the button leading there is gone, not merely disabled.
    EXPECT_FALSE(agenda()->findChild<QPushButton *>(u"agendaToday"_s));
}

TEST_F(AgendaTabTest, AnEmptySlotOpensTheFormOfAnEventAtThatHour)
{
    // A late event stretches the scale to midnight, so that the slot of 23:00 shows.
    const QDate day(2025, 9, 17);
    saved(u"event"_s,
        { { "title", "Feu d’artifice" }, { "date", isoDate(day).toStdString() },
            { "time", "23:30" } });
    // Below 900 wide the tab shows the day, the single column `pressSlot` counts on.
    resize(QSize(899, 800));
    agenda()->setFocusDay(day);
    settle();
    // Without a scale reaching 24, the press on 23:00 would fall outside it and the failure would
    // look like a missing form.
    ASSERT_EQ(agenda()->timeGrid()->figures().last, 24);

    struct Case {
        int hour;
        Json values;
    };
    for (const Case &row :
        { Case { 9, { { "date", "2025-09-17" }, { "time", "09:00" }, { "endTime", "10:00" } } },
            Case { 23, { { "date", "2025-09-17" }, { "time", "23:00" } } } }) {
        SCOPED_TRACE(row.hour);
        pressSlot(row.hour);
        EntityForm *form = openedForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->draft().kind(), u"event"_s);
        // Only the keys of the row are compared, so a value too many would pass unseen. The check
        // after the loop covers the one that matters, an `endTime` at 23.
        for (const auto &[key, value] : row.values.items())
            EXPECT_EQ(dataText(form->draft().given(), key),
                QString::fromStdString(value.get<std::string>()));
        EXPECT_FALSE(dataValue(form->draft().given(), "endTime") && row.hour == 23);
        leave(form);
    }
}

TEST_F(AgendaTabTest, AReaderOpensItemsButCreatesNothing)
{
    const QDate day(2025, 9, 17);
    saved(u"event"_s,
        { { "title", "Dentiste" }, { "date", isoDate(day).toStdString() }, { "time", "10:00" } });
    becomeReader();
    ASSERT_TRUE(controller->reader());
    resize(QSize(899, 800));
    agenda()->setFocusDay(day);
    settle();
    EXPECT_FALSE(agenda()->fab()->isVisible());
    // The event stands at 10:00, so 9 and 15 are both free hours, one before it and one after.
    pressSlot(9);
    pressSlot(15);
    EXPECT_TRUE(openForms().isEmpty());
    // Calls the tab directly, with no widget between: hiding the button is not enough, `createAt`
    // itself has to refuse.
    agenda()->createAt(day, 12);
    settle();
    EXPECT_TRUE(openForms().isEmpty());

    // The day must hold the saved event alone, so that block 0 is known to be the one tapped.
    ASSERT_EQ(agenda()->timeGrid()->scale()->blocks().size(), 1);
    tap(agenda()->timeGrid()->scale()->blocks().at(0));
    // Opening shows a panel, not a form. The check after it makes sure that no form came with it.
    ASSERT_TRUE(waitUntil([&] {
        const auto hosts = window->findChildren<PanelHost *>();
        return std::any_of(
            hosts.begin(), hosts.end(), [](PanelHost *host) { return host->isVisible(); });
    }));
    EXPECT_TRUE(openForms().isEmpty());
}

TEST_F(AgendaTabTest, TheWeekShowsTheDaysLayoutAndATappedHeadingOpensThatDay)
{
    const QDate monday(2025, 9, 15);
    // `date` is an offset from Monday. Réunion overlaps Appel and Café, which do not overlap each
    // other, so the layout has to deal with items that share time with only one of their
    // neighbours. Cours, on Thursday, stands alone in another column.
    for (const auto &[title, date, time, end] :
        { std::tuple { "Réunion", 0, "09:00", "11:00" },
            std::tuple { "Appel", 0, "09:30", "10:00" }, std::tuple { "Café", 0, "10:15", "10:45" },
            std::tuple { "Cours", 3, "18:00", "19:30" } })
        saved(u"event"_s,
            { { "title", title }, { "date", isoDate(monday.addDays(date)).toStdString() },
                { "time", time }, { "endTime", end } });
    agenda()->setFocusDay(monday.addDays(2));
    settle();
    TimeGrid *grid = agenda()->timeGrid();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->figures().days.size(), 7);
    // Every block stands where the day's layout puts it.
    int index = 0;
    // `index` runs on over all seven days: the grid's blocks are expected by day, and within a day
    // in the order of `placeOnDay`.
    for (int d = 0; d < 7; ++d) {
        const QDate day = monday.addDays(d);
        // Expected places come from the same layout functions the grid can use. What is tested is
        // that each block carries the right item and sits in the right column, not the layout's
        // own figures.
        const QList<Placed> placed = placeOnDay(agenda()->itemsOn(day));
        const auto [left, width] = time_grid::column(d, 7, grid->scale()->width());
        for (const Placed &each : placed) {
            const time_grid::GridButton *block = grid->scale()->blocks().at(index++);
            EXPECT_EQ(block->item()->id(), each.entity->id());
            // `blockRect` measures within one column, so the column's left edge is added before
            // rounding to whole pixels.
            EXPECT_EQ(block->geometry(),
                time_grid::blockRect(each, grid->figures().first, grid->figures().hourHeight, width)
                    .translated(left, 0)
                    .toRect());
        }
    }
    // Every block has been matched, so none is left over without an item of the week.
    EXPECT_EQ(index, grid->scale()->blocks().size());

    const QList<time_grid::GridButton *> headings = grid->headings();
    ASSERT_EQ(headings.size(), 7);
    EXPECT_EQ(headings.at(3)->accessibleName(), u"jeudi 18 septembre"_s);
    // Headings start on Monday, so index 3 is Thursday the 18th, a day other than the Wednesday in
    // focus.
    tap(headings.at(3));
    EXPECT_EQ(agenda()->view(), CalendarView::day);
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 9, 18));
}

TEST_F(AgendaTabTest, RemindersListTheOpenTasksAndOnRequestTheLatestFiftyDone)
{
    QList<Entity> done;
    NewEntity options;
    options.householdId = controller->householdId();
    options.visibility = u"household"_s;
    // Sixty done tasks on consecutive days, 1 January to 29 February 2024: more than the fifty
    // rows shown, so the limit is really met.
    for (int i = 0; i < 60; ++i) {
        done.append(Entity::create(u"task"_s, controller->userId(),
            { { "title", u"Fait %1"_s.arg(i).toStdString() },
                { "date", isoDate(QDate(2024, 1, 1).addDays(i)).toStdString() }, { "done", true } },
            options));
    }
    await(controller->saveAll(done));
    settle();
    auto *modes = agenda()->findChild<SegmentedSelector *>(u"agendaModes"_s);
    ASSERT_TRUE(modes);
    tap(modes->segment(1));
    ASSERT_TRUE(agenda()->reminders());
    // The sample household may hold done tasks of its own, so the count is read instead of fixed
    // at 60. The label gives the full count although the list stops at fifty.
    const qsizetype count = agenda::doneReminders(*controller).size();
    ASSERT_GE(count, 60);
    auto *toggle = agenda()->findChild<QPushButton *>(u"doneToggle"_s);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), u"Voir les rappels terminés (%1)"_s.arg(count));
    // The done list is not merely hidden: it does not exist until it is asked for.
    EXPECT_FALSE(agenda()->findChild<QWidget *>(u"doneReminders"_s));
    tap(toggle);
    auto *doneRows = agenda()->findChild<records::TodoList *>(u"doneRows"_s);
    ASSERT_TRUE(doneRows);
    ASSERT_EQ(doneRows->rows()->rowCount(), 50);
    EXPECT_EQ(doneRows->rows()->row(0).look.title,
        agenda::doneReminders(*controller).at(0)->text("title"));
    EXPECT_EQ(agenda()->findChild<QPushButton *>(u"doneToggle"_s)->text(),
        u"Masquer les rappels terminés"_s);
    // The open ones are the plain tasks of the to-do list, none of them done.
    const QList<Todo> open = agenda::openReminders(*controller, now);
    for (const Todo &todo : open) {
        EXPECT_TRUE(todo.isTask());
        EXPECT_FALSE(dataFlag(todo.entity()->data(), "done"));
    }
    auto *openRows = agenda()->findChild<records::TodoList *>(u"openRows"_s);
    ASSERT_TRUE(openRows);
    // From here to the end of the test any breach of the model rules stops the run, and so covers
    // the change that follows the click below.
    QAbstractItemModelTester tester(
        openRows->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(openRows->rows()->rowCount(), open.size());
    // A reminder is done where its button is drawn.
    const records::TodoRow first = openRows->rows()->row(0);
    person::bringIntoView(openRows);
    // The button is part of a drawn row, not a widget, so the click goes to the viewport at the
    // centre of the rectangle the list gives for it.
    person::click(openRows->viewport(), openRows->partRect(0, records::TodoPart::done).center());
    // `first` was copied before the click, so it still names the record if the done task has left
    // the open rows.
    ASSERT_TRUE(
        waitUntil([&] { return dataFlag(controller->find(first.record->id())->data(), "done"); }));
}

TEST_F(AgendaTabTest, AHouseholdWithNothingPlannedShowsOnlyTheDayList)
{
    NewEntity options;
    Entity household
        = Entity::create(u"household"_s, controller->userId(), { { "title", "Chalet" } }, options);
    // The id has to be read before the entity is moved into the save.
    const QString id = household.id();
    await(controller->save(std::move(household)));
    controller->selectHousehold(id);
    // Switching household replaces what the workspace shows, and until the tab is there `agenda()`
    // may give null.
    ASSERT_TRUE(waitUntil([&] { return agenda() != nullptr; }));
    settle();
    chooseChip(CalendarView::list);
    ASSERT_TRUE(agenda()->findChild<QLabel *>(u"nothingPlanned"_s));
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"nothingPlanned"_s)->text(), u"Rien de prévu."_s);
    EXPECT_FALSE(agenda()->findChild<QWidget *>(u"comingDays"_s));
    const QList<QAbstractButton *> cells = agenda()->findChildren<QAbstractButton *>(u"dayCell"_s);
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells.at(0)->accessibleName(), u"lundi 7 juillet"_s);
    // Cells start on Monday 7 July, so index 4 is Friday the 11th.
    tap(cells.at(4));
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 7, 11));
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"dayListTitle"_s)->text(), u"Vendredi 11 juillet"_s);

    // An item in the coming days brings the section back.
    saved(u"event"_s, { { "title", "Dentiste" }, { "date", "2025-07-20" } });
    settle();
    EXPECT_TRUE(agenda()->findChild<QWidget *>(u"comingDays"_s));
    auto *coming = agenda()->findChild<records::TodoList *>(u"comingRows"_s);
    ASSERT_TRUE(coming);
    // The event takes two rows, the heading of its day and then the item itself.
    ASSERT_EQ(coming->rows()->rowCount(), 2);
    EXPECT_EQ(coming->rows()->row(0).heading, u"20 juil."_s);
    EXPECT_EQ(coming->rows()->row(1).look.title, u"Dentiste"_s);
}

TEST_F(AgendaTabTest, ATappedDayOfTheMonthIsListedBelowWithoutLosingTheScroll)
{
    // A small window, so that the month and the list below it do not fit and the page can scroll.
    resize(QSize(600, 700));
    chooseChip(CalendarView::month);
    auto *area = agenda()->findChild<QScrollArea *>(u"agendaFrame"_s);
    ASSERT_TRUE(area);
    // A scroll bar cuts a value down to its maximum. Setting 100 before the layout allows it would
    // leave a smaller value, and the last check would fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() > 100; }));
    area->verticalScrollBar()->setValue(100);
    const QList<month_grid::MonthDay *> cells = agenda()->monthGrid()->cells();
    // 1 July 2025 is a Tuesday, so the grid opens on Monday 30 June at index 0 and each day of
    // July stands at its own number: index 22 is the 22nd.
    QTest::mouseClick(cells.at(22), Qt::LeftButton);
    settle();
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 7, 22));
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"dayListTitle"_s)->text(), u"Mardi 22 juillet"_s);
    // The area is looked up again because the change of day may have put another one in its place.
    area = agenda()->findChild<QScrollArea *>(u"agendaFrame"_s);
    EXPECT_TRUE(waitUntil([&] { return area->verticalScrollBar()->value() == 100; }))
        << area->verticalScrollBar()->value() << " of " << area->verticalScrollBar()->maximum();
}

TEST_F(AgendaTabTest, TheTitlePicksADateAndAddingStartsOnTheFocusedDay)
{
    QDate opened;
    // Has to be set before the press that opens the dialog. The date shown on opening is kept in
    // `opened` and checked afterwards: it must be the day in focus, still today at that point.
    person::whenDialogOpens([&](QDialog &dialog) {
        auto *calendar = dialog.findChild<QCalendarWidget *>();
        opened = calendar->selectedDate();
        person::pickDay(calendar, QDate(2026, 3, 29));
        person::clickButton(dialog, u"OK"_s);
    });
    press(u"agendaTitle"_s);
    ASSERT_TRUE(waitUntil([&] { return agenda()->focusDay() == QDate(2026, 3, 29); }));
    EXPECT_EQ(opened, fixedNow.date());
    settle();

    // In the calendar, a choice between an appointment and a reminder, dated on the focus.
    tap(agenda()->fab());
    PanelHost *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        panel = window->findChild<PanelHost *>(u"agendaAddPanel"_s);
        return panel && panel->isVisible();
    }));
    QStringList rows;
    for (ItemTile *row : panel->findChildren<ItemTile *>())
        rows.append(row->title());
    EXPECT_EQ(rows, (QStringList { u"Un rendez-vous"_s, u"Un rappel"_s }));
    // The tiles are named after the kind of record they create, here `task`. The form has to start
    // on 29 March, the day just picked, and not on today.
    tap(panel->findChild<ItemTile *>(u"agendaAdd-task"_s));
    EntityForm *form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->draft().kind(), u"task"_s);
    EXPECT_EQ(dataText(form->draft().given(), "date"), u"2026-03-29"_s);
    leave(form);

    // Among the reminders, a reminder at once.
    agenda()->setReminders(true);
    settle();
    tap(agenda()->fab());
    form = openedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->draft().kind(), u"task"_s);
    leave(form);

    // Back to today from the header.
    agenda()->setReminders(false);
    settle();
    press(u"agendaToday"_s);
    EXPECT_EQ(agenda()->focusDay(), fixedNow.date());
}

// Each view is shown, its widgets are remembered, the same event is renamed, and the page must
// then show the new title in those very widgets.
TEST_F(AgendaTabTest, ASaveChangesTheRowsItTouchesAndLeavesTheRestOfThePageInPlace)
{
    const std::string day = isoDate(fixedNow.date()).toStdString();
    const EntityPtr swim = saved(u"event"_s,
        { { "title", "Piscine" }, { "date", day }, { "time", "18:00" }, { "endTime", "19:00" } });
    for (const CalendarView view : { CalendarView::list, CalendarView::month }) {
        SCOPED_TRACE(viewLabel(view).toStdString());
        chooseChip(view);
        // A `QPointer` turns null when its widget is destroyed. A page built afresh would
        // therefore fail the comparisons below, even if a new widget came to lie at the old
        // address.
        const QPointer<QWidget> header = agenda()->findChild<QWidget *>(u"agendaHeader"_s);
        const QPointer<records::TodoList> rows
            = agenda()->findChild<records::TodoList *>(u"dayRows"_s);
        // Null in the list view, which has no month grid; it is only asserted further down, past
        // the `continue`.
        const QPointer<MonthGrid> month = agenda()->monthGrid();
        ASSERT_TRUE(header && rows);

        // A title of its own for each view: with the same one twice, the second pass could succeed
        // on what the first had saved.
        const QString title = view == CalendarView::list ? u"Piscine du soir"_s : u"Natation"_s;
        Json data = controller->find(swim->id())->data();
        data["title"] = title.toStdString();
        await(controller->save(controller->find(swim->id())->copy({ .data = data })));
        settle();

        EXPECT_EQ(agenda()->findChild<QWidget *>(u"agendaHeader"_s), header.get());
        EXPECT_EQ(agenda()->findChild<records::TodoList *>(u"dayRows"_s), rows.get());
        QStringList shown;
        for (int row = 0; row < rows->rows()->rowCount(); ++row)
            shown.append(rows->rows()->row(row).look.title);
        EXPECT_TRUE(shown.contains(title)) << shown.join(u", "_s).toStdString();
        if (view != CalendarView::month)
            continue;
        ASSERT_TRUE(month);
        EXPECT_EQ(agenda()->monthGrid(), month.get());
        // The cell is found by its date, as the place of a day in the grid depends on the weekday
        // the month begins on.
        const month_grid::MonthDay *cell = nullptr;
        for (const month_grid::MonthDay *each : month->cells()) {
            if (each->day() == fixedNow.date())
                cell = each;
        }
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->accessibleName().contains(u"18:00 Natation"_s))
            << cell->accessibleName().toStdString();
    }
}

// The week keeps its grid through saves: a block given another item opens that item, and the
// chips and blocks a save adds are shown and met by Tab in the order of a grid built afresh.
TEST_F(AgendaTabTest, TheWeekFollowsASaveWithItsButtonsAndTabMeetsTheNewOnesInOrder)
{
    const std::string day = isoDate(fixedNow.date()).toStdString();
    const EntityPtr swim = saved(u"event"_s,
        { { "title", "Piscine" }, { "date", day }, { "time", "18:00" }, { "endTime", "19:00" } });
    chooseChip(CalendarView::week);
    const QPointer<TimeGrid> grid = agenda()->timeGrid();
    ASSERT_TRUE(grid);
    // Looks a block up by the item it carries now, since a save may hand a block another item.
    const auto blockOf = [&](const QString &id) -> time_grid::GridButton * {
        for (time_grid::GridButton *block : grid->scale()->blocks()) {
            if (block->item()->id() == id)
                return block;
        }
        return nullptr;
    };
    const QPointer<time_grid::GridButton> swimBlock = blockOf(swim->id());
    ASSERT_TRUE(swimBlock);

    Json data = controller->find(swim->id())->data();
    data["title"] = "Natation";
    await(controller->save(controller->find(swim->id())->copy({ .data = data })));
    // Earlier tests change a shown item; this also adds one with a time, which needs a new block,
    // and one without, which needs a new chip.
    const EntityPtr choir = saved(u"event"_s,
        { { "title", "Chorale" }, { "date", day }, { "time", "20:00" }, { "endTime", "21:00" } });
    saved(u"task"_s, { { "title", "Payer la cantine" }, { "date", day } });
    settle();

    ASSERT_EQ(agenda()->timeGrid(), grid.get());
    // The block of the renamed event must be the same object, now speaking its new title.
    ASSERT_TRUE(swimBlock);
    EXPECT_TRUE(swimBlock->accessibleName().contains(u"Natation"_s))
        << swimBlock->accessibleName().toStdString();
    // The order of a grid built afresh: headings, then the chips of the day row, then the blocks.
    // Buttons made later have to be fitted into it, not met at the end.
    QList<QWidget *> expected;
    for (time_grid::GridButton *heading : grid->headings())
        expected.append(heading);
    bool chipShown = false;
    for (time_grid::GridButton *chip : grid->chips()) {
        expected.append(chip);
        chipShown = chipShown || chip->accessibleName().startsWith(u"Payer la cantine"_s);
    }
    EXPECT_TRUE(chipShown);
    for (time_grid::GridButton *block : grid->scale()->blocks())
        expected.append(block);
    ASSERT_TRUE(blockOf(choir->id()));

    window->activateWindow();
    QList<QWidget *> met;
    QWidget *first = nullptr;
    // Tab goes round until it comes back to the first widget that had the focus. The limit of 400
    // ends the walk should it never return there.
    for (int presses = 0; presses < 400; ++presses) {
        person::press(Qt::Key_Tab);
        QWidget *focus = person::focused();
        ASSERT_TRUE(focus);
        if (focus == first)
            break;
        if (!first)
            first = focus;
        // Widgets outside the grid are passed over, and only the first meeting with each one
        // counts.
        if (grid->isAncestorOf(focus) && !met.contains(focus))
            met.append(focus);
    }
    EXPECT_EQ(met, expected);

    person::bringIntoView(swimBlock);
    // Asked before the tap so that a failure tells its reason, such as another block covering this
    // one.
    EXPECT_EQ(person::whyNotClickable(swimBlock), QString());
    tap(swimBlock);
    // The panel has to show the new title, which proves that the kept block opens the record as
    // saved and not as it was when the block was made.
    ASSERT_TRUE(waitUntil([&] {
        for (PanelHost *host : window->findChildren<PanelHost *>()) {
            for (QLabel *label : host->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == u"Natation"_s)
                    return true;
            }
        }
        return false;
    }));
}

TEST_F(AgendaTabTest, ADayTappedInTheWeekStripKeepsTheKeyboardAndTheArrowsMoveOnFromIt)
{
    chooseChip(CalendarView::list);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    auto *strip = agenda()->findChild<WeekStrip *>(u"weekStrip"_s);
    ASSERT_TRUE(strip);
    // Saturday of the week of Thursday 10 July.
    QAbstractButton *saturday = strip->cells().at(5);
    tap(saturday);
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 7, 12));
    // The tap moves the focus day but must leave the keyboard on the tapped cell, or the arrow
    // below would go elsewhere.
    EXPECT_EQ(person::focused(), saturday);
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"dayListTitle"_s)->text(), u"Samedi 12 juillet"_s);

    // In the list an arrow moves by a week, from the 12th to the 19th. The strip and its cells
    // stay and take new dates, so the focus remains on the Saturday cell, which now speaks the new
    // day.
    person::press(Qt::Key_Right);
    settle();
    EXPECT_EQ(agenda()->focusDay(), QDate(2025, 7, 19));
    EXPECT_EQ(agenda()->findChild<WeekStrip *>(u"weekStrip"_s), strip);
    EXPECT_EQ(person::focused(), saturday);
    EXPECT_TRUE(saturday->accessibleName().startsWith(u"samedi 19 juillet"_s))
        << saturday->accessibleName().toStdString();
}

} // namespace
} // namespace toravel::agenda::test
