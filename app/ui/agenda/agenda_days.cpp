/*
 * Sorts events, tasks and documents into the days of a calendar range, and supplies the dates,
 * titles and reminder lists that go with the views. DatedItems::of first splits the records into
 * those fixed on one written day and events that must be spread over a range. DayBook::between
 * then picks the fixed ones in range, adds the occurrences that copiesOf works out or reuses, and
 * orders each day. The other functions hold no state and work from their arguments alone.
 */
#include "ui/agenda/agenda_days.h"

#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/format.h"
#include "core/queries.h"
#include "core/recurrence.h"
#include "core/todos.h"
#include "design.h"

#include <algorithm>
#include <array>

namespace toravel {

using namespace Qt::StringLiterals;

QString viewLabel(CalendarView view)
{
    switch (view) {
    case CalendarView::day:
        return u"Jour"_s;
    case CalendarView::week:
        return u"Semaine"_s;
    case CalendarView::month:
        return u"Mois"_s;
    case CalendarView::list:
        break;
    }
    // The list view leaves the switch and lands here, so every path returns a label.
    return u"Liste"_s;
}

namespace agenda {

namespace {

// Among items of equal time, what the day shows first: documents, then events, then tasks.
int kindRank(const Entity &entity)
{
    if (entity.kind() == u"document")
        return 0;
    if (entity.kind() == u"task")
        return 2;
    // Any kind other than document and task ranks as an event.
    return 1;
}

// Keys are compared as text, so hours need two digits: "09:00" comes before "14:30". "99" is
// greater than any clock time, which puts a task without a time at the end of its day, while an
// empty time sorts first.
QString sortKey(const Entity &entity)
{
    if (entity.kind() == u"task" && !timed(entity))
        return u"99"_s;
    return entity.text("time");
}

// A day written as YYYY-MM-DD in the data, read straight from it; invalid for any other value.
QDate writtenDay(const Json &data, std::string_view key)
{
    const Json *value = dataValue(data, key);
    if (!value || !value->is_string())
        return {};
    const std::string &text = value->get_ref<const std::string &>();
    // Ten bytes exactly, so the copy below fills the array without overrunning it. "2025-3-1" has
    // eight and is refused.
    if (text.size() != 10)
        return {};
    // Read where it lies: a pass reads thousands of them.
    std::array<char16_t, 10> wide {};
    std::copy(text.begin(), text.end(), wide.begin());
    return plainDate(QStringView(wide.data(), wide.size()));
}

} // namespace

CalendarView defaultView(int windowWidth)
{
    // A window exactly weekWidth wide already gets the week.
    return windowWidth >= weekWidth ? CalendarView::week : CalendarView::day;
}

QHash<QDate, QList<EntityPtr>> itemsBetween(const RecordSource &source, QDate from, QDate to)
{
    // The book is a temporary, so occurrence copies are not reused between calls; a caller that
    // keeps its own DayBook does reuse them.
    return DayBook().between(source, from, to);
}

// Entries are found by the record's address. Each one holds the record itself, so that address
// cannot pass to another entity while the entry exists. A hit looks at the address and range
// alone, which relies on the data behind a pointer staying the same.
const DayBook::Copies &DayBook::copiesOf(const EntityPtr &event, QDate from, QDate to)
{
    auto found = _copied.find(event.get());
    if (found == _copied.end())
        found = _copied.insert(event.get(), Copies { .record = event });
    Copies &held = *found;
    // Stamped before the early return: otherwise an entry reused unchanged would look stale and be
    // dropped at the end of the pass.
    held.pass = _pass;
    if (held.from == from && held.to == to)
        return held;
    held.from = from;
    held.to = to;
    held.days = occurrences(event->data(), from, to);
    const QDate first = writtenDay(event->data(), "date");
    // `days` covers the current range, while `copies` also keeps those of earlier ranges, so a day
    // seen again gets the same pointer. The event's own first day uses the record itself, not a
    // copy.
    for (const QDate day : std::as_const(held.days)) {
        if (!held.copies.contains(day))
            held.copies.insert(day, day == first ? event : Entity::share(occurrence(*event, day)));
    }
    return held;
}

QHash<QDate, QList<EntityPtr>> DayBook::between(const RecordSource &source, QDate from, QDate to)
{
    QHash<QDate, QList<EntityPtr>> days;
    // Both ends are included, so from == to asks for one day. An invalid or reversed range gives
    // an empty result.
    if (!from.isValid() || !to.isValid() || to < from)
        return days;
    // The split does not depend on the range, so one result serves any from and to.
    const std::shared_ptr<const DatedItems> dated
        = derivedOf<DatedItems>(source, u"agenda/dated items"_s,
            [&source] { return std::make_shared<const DatedItems>(DatedItems::of(source)); });
    QHash<QDate, QList<DatedItems::Item>> found;
    for (auto day = dated->days.lowerBound(from); day != dated->days.cend() && day.key() <= to;
         ++day)
        found.insert(day.key(), *day);
    ++_pass;
    for (const DatedItems::Item &event : dated->spread) {
        // Nothing of an event comes before its first day, repeated or not.
        if (event.day.isValid() && event.day > to)
            continue;
        // The reference points into the hash and holds only until the next insertion, so it is
        // used up before the next event is looked up.
        const Copies &held = copiesOf(event.record, from, to);
        for (const QDate day : held.days)
            found[day].append({ held.copies.value(day), event.place, day });
    }
    // What is no longer among the records is let go.
    _copied.removeIf([this](const std::pair<const Entity *const &, Copies &> &entry) {
        // An event skipped above for starting after `to` also keeps its old stamp, so its copies
        // go too and are made again when a later range needs them.
        return entry.second.pass != _pass;
    });

    // The key and rank are worked out once per item, not at each comparison.
    struct Keyed {
        QString key;
        int rank;
        qsizetype place;
        EntityPtr item;
    };
    days.reserve(found.size());
    for (auto day = found.begin(); day != found.end(); ++day) {
        QList<Keyed> keyed;
        // Walking the list through a non-const reference detaches it from the shared DatedItems,
        // so moving the records out below leaves those intact.
        keyed.reserve(day->size());
        for (DatedItems::Item &item : *day)
            keyed.append({ sortKey(*item.record), kindRank(*item.record), item.place,
                std::move(item.record) });
        // Items of one kind keep the order of their list among equals.
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            // At 09:00 a document precedes an event, and an event a task. Items of equal rank come
            // from the same list, where `place` tells them apart, so an unstable sort is enough.
            if (a.key != b.key)
                return a.key < b.key;
            return a.rank != b.rank ? a.rank < b.rank : a.place < b.place;
        });
        QList<EntityPtr> &sorted = days[day.key()];
        sorted.reserve(keyed.size());
        for (Keyed &item : keyed)
            sorted.append(std::move(item.item));
    }
    // A day with nothing on it has no entry here, rather than an empty list.
    return days;
}

