/*
 * Prepares what a list of a home's appliances shows: which ones match a search, grouped by room,
 * the line under each title, and whether a warranty is about to end. Nothing is stored or
 * modified; the results are computed from the records at each call. Links to breakers and water
 * supplies are resolved through one lookup that treats a deleted record as missing, so a stale
 * link simply drops out of the text.
 */
#include "ui/house/equipment/appliances.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace toravel {

using namespace Qt::StringLiterals;

namespace equipment {

namespace {

// A warranty is worth a warning this many days ahead.
constexpr int warrantyNotice = 60;

QStringList wordsOf(const QString &search)
{
    // Unicode white space: a pasted no-break space separates words too.
    static const QRegularExpression spaces(
        u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    // Folded like the text it is compared with. A blank search gives no words.
    return fold(search).split(spaces, Qt::SkipEmptyParts);
}

// The live record an id names; null for a missing or deleted one.
EntityPtr live(const RecordSource &source, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    EntityPtr record = source.find(id);
    return record && !record->deleted() ? record : nullptr;
}

QString pointPart(const Entity &appliance)
{
    if (appliance.kind() != u"plumbing")
        return {};
    // When the title already says what the point is, repeating the label would be noise, so the
    // general word stands alone.
    const QString label = plumbingPoints().label(appliance.text("point"));
    if (label.isEmpty() || fold(titleText(appliance)) == fold(label))
        return u"Plomberie"_s;
    return label + u" · plomberie"_s;
}

QString breakerPart(const RecordSource &source, const Entity &appliance)
{
    const EntityPtr module = live(source, appliance.text("circuitId"));
    if (!module)
        return {};
    // A module without a number is named by its title instead.
    const QString number = module->text("number");
    return u"disjoncteur "_s + (number.isEmpty() ? titleText(*module) : number);
}

QStringList supplyParts(const RecordSource &source, const Entity &appliance)
{
    QStringList parts;
    for (const QString &reference : suppliesOf(appliance)) {
        // The part before the first slash is the record's id: "abc/2" looks up "abc", and a
        // reference without a slash is used whole.
        const EntityPtr origin = live(source, reference.section(u'/', 0, 0));
        if (!origin)
            continue;
        const QString water = waterLabels().label(origin->text("water"));
        parts.append((water.isEmpty() ? titleText(*origin) : water).toLower());
    }
    return parts;
}

} // namespace

QList<Group> groupsOf(const OrvoController &source, const QString &homeId, const QString &search)
{
    const QStringList words = wordsOf(search);
    // Plain code-unit order of the rooms as written: std::map over QString's operator<.
    std::map<QString, QList<EntityPtr>> rooms;
    for (const EntityPtr &appliance : appliancesIn(source, homeId)) {
        const QString text = source.searchable(appliance);
        // True when there are no words, so an empty search keeps the home's whole list.
        const bool shown = std::all_of(
            words.begin(), words.end(), [&](const QString &word) { return text.contains(word); });
        if (!shown)
            continue;
        const QString room = appliance->text("location");
        rooms[room.isEmpty() ? u"Autres"_s : room].append(appliance);
    }
    QList<Group> groups;
    for (auto &[room, appliances] : rooms) {
        // Stable, so appliances with equal titles keep the order in which appliancesIn gave them.
        std::stable_sort(appliances.begin(), appliances.end(),
            [](const EntityPtr &a, const EntityPtr &b) { return titleText(*a) < titleText(*b); });
        groups.append(Group { room, appliances });
    }
    return groups;
}

QString subtitleOf(const RecordSource &source, const Entity &appliance)
{
    QStringList parts { pointPart(appliance), appliance.text("brand"), appliance.text("model"),
        appliance.text("reference"), breakerPart(source, appliance) };
    parts.append(supplyParts(source, appliance));
    // Absent details come back as empty strings; removing them before joining avoids doubled
    // separators.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

bool warrantyEndsSoon(const Entity &appliance, QDate today)
{
    const std::optional<QDateTime> end = isoMoment(appliance.text("warranty"));
    if (!end)
        return false;
    // The time of day is dropped, so a warranty ending today still counts. With today at 1 March,
    // 29 April is the last day that returns true and 30 April is out.
    const QDate day = end->date();
    return day >= today && day < today.addDays(warrantyNotice);
}

} // namespace equipment

} // namespace toravel
