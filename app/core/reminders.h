#pragma once

#include "core/alert.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace toravel {

class RecordSource;

// The reminder offsets of a task or an event ("reminders": minutes before its start) and the
// notification plan of an account: which local notifications the device holds, when each
// fires and what it says.

// The offsets of the item: its own list, else the default (none for an item imported from
// Google, half an hour before a timed item, 09:00 on the day for any other). A timed item is
// never reminded after its start.
QList<qint64> remindersOf(const Entity &entity);
// "1 heure avant", "La veille à 18 h"…: one offset in French, relative to the start time of a
// timed item, else to the first minute of its day.
QString reminderLabel(qint64 offset, bool timed);
// The labels of the item's offsets, or "Aucune notification".
QString remindersSummary(const Entity &entity);
// The local moment a task or an event starts: its "time", else midnight. Throws a FormatError
// when its "date" is not an ISO date.
QDateTime startOf(const Entity &entity);
// `minutes` after the first minute of `date` on the wall clock (negative ones and those past
// the day move to other days), so a reminder keeps its clock time across a daylight-saving
// change. A time the clocks skip in spring moves forward by the gap (02:30 becomes 03:30).
QDateTime localAt(QDate date, qint64 minutes);
// "3 mars": the day and the French month, without year.
QString dayAndMonth(QDate date);

// The alerts of the current household that fire after `now` and before local midnight 60 days
// later, by time, at most 100. At the same instant, task reminders come first, then event
// reminders, items coming into the to-do list and weekly summaries.
QList<Alert> alerts(const RecordSource &source, const QDateTime &now);
// The alerts of every household of the account, by time, at most 100. The current household
// is switched silently to each in turn and always put back, also when reading one fails.
QList<Alert> alertsEverywhere(RecordSource &source, const QDateTime &now);

// The plan of every household kept from one plan to the next, so that a change plans again
// only what it touched: a household whose records and memberships are the very ones of the
// last plan, later on the same day, keeps the alerts worked out for it then.
class AlertPlan {
public:
    // What alertsEverywhere gives.
    QList<Alert> plan(RecordSource &source, const QDateTime &now);
    // The households the last plan worked out anew, in the order it met them.
    const QStringList &workedOut() const { return _workedOut; }

private:
    struct Kept {
        QList<EntityPtr> records;
        QDate day;
        QDateTime now;
        QList<Alert> alerts;
    };
    QHash<QString, Kept> _households;
    Json _user;
    QList<Json> _memberships;
    QStringList _workedOut;
};
// The upkeep lines and deadlines of the current household on the first day they enter the
// to-do list within the next 60 days, at 09:00.
QList<Alert> appearingAlerts(const RecordSource &source, const QDateTime &now);
// The weekly summaries, Sunday at 18:00, for the weeks that have something to count.
QList<Alert> weekAlerts(const RecordSource &source, const QDateTime &now);
// What falls on the user in the week from `monday`: "2 rendez-vous, 1 tâche pour vous";
// nothing when there is nothing.
std::optional<QString> weekSummary(const RecordSource &source, QDate monday);

// What was chosen on a notification: a click, "Fait" or "Reporter à demain".
enum class AlertAction { open, done, postpone };

// One answer given from a notification, as the device's answer queue hands it over.
struct AlertAnswer {
    QString key; // the alert's key
    AlertAction action = AlertAction::open;
    QDateTime at; // local time of the answer
    std::optional<QString> account;

    friend bool operator==(const AlertAnswer &, const AlertAnswer &) = default;
};

// Applies the answers in the order they were given: "Fait" completes a task, "Reporter à
// demain" moves it to the day after the answer, each only on a task still open that the user
// may edit. Yields the records clicked, each once, in the order of their last click; the
// caller opens the last. A refused save ends the call; the answers applied before it stay.
QCoro::Task<QList<EntityPtr>> answer(RecordSource &source, QList<AlertAnswer> answers);

} // namespace toravel
