/*
 * Joins panel and circuit records into boards that can be shown, and builds the changed copies
 * when rows, links or spare breakers change. A panel record holds the row maps while each circuit
 * record names its own panel, row and position, so rowsOf has to bring the two together. The list
 * of unplaced modules rests on that join: a module counts as placed only when a row that rowsOf
 * returns holds it. No state is kept between calls, and the writers hand their copies to saveAll
 * in a single call.
 */
#include "core/panel.h"

#include "core/data_values.h"
#include "core/queries.h"
#include "core/vocabulary.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// The devices that can feed an appliance, and so be named as its breaker.
bool canFeed(const QString &device)
{
    // A device code outside this set, "rcd" for instance, keeps a module out of breakerNaming even
    // when its label matches. An empty code would fail too, which is why the caller passes the
    // result of deviceOf.
    static const QSet<QString> feeding { u"breaker"_s, u"rcbo"_s, u"contactor"_s, u"relay"_s,
        u"socket"_s, u"other"_s };
    return feeding.contains(device);
}

// The names a module is known by on the board: its loads' labels, else its title.
QStringList namesOf(const Entity &module)
{
    const QList<Json> loads = loadsOf(module);
    // The title counts only when there is no load map at all. A module whose loads have empty
    // labels yields empty names, and namesAppliance refuses those.
    if (loads.isEmpty())
        return { titleText(module) };
    QStringList names;
    for (const Json &load : loads)
        names.append(dataText(load, "label"));
    return names;
}

// A name on the board names the appliance when it is the whole name or its first words
// ("Four" names "Four encastrable", not "Fournil").
bool namesAppliance(const QString &name, const QString &key)
{
    // `key` has to arrive trimmed and folded, since only the name is normalised here.
    const QString folded = fold(name.trimmed());
    return !folded.isEmpty() && (folded == key || key.startsWith(folded + u' '));
}

} // namespace

QList<EntityPtr> panelsOf(const RecordSource &source, const QString &homeId)
{
    return inHome(source, u"panel"_s, homeId);
}

QList<PanelRow> rowsOf(const RecordSource &source, const Entity &panel)
{
    // Each module read once, sorted into its row: pages ask for the rows several times a
    // refresh, and a board holds a few hundred modules.
    QHash<QString, QList<std::pair<qint64, EntityPtr>>> byRow;
    // A position that cannot be read counts as 0, so positions 2, unreadable and 0 come out as
    // unreadable and 0 in source order, then 2. Modules whose "rowId" matches no row kept below
    // stay behind in this map and appear in no row.
    for (const EntityPtr &module : linked(source, u"circuit"_s, u"panelId"_s, panel.id()))
        byRow[module->text("rowId")].append({ module->integer("position").value_or(0), module });
    QList<PanelRow> rows;
    QSet<QString> seen;
    for (const Json &map : dataMaps(panel.data(), "rows")) {
        // A row without a text id cannot hold a module, and a repeated id would show the
        // same modules twice (and move them twice).
        const std::optional<QString> id = dataString(map, "id");
        if (!id || id->isEmpty() || seen.contains(*id))
            continue;
        seen.insert(*id);
        PanelRow row { *id, dataString(map, "label").value_or(QString()), {} };
        // A row id without modules gives an empty list here, so an empty row is still returned and
        // can receive a module.
        QList<std::pair<qint64, EntityPtr>> placed = byRow.value(*id);
        // Equal positions only come from hand edits; they keep the source's order.
        std::stable_sort(placed.begin(), placed.end(),
            [](const auto &left, const auto &right) { return left.first < right.first; });
        row.modules.reserve(placed.size());
        for (const auto &each : std::as_const(placed))
            row.modules.append(each.second);
        rows.append(std::move(row));
    }
    return rows;
}

QString rowLabelOf(const RecordSource &source, const Entity &module)
{
    const EntityPtr panel = source.find(module.text("panelId"));
    if (!panel)
        return {};
    const QString rowId = module.text("rowId");
    for (const Json &map : dataMaps(panel->data(), "rows")) {
        // A map without a text id gives an absent value, which equals no row id, not even an empty
        // one.
        if (dataString(map, "id") == rowId)
            return dataString(map, "label").value_or(QString());
    }
    return {};
}

