#pragma once

#include "core/entity.h"

#include <QList>
#include <QString>

namespace toravel {

class OrvoController;

// What the module sheet offers to link to a module: the appliances of the module's home (its
// equipment, then its plumbing points that take power) that the user may change and that the
// module does not feed already.
namespace link_equipment {

QList<EntityPtr> candidatesFor(const OrvoController &controller, const Entity &module);
// A candidate's line under its title: its place and, when another live module feeds it,
// "aujourd’hui sur " and that module's name.
QString subtitleOf(const OrvoController &controller, const Entity &candidate);
// The values of the form of a new appliance fed by the module: its home, the module and,
// when the module serves exactly one room, that room as the appliance's place.
Json newApplianceValues(const Entity &module);

} // namespace link_equipment
} // namespace toravel
