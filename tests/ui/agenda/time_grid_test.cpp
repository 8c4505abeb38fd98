/*
 * Tests the time grid from its arithmetic up to its behaviour on screen. The geometry tests call
 * the free functions with an explicit hour height of 52, to pin down blocks, hours, labels and the
 * line of the present. The fixture then mounts a whole grid in a scroll area, where the hour
 * height is 44, and compares its widgets with those same functions before clicking and scrolling.
 * The helpers build events on one Thursday and hand them to the grid through its item callback.
 */
#include "agenda_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace toravel::agenda::test {
namespace {

// An empty time or end leaves its key out of the data altogether, which is how the tests make an
// untimed item or one without an end.
EntityPtr event(const QString &title, const QString &time, const QString &end = {})
{
    Json data { { "title", title.toStdString() }, { "date", "2025-07-10" } };
    if (!time.isEmpty())
        data["time"] = time.toStdString();
    if (!end.isEmpty())
        data["endTime"] = end.toStdString();
    return Entity::share(Entity::create(u"event"_s, u"u1"_s, data));
}

// The date asked for is ignored: a grid of several days gets the same items on each. The list is
// captured by value, so a temporary may be passed.
time_grid::ItemsOn fixed(QList<EntityPtr> items)
{
    return [items](QDate) { return items; };
}

const QDate thursday(2025, 7, 10);

TEST(TimeGridGeometry, PlacesBlocksByTimeAndLane)
{
    const auto one = time_grid::figures({ thursday },
        fixed({ event(u"A"_s, u"10:00"_s, u"11:00"_s), event(u"B"_s, u"10:30"_s, u"11:30"_s) }),
        fixedNow.addDays(7));
    ASSERT_EQ(one.days.at(0).placed.size(), 2);
    const QRectF first = time_grid::blockRect(one.days[0].placed[0], one.first, 52, 300);
    const QRectF second = time_grid::blockRect(one.days[0].placed[1], one.first, 52, 300);
    // Two overlapping events split the 300 pixels into lanes of 150, and each block keeps one
    // pixel free on either side: 148 wide, starting at 1 and at 151. The hours begin at 7, so
    // 10:00 lies three hour heights down, plus one pixel.
    EXPECT_EQ(first.width(), 148);
    EXPECT_EQ(second.width(), 148);
    EXPECT_EQ(first.left(), 1);
    EXPECT_EQ(second.left(), 151);
    EXPECT_EQ(first.top(), 3 * 52 + 1);

    // Ten minutes count as thirty: 26 pixels less 2 gives 24. Ninety minutes give 78 less 2, or
    // 76. From 23:50 just ten minutes remain, which would give under 7 pixels, yet 14 are
    // expected, so very short blocks keep a minimum height.
    struct Case {
        QString time, end;
        double height;
    };
    // Placing gives every item at least 30 minutes, never past midnight.
    for (const Case &row : { Case { u"10:00"_s, u"10:10"_s, 24 }, Case { u"23:50"_s, {}, 14 },
             Case { u"09:00"_s, u"10:30"_s, 76 } }) {
        const auto shown = time_grid::figures(
            { thursday }, fixed({ event(u"A"_s, row.time, row.end) }), fixedNow);
        EXPECT_EQ(time_grid::blockRect(shown.days[0].placed[0], shown.first, 52, 300).height(),
            row.height)
            << row.time.toStdString();
    }
}

TEST(TimeGridGeometry, WidensTheHoursToTheItemsAndFindsTheSlotOfAPress)
{
    // Hours run from 7 to 22 unless an item needs more, and widen by whole hours: 06:30 moves the
    // start to 6, 23:10 moves the end to 24. An empty time here means a day without items.
    struct Case {
        QString time, end;
        int first, last;
    };
    for (const Case &row : { Case { {}, {}, 7, 22 }, Case { u"06:30"_s, u"07:00"_s, 6, 22 },
             Case { u"22:00"_s, u"23:10"_s, 7, 24 }, Case { u"23:30"_s, {}, 7, 24 } }) {
        const auto shown = time_grid::figures({ thursday },
            fixed(row.time.isEmpty() ? QList<EntityPtr>()
                                     : QList { event(u"A"_s, row.time, row.end) }),
            fixedNow.addDays(7));
        EXPECT_EQ(shown.first, row.first) << row.time.toStdString();
        EXPECT_EQ(shown.last, row.last) << row.time.toStdString();
    }
    // Positions outside the hours are held to the nearest slot. The bottom edge, 15 hour heights
    // down, would be 22:00, where the grid ends, so it counts as the slot of 21.
    EXPECT_EQ(time_grid::hourAt(3.5 * 52, 7, 22, 52), 10);
    EXPECT_EQ(time_grid::hourAt(15 * 52, 7, 22, 52), 21);
    EXPECT_EQ(time_grid::hourAt(-1, 7, 22, 52), 7);
    EXPECT_EQ(time_grid::labelTop(7, 7, 52), 0);
    // A label sits 6 pixels above its hour line, 52 - 6 = 46, except the first, which stays at 0
    // rather than leave the grid.
    EXPECT_EQ(time_grid::labelTop(8, 7, 52), 46);
    // The present time is drawn on today only, within the hours shown, on the local clock of
    // a day whose clocks went forward.
    const QDateTime spring(QDate(2026, 3, 29), QTime(10, 30));
    // 10:30 on the clock is 3.5 hours below 7:00. Counting the time elapsed since midnight would
    // draw the line an hour too high where that night lost an hour.
    EXPECT_EQ(time_grid::nowLineTop(spring.date(), spring, 7, 22, 52), 3.5 * 52 - 1);
    EXPECT_FALSE(time_grid::nowLineTop(spring.date().addDays(1), spring, 7, 22, 52));
    EXPECT_FALSE(time_grid::nowLineTop(spring.date(), spring, 11, 22, 52));
}

class TimeGridTest : public ::testing::Test {
protected:
    // Each call replaces the scroll area, which owns its grid, so a pointer returned earlier
    // dangles after the next call. Events run before returning, so geometry can be read at once.
    TimeGrid *show(TimeGridFields fields, QSize size = QSize(700, 500))
    {
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto *grid = new TimeGrid(std::move(fields));
        area->setWidget(grid);
        area->resize(size);
        area->show();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        return grid;
    }

