/*
 * Holds the rights rules as functions over plain membership lists, so that different sources can
 * share them, with the default userId and derived. editableFrom gets the user's role from
 * roleFrom, then the first rule that applies settles the answer.
 */
#include "core/controller/record_source.h"

#include "core/data_values.h"

namespace toravel {

QString RecordSource::userId() const
{
    const Json &value = user();
    if (value.is_object()) {
        const auto id = value.find("id");
        if (id != value.end() && id->is_string())
            return QString::fromStdString(id->get<std::string>());
    }
    // A user that is not an object, or has no text id, gives an empty id.
    return {};
}

RecordSource::Derived RecordSource::derived(
    const QString &, const std::function<Derived()> &build) const
{
    return build();
}

std::optional<QString> roleFrom(const QList<Json> &memberships,
    const std::optional<QString> &householdId, const QString &userId)
{
    if (!householdId)
        return std::nullopt;
    for (const Json &membership : memberships) {
        if (dataText(membership, "householdId") == *householdId
            && dataText(membership, "userId") == userId)
            return dataText(membership, "role");
    }
    return std::nullopt;
}

bool editableFrom(const QList<Json> &memberships, const Entity &entity, const QString &userId)
{
    const QString household = QStringLiteral("household");
    if (entity.kind() == household) {
        // Its creator keeps it until the server has accepted it; then only its admins do.
        if (entity.revision() == 0 && entity.ownerId() == userId)
            return true;
        // For a household record the role is looked up under its own id; without a membership the
        // role is absent and the comparison false.
        return roleFrom(memberships, entity.id(), userId) == u"admin";
    }
    const std::optional<QString> role = roleFrom(memberships, entity.householdId(), userId);
    // Tested before ownership, so a reader is refused even a record they own or are a writer of.
    if (role == u"reader")
        return false;
    if (entity.ownerId() == userId)
        return true;
    if (entity.visibility() == household && role)
        return true;
    return entity.writers().contains(userId);
}

} // namespace toravel
