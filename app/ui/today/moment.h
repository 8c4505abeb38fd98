#pragma once

#include "core/controller/record_source.h"
#include "core/deadlines.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace toravel::today_tab {

// The time groups of the Accueil tab, in the order they show.
enum class Moment { late, today, week, month, later };

inline constexpr std::array<Moment, 5> moments { Moment::late, Moment::today, Moment::week,
    Moment::month, Moment::later };

// "En retard", "Aujourd’hui", "Cette semaine", "Ce mois-ci", "Plus tard": the group's heading.
QString momentLabel(Moment moment);

// The group of one to-do on `today`; none when the tab leaves it out (a plain task more than a
// week away). Plant cares due in their period fall in the month whatever their date; an upkeep
// line whose owner's counter has reached it is late even with a date to come. A date the
// calendar cannot hold is left out.
std::optional<Moment> momentOf(const RecordSource &source, const Todo &todo, QDate today);
// The same, given the to-do's date, as read once by a caller that needs it too.
std::optional<Moment> momentOf(
    const RecordSource &source, const Todo &todo, QDate today, QDate date);

} // namespace toravel::today_tab