QCoro::Task<void> saveRows(RecordSource &source, const Entity &panel, const QList<Json> &rows)
{
    // The whole data is copied so that the panel's other keys survive. Modules are not touched:
    // those of a dropped row keep their "rowId", rowsOf no longer finds a place for them, and
    // unplaced lists them.
    Json data = panel.data();
    data["rows"] = jsonList(rows);
    return source.saveAll({ panel.copy({ .data = std::move(data) }) });
}

QList<EntityPtr> unplaced(const RecordSource &source, const QString &homeId)
{
    // Ids are collected over all the home's panels before any module is judged, because a module
    // missing from one panel may stand in another.
    QSet<QString> placed;
    for (const EntityPtr &panel : panelsOf(source, homeId)) {
        for (const PanelRow &row : rowsOf(source, *panel)) {
            for (const EntityPtr &module : row.modules)
                placed.insert(module->id());
        }
    }
    QList<EntityPtr> result;
    for (const EntityPtr &module : inHome(source, u"circuit"_s, homeId)) {
        if (!placed.contains(module->id()))
            result.append(module);
    }
    return result;
}

QString deviceOf(const Entity &module)
{
    const QString device = module.text("device");
    return device.isEmpty() ? u"breaker"_s : device;
}

qint64 moduleWidth(const Entity &module)
{
    return std::clamp<qint64>(module.integer("modules").value_or(1), 1, 8);
}

bool isSpare(const Entity &module)
{
    return dataFlag(module.data(), "spare");
}

QList<Json> loadsOf(const Entity &module)
{
    return dataMaps(module.data(), "loads");
}

QStringList roomsOf(const Entity &module)
{
    QStringList named = splitRooms(module.text("rooms"));
    for (const Json &load : loadsOf(module))
        named.append(splitRooms(dataText(load, "room")));
    return distinctNames(named);
}

QList<EntityPtr> poweredBy(const RecordSource &source, const Entity &breaker)
{
    return linked(source, u"equipment"_s, u"circuitId"_s, breaker.id())
        + linked(source, u"plumbing"_s, u"circuitId"_s, breaker.id());
}

std::optional<Entity> nowFeeding(const Entity &breaker, const Entity &appliance)
{
    if (!isSpare(breaker))
        return std::nullopt;
    Json data = breaker.data();
    if (fold(titleText(breaker)) == u"libre")
        data["title"] = titleText(appliance).toStdString();
    // Erasing the key is enough to put the breaker in use, since isSpare holds only for a stored
    // true.
    data.erase("spare");
    return breaker.copy({ .data = std::move(data) });
}

QCoro::Task<void> connect(RecordSource &source, const Entity &appliance, const Entity &breaker)
{
    Json data = appliance.data();
    data["circuitId"] = breaker.id().toStdString();
    QList<Entity> changes { appliance.copy({ .data = std::move(data) }) };
    // Linking to a breaker already in use adds nothing here, so only the appliance is written.
    if (std::optional<Entity> revived = nowFeeding(breaker, appliance))
        changes.append(std::move(*revived));
    return source.saveAll(std::move(changes));
}

EntityPtr breakerNaming(
    const RecordSource &source, const QString &homeId, const QString &name, const QString &room)
{
    const QString key = fold(name.trimmed());
    if (key.isEmpty())
        return nullptr;
    QList<EntityPtr> candidates;
    for (const EntityPtr &module : inHome(source, u"circuit"_s, homeId)) {
        if (!canFeed(deviceOf(*module)) || isSpare(*module))
            continue;
        const QStringList names = namesOf(*module);
        if (std::any_of(names.cbegin(), names.cend(),
                [&](const QString &each) { return namesAppliance(each, key); }))
            candidates.append(module);
    }
    // A single match on the name is returned whatever its room, even when `room` names another
    // one; the room only separates several matches. With a "Four" in Cuisine and another in
    // Garage, "Cuisine" picks the first, and an empty room gives null.
    if (candidates.size() == 1)
        return candidates.first();
    const QString roomKey = fold(room.trimmed());
    if (roomKey.isEmpty())
        return nullptr;
    QList<EntityPtr> inRoom;
    for (const EntityPtr &module : std::as_const(candidates)) {
        const QStringList rooms = roomsOf(*module);
        if (std::any_of(rooms.cbegin(), rooms.cend(),
                [&](const QString &each) { return fold(each) == roomKey; }))
            inRoom.append(module);
    }
    // Two matches in the same room are as ambiguous as none, so both cases give null.
    return inRoom.size() == 1 ? inRoom.first() : nullptr;
}

} // namespace toravel
