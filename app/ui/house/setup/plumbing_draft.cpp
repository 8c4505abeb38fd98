/*
 * Loads the water side of a home into editable drafts and turns them back into records. The
 * constructors take the first stored record for each fixed place, or start a new one from
 * defaults, and a manifold's outlets become lines. On building, a draft is written only if it was
 * changed or is already stored, a manifold also if one of its outlets has a label. Manifolds come
 * before appliances, because the outlets they drop decide which supply references have to go.
 */
#include "ui/house/setup/plumbing_draft.h"

#include "core/data_values.h"
#include "core/meters.h"
#include "core/plumbing.h"
#include "core/queries.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

const QStringList outletColumns { u"label"_s, u"rooms"_s, u"notes"_s };

EntityPtr firstPoint(const RecordSource &source, const QString &homeId, QStringView point)
{
    for (const EntityPtr &record : inHome(source, u"plumbing"_s, homeId)) {
        if (record->text("point") == point)
            return record;
    }
    return nullptr;
}

EntityPtr firstManifold(const RecordSource &source, const QString &homeId, QStringView water)
{
    for (const EntityPtr &manifold : manifoldsOf(source, homeId)) {
        if (manifold->text("water") == water)
            return manifold;
    }
    return nullptr;
}

Json withHome(const QString &homeId, Json values)
{
    values["homeId"] = homeId.toStdString();
    return values;
}

// The draft of a stored record, or of a new one over `base`.
std::unique_ptr<ItemDraft> draftOf(const RecordSource &source, const QString &kind,
    const EntityPtr &stored, const QString &homeId, const Json &base, QDate today)
{
    // A stored record gets only the home id as its base, so defaults meant for a new one, such as
    // the status "ok", are not laid under its data.
    return std::make_unique<ItemDraft>(
        source, kind, stored ? withHome(homeId, Json::object()) : base, today, stored);
}

} // namespace

const LabelTable &otherPointTypes()
{
    // The labels are the plumbing form's own; only the choice and its order are the step's.
    const auto point = [](const QString &key) {
        return Labelled { key, plumbingPoints().label(key) };
    };
    static const LabelTable types { point(u"valve"_s), point(u"outdoor"_s), point(u"purge"_s),
        point(u"treatment"_s), point(u"pump"_s), point(u"drain"_s), point(u"other"_s) };
    return types;
}

// The base reads `_water` after the parameter was moved into it, which works because `_water` is
// declared before `_item`: members are initialised in declaration order.
ManifoldDraft::ManifoldDraft(const RecordSource &source, const QString &homeId, QString water,
    const EntityPtr &manifold, QDate today)
    : _water(std::move(water))
    // Under the stored manifold's own data, which wins: a manifold stored without a state is
    // written back as one in order, as a new one is.
    , _item(source, u"plumbing"_s,
          withHome(homeId,
              Json {
                  { "point", "manifold" }, { "water", _water.toStdString() }, { "status", "ok" } }),
          today, manifold)
    , _lines(outletColumns)
{
    if (!manifold)
        return;
    for (const Json &outlet : outletsOf(*manifold)) {
        const QString id = dataText(outlet, "id");
        _lines.add(Json { { "closed", dataFlag(outlet, "closed") } }, id, outlet);
        // The hash has no order, so the ids are also listed as stored. An id met twice is listed
        // once, while the later outlet replaces the earlier one in the hash.
        if (!_stored.contains(id))
            _storedOrder.append(id);
        _stored.insert(id, outlet);
    }
}

bool ManifoldDraft::blank() const
{
    for (const auto &line : _lines.lines()) {
        if (!(*line)[u"label"_s].isEmpty())
            return false;
    }
    return true;
}

// Looks the record up again by id, so one saved or deleted since the draft was made is judged by
// its present state. An untouched new manifold without a named outlet is not due.
bool ManifoldDraft::due(const RecordSource &source) const
{
    const EntityPtr stored = source.find(_item.id());
    return _item.written() || (stored && !stored->deleted()) || !blank();
}

// Blank lines are included, so position n here is line n of the draft; the drawing's taps and the
// outlet dialog count on that. Notes are left out, and `edit` adds them itself.
QList<Json> ManifoldDraft::outlets() const
{
    QList<Json> outlets;
    for (const auto &line : _lines.lines())
        outlets.append(Json { { "id", line->id().toStdString() },
            { "label", (*line)[u"label"_s].toStdString() },
            { "rooms", (*line)[u"rooms"_s].toStdString() },
            { "closed", dataFlag(line->choices(), "closed") } });
    return outlets;
}

Entity ManifoldDraft::build(const RecordSource &source) const
{
    Json outlets = Json::array();
    for (const auto &line : _lines.lines()) {
        const QString label = (*line)[u"label"_s];
        if (label.isEmpty())
            continue;
        // Starting from the stored outlet carries over keys the step has no column for; a line
        // added here starts from an empty object.
        const Json stored = _stored.value(line->id(), Json::object());
        Json outlet = stored.is_object() ? stored : Json::object();
        outlet["id"] = line->id().toStdString();
        outlet["label"] = label.toStdString();
        outlet["rooms"] = (*line)[u"rooms"_s].toStdString();
        outlet["notes"] = (*line)[u"notes"_s].toStdString();
        outlet["closed"] = dataFlag(line->choices(), "closed");
        // A valve reopened here says so when the stored outlet said it was closed.
        const bool hadClosed = stored.is_object() && stored.contains("closed");
        // Drops empty texts, carried-over ones included, and a `closed` that is false where the
        // stored outlet had no such key. An outlet stored with closed true and reopened keeps
        // closed false; one that never had the key stays without it. `erase` returns the next
        // element, so the iterator is advanced only when nothing was erased.
        for (auto it = outlet.begin(); it != outlet.end();) {
            const bool emptyText = it->is_string() && it->get_ref<const std::string &>().empty();
            const bool openValve = it.key() == "closed" && *it == false && !hadClosed;
            it = emptyText || openValve ? outlet.erase(it) : std::next(it);
        }
        outlets.push_back(std::move(outlet));
    }
    return upsert(source, _item.id(), u"plumbing"_s, _item.data({ { "outlets", outlets } }));
}