DayBook::DatedItems DayBook::DatedItems::of(const RecordSource &source)
{
    DatedItems dated;
    const QList<EntityPtr> events = source.list(u"event"_s);
    // `place` is the index in the list of this kind, kept for the final tie-break in between.
    for (qsizetype place = 0; place < events.size(); ++place) {
        const EntityPtr &event = events.at(place);
        // Invalid when the date is missing or not an ISO day; such an event goes to `spread`,
        // where occurrences decides on its days.
        const QDate day = writtenDay(event->data(), "date");
        // An event of one day written as an ISO day stands there itself.
        if (day.isValid() && !repeats(event->data()))
            dated.days[day].append({ event, place, day });
        else
            dated.spread.append({ event, place, day });
    }
    // A task's date and a document's expiry count only spelled as an ISO day.
    const QList<EntityPtr> tasks = source.list(u"task"_s);
    for (qsizetype place = 0; place < tasks.size(); ++place) {
        const EntityPtr &task = tasks.at(place);
        const QDate day = writtenDay(task->data(), "date");
        // Finished tasks are left out of the calendar; doneReminders lists them.
        if (day.isValid() && !dataFlag(task->data(), "done"))
            dated.days[day].append({ task, place, day });
    }
    const QList<EntityPtr> documents = source.list(u"document"_s);
    for (qsizetype place = 0; place < documents.size(); ++place) {
        const EntityPtr &document = documents.at(place);
        if (const QDate day = writtenDay(document->data(), "expires"); day.isValid())
            dated.days[day].append({ document, place, day });
    }
    return dated;
}

QList<EntityPtr> itemsOn(const RecordSource &source, QDate day)
{
    // value() turns a missing day into an empty list.
    return itemsBetween(source, day, day).value(day);
}

QDate monthsLater(QDate date, int months)
{
    // Qt keeps the day within the length of the month reached.
    return date.addMonths(months);
}

QDate step(CalendarView view, QDate focus, int direction)
{
    switch (view) {
    case CalendarView::day:
        return focus.addDays(direction);
    case CalendarView::month:
        // The day can shrink and does not grow back: 31 January 2025 steps to 28 February, and
        // from there back to 28 January.
        return monthsLater(focus, direction);
    case CalendarView::week:
    case CalendarView::list:
        break;
    }
    // The list moves by seven days, as the week does.
    return focus.addDays(7 * direction);
}

