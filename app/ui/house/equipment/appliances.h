#pragma once

#include "core/entity.h"

#include <QDate>
#include <QList>
#include <QString>

namespace toravel {

class OrvoController;
class RecordSource;

namespace equipment {

// The appliances of one room, by title.
struct Group {
    QString room;
    QList<EntityPtr> appliances;
};

// The home's appliances whose search text holds every word of `search` (folded, any order),
// grouped by room ("Autres" for none); rooms and titles in plain code-unit order.
QList<Group> groupsOf(const OrvoController &source, const QString &homeId, const QString &search);
// What the row says under the title: the plumbing point it is, make, model, reference, the
// breaker that feeds it and its water supplies.
QString subtitleOf(const RecordSource &source, const Entity &appliance);
// Whether the warranty ends from today on and within 60 days (that day excluded).
bool warrantyEndsSoon(const Entity &appliance, QDate today);

} // namespace equipment

} // namespace toravel
