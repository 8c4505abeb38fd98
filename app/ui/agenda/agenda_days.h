#pragma once

#include "core/controller/record_source.h"
#include "core/deadlines.h"
#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace toravel {

struct Domain;

// The four ways the agenda shows its days, in the order of their chips.
enum class CalendarView { day, week, month, list };

inline constexpr std::array<CalendarView, 4> calendarViews { CalendarView::day, CalendarView::week,
    CalendarView::month, CalendarView::list };

// "Jour", "Semaine", "Mois", "Liste".
QString viewLabel(CalendarView view);

namespace agenda {

// From this window width the agenda opens on the week, below it on the day.
inline constexpr int weekWidth = 900;
// From this window width the month shows labelled cells rather than dots.
inline constexpr int detailedMonthWidth = 700;
// From this height the header stays in place above the time grid.
inline constexpr int pinnedHeight = 560;
// How many days after the focus the list view looks ahead.
inline constexpr int daysAhead = 30;
// How many completed reminders the list shows at most.
inline constexpr int doneShown = 50;

// The view in force while the user has chosen none.
CalendarView defaultView(int windowWidth);

// What the agenda shows on a day, in order: documents expiring that day and events without
// time, then timed events and tasks by time, then the open tasks without time.
QList<EntityPtr> itemsOn(const RecordSource &source, QDate day);
// The same for every day from `from` to `to` that has items, in one pass over the records.
QHash<QDate, QList<EntityPtr>> itemsBetween(const RecordSource &source, QDate from, QDate to);

// Sorts the records into days as itemsBetween does. The items that stand on one day are
// bucketed by that day once for a set of records (the source keeps the buckets until its
// records change), so that the days asked for are looked up rather than every record read
// again. An event that stands on its days as copies (a repeated one, or one whose day is
// written in another form) keeps the copy it gave for each day: a record is never changed in
// place (a save brings a new one), so the same record on the same day is shown by the same
// copy from one pass to the next.
class DayBook {
public:
    QHash<QDate, QList<EntityPtr>> between(const RecordSource &source, QDate from, QDate to);

private:
    // The household's dated items, read once from its records.
    struct DatedItems {
        struct Item {
            EntityPtr record;
            qsizetype place; // in the list of its kind, which orders equals
            QDate day; // as written; invalid when it is not an ISO day
        };
        // A one-day event, an open task or a document expiring, under its day.
        QMap<QDate, QList<Item>> days;
        // The events that stand on their days as copies.
        QList<Item> spread;

        static DatedItems of(const RecordSource &source);
    };
    struct Copies {
        EntityPtr record; // held, so that its address stands for it alone
        QHash<QDate, EntityPtr> copies;
        // Its days from `from` to `to`, as last asked.
        QDate from;
        QDate to;
        QList<QDate> days;
        int pass = 0; // the last pass that found it among the records
    };
    // The event's days from `from` to `to` and its copy on each.
    const Copies &copiesOf(const EntityPtr &event, QDate from, QDate to);

    QHash<const Entity *, Copies> _copied;
    int _pass = 0;
};

// The same day `months` later or earlier, kept within the length of that month.
QDate monthsLater(QDate date, int months);
// The focus after the previous (-1) or next (+1) button: a day, a week, or a month.
QDate step(CalendarView view, QDate focus, int direction);
// The days a view of the time grid covers: the focus alone, or its week from Monday.
QList<QDate> gridDays(CalendarView view, QDate focus);
// Monday of the date's week.
QDate mondayOf(QDate date);

// The colours an item is drawn in: its own kind's for a task or a document, else an event's.
const Domain &itemDomain(const Entity &item);

// The header's title: "Jeudi 10 juillet 2025", "7 – 13 juil. 2025", "Juillet 2025".
QString title(CalendarView view, QDate focus);
// The tooltips of the previous and next buttons.
std::pair<QString, QString> stepNames(CalendarView view);
// The first letter of the abbreviated weekday ("L", "M", …) and the weekday without its
// point ("lun", "mar", …).
QString weekdayInitial(QDate date);
QString weekdayShort(QDate date);

// The values of the entry form of a new event at `hour` on `day`: from that hour to the next
// one, without an end from 23:00.
Json eventValuesAt(QDate day, int hour);

// The open plain tasks of the reminders list, in the to-do order.
QList<Todo> openReminders(const RecordSource &source, const QDateTime &now);
// The completed tasks of the household, the latest date first.
QList<EntityPtr> doneReminders(const RecordSource &source);

// What the Google bar says, and whether it is the link's failure; none when the bar is not
// shown (no status, or the calendar not linked).
struct GoogleLine {
    QString text;
    bool error = false;
};
std::optional<GoogleLine> googleLine(const std::optional<Json> &link, const QDateTime &now);

} // namespace agenda
} // namespace toravel