    std::unique_ptr<QScrollArea> area;
};

TEST_F(TimeGridTest, BlocksStandInTheLanesOfTheDaysLayoutAndOpenTheirItem)
{
    const QList<EntityPtr> items { event(u"Réunion"_s, u"09:00"_s, u"11:00"_s),
        event(u"Appel"_s, u"09:30"_s, u"10:00"_s), event(u"Café"_s, u"10:15"_s, u"10:45"_s),
        event(u"Dîner"_s, u"19:00"_s, u"21:00"_s) };
    QList<EntityPtr> opened;
    QList<std::pair<QDate, int>> created;
    TimeGridFields fields;
    fields.days = { thursday, thursday.addDays(1) };
    fields.itemsOn = [&](QDate day) { return day == thursday ? items : QList<EntityPtr>(); };
    fields.onOpen = [&](EntityPtr item) { opened.append(item); };
    fields.createAt = [&](QDate day, int hour) { created.append({ day, hour }); };
    // A present far from both days keeps its line and its scrolling out of this test.
    fields.now = [] { return fixedNow.addDays(30); };
    TimeGrid *grid = show(fields);

    // The expected lanes come from the layout function itself, so blocks must also stand in the
    // order it returns.
    const QList<Placed> placed = placeOnDay(items);
    const time_grid::TimeScale *scale = grid->scale();
    ASSERT_EQ(scale->blocks().size(), placed.size());
    const auto [left, width] = time_grid::column(0, 2, scale->width());
    for (int i = 0; i < placed.size(); ++i) {
        const time_grid::GridButton *block = scale->blocks().at(i);
        EXPECT_EQ(block->item(), placed[i].entity);
        EXPECT_EQ(block->geometry(),
            time_grid::blockRect(placed[i], grid->figures().first, 44, width)
                .translated(left, 0)
                .toRect());
        EXPECT_FALSE(block->accessibleName().isEmpty());
    }
    // The meeting and the call share two lanes; the coffee takes the call's lane again.
    EXPECT_EQ(scale->blocks()[0]->geometry().width(), scale->blocks()[1]->geometry().width());
    EXPECT_GT(scale->blocks()[1]->x(), scale->blocks()[0]->x());

    QTest::mouseClick(scale->blocks().at(3), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], placed[3].entity);
    // A press on a block must not also reach the slot beneath it and create an item.
    EXPECT_TRUE(created.isEmpty());

