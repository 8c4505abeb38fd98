/*
 * Works out who is in charge of a record, from the names and user ids stored in its data. members
 * lists who may be chosen in a household, and assignedIn matches the stored name and id against
 * that list to get a user id. inChargeOf, isMine and the summary build on that answer. Rotations
 * are read by turnOf and walked by nextInTurn. Names are compared folded, and nothing here writes
 * to a record.
 */
#include "core/assignees.h"

#include "core/data_values.h"
#include "core/family.h"

namespace toravel {

namespace {

QString userName(const RecordSource &source)
{
    const Json *name = dataValue(source.user(), "name");
    return name == nullptr ? QStringLiteral("Vous") : plainText(*name);
}

} // namespace

std::optional<Assignee> Assignee::fromJson(const Json &value)
{
    const Json *name = dataValue(value, "name");
    if (name == nullptr || !name->is_string())
        return std::nullopt;
    Assignee result { QString::fromStdString(name->get<std::string>()).trimmed(), std::nullopt };
    if (result.name.isEmpty())
        return std::nullopt;
    // An "id" that is not a text does not reject the entry: the person stays, known only by name.
    if (const Json *id = dataValue(value, "id"); id != nullptr && id->is_string())
        result.id = QString::fromStdString(id->get<std::string>());
    return result;
}

Json Assignee::toJson() const
{
    Json map { { "name", name.toStdString() } };
    if (id)
        map["id"] = id->toStdString();
    return map;
}

bool Assignee::same(const Assignee &other) const
{
    if (id && other.id)
        return *id == *other.id;
    return fold(name) == fold(other.name);
}

QString Assignee::toString() const
{
    return id ? name + QStringLiteral(" (") + *id + u')' : name;
}

bool repeating(const Json &data)
{
    const Json *repeat = dataValue(data, "repeat");
    if (repeat == nullptr || !repeat->is_string())
        return false;
    const std::string &text = repeat->get_ref<const std::string &>();
    return !text.empty() && text != "none";
}

QString ofName(const QString &name)
{
    // y and h count as vowels, so "Yves" gives "d’Yves" and "Hugo" gives "d’Hugo"; lower-casing
    // the first letter lets "Élise" match é.
    static const QString vowels = QStringLiteral("aeiouyhàâéèêëîïôöûü");
    if (!name.isEmpty() && vowels.contains(name.at(0).toLower()))
        return QStringLiteral("d’") + name;
    return QStringLiteral("de ") + name;
}

QList<Assignee> members(const RecordSource &source, const std::optional<QString> &householdId)
{
    const QString userId = source.userId();
    QList<Assignee> user;
    QList<Assignee> others;
    for (const Json &membership : source.memberships()) {
        const Json *memberId = dataValue(membership, "userId");
        // With no household the first test skips every membership, and only the fallback below can
        // supply the user.
        if (!householdId || dataText(membership, "householdId") != *householdId
            || dataText(membership, "role") == u"reader" || memberId == nullptr
            || !memberId->is_string())
            continue;
        const QString name = firstName(dataText(membership, "name"));
        if (name.isEmpty())
            continue;
        const QString id = QString::fromStdString(memberId->get<std::string>());
        (id == userId ? user : others).append({ name, id });
    }
    // Covers a user with no usable membership row; a reader is still left out, as readers cannot
    // be put in charge.
    if (user.isEmpty() && source.roleIn(householdId) != QStringLiteral("reader")) {
        const QString name = firstName(userName(source));
        if (!name.isEmpty())
            user.append({ name, userId });
    }
    return user + others;
}

std::optional<QString> assignedIn(
    const RecordSource &source, const Json &data, const Entity &entity)
{
    const QString assignee = fold(dataText(data, "assignee"));
    if (assignee.isEmpty())
        return std::nullopt;
    QList<Assignee> candidates;
    for (const Assignee &member : members(source, entity.householdId())) {
        // A member who may not edit this record cannot be matched, even by id.
        if (member.id && source.editable(entity, member.id))
            candidates.append(member);
    }
    const QString assigneeId = dataText(data, "assigneeId");
    for (const Assignee &candidate : candidates) {
        // Id and name must both agree; an id whose member now has another name is ignored, and the
        // name search below decides.
        if (candidate.id == assigneeId && fold(candidate.name) == assignee)
            return candidate.id;
    }
    std::optional<QString> found;
    int count = 0;
    for (const Assignee &candidate : candidates) {
        if (fold(candidate.name) == assignee) {
            found = candidate.id;
            ++count;
        }
    }
    // Two candidates with the same folded name are ambiguous, so neither is picked.
    return count == 1 ? found : std::nullopt;
}

std::optional<QString> inChargeOf(
    const RecordSource &source, const Json &data, const Entity &entity)
{
    const QString assignee = dataText(data, "assignee");
    if (assignee.isEmpty())
        return std::nullopt;
    // A name stored without an id stands as it is; with an id it must still resolve to a member.
    if (dataText(data, "assigneeId").isEmpty() || assignedIn(source, data, entity))
        return assignee;
    return std::nullopt;
}

std::optional<QString> inCharge(const RecordSource &source, const Entity &entity)
{
    return inChargeOf(source, entity.data(), entity);
}

bool isMine(const RecordSource &source, const Json &data, const Entity &entity)
{
    const std::optional<QString> member = assignedIn(source, data, entity);
    // Also true when the name belongs to no member, since assignedIn then gives nothing.
    return !member || *member == source.userId();
}

QList<Assignee> turnOf(const Entity &entity)
{
    QList<Assignee> rotation;
    if (!repeating(entity.data()))
        return rotation;
    for (const Json &entry : dataList(entity.data(), "rotation")) {
        if (std::optional<Assignee> assignee = Assignee::fromJson(entry))
            rotation.append(std::move(*assignee));
    }
    return rotation;
}

std::optional<Assignee> nextInTurn(const RecordSource &source, const Entity &entity)
{
    const QList<Assignee> rotation = turnOf(entity);
    const qsizetype length = rotation.size();
    if (length < 2)
        return std::nullopt;
    const QString present = fold(entity.text("assignee"));
    const QString presentId = entity.text("assigneeId");
    // -1 means the present person is not in the rotation, and the walk below then starts at entry
    // 0.
    qsizetype position = -1;
    for (qsizetype i = 0; i < length && position < 0; ++i) {
        if (fold(rotation[i].name) == present)
            position = i;
    }
    // Runs only when no name matched, so a renamed person is still found by id.
    for (qsizetype i = 0; i < length && position < 0 && !presentId.isEmpty(); ++i) {
        if (rotation[i].id == presentId)
            position = i;
    }
    QStringList eligible;
    for (const Assignee &member : members(source, entity.householdId()))
        eligible.append(member.id.value_or(QString()));
    // With three entries and position 2, step 1 gives index 0 and step 3 returns to 2, so the
    // present person is tried last and may keep the turn.
    for (qsizetype step = 1; step <= length; ++step) {
        const Assignee &entry = rotation[((position + step) % length + length) % length];
        // An entry without an id cannot be checked against the members and counts as eligible.
        if (!entry.id || eligible.contains(*entry.id))
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> assigneeSummary(const RecordSource &source, const Entity &entity)
{
    if (entity.text("assignee").isEmpty())
        return std::nullopt;
    const std::optional<QString> name = inCharge(source, entity);
    if (!name)
        return QStringLiteral("Tout le foyer");
    const QList<Assignee> rotation = turnOf(entity);
    if (rotation.size() < 2)
        return name;
    qsizetype start = -1;
    for (qsizetype i = 0; i < rotation.size() && start < 0; ++i) {
        if (fold(rotation[i].name) == fold(*name))
            start = i;
    }
    QStringList names;
    // Someone in charge who is outside the rotation is put before it: D with A, B, C gives "D,
    // puis A, puis B, puis C".
    if (start < 0)
        names.append(*name);
    const qsizetype first = std::max<qsizetype>(start, 0);
    for (qsizetype i = 0; i < rotation.size(); ++i)
        names.append(rotation[(first + i) % rotation.size()].name);
    return names.join(QStringLiteral(", puis ")) + QStringLiteral(", à tour de rôle");
}

QList<Assignee> assigneeChoices(
    const RecordSource &source, const std::optional<QString> &householdId)
{
    QList<Assignee> choices = members(source, householdId);
    for (const EntityPtr &person : people(source)) {
        const QString name = firstName(titleText(*person));
        if (name.isEmpty())
            continue;
        const bool known = std::any_of(choices.cbegin(), choices.cend(),
            [&](const Assignee &choice) { return fold(choice.name) == fold(name); });
        // choices grows inside the loop, so two persons who come out with the same name also give
        // one entry.
        if (!known)
            choices.append({ name, std::nullopt });
    }
    return choices;
}

} // namespace toravel
