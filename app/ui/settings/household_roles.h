#pragma once

#include <QList>
#include <QString>

namespace toravel {

// A role in a household, as the screens name and draw it.
struct HouseholdRole {
    QString value; // "admin", "member", "reader"
    QString label;
    QString icon;
    QString description; // what an invited person may do; empty for "admin"
};

// The roles in the order they are offered.
const QList<HouseholdRole> &householdRoles();
// The role of that value; a role outside the table reads as its own text with the person icon.
HouseholdRole householdRole(const QString &value);

} // namespace toravel
