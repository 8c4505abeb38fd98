/*
 * Checks the month grid twice: first the bare date arithmetic that picks the first day shown and
 * the number of rows, then a real grid whose cells, tags, dots and taps must agree with it. The
 * widget test runs the same five items through the detailed and the compact layout, so both are
 * held to the same day, selection and tap behaviour.
 */
#include "agenda_fixture.h"

#include <QTest>

namespace toravel::agenda::test {
namespace {

EntityPtr record(const QString &kind, Json data)
{
    return Entity::share(Entity::create(kind, u"u1"_s, std::move(data)));
}

TEST(MonthGridWeeks, SpanFourToSixRowsFromTheMondayBeforeTheFirst)
{
    // Any day may stand for its month. August 2021 begins on a Sunday, so six days of July come
    // first: 6 + 31 = 37 days need six rows. February 2021 begins on a Monday and has 28 days,
    // exactly four rows.
    struct Case {
        QDate month;
        QDate first;
        int weeks;
    };
    for (const Case &row : { Case { QDate(2021, 2, 10), QDate(2021, 2, 1), 4 },
             Case { QDate(2021, 8, 31), QDate(2021, 7, 26), 6 },
             Case { QDate(2025, 7, 10), QDate(2025, 6, 30), 5 },
             // The month of the change of time in the autumn, on calendar days.
             Case { QDate(2026, 10, 1), QDate(2026, 9, 28), 5 } }) {
        EXPECT_EQ(month_grid::firstShown(row.month), row.first);
        EXPECT_EQ(month_grid::weeksShown(row.month), row.weeks);
    }
}

TEST(MonthGridCells, ShowTwoTagsAndTheRestCountedOrThreeDots)
{
    const QDate day(2025, 7, 10);
    QList<EntityPtr> items {
        record(u"document"_s, { { "title", "Passeport" }, { "expires", "2025-07-10" } }),
        record(u"event"_s, { { "title", "Dentiste" }, { "time", "09:30" } }),
    };
    // Three tasks make five items: two tags leave "+3", and the compact cell stops at three dots
    // although it has more to show.
    for (int i = 0; i < 3; ++i)
        items.append(record(u"task"_s, { { "title", "Tâche" } }));
    QList<QDate> tapped;
    for (const bool detailed : { true, false }) {
        MonthGridFields fields;
        fields.month = day;
        fields.selected = day.addDays(2);
        fields.itemsOn = [&](QDate date) { return date == day ? items : QList<EntityPtr>(); };
        fields.onDay = [&](QDate date) { tapped.append(date); };
        fields.detailed = detailed;
        fields.now = [] { return fixedNow; };
        MonthGrid grid(fields);
        grid.resize(700, 600);
        grid.show();
        // Heights and click positions depend on the layout, which needs the grid shown and its
        // events handled.
        QApplication::processEvents();
        ASSERT_EQ(grid.weeks(), 5);
        const QList<month_grid::MonthDay *> cells = grid.cells();
        const auto cell = std::find_if(cells.begin(), cells.end(),
            [&](const month_grid::MonthDay *each) { return each->day() == day; });
        ASSERT_NE(cell, cells.end());
        EXPECT_TRUE((*cell)->today());
        EXPECT_FALSE((*cell)->selected());
        if (detailed) {
            EXPECT_EQ((*cell)->shownTags(),
                (QStringList { u"Fin de validité · Passeport"_s, u"09:30 Dentiste"_s, u"+3"_s }));
            EXPECT_EQ((*cell)->height(), month_grid::detailedHeight);
        } else {
            EXPECT_EQ((*cell)->dots(), 3);
            EXPECT_EQ((*cell)->height(), month_grid::compactHeight);
        }
        EXPECT_TRUE((*cell)->accessibleName().startsWith(u"jeudi 10 juillet 2025, "_s));
        // Cell 0 is Monday 30 June, so cell 12 is 12 July, the selected day. Five rows make 35
        // cells, and the last, cell 34, is 3 August.
        EXPECT_TRUE(grid.cells().at(12)->selected());
        // A greyed day of the next month is tapped like any other.
        QTest::mouseClick(grid.cells().last(), Qt::LeftButton);
        EXPECT_EQ(tapped.last(), QDate(2025, 8, 3));
    }
}

} // namespace
} // namespace toravel::agenda::test
