#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

// The new panel of a home as the dialog describes it: its name ("Tableau électrique" when
// blank), its place (left out when blank), numbered by place, and `rows` empty rows
// "Rangée 1", "Rangée 2"… each with a short id of its own.
Entity newPanel(const OrvoController &controller, const QString &homeId, const QString &name,
    const QString &place, int rows);
// "1 rangée", "<n> rangées".
QString rowCountText(int rows);
inline constexpr int maxPanelRows = 12;

// Asks the name, the place and the number of rows of a new panel of the home, then saves it.
// The saved record; none when the dialog was cancelled or `from` went away meanwhile. A
// refused save throws its message for the caller to show.
QCoro::Task<std::optional<Entity>> createPanel(PagePart from, QString homeId);

} // namespace toravel
