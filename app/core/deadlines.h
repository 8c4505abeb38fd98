#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace toravel {

class RecordSource;

// The kinds of coming deadline, in their fixed order.
enum class DeadlineType { warranty, inspection, service, expiry };

// "warranty", "inspection", "service", "expiry": also the text of a deadline's notification key.
QString deadlineTypeName(DeadlineType type);
// "Fin de garantie", "Contrôle technique", "Entretien obligatoire", "Fin de validité".
QString deadlineTypeLabel(DeadlineType type);
// "DeadlineType." followed by the name.
QString toString(DeadlineType type);

// One coming deadline of an appliance, a vehicle or a document.
struct Deadline {
    EntityPtr entity;
    DeadlineType type = DeadlineType::warranty;
    QDate date;
    // For a service: the date of the latest service found.
    std::optional<QDate> last;
};

// The counter of a record with upkeep lines as read once: the highest of its own reading and
// its interventions', none when no reading is known.
struct CounterReading {
    std::optional<double> highest;
};

// One thing to do as the Today view and the notification plan see it: a plain task, a plant
// care, an upkeep line of a record, or a deadline. At most one of care, upkeep and deadline.
class Todo {
public:
    static Todo ofTask(EntityPtr task);
    static Todo ofCare(EntityPtr plant, QString care, QDate due);
    // `owner`'s counter as the list that makes the to-do read it, when it did.
    static Todo ofUpkeep(
        EntityPtr owner, Json line, QDate due, std::optional<CounterReading> counter = {});
    static Todo ofDeadline(Deadline deadline);

    const EntityPtr &entity() const { return _entity; }
    const std::optional<QString> &care() const { return _care; }
    const std::optional<Json> &upkeep() const { return _upkeep; }
    const std::optional<Deadline> &deadline() const { return _deadline; }
    // An upkeep line's owner's counter as its list read it: none when it was not read, and
    // then the records are to be read for it.
    const std::optional<CounterReading> &ownerCounter() const { return _ownerCounter; }
    // The due date, a task's own when it is one, without reading anything: none for a task
    // whose date is not a plain date.
    const std::optional<QDate> &due() const { return _due; }

    // The due date, else the task's "date" read strictly (a FormatError when it is not one).
    QDate date() const;
    QString title() const;
    bool isTask() const { return !_care && !_upkeep && !_deadline; }

private:
    explicit Todo(EntityPtr entity);

    EntityPtr _entity;
    std::optional<QString> _care;
    std::optional<Json> _upkeep;
    std::optional<Deadline> _deadline;
    std::optional<CounterReading> _ownerCounter;
    // The due date; a task's own date when it is one.
    std::optional<QDate> _due;
};

// The same month and day `years` later, clamped to the end of a shorter month.
QDate plusYears(QDate date, int years);
// The same day `months` earlier, clamped to the end of a shorter month.
QDate monthsBefore(QDate date, int months);

// An intervention that serviced its appliance (an upkeep, a revision, a chimney sweep…).
bool isService(const Entity &intervention);
// An intervention that was a vehicle's roadworthiness test.
bool isInspection(const Entity &intervention);
// Whether vehicles of that "type" (exact text) have roadworthiness tests.
bool hasInspections(const QString &vehicleType);
// The years between two mandatory services of an appliance, if it has any.
std::optional<int> servicePeriod(const Entity &appliance);
// Whether a title names an appliance that usually has a mandatory service.
bool suggestsService(const QString &title);
// Months before its expiry from which a paper is to be renewed: 6 for identity papers, else 1.
int noticeMonths(const Entity &document);
// The day from which the paper is to be renewed; none without a readable "expires".
std::optional<QDate> renewFrom(const Entity &document);
// The kind of paper ("passport", "identity", "licence", "residence", else the folded title),
// so that its renewal can be recognised.
QString paperKind(const Entity &document);

// The latest service recorded on the appliance.
std::optional<QDate> lastService(const RecordSource &source, const Entity &appliance);
// The latest roadworthiness test of the vehicle, its own "inspected" date included.
std::optional<QDate> lastInspection(const RecordSource &source, const Entity &vehicle);
// When the appliance's next mandatory service is due; `now` when nothing dates the last one.
std::optional<QDate> nextService(
    const RecordSource &source, const Entity &appliance, const QDateTime &now);
// When the vehicle's next roadworthiness test is due, by its type.
std::optional<QDate> nextInspection(const RecordSource &source, const Entity &vehicle);
// Whether another paper of the same holder and kind expires after `expires`.
bool renewed(const RecordSource &source, const Entity &document, QDate expires);

// The deadlines of the current household listed at `now` (as a rule a day at local midnight),
// by date.
QList<Deadline> deadlines(const RecordSource &source, const QDateTime &now);

// What the deadlines depend on, read once from the current household, so that the list can be
// asked for many days (the notification plan asks for 62) without reading the records again.
// Built per question, never kept across changes.
class DeadlineBook {
public:
    explicit DeadlineBook(const RecordSource &source);

    QList<Deadline> at(const QDateTime &now) const;

private:
    struct Appliance {
        EntityPtr entity;
        QDate warranty;
        std::optional<int> period;
        std::optional<QDate> last;
        QDate purchased;
    };
    struct Dated {
        EntityPtr entity;
        QDate date;
        QDate from;
    };

    QList<Appliance> _appliances;
    QList<Dated> _inspections;
    QList<Dated> _papers;
};

} // namespace toravel