// Uses the same test as `build`, a non-empty label, so the two must change together. With a, b and
// c stored, removing line b and emptying the label of c gives b, c.
QStringList ManifoldDraft::droppedOutletIds() const
{
    QSet<QString> kept;
    for (const auto &line : _lines.lines()) {
        if (!(*line)[u"label"_s].isEmpty())
            kept.insert(line->id());
    }
    QStringList dropped;
    for (const QString &id : _storedOrder) {
        if (!kept.contains(id))
            dropped.append(id);
    }
    return dropped;
}

void ManifoldDraft::dispose()
{
    _item.dispose();
    _lines.dispose();
}

PlumbingDraft::PlumbingDraft(const RecordSource &source, QString homeId, QDate today)
    : _source(source)
    , _homeId(std::move(homeId))
    , _others(source, u"plumbing"_s,
          withHome(_homeId, Json { { "point", "valve" }, { "status", "ok" } }), today)
{
    _valve = draftOf(source, u"plumbing"_s, firstPoint(source, _homeId, u"main_valve"), _homeId,
        withHome(_homeId, Json { { "point", "main_valve" }, { "status", "ok" } }), today);
    // With several water meters, only the first is edited here.
    const QList<EntityPtr> meters = waterMetersOf(source, _homeId);
    _meter = draftOf(source, u"meter"_s, meters.isEmpty() ? nullptr : meters.first(), _homeId,
        withHome(_homeId, Json { { "energy", "water" }, { "title", "Compteur d’eau" } }), today);
    _heater = draftOf(source, u"plumbing"_s, firstPoint(source, _homeId, u"water_heater"), _homeId,
        withHome(_homeId, Json { { "point", "water_heater" }, { "status", "ok" } }), today);
    _cold = std::make_unique<ManifoldDraft>(
        source, _homeId, u"cold"_s, firstManifold(source, _homeId, u"cold"), today);
    _hot = std::make_unique<ManifoldDraft>(
        source, _homeId, u"hot"_s, firstManifold(source, _homeId, u"hot"), today);
}

bool PlumbingDraft::due(const ItemDraft &draft) const
{
    const EntityPtr stored = _source.find(draft.id());
    return draft.written() || (stored && !stored->deleted());
}

QList<Entity> PlumbingDraft::build() const
{
    QList<Entity> records;
    if (due(*_meter))
        records.append(upsert(_source, _meter->id(), u"meter"_s, _meter->data()));
    QList<const ItemDraft *> points { _valve.get(), _heater.get() };
    for (const auto &point : _others.items())
        points.append(point.get());
    for (const ItemDraft *point : std::as_const(points)) {
        if (due(*point))
            records.append(upsert(_source, point->id(), u"plumbing"_s, point->data()));
    }

    // An appliance fed by an outlet that is gone loses that reference in the same save, as
    // when the outlet is deleted from the plumbing page.
    QStringList goneReferences;
    // A manifold that is not due is passed over whole, so its missing outlets do not touch the
    // appliances either.
    for (const ManifoldDraft *manifold : { _cold.get(), _hot.get() }) {
        if (!manifold->due(_source))
            continue;
        records.append(manifold->build(_source));
        for (const QString &outletId : manifold->droppedOutletIds())
            goneReferences.append(supplyReference(manifold->item().id(), outletId));
    }
    // An appliance fed by two dropped outlets is listed once, so it yields one record with both
    // references taken out. One that is not editable keeps its references.
    QList<EntityPtr> appliances;
    for (const QString &reference : std::as_const(goneReferences)) {
        for (const EntityPtr &appliance : fedBy(_source, reference)) {
            if (_source.editable(*appliance) && !appliances.contains(appliance))
                appliances.append(appliance);
        }
    }
    const QSet<QString> gone(goneReferences.cbegin(), goneReferences.cend());
    for (const EntityPtr &appliance : std::as_const(appliances)) {
        Json kept = Json::array();
        // Entries that are not strings are kept as they are. With supplies x and y, losing x
        // leaves a list of y; losing both removes the key instead of storing an empty list.
        for (const Json &reference : dataList(appliance->data(), "supplies")) {
            if (!(reference.is_string() && gone.contains(stringOf(reference))))
                kept.push_back(reference);
        }
        Json data = appliance->data();
        if (kept.empty())
            data.erase("supplies");
        else
            data["supplies"] = std::move(kept);
        records.append(appliance->copy({ .data = std::move(data) }));
    }
    return records + removed(_source, _others.removedIds());
}

void PlumbingDraft::dispose()
{
    _valve->dispose();
    _meter->dispose();
    _heater->dispose();
    _cold->dispose();
    _hot->dispose();
    _others.dispose();
}

} // namespace toravel::setup
