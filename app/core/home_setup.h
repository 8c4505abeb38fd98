#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <array>

// How far the set-up of a home has gone: the status of each step of the set-up wizard, kept
// in the home's "setup" map, which the wizard writes and the home page's reminder reads.
namespace toravel::setup {

// The wizard's steps, home first; every step but the home has a status once left.
inline constexpr std::array<QStringView, 8> steps { u"home", u"panel", u"plumbing", u"equipment",
    u"garden", u"reminders", u"vehicles", u"pets" };

// Step key to "done" or "skipped".
using StepStatuses = QMap<QString, QString>;
// The home's "setup" map, keys and values as texts; empty without a home or a map.
StepStatuses setupOf(const Entity *home);
// The same, with "vehicles" and "pets" done as soon as the household has any.
StepStatuses setupStatus(const RecordSource &source, const Entity *home);
// Records the step's status on the home, keeping the other steps; nothing when the home is
// gone. Fails with the controller's sentence when the user may not edit the home.
QCoro::Task<void> markStep(RecordSource &source, QString homeId, QString step, QString status);

} // namespace toravel::setup
