/*
 * Checks the functions that work out what the agenda shows. The fixture tests save records through
 * the controller and compare the items listed for a day or a range; those for `DayBook` set its
 * answers beside a direct pass or beside the occurrences of each event. The plain tests need no
 * workspace and go through tables of dates for steps, titles, new event values and the Google
 * line. The workspace already holds a sample household, so tests that list a day's items first
 * keep only the records they saved themselves.
 */
#include "agenda_fixture.h"

#include "core/controller/held_records.h"
#include "core/format.h"
#include "core/recurrence.h"

namespace toravel::agenda::test {
namespace {

// The five records are saved in an order unlike the expected one, starting with the untimed task,
// so the order of saving cannot produce the right list by chance. Dentiste at 07:30 is saved after
// Sortir les poubelles at 08:00 for the same reason.
TEST_F(AgendaTest, ADayListsDocumentsAndAllDayEventsThenTimedItemsThenUntimedTasks)
{
    const QDate day(2025, 9, 17);
    const QString iso = isoDate(day);
    const EntityPtr untimed
        = saved(u"task"_s, { { "title", "Appeler le plombier" }, { "date", iso.toStdString() } });
    const EntityPtr morning = saved(u"task"_s,
        { { "title", "Sortir les poubelles" }, { "date", iso.toStdString() },
            { "time", "08:00" } });
    const EntityPtr allDay
        = saved(u"event"_s, { { "title", "Fête de l’école" }, { "date", iso.toStdString() } });
    // A document has no `date`; its `expires` value is what puts it on the day.
    const EntityPtr document = savedDocument(u"Passeport"_s, iso);
    const EntityPtr early = saved(u"event"_s,
        { { "title", "Dentiste" }, { "date", iso.toStdString() }, { "time", "07:30" } });
    // Neither a task done nor a task of another day is on the day.
    saved(u"task"_s, { { "title", "Fait" }, { "date", iso.toStdString() }, { "done", true } });
    saved(u"task"_s, { { "title", "Demain" }, { "date", isoDate(day.addDays(1)).toStdString() } });

    const QList<EntityPtr> mine { document, allDay, early, morning, untimed };
    QStringList shown;
    // Only order and presence among the saved records count here. Items are matched by id, so one
    // of the sample household with the same title could not slip in. The done task and the one of
    // the next day are not in `mine`: they are passed over by this filter.
    for (const EntityPtr &item : agenda::itemsOn(*controller, day)) {
        if (std::any_of(mine.begin(), mine.end(),
                [&](const EntityPtr &one) { return one->id() == item->id(); }))
            shown.append(titleText(*item));
    }
    EXPECT_EQ(shown,
        (QStringList { u"Passeport"_s, u"Fête de l’école"_s, u"Dentiste"_s,
            u"Sortir les poubelles"_s, u"Appeler le plombier"_s }));
}

// One book lives through all the changes and is asked again after each, so whatever it keeps
// between calls has to follow the saves. A fresh pass over the same days gives the expected answer
// each time.
TEST_F(AgendaTest, TheDayBookSortsAgainWhatChangedAsAFreshPassWould)
{
    const QDate from(2025, 9, 15);
    // Monday 15 to Sunday 28 September: both ends belong to the range, which makes fourteen days.
    const QDate to = from.addDays(13);
    const auto on = [&](int offset) { return isoDate(from.addDays(offset)).toStdString(); };
    const EntityPtr weekly = saved(u"event"_s,
        { { "title", "Chorale" }, { "date", on(0) }, { "time", "20:00" }, { "repeat", "weekly" } });
    const EntityPtr task = saved(u"task"_s, { { "title", "Vidanger" }, { "date", on(2) } });
    const EntityPtr document = savedDocument(u"Carte grise"_s, QString::fromStdString(on(3)));
    saved(u"event"_s, { { "title", "Brocante" }, { "date", on(4) } });

    // Turns the hash into a map sorted by day, so that a failed comparison prints the days in
    // order. Within a day the order of the items is kept and compared too. The record's own date
    // is joined to the title, as in "Vidanger@2025-09-17", so two items of one title remain
    // distinct.
    const auto titles = [](const QHash<QDate, QList<EntityPtr>> &days) {
        QMap<QDate, QStringList> shown;
        for (auto day = days.cbegin(); day != days.cend(); ++day) {
            for (const EntityPtr &item : day.value())
                shown[day.key()].append(titleText(*item) + u'@' + item->text("date"));
        }
        return shown;
    };
    // Reads the record again from the controller, since `weekly` and `task` are each changed
    // twice. Building on the pointer from the first save would drop the earlier change: setting
    // `until` would bring the time back from 19:30 to 20:00.
    const auto changed = [&](const EntityPtr &record, const char *key, Json value) {
        Json data = controller->find(record->id())->data();
        data[key] = std::move(value);
        await(controller->save(controller->find(record->id())->copy({ .data = data })));
    };
    DayBook book;
    // This first call also fills the book, so that the changes below meet one that already holds
    // these days.
    ASSERT_EQ(titles(book.between(*controller, from, to)),
        titles(agenda::itemsBetween(*controller, from, to)));
    // The changes run in this order and add up. The task first moves from 17 to 20 September and
    // is then done, the document's expiry goes from 18 to 24 September, and last the document is
    // deleted, which here is a save with `deleted` set.
    const QList<std::function<void()>> changes {
        [&] { changed(weekly, "time", "19:30"); },
        [&] { changed(weekly, "until", on(8)); },
        [&] { changed(task, "date", on(5)); },
        [&] { changed(task, "done", true); },
        [&] { changed(document, "expires", on(9)); },
        [&] {
            await(controller->save(controller->find(document->id())->copy({ .deleted = true })));
        },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes.at(i)();
        // Told against the records held apart, which the controller's buckets never reach.
        const HeldRecords records(*controller);
        const auto expected = titles(agenda::itemsBetween(records, from, to));
        EXPECT_EQ(titles(book.between(*controller, from, to)), expected);
        // The same book over other days starts afresh.
        EXPECT_EQ(titles(book.between(*controller, from.addDays(1), to)),
            titles(agenda::itemsBetween(records, from.addDays(1), to)));
        // Puts the book back on the full range. Without this the next change would find it holding
        // the shorter range just asked for, and the comparison after it would test a fresh start
        // instead of an update.
        book.between(*controller, from, to);
    }
}

// Items of one kind at the same time keep the order of their records, whether they stand on
// their day themselves or as a repeated event's copy.
TEST_F(AgendaTest, ItemsAtTheSameTimeKeepTheOrderOfTheirRecords)
{
    const QDate day(2025, 9, 17);
    const auto at = [](QDate date) { return isoDate(date).toStdString(); };
    saved(u"event"_s, { { "title", "Réunion A" }, { "date", at(day) }, { "time", "18:00" } });
    // Its first day is 10 September, so it reaches the 17th only as a weekly copy. Saved between A
    // and C, it would end up first or last if copies were gathered apart from the events standing
    // on their own day.
    saved(u"event"_s,
        { { "title", "Réunion B" }, { "date", at(day.addDays(-7)) }, { "time", "18:00" },
            { "repeat", "weekly" } });
    saved(u"event"_s, { { "title", "Réunion C" }, { "date", at(day) }, { "time", "18:00" } });
    saved(u"task"_s, { { "title", "Rappel D" }, { "date", at(day) }, { "time", "18:00" } });
    saved(u"task"_s, { { "title", "Rappel E" }, { "date", at(day) }, { "time", "18:00" } });

    // The day is asked for alone, then as the last day of a range (15 to 17 September), then as
    // the first of one (17 September to 17 October). The order must not depend on where the range
    // starts.
    for (const auto &[from, to] : { std::pair { day, day }, std::pair { day.addDays(-2), day },
             std::pair { day, day.addDays(30) } }) {
        SCOPED_TRACE(isoDate(from).toStdString() + " " + isoDate(to).toStdString());
        const QStringList mine { u"Réunion A"_s, u"Réunion B"_s, u"Réunion C"_s, u"Rappel D"_s,
            u"Rappel E"_s };
        QStringList shown;
        // `value()` returns the list by value, so the loop may run over it although the temporary
        // book is already gone.
        for (const EntityPtr &item : DayBook().between(*controller, from, to).value(day)) {
            if (mine.contains(titleText(*item)))
                shown.append(titleText(*item));
        }
        EXPECT_EQ(shown, mine);
    }
}

// Each event stands on the days its repetition gives, and on none before its first day: a
// weekly one on weekdays that fall before it in its first week, ones starting after the days
// asked for.
TEST_F(AgendaTest, TheDayBookShowsEachEventOnTheDaysItOccurs)
{
    const QDate from(2025, 9, 15);
    const QDate to = from.addDays(13);
    const auto on = [&](int offset) { return isoDate(from.addDays(offset)).toStdString(); };
    // Offsets count from Monday 15 September. Offset 2 is Wednesday the 17th, so one of that
    // event's weekdays falls before it starts. Offset -31 is 15 August, whose monthly repeat lands
    // on the first day asked for. Offsets 14 and 15 are the 29th and 30th, just past the last day,
    // so those events must appear nowhere.
    const QList<Json> events {
        { { "title", "Hebdo commencé" }, { "date", on(-10) }, { "repeat", "weekly" },
            { "weekdays", { 1, 3 } } },
        { { "title", "Hebdo en cours" }, { "date", on(2) }, { "repeat", "weekly" },
            { "weekdays", { 1, 5 } } },
        { { "title", "Hebdo suivant" }, { "date", on(14) }, { "repeat", "weekly" },
            { "weekdays", { 1 } } },
        { { "title", "Mensuel" }, { "date", on(-31) }, { "repeat", "monthly" } },
        { { "title", "Annuel après" }, { "date", on(15) }, { "repeat", "yearly" } },
        { { "title", "Unique" }, { "date", on(5) } },
        { { "title", "Unique après" }, { "date", on(14) } },
    };
    QStringList mine;
    for (const Json &event : events) {
        saved(u"event"_s, event);
        mine.append(dataText(event, "title"));
    }
    // The book answers for the whole range in one call, while the expectation below asks for one
    // day at a time. An event put on a wrong day thus shows up as a difference on that day.
    const QHash<QDate, QList<EntityPtr>> days = DayBook().between(*controller, from, to);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        SCOPED_TRACE(isoDate(day).toStdString());
        QStringList expected;
        for (const Json &event : events) {
            // The same day as both bounds: a result that is not empty means the event occurs on
            // it.
            if (!occurrences(event, day, day).isEmpty())
                expected.append(dataText(event, "title"));
        }
        QStringList shown;
        for (const EntityPtr &item : days.value(day)) {
            if (item->kind() == u"event" && mine.contains(titleText(*item)))
                shown.append(titleText(*item));
        }
        // Both lists are sorted because this test is about presence only; the order within a day
        // is held by the tests above.
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST(AgendaSteps, MoveByTheViewsPeriodAcrossYearEndsAndDaylightSaving)
{
    struct Case {
        CalendarView view;
        QDate from;
        int direction;
        QDate expected;
    };
    // The list moves by a week, like the week view: 2 January goes back to 26 December. A month
    // step keeps the day of the month where the target month has it and otherwise takes that
    // month's last day, so 31 January gives 28 February in 2026 and 29 February in 2024.
    const QList<Case> cases {
        { CalendarView::day, QDate(2025, 12, 31), 1, QDate(2026, 1, 1) },
        { CalendarView::day, QDate(2026, 1, 1), -1, QDate(2025, 12, 31) },
        { CalendarView::week, QDate(2025, 12, 29), 1, QDate(2026, 1, 5) },
        { CalendarView::list, QDate(2026, 1, 2), -1, QDate(2025, 12, 26) },
        { CalendarView::month, QDate(2025, 12, 15), 1, QDate(2026, 1, 15) },
        { CalendarView::month, QDate(2026, 1, 31), 1, QDate(2026, 2, 28) },
        { CalendarView::month, QDate(2024, 1, 31), 1, QDate(2024, 2, 29) },
        { CalendarView::month, QDate(2026, 3, 31), -1, QDate(2026, 2, 28) },
        // The spring and autumn changes of time in Paris.
        { CalendarView::day, QDate(2026, 3, 28), 1, QDate(2026, 3, 29) },
        { CalendarView::day, QDate(2026, 3, 29), 1, QDate(2026, 3, 30) },
        { CalendarView::week, QDate(2026, 3, 26), 1, QDate(2026, 4, 2) },
        { CalendarView::day, QDate(2026, 10, 26), -1, QDate(2026, 10, 25) },
        { CalendarView::day, QDate(2026, 10, 25), -1, QDate(2026, 10, 24) },
        { CalendarView::week, QDate(2026, 10, 29), -1, QDate(2026, 10, 22) },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(qPrintable(viewLabel(row.view) + u" "_s + isoDate(row.from)));
        EXPECT_EQ(agenda::step(row.view, row.from, row.direction), row.expected);
    }
    // A week around a change of time still holds seven days from Monday.
    const QList<QDate> week = agenda::gridDays(CalendarView::week, QDate(2026, 10, 25));
    // Checked with ASSERT because `constFirst()` and `constLast()` need a list that is not empty.
    // 25 October 2026 is a Sunday, so the week reaches back to Monday the 19th rather than
    // starting on the next day.
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.constFirst(), QDate(2026, 10, 19));
    EXPECT_EQ(week.constLast(), QDate(2026, 10, 25));
}

TEST(AgendaTitles, NameTheDayTheWeekAcrossMonthsAndYearsAndTheMonth)
{
    struct Case {
        CalendarView view;
        QDate focus;
        QString expected;
    };
    // A week names its month once when both ends share it, and twice otherwise. The year is that
    // of the last day: the week of 31 December 2025 ends on 4 January and reads 2026. The list is
    // titled by month although it steps by week.
    const QList<Case> cases {
        { CalendarView::day, QDate(2025, 7, 10), u"Jeudi 10 juillet 2025"_s },
        { CalendarView::week, QDate(2025, 7, 10), u"7 – 13 juil. 2025"_s },
        { CalendarView::week, QDate(2025, 7, 30), u"28 juil. – 3 août 2025"_s },
        { CalendarView::week, QDate(2025, 12, 31), u"29 déc. – 4 janv. 2026"_s },
        { CalendarView::week, QDate(2026, 3, 29), u"23 – 29 mars 2026"_s },
        { CalendarView::month, QDate(2025, 7, 10), u"Juillet 2025"_s },
        { CalendarView::list, QDate(2026, 2, 1), u"Février 2026"_s },
    };
    for (const Case &row : cases)
        EXPECT_EQ(agenda::title(row.view, row.focus), row.expected);
    // The pair holds the name for going back first, then the one for going forward. The list takes
    // the week's names, in line with its step.
    EXPECT_EQ(
        agenda::stepNames(CalendarView::day), std::pair(u"Jour précédent"_s, u"Jour suivant"_s));
    EXPECT_EQ(agenda::stepNames(CalendarView::list),
        std::pair(u"Semaine précédente"_s, u"Semaine suivante"_s));
    EXPECT_EQ(
        agenda::stepNames(CalendarView::month), std::pair(u"Mois précédent"_s, u"Mois suivant"_s));
}

TEST(AgendaSlots, ANewEventRunsFromItsHourToTheNextButNotPastMidnight)
{
    const QDate day(2025, 7, 10);
    // Whole objects are compared, so a key too many fails as well. At 23 the next hour would be
    // midnight, and `endTime` is left out rather than written as 24:00 or 00:00.
    EXPECT_EQ(agenda::eventValuesAt(day, 9),
        (Json { { "date", "2025-07-10" }, { "time", "09:00" }, { "endTime", "10:00" } }));
    EXPECT_EQ(
        agenda::eventValuesAt(day, 23), (Json { { "date", "2025-07-10" }, { "time", "23:00" } }));
    EXPECT_EQ(agenda::eventValuesAt(day, 0)["endTime"], "01:00");
}

TEST(AgendaGoogle, SaysTheErrorTheFirstSynchronisationOrTheLastOne)
{
    // Without Google data, or with the calendar switched off, there is no line at all rather than
    // an empty one.
    EXPECT_FALSE(agenda::googleLine(std::nullopt, fixedNow));
    EXPECT_FALSE(agenda::googleLine(Json { { "calendar", false } }, fixedNow));
    // An error comes before the date of the last synchronisation: both are given here, and the
    // error is what shows.
    const auto error
        = agenda::googleLine(Json { { "calendar", true }, { "error", "Accès révoqué." },
                                 { "lastSync", "2025-07-10T06:00:00Z" } },
            fixedNow);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, u"Accès révoqué."_s);
    EXPECT_TRUE(error->error);
    // A `lastSync` that is no date, here "hier", counts as none: the line still announces the
    // first synchronisation and is not marked as an error.
    for (const Json &waiting :
        { Json { { "calendar", true } }, Json { { "calendar", true }, { "lastSync", "hier" } } }) {
        const auto line = agenda::googleLine(waiting, fixedNow);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, u"Google Agenda : première synchronisation à venir."_s);
        EXPECT_FALSE(line->error);
    }
    // 06:00 UTC is 08:00 in Paris in summer.
    const auto done = agenda::googleLine(
        Json { { "calendar", true }, { "lastSync", "2025-07-10T06:00:00.000Z" } }, fixedNow);
    ASSERT_TRUE(done);
    // The day is worded relative to the clock passed in. `fixedNow` is on 10 July too, hence
    // "aujourd’hui".
    EXPECT_EQ(done->text, u"Google Agenda synchronisé aujourd’hui à 08:00."_s);
}

} // namespace
} // namespace toravel::agenda::test
