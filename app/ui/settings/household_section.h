#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

namespace household_section {

// Asks for an invitation link or code (or confirms the one the system handed over, `given`),
// then joins its household, which becomes the current one, and welcomes the user into it.
// A failure is shown as a message at the bottom of the window; nothing else changes.
QCoro::Task<void> joinHousehold(
    QWidget *context, OrvoController &controller, std::optional<QString> given = std::nullopt);

} // namespace household_section

} // namespace toravel
