/*
 * Works out what can supply water to an appliance, what a stored supply reference points at, and
 * which room and fixture names to propose. References tie the functions together: supplyOptions
 * builds them, suppliesOf reads them from an appliance, and supplyLabel and fedBy resolve them in
 * either direction. A reference is a record id alone, or a manifold id and an outlet id joined by
 * a slash. Free room names are compared in folded form, and fixtureRoom maps them to the rooms of
 * the vocabulary. The source is only read here.
 */
#include "core/plumbing.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/queries.h"
#include "core/vocabulary.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

QStringList joinedParts(const QStringList &parts)
{
    // The result is still a list, and the caller does the joining. Dropping empty parts first
    // avoids a doubled separator: "Nourrice", "" and "Cuisine" end up as "Nourrice · Cuisine".
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept;
}

} // namespace

QString supplyReference(const QString &manifoldId, const QString &outletId)
{
    return manifoldId + u'/' + outletId;
}

QString supplyRecordId(const QString &reference)
{
    // "m1/o2" gives "m1" and "v5" gives "v5". This relies on record ids that contain no slash.
    const qsizetype slash = reference.indexOf(u'/');
    return slash < 0 ? reference : reference.left(slash);
}

bool isAppliance(const Entity &entity)
{
    if (entity.kind() == u"equipment")
        return true;
    if (entity.kind() != u"plumbing")
        return false;
    const QString point = entity.text("point");
    return point == u"water_heater" || point == u"pump" || point == u"treatment";
}

QList<EntityPtr> appliancesIn(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> appliances = inHome(source, u"equipment"_s, homeId);
    for (const EntityPtr &point : inHome(source, u"plumbing"_s, homeId)) {
        if (isAppliance(*point))
            appliances.append(point);
    }
    return appliances;
}

QStringList suppliesOf(const Entity &appliance)
{
    QStringList supplies;
    // A null element becomes an empty string instead of being skipped, so each entry keeps its
    // index in the stored list.
    for (const Json &element : dataList(appliance.data(), "supplies"))
        supplies.append(element.is_null() ? QString() : plainText(element));
    return supplies;
}

QList<Json> outletsOf(const Entity &manifold)
{
    return dataMaps(manifold.data(), "outlets");
}

QList<EntityPtr> manifoldsOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> manifolds;
    for (const EntityPtr &point : inHome(source, u"plumbing"_s, homeId)) {
        if (point->text("point") == u"manifold")
            manifolds.append(point);
    }
    // "" < "cold" < "hot"; manifolds of the same water keep the source's order.
    std::stable_sort(
        manifolds.begin(), manifolds.end(), [](const EntityPtr &left, const EntityPtr &right) {
            return left->text("water") < right->text("water");
        });
    return manifolds;
}

QList<SupplyOption> supplyOptions(
    const RecordSource &source, const QString &homeId, const SupplyFor &wanted)
{
    const QString roomKey = fold(wanted.room.trimmed());
    const QString applianceKey = fold(wanted.appliance.trimmed());
    // Outlets that suit the room or the appliance come first, then the other outlets, then the
    // single points. Matching changes only the order: an outlet that does not match is still
    // offered.
    QList<SupplyOption> matching;
    QList<SupplyOption> others;
    for (const EntityPtr &manifold : manifoldsOf(source, homeId)) {
        const QString title = titleText(*manifold);
        for (const Json &outlet : outletsOf(*manifold)) {
            const QString label = dataText(outlet, "label");
            const QString fixtures = dataText(outlet, "rooms");
            SupplyOption option { supplyReference(manifold->id(), dataText(outlet, "id")),
                joinedParts({ title, label, fixtures }).join(u" · "_s) };
            bool matches = false;
            if (!roomKey.isEmpty() && fold(label) == roomKey) {
                matches = true;
            } else if (!applianceKey.isEmpty()) {
                const QStringList named = splitFixtures(fixtures);
                // The appliance's name has to begin with the fixture, not the reverse: an outlet
                // listing "Lave-linge" suits an appliance called "Lave-linge du garage". This is
                // tried only when the room did not already match the outlet's label.
                matches = std::any_of(named.cbegin(), named.cend(),
                    [&](const QString &fixture) { return applianceKey.startsWith(fold(fixture)); });
            }
            (matches ? matching : others).append(std::move(option));
        }
    }
    // "manifold" is left out because a manifold is offered through its outlets above. The points
    // below are referenced by their id alone, without a slash.
    static const QSet<QString> offered { u"valve"_s, u"water_heater"_s, u"treatment"_s,
        u"outdoor"_s, u"pump"_s, u"other"_s };
    QList<SupplyOption> points;
    for (const EntityPtr &point : inHome(source, u"plumbing"_s, homeId)) {
        if (offered.contains(point->text("point")))
            points.append({ point->id(), titleText(*point) });
    }

    // A reference met twice keeps its first place and takes its last label.
    QList<SupplyOption> options;
    // Maps each reference to its index in `options`. The indexes stay right because options are
    // only appended, never moved or removed.
    QHash<QString, qsizetype> placeOf;
    for (const QList<SupplyOption> *group : { &matching, &others, &points }) {
        for (const SupplyOption &option : *group) {
            if (const auto place = placeOf.constFind(option.reference); place != placeOf.cend()) {
                options[*place].label = option.label;
                continue;
            }
            placeOf.insert(option.reference, options.size());
            options.append(option);
        }
    }
    return options;
}

