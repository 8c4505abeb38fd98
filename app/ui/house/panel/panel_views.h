#pragma once

#include "core/controller/record_source.h"
#include "ui/house/panel/panel_summary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// The panel page's two other ways of showing its modules (those the search keeps): grouped by
// the rooms they serve, and as a table with a line per module.
namespace toravel::panel_views {

inline constexpr QStringView spareGroup = u"Disjoncteurs libres";
inline constexpr QStringView noRoomGroup = u"Sans pièce renseignée";
inline constexpr QStringView nothingFound = u"Aucun module ne correspond.";

struct RoomGroup {
    QString name;
    QList<panel_summary::Listed> modules;
};
// The groups of the rooms view: each room served (a module serving two rooms is in both),
// then the modules without room, then the spare ones; a residual-current switch without room
// is left out. Rooms in plain character order.
QList<RoomGroup> roomGroups(const QList<panel_summary::Listed> &listed);
// The line under a module's title in the rooms view: mark, rating, "libre", the loads its
// title does not name, row, "à vérifier".
QString tileSubtitle(const panel_summary::Listed &listed);

// The headings of the table, and a module's cells under them ("État" as text).
QStringList listHeadings();
QStringList listCells(const RecordSource &source, const panel_summary::Listed &listed);

using Tap = std::function<void(const EntityPtr &)>;
// The cards of the rooms view, or the empty hint.
QWidget *roomsView(const QList<panel_summary::Listed> &listed, Tap onTap);
// The table (a non-empty list), in a card that scrolls sideways.
QWidget *listView(
    const RecordSource &source, const QList<panel_summary::Listed> &listed, Tap onTap);

} // namespace toravel::panel_views
