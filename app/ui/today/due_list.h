#pragma once

#include "core/controller/record_source.h"
#include "core/deadlines.h"
#include "core/entity.h"
#include "ui/today/moment.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace toravel::today_tab {

// One row of the Accueil tab's to-do card: a to-do, or one occurrence of an event (an unstored
// copy dated on its day).
struct DueItem {
    std::optional<Todo> todo;
    EntityPtr event;
    // The order within a group: the day, then the time of day, a row without one first.
    qint64 order = 0;
};

// What the to-do card shows on one day, worked out without a widget.
struct DueList {
    // One list per Moment, in the enumeration's order, each sorted by key.
    std::array<QList<DueItem>, moments.size()> groups;
    // How many to-dos fall to another member, counted whether they are shown or not.
    int others = 0;

    const QList<DueItem> &group(Moment moment) const { return groups.at(size_t(moment)); }
    bool empty() const;
};

// The to-dos of the current household and today's and tomorrow's events, grouped by moment;
// with the "mine" choice on, the to-dos that fall to another member are left out.
DueList dueList(const RecordSource &source, QDate today);
// The same from the household's to-do list at the first moment of `today`, already built.
DueList dueList(const RecordSource &source, QDate today, const QList<Todo> &todos);

// "Rien pour vous cette semaine. …" or "Rien à faire cette semaine.": what the empty card says.
QString emptyText(bool mine, int others);

} // namespace toravel::today_tab
