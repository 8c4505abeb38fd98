#pragma once

#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::setup {

// Where the set-up wizard starts: a new home without `homeId`, else that home at `step` (its
// first step not done when none), alone when `only` is set.
struct SetupOpening {
    std::optional<QString> homeId;
    std::optional<QString> step;
    bool only = false;
};

// The one way into the set-up wizard, from the homes space, the house page and its reminder.
// Ends with the id of the home described, or nothing when it closed before the home existed.
// The wizard shows over the whole window.
QCoro::Task<std::optional<QString>> openSetup(
    QWidget *from, PageContext page, SetupOpening opening);
// The wizard's equipment step alone, for the home.
QCoro::Task<std::optional<QString>> addEquipment(QWidget *from, PageContext page, QString homeId);

} // namespace toravel::setup
