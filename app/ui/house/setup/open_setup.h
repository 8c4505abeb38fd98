#pragma once

#include "ui/components/navigation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace toravel::setup {

class SetupPage;

// Shows the wizard the route table built over the whole window, for the navigation's
// openSetup. Ends with the id of the home described, or nothing when it closed before the
// home existed (or went with the workspace).
QCoro::Task<std::optional<QString>> show(Navigation *navigation, SetupPage *wizard);

// The wizard's equipment step alone, for the home.
SetupOpening equipmentOf(QString homeId);

} // namespace toravel::setup
