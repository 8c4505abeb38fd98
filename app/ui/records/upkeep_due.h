#pragma once

#include "core/controller/record_source.h"
#include "core/deadlines.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace toravel {

class PagePart;

namespace records {

// An upkeep line of an owner (a home, a vehicle, a pet, a person) is late once its date has
// passed or the owner's counter has reached the line's.
bool upkeepLate(const RecordSource &source, const Entity &owner, const Json &line, QDate today);
// "Demain · à 120 000 km · encore 1 500 km", "Sans échéance": when the line falls due.
QString upkeepWhen(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &today);
// Both of the above, the owner's counter read once.
struct UpkeepTiming {
    QString when;
    bool late = false;
};
UpkeepTiming upkeepTiming(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &today);
// The same for an upkeep to-do, with the owner's counter its list read when it has it.
bool upkeepLate(const RecordSource &source, const Todo &todo, QDate today);
UpkeepTiming upkeepTiming(const RecordSource &source, const Todo &todo, const QDateTime &today);
// Records the lines as done through the intervention form, which strikes them off the owner's
// list when it saves; tells where it was noted.
QCoro::Task<> recordUpkeep(PagePart from, EntityPtr owner, QList<Json> lines);
// What a history row adds after its subtitle: a line feed and the intervention's operations,
// or nothing when there are none or its title already names each of them ("Vidange").
QString operationsLine(const Entity &intervention);

} // namespace records
} // namespace toravel