    // An empty slot of the second day at 3.5 hour heights below the top: 10:00 that day.
    const auto [secondLeft, secondWidth] = time_grid::column(1, 2, scale->width());
    QTest::mouseClick(const_cast<time_grid::TimeScale *>(scale), Qt::LeftButton, {},
        QPoint(int(secondLeft + secondWidth / 2), int(3.5 * 44)));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0], std::pair(thursday.addDays(1), 10));
    QTest::mouseClick(const_cast<time_grid::TimeScale *>(scale), Qt::LeftButton, {},
        QPoint(int(secondLeft + 4), scale->height() - 1));
    // The last row of pixels falls in the final slot, 21:00 to 22:00.
    EXPECT_EQ(created.last(), std::pair(thursday.addDays(1), 21));
    EXPECT_FALSE(grid->allDayRow());
}

TEST_F(TimeGridTest, AReadOnlyGridCreatesNothingAndUntimedItemsStandInTheDayRow)
{
    const EntityPtr allDay = event(u"Férié"_s, {});
    Json task { { "title", "Payer la cantine" }, { "date", "2025-07-10" } };
    const EntityPtr untimed = Entity::share(Entity::create(u"task"_s, u"u1"_s, task));
    TimeGridFields fields;
    fields.days = { thursday };
    fields.itemsOn = fixed({ allDay, untimed, event(u"Dentiste"_s, u"09:00"_s) });
    fields.now = [] { return fixedNow; };
    TimeGrid *grid = show(fields);
    // The event without a time and the task both go to the day row, in the order given, leaving
    // the dentist as the single block on the scale.
    ASSERT_TRUE(grid->allDayRow());
    QStringList chips;
    for (const time_grid::GridButton *chip : grid->chips())
        chips.append(chip->item()->text("title"));
    EXPECT_EQ(chips, (QStringList { u"Férié"_s, u"Payer la cantine"_s }));
    // Without a way to create, a press on an empty slot is ignored.
    QTest::mouseClick(grid->scale(), Qt::LeftButton, {}, QPoint(200, 400));
    EXPECT_EQ(grid->scale()->blocks().size(), 1);
}

TEST_F(TimeGridTest, ScrollsToThePresentOrTheFirstBlockAndNotWithoutEither)
{
    // The focus counts minutes from midnight: 20:00 is 1200. The present wins when its day is
    // shown; fourteen days later it is outside the week, so the first block decides, or nothing
    // does.
    struct Case {
        QDateTime now;
        QList<EntityPtr> items;
        std::optional<int> focus;
    };
    const QDateTime evening(thursday, QTime(20, 0));
    for (const Case &row : {
             Case { evening, {}, 20 * 60 },
             Case { evening.addDays(14), { event(u"Tard"_s, u"18:00"_s) }, 18 * 60 },
             Case { evening.addDays(14), {}, std::nullopt },
         }) {
        TimeGridFields fields;
        fields.days = agenda::gridDays(CalendarView::week, thursday);
        fields.itemsOn = fixed(row.items);
        // The grid lives on in the scroll area after this row is gone, so the clock keeps its own
        // copy of the time.
        fields.now = [now = row.now] { return now; };
        TimeGrid *grid = show(fields, QSize(700, 300));
        EXPECT_EQ(grid->figures().focus, row.focus);
        // The present time shows on today's column only.
        EXPECT_EQ(grid->scale()->nowLines().size(), row.now.date() == thursday ? 1 : 0);
        QScrollBar *bar = area->verticalScrollBar();
        if (!row.focus) {
            // A scroll would come with later events, so a few rounds give a wrong one the chance
            // to happen before 0 is checked.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            EXPECT_EQ(bar->value(), 0);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; }));
        QWidget *marker = grid->scale()->marker();
        // The grid is the widget being scrolled, so the bar's value is the grid's own y at the top
        // of the viewport, and the marker must lie wholly between there and the viewport's bottom.
        const int top = marker->mapTo(grid, QPoint(0, 0)).y();
        EXPECT_GE(top, bar->value());
        EXPECT_LE(top + marker->height(), bar->value() + area->viewport()->height());
        // A tab brought back to its root scrolls back to the focus.
        const int revealed = bar->value();
        // Moving to the top first makes the return visible, and the value must be exactly the
        // earlier one, not merely above 0.
        bar->setValue(0);
        components::shownAgain().increment();
        EXPECT_TRUE(waitUntil([&] { return bar->value() == revealed; }));
    }
}

} // namespace
} // namespace toravel::agenda::test