QDate mondayOf(QDate date)
{
    // Qt counts Monday as 1 and Sunday as 7, so a Thursday goes back three days and a Sunday six,
    // not forward one.
    return date.addDays(1 - date.dayOfWeek());
}

QList<QDate> gridDays(CalendarView view, QDate focus)
{
    // Every view but the week gets the focus day alone, the month and list included.
    if (view != CalendarView::week)
        return { focus };
    const QDate monday = mondayOf(focus);
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days.append(monday.addDays(i));
    return days;
}

const Domain &itemDomain(const Entity &item)
{
    if (item.kind() == u"task" || item.kind() == u"document")
        return domainOf(item.kind());
    return domainOf(u"event");
}

QString title(CalendarView view, QDate focus)
{
    const QLocale &french = format::locale();
    switch (view) {
    case CalendarView::day:
        return format::capitalize(french.toString(focus, u"dddd d MMMM yyyy"_s));
    case CalendarView::week: {
        const QDate monday = mondayOf(focus);
        const QDate sunday = monday.addDays(6);
        // Within one month the Monday shows its day number alone, as in "3 – 9 mars 2025";
        // otherwise it carries its month too, as in "28 avr. – 4 mai 2025". The year is written
        // once, from the Sunday.
        const bool oneMonth = monday.month() == sunday.month() && monday.year() == sunday.year();
        return french.toString(monday, oneMonth ? u"d"_s : u"d MMM"_s) + u" – "_s
            + french.toString(sunday, u"d MMM yyyy"_s);
    }
    case CalendarView::month:
    case CalendarView::list:
        break;
    }
    return format::capitalize(french.toString(focus, u"MMMM yyyy"_s));
}

std::pair<QString, QString> stepNames(CalendarView view)
{
    switch (view) {
    case CalendarView::day:
        return { u"Jour précédent"_s, u"Jour suivant"_s };
    case CalendarView::month:
        return { u"Mois précédent"_s, u"Mois suivant"_s };
    case CalendarView::week:
    case CalendarView::list:
        break;
    }
    return { u"Semaine précédente"_s, u"Semaine suivante"_s };
}

QString weekdayShort(QDate date)
{
    // French short names may end in a dot, which is removed: "lun." becomes "lun".
    return format::locale().toString(date, u"ddd"_s).remove(u'.');
}

QString weekdayInitial(QDate date)
{
    return weekdayShort(date).left(1).toUpper();
}

Json eventValuesAt(QDate day, int hour)
{
    const auto clock = [](int h) { return u"%1:00"_s.arg(h, 2, 10, QChar(u'0')).toStdString(); };
    Json values = Json::object();
    values["date"] = isoDate(day).toStdString();
    values["time"] = clock(hour);
    // Hour 9 gives "09:00" to "10:00". Hour 23 gets no end, since the next value would be "24:00",
    // outside the day.
    if (hour < 23)
        values["endTime"] = clock(hour + 1);
    return values;
}

QList<Todo> openReminders(const RecordSource &source, const QDateTime &now)
{
    QList<Todo> open = todos(source, now);
    open.removeIf([](const Todo &todo) { return !todo.isTask(); });
    return open;
}

QList<EntityPtr> doneReminders(const RecordSource &source)
{
    QList<EntityPtr> done = source.list(u"task"_s);
    done.removeIf([](const EntityPtr &task) { return !dataFlag(task->data(), "done"); });
    // Latest first: ISO dates compare as text in calendar order, and an empty date ends up last.
    // Tasks of the same date keep their order in the source.
    std::stable_sort(done.begin(), done.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->text("date") > b->text("date"); });
    return done;
}

std::optional<GoogleLine> googleLine(const std::optional<Json> &link, const QDateTime &now)
{
    if (!link || !dataFlag(*link, "calendar"))
        return std::nullopt;
    const QString error = dataText(*link, "error");
    // An error takes precedence over the last synchronisation, even when that moment is known. The
    // second value is true for this case alone.
    if (dataValue(*link, "error") && !error.isEmpty())
        return GoogleLine { error, true };
    const std::optional<QDateTime> moment = isoMoment(dataText(*link, "lastSync"));
    // A missing or unreadable moment counts as no synchronisation yet.
    if (!moment || !moment->isValid())
        return GoogleLine { u"Google Agenda : première synchronisation à venir."_s, false };
    return GoogleLine { u"Google Agenda synchronisé "_s
            + format::momentInSentence(moment->toLocalTime(), format::today(now)) + u"."_s,
        false };
}

} // namespace agenda
} // namespace toravel
