#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace toravel {

// The sample household shown by the demonstration, which runs without a server or an account.
// Everything here is built fresh on each call and depends only on its arguments.

// The user the demonstration signs in as: "id" "demo" and the first name of the household's
// first adult, who owns every sample record.
Json demoUser();

// The sample household's 66 records in creation order, the household first. Most dates are
// counted from the calendar day of `now` (a local date-time) so that to-dos, readings and
// garden months fall around the day the demonstration opens; every call makes new ids.
QList<Entity> demoEntities(const QDateTime &now);

// The three memberships of the sample household, each "householdId", "userId", "name", "role":
// the demonstration user as admin, the second adult as member and the baby-sitter as reader.
// Their user ids are the ones the sample to-dos name in "assigneeId" and "rotation".
QList<Json> demoMemberships(const QString &householdId);

} // namespace toravel