std::optional<QString> supplyLabel(const RecordSource &source, const QString &reference)
{
    // The split keeps empty parts, so there is always a first one, and "m1/" still reads as an
    // outlet reference with an empty outlet id.
    const QStringList parts = reference.split(u'/');
    const EntityPtr record = source.find(parts.first());
    if (!record || record->deleted())
        return std::nullopt;
    if (parts.size() == 1)
        return titleText(*record);
    for (const Json &outlet : outletsOf(*record)) {
        if (dataText(outlet, "id") == parts.at(1))
            return titleText(*record) + u" · "_s + dataText(outlet, "label");
    }
    // The record exists but none of its outlets has that id, for instance after the outlet was
    // removed; the reference is then as unresolved as one to a deleted record.
    return std::nullopt;
}

QList<EntityPtr> fedBy(const RecordSource &source, const QString &reference)
{
    QList<EntityPtr> fed;
    for (const EntityPtr &equipment : source.list(u"equipment"_s)) {
        // The whole reference has to be equal: asking for "m1" does not find equipment supplied by
        // "m1/o2".
        if (suppliesOf(*equipment).contains(reference))
            fed.append(equipment);
    }
    return fed;
}

QStringList outletDestinations(const RecordSource &source, const QString &homeId, bool heater)
{
    // Candidates are gathered from the most specific to the most general: labels already on the
    // home's outlets, then its rooms, then the vocabulary. The filter at the end applies to all
    // three, so an outlet label that fits no known room is dropped.
    QStringList candidates;
    for (const EntityPtr &manifold : manifoldsOf(source, homeId)) {
        for (const Json &outlet : outletsOf(*manifold))
            candidates.append(dataText(outlet, "label"));
    }
    for (const QString &room : roomsIn(source, homeId)) {
        if (fixtureRoom(room))
            candidates.append(room);
    }
    for (const RoomFixtures &row : fixturesByRoom())
        candidates.append(row.room);

    QStringList kept;
    for (const QString &candidate : std::as_const(candidates)) {
        const std::optional<QString> room = fixtureRoom(candidate);
        // The test uses the known room, but the text kept is the candidate as written. A label
        // such as "Chauffe-eau garage" is thus left out with "Chauffe-eau" when `heater` is false.
        if (room && (heater || *room != u"Chauffe-eau"))
            kept.append(candidate);
    }
    return distinctNames(kept);
}

std::optional<QString> fixtureRoom(const QString &room)
{
    const QString key = fold(room.trimmed());
    if (key.isEmpty())
        return std::nullopt;
    // The first row whose name begins the text wins, so the order of the vocabulary matters when
    // one room name starts another. No word boundary is required: with a row "Cuisine", "Cuisine
    // d'été" gives "Cuisine".
    for (const RoomFixtures &row : fixturesByRoom()) {
        if (key.startsWith(fold(row.room)))
            return row.room;
    }
    return std::nullopt;
}

QStringList fixturesFor(const QString &room)
{
    if (const std::optional<QString> known = fixtureRoom(room)) {
        for (const RoomFixtures &row : fixturesByRoom()) {
            if (row.room == *known)
                return row.fixtures;
        }
    }
    // A room that fits no row, an empty one included, still gets this general choice of fixtures.
    return { u"Évier"_s, u"Lavabo"_s, u"Douche"_s, u"WC"_s, u"Lave-linge"_s };
}

QStringList roomsNamedIn(const RecordSource &source, const QString &homeId)
{
    QStringList names;
    for (const EntityPtr &module : inHome(source, u"circuit"_s, homeId))
        names.append(roomsOf(*module));
    for (const EntityPtr &equipment : inHome(source, u"equipment"_s, homeId))
        names.append(splitRooms(equipment->text("location")));

    struct Group {
        QString name;
        qsizetype count = 0;
    };
    // Groups stand in order of first appearance and keep the first spelling met. "Cuisine",
    // "Salon", "salon" give Cuisine with 1 and Salon with 2, so Salon comes out first.
    QList<Group> groups;
    QHash<QString, qsizetype> groupOf;
    for (const QString &name : std::as_const(names)) {
        const QString key = fold(name);
        if (const auto found = groupOf.constFind(key); found != groupOf.cend()) {
            ++groups[*found].count;
            continue;
        }
        groupOf.insert(key, groups.size());
        groups.append({ name, 1 });
    }
    // Being stable, the sort leaves rooms named equally often in the order they were met. It also
    // makes the indexes in `groupOf` stale, so all counting has to be done before it.
    std::stable_sort(groups.begin(), groups.end(),
        [](const Group &left, const Group &right) { return left.count > right.count; });
    QStringList rooms;
    for (const Group &group : std::as_const(groups))
        rooms.append(group.name);
    return rooms;
}

QStringList roomsIn(const RecordSource &source, const std::optional<QString> &homeId)
{
    // Without a home the list holds only the default rooms; with one, the rooms its records name
    // go ahead of them.
    QStringList rooms;
    if (homeId)
        rooms = roomsNamedIn(source, *homeId);
    return distinctNames(rooms + defaultRooms());
}

} // namespace toravel
