/*
 * Computes new manifold and appliance data from what a dialog answered, and leaves the saving to
 * the caller. An outlet answer goes through outletWrites, which applies it with outletsAfter to
 * the manifold as stored now, then puts the list back with withOutlets. Outlets are matched by id,
 * not by position, since the stored list may have changed while the dialog was open. Deleting an
 * outlet also has to remove the references its appliances hold, or they would point at nothing.
 */
#include "ui/house/water/manifold_outlets.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::manifold_edit {

namespace {

// The outlet's place in the list; -1 when it is not there.
qsizetype indexOf(const QList<Json> &outlets, const std::optional<QString> &id)
{
    // A new outlet has no id yet; -1 makes a save append it and makes the other actions do
    // nothing.
    if (!id)
        return -1;
    for (qsizetype i = 0; i < outlets.size(); ++i) {
        if (dataText(outlets.at(i), "id") == *id)
            return i;
    }
    return -1;
}

} // namespace

QString defaultWater(const QStringList &watersInHome)
{
    if (!watersInHome.contains(u"cold"_s) || watersInHome.contains(u"hot"_s))
        return u"cold"_s;
    return u"hot"_s;
}

Json newManifoldData(const QString &homeId, const QString &water, const QString &location,
    bool inletRight, const QString &outletLines)
{
    Json outlets = Json::array();
    for (const QString &line : outletLines.split(u'\n')) {
        const QString label = line.trimmed();
        if (!label.isEmpty()) {
            // The id is the first eight characters of a new uuid. It has to stay with the outlet,
            // because supplyReference builds on it together with the manifold's id.
            outlets.push_back(Json {
                { "id", newUuid().left(8).toStdString() }, { "label", label.toStdString() } });
        }
    }
    Json data = Json::object();
    data["title"] = (u"Nourrice "_s + waterLabels().label(water).toLower()).toStdString();
    data["homeId"] = homeId.toStdString();
    data["point"] = "manifold";
    data["water"] = water.toStdString();
    if (const QString place = location.trimmed(); !place.isEmpty())
        data["location"] = place.toStdString();
    if (inletRight)
        data["inlet"] = "right";
    data["status"] = "ok";
    data["outlets"] = std::move(outlets);
    return data;
}

Json outletResult(const Json &outlet, const QString &label, const QString &rooms,
    const QString &notes, bool closed)
{
    // Starting from the stored outlet keeps the keys the dialog does not show; a value that is not
    // an object starts empty.
    Json result = outlet.is_object() ? outlet : Json::object();
    QString id = dataText(result, "id");
    if (id.isEmpty())
        id = newUuid().left(8);
    result["id"] = id.toStdString();
    result["label"] = label.trimmed().toStdString();
    result["rooms"] = rooms.trimmed().toStdString();
    result["notes"] = notes.trimmed().toStdString();
    result["closed"] = closed;
    // An absent key stands for an empty text or an open valve. With the label "Cuisine", blank
    // rooms and notes and closed false, a new outlet keeps just "id" and "label". The filter runs
    // over the older keys too.
    Json kept = Json::object();
    for (auto it = result.begin(); it != result.end(); ++it) {
        const Json &value = it.value();
        if ((value.is_string() && value.get<std::string>().empty())
            || (value.is_boolean() && !value.get<bool>()))
            continue;
        kept[it.key()] = value;
    }
    return kept;
}

QList<Json> outletsAfter(
    QList<Json> current, const std::optional<QString> &editedId, const OutletAnswer &answer)
{
    const qsizetype at = indexOf(current, editedId);
    if (answer.action == u"save") {
        if (at >= 0)
            current[at] = answer.outlet;
        else
            current.append(answer.outlet);
    } else if (answer.action == u"delete") {
        if (at >= 0)
            current.removeAt(at);
    } else if (at >= 0 && (answer.action == u"left" || answer.action == u"right")) {
        // A move past either end changes nothing: in a list of three, "right" at index 2 gives 3,
        // which is out of range.
        const qsizetype to = at + (answer.action == u"left" ? -1 : 1);
        if (to >= 0 && to < current.size())
            current.move(at, to);
    }
    return current;
}

QList<Entity> outletWrites(const RecordSource &source, const Entity &now,
    const std::optional<QString> &editedId, const OutletAnswer &answer)
{
    const QList<Json> changed = outletsAfter(outletsOf(now), editedId, answer);
    QList<Entity> writes { now.copy(EntityChanges { .data = withOutlets(now.data(), changed) }) };
    // This runs even when the outlet is already gone from the stored list, so references left
    // behind are still removed.
    if (answer.action == u"delete" && editedId) {
        const QString reference = supplyReference(now.id(), *editedId);
        for (const EntityPtr &appliance : fedBy(source, reference)) {
            if (source.editable(*appliance)) {
                writes.append(appliance->copy(
                    EntityChanges { .data = withoutSupply(appliance->data(), reference) }));
            }
        }
    }
    return writes;
}

Json withoutSupply(const Json &appliance, const QString &reference)
{
    Json data = appliance;
    const auto found = data.find("supplies");
    // Data without a "supplies" array comes back unchanged.
    if (found == data.end() || !found->is_array())
        return data;
    Json kept = Json::array();
    for (const Json &supply : *found) {
        // Every copy of the reference is dropped, while entries that are not strings are kept.
        if (!(supply.is_string() && QString::fromStdString(supply.get<std::string>()) == reference))
            kept.push_back(supply);
    }
    if (kept.empty())
        data.erase("supplies");
    else
        *found = std::move(kept);
    return data;
}

Json withOutlets(Json data, const QList<Json> &outlets)
{
    Json list = Json::array();
    for (const Json &outlet : outlets)
        list.push_back(outlet);
    data["outlets"] = std::move(list);
    return data;
}

Json withInlet(Json data, const ManifoldInlet &inlet)
{
    // Nulls are written first and dropped in the second loop, which is how a key gets removed.
    // Changing the side from right to left sets "inlet" to null, so the stored "right" disappears.
    const Json keys = inletData(inlet);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        data[it.key()] = it.value();
    Json kept = Json::object();
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!it.value().is_null())
            kept[it.key()] = it.value();
    }
    return kept;
}

QString toggledFixture(const QString &rooms, const QString &fixture, bool on)
{
    QStringList fixtures = splitFixtures(rooms);
    const QString key = fold(fixture);
    // Every match is removed before the fixture is added, so turning on one that is already there
    // makes no duplicate but moves it to the end: Évier and Douche become Douche and Évier.
    fixtures.removeIf([&](const QString &one) { return fold(one) == key; });
    if (on)
        fixtures.append(fixture);
    return joinFixtures(fixtures);
}

bool hasFixture(const QString &rooms, const QString &fixture)
{
    // Uses the same folded comparison as toggledFixture, so both agree on what counts as the same
    // fixture.
    const QString key = fold(fixture);
    const QStringList fixtures = splitFixtures(rooms);
    return std::any_of(
        fixtures.begin(), fixtures.end(), [&](const QString &one) { return fold(one) == key; });
}

} // namespace toravel::manifold_edit
