#include "ui/settings/household_roles.h"

namespace toravel {

using namespace Qt::StringLiterals;

const QList<HouseholdRole> &householdRoles()
{
    // Built once and kept for the whole run, so the returned reference stays valid.
    static const QList<HouseholdRole> roles {
        { u"admin"_s, u"Administrateur"_s, u"shield"_s, {} },
        { u"member"_s, u"Membre"_s, u"person"_s,
            u"Voit et modifie ce qui est partagé avec le foyer"_s },
        { u"reader"_s, u"Lecture seule"_s, u"visibility"_s,
            u"Consulte sans rien modifier\u00a0: une nounou, un voisin…"_s },
    };
    return roles;
}

HouseholdRole householdRole(const QString &value)
{
    for (const HouseholdRole &role : householdRoles()) {
        if (role.value == value)
            return role;
    }
    return { value, value, u"person"_s, {} };
}

} // namespace toravel
