#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "ui/components/page.h"

#include <QList>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::house {

// A step of the set-up wizard that the reminder follows, with the label its chip shows.
struct FollowedStep {
    QString key;
    QString label;
};
// The seven steps after the home itself, in the wizard's order.
const QList<FollowedStep> &followedSteps();

// Where a home stands with its set-up.
struct SetupProgress {
    bool shown = false; // the card shows
    bool fresh = false; // the wizard never left a step of this home
    QList<FollowedStep> remaining; // not done ("skipped" remains), in step order
    qsizetype done() const { return followedSteps().size() - remaining.size(); }
};

// The card shows until every step is done or "Masquer" was pressed; a home described without
// the wizard (records but no step status) is not bothered with it.
SetupProgress setupProgress(const RecordSource &source, const Entity &home);

// The card that invites to describe the home with the wizard, where it stands at `progress`;
// null when it has nothing to show. `page` runs its writes and shows their failures.
QWidget *setupReminder(Page &page, const QString &homeId, const SetupProgress &progress);

} // namespace toravel::house
