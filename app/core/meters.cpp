/*
 * Computes what the application shows about utility meters from their stored readings, and
 * converts plumbing points of type "meter" into meter records. Readings pass through `readingsOf`,
 * which drops unreadable entries and sorts by date; the usage, year and coverage functions rely on
 * that order and do not sort again. Edits build a changed copy of the record and hand it to the
 * source's `saveAll`. The conversion works point by point, looking records up afresh before each
 * save, because one save can create the meter the next point joins.
 */
#include "core/meters.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/record_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// Water, electricity, gas, other; an energy the list does not know (only unvalidated data
// has one) comes first.
int energyRank(const QString &energy)
{
    static const std::array<QStringView, 4> order { u"water", u"electricity", u"gas", u"other" };
    const auto found = std::find(order.cbegin(), order.cend(), QStringView(energy));
    // The -1 for an unknown energy sorts before water's 0, so such a meter leads the list instead
    // of being dropped.
    return found == order.cend() ? -1 : int(found - order.cbegin());
}

// The present readings kept as stored (a value that is not a list has none).
Json readingList(const Entity &meter)
{
    return dataList(meter.data(), "readings");
}

Entity withReadings(const Entity &meter, Json readings)
{
    // The whole data map is copied and one key replaced, so the meter's other keys keep their
    // values and their order.
    Json data = meter.data();
    data["readings"] = std::move(readings);
    return meter.copy({ .data = std::move(data) });
}

// The text a merged key keeps: the meter's, the point's when the meter has none, and for the
// notes both, unless the meter's already hold the point's.
QString mergedText(const EntityPtr &meter, const Entity &point, std::string_view key)
{
    const QString ours = meter ? meter->text(key) : QString();
    const QString theirs = point.text(key);
    if (ours.isEmpty())
        return theirs;
    // The containment test keeps a repeated merge from growing the notes: "A" joined with "B"
    // gives "A", a line break, "B", and merging "B" again changes nothing.
    if (theirs.isEmpty() || ours.contains(theirs))
        return ours;
    return key == "notes" ? ours + u'\n' + theirs : ours;
}

bool namesPoint(const Json &supply, const QString &pointId)
{
    // A null supply is ruled out before its text is read for a record id.
    return !supply.is_null() && supplyRecordId(plainText(supply)) == pointId;
}

// The records one point's upgrade saves together: the meter, the records that lean on the
// point, and the point deleted. Nothing when the home's meter may not be changed.
QList<Entity> pointMerge(const RecordSource &source, const Entity &point)
{
    const QString home = point.text("homeId");
    const QList<EntityPtr> waterMeters = waterMetersOf(source, home);
    const EntityPtr meter = waterMeters.isEmpty() ? nullptr : waterMeters.first();
    // The empty list tells `mergePoints` to leave this point alone, so it is not deleted while its
    // texts have nowhere to go.
    if (meter && !source.editable(*meter))
        return {};

    // A meter that already exists keeps its own title; the point's title serves a new meter, and
    // the fixed French name stands in when the chosen one is empty.
    QString title = meter ? titleText(*meter) : titleText(point);
    if (title.isEmpty())
        title = u"Compteur d’eau"_s;
    Json meterData { { "homeId", home.toStdString() }, { "energy", "water" },
        { "title", title.toStdString() } };
    for (const char *key : { "location", "reference", "notes" }) {
        const QString merged = mergedText(meter, point, key);
        if (!merged.isEmpty())
            meterData[key] = merged.toStdString();
    }

    QList<Entity> changes;
    const QString userId = source.userId();
    if (meter) {
        // The merged keys are laid over the existing data, so keys outside that set, the readings
        // among them, stay as they were.
        Json data = meter->data();
        for (const auto &[key, value] : meterData.items())
            data[key] = value;
        // Assigning to an existing key keeps its place, so the two dumps differ only if a value
        // changed or a key was added. An unchanged meter is left out of the save.
        if (data.dump() != meter->data().dump())
            changes.append(meter->copy({ .data = std::move(data) }));
    } else {
        // The new meter belongs to the current user, so a point owned by someone else passes its
        // owner on as a writer. The current user is then taken out of the writers, being the owner
        // already.
        QStringList writers = point.writers();
        if (point.ownerId() != userId && !writers.contains(point.ownerId()))
            writers.append(point.ownerId());
        writers.removeAll(userId);
        changes.append(Entity(waterMeterIdOf(point.id()), u"meter"_s, userId, point.householdId(),
            std::move(meterData), point.visibility(), 0, false, point.readers(), writers));
    }

    // Records that refer to the point are rewritten in the same batch that deletes it, so none of
    // those handled here is left naming a deleted record. Deleted records and those the user may
    // not edit are passed over.
    for (const EntityPtr &record : source.entities()) {
        if (record->deleted() || record->id() == point.id() || !source.editable(*record))
            continue;
        Json data = record->data();
        const bool child = record->text("parentId") == point.id();
        const Json &supplies = dataList(record->data(), "supplies");
        const bool fed = std::any_of(supplies.cbegin(), supplies.cend(),
            [&](const Json &supply) { return namesPoint(supply, point.id()); });
        if (!child && !fed)
            continue;
        // A child of the point moves up one level and hangs directly from the home.
        if (child)
            data["parentId"] = home.toStdString();
        if (fed) {
            Json kept = Json::array();
            // The other supplies keep their order; when the point was the only one, the key is
            // removed rather than stored as an empty list.
            for (const Json &supply : data["supplies"]) {
                if (!namesPoint(supply, point.id()))
                    kept.push_back(supply);
            }
            if (kept.empty())
                data.erase("supplies");
            else
                data["supplies"] = std::move(kept);
        }
        changes.append(record->copy({ .data = std::move(data) }));
    }
    changes.append(point.copy({ .deleted = true }));
    return changes;
}

QCoro::Task<void> mergePoints(RecordSource *source)
{
    // Ids are gathered before the first save, so the loop that saves does not walk a list the
    // saves may change.
    QStringList pointIds;
    for (const EntityPtr &point : source->list(u"plumbing"_s)) {
        if (point->text("point") == u"meter" && source->editable(*point))
            pointIds.append(point->id());
    }
    for (const QString &id : std::as_const(pointIds)) {
        // Each save re-reads the records: the point is taken as it stands now, and a second
        // point of the same home finds the meter the first one made.
        const EntityPtr point = source->find(id);
        // The conditions are tested again because an earlier save, or a change made while this
        // task was suspended, may have deleted, altered or locked the point.
        if (!point || point->deleted() || point->text("point") != u"meter"
            || !source->editable(*point))
            continue;
        QList<Entity> changes = pointMerge(*source, *point);
        if (changes.isEmpty())
            continue;
        QCoro::Task<void> saving = source->saveAll(std::move(changes));
        co_await std::move(saving);
    }
}

} // namespace

QList<EntityPtr> metersOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> meters = inHome(source, u"meter"_s, homeId);
    // Stability matters: meters of the same energy keep the order `inHome` gave them, and
    // `pointMerge` takes the first water meter as the one to merge into.
    std::stable_sort(
        meters.begin(), meters.end(), [](const EntityPtr &left, const EntityPtr &right) {
            return energyRank(left->text("energy")) < energyRank(right->text("energy"));
        });
    return meters;
}

QList<EntityPtr> waterMetersOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> water;
    for (const EntityPtr &meter : metersOf(source, homeId)) {
        if (meter->text("energy") == u"water")
            water.append(meter);
    }
    return water;
}

QCoro::Task<void> addReading(RecordSource &source, const Entity &meter, const Json &reading)
{
    // The list starts from the meter passed in, not from a fresh lookup in the source, and the new
    // entry goes last whatever its date; `readingsOf` does the sorting when reading.
    Json readings = readingList(meter);
    readings.push_back(reading);
    return source.saveAll({ withReadings(meter, std::move(readings)) });
}

QCoro::Task<void> removeReading(RecordSource &source, const Entity &meter, const QString &readingId)
{
    Json kept = Json::array();
    // Each entry bearing the id is dropped, duplicates included, and the rest keep their stored
    // order. An id that matches nothing still leads to a save.
    for (const Json &entry : readingList(meter)) {
        if (dataText(entry, "id") != readingId)
            kept.push_back(entry);
    }
    return source.saveAll({ withReadings(meter, std::move(kept)) });
}

QCoro::Task<void> mergeWaterMeterPoints(RecordSource &source)
{
    return mergePoints(&source);
}

QString waterMeterIdOf(const QString &pointId)
{
    // The label is part of what the id is derived from, so changing it would give the same point a
    // different meter id.
    return derivedId({ QStringLiteral("water-meter"), pointId });
}

namespace meters {

QList<Reading> readingsOf(const Entity &meter)
{
    QList<Reading> readings;
    for (const Json &entry : dataMaps(meter.data(), "readings")) {
        // An entry without a valid date or a decimal value is skipped here but stays in the stored
        // record.
        const QDate day = reading::dateAt(entry, "date");
        if (!day.isValid())
            continue;
        // A decimal comma is accepted: "12,5" is parsed as "12.5".
        const std::optional<double> value
            = decimalNumber(dataText(entry, "value").replace(u',', u'.'));
        if (!value)
            continue;
        readings.append(
            { day.startOfDay(), dataText(entry, "id"), dataText(entry, "note"), *value });
    }
    std::stable_sort(readings.begin(), readings.end(),
        [](const Reading &left, const Reading &right) { return left.date < right.date; });
    return readings;
}

QString meterUnit(const Entity &meter)
{
    const QString unit = meter.text("unit");
    if (!unit.isEmpty())
        return unit;
    const QString energy = meter.text("energy");
    if (energy == u"water" || energy == u"gas")
        return u"m³"_s;
    if (energy == u"electricity")
        return u"kWh"_s;
    // An empty unit makes `quantity` print the bare number.
    return {};
}

QString quantity(const QString &unit, double value)
{
    if (!std::isfinite(value))
        return {};
    // From 100 up the value is shown whole, below that with one decimal: 1234.6 becomes 1235 and
    // 12.34 becomes 12.3. A value such as 99.96 rounds up to 100, and its trailing ".0" is then
    // cut.
    const double rounded = value >= 100 ? std::round(value) : std::round(value * 10) / 10;
    QString number = realText(rounded);
    if (number.endsWith(u".0"))
        number.chop(2);
    number = format::grouped(number);
    return unit.isEmpty() ? number : number + u' ' + unit;
}

QString lastReadingLine(const Entity &meter, const QDateTime &now)
{
    const QList<Reading> readings = readingsOf(meter);
    if (readings.isEmpty())
        return u"Aucun relevé"_s;
    const Reading &last = readings.last();
    QStringList parts;
    // Empty parts are left out so that a missing location or quantity does not leave a dangling
    // separator.
    for (const QString &part : { quantity(meterUnit(meter), last.value),
             format::relativeDay(last.date, format::today(now)), meter.text("location") }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u" · "_s);
}

std::optional<double> dailyUsage(const QList<Reading> &readings)
{
    if (readings.size() < 2)
        return std::nullopt;
    const Reading &last = readings.last();
    const Reading *reference = &readings.first();
    // Walking back from the end finds the most recent reading at least 365 days older than the
    // last; without one, the first reading serves. With readings on days 0, 30 and 400, day 30 is
    // chosen (370 days), and a rise from 115 to 300 gives 185 / 370 = 0.5 a day.
    for (qsizetype i = readings.size() - 2; i >= 0; --i) {
        if (daysBetween(readings.at(i).date, last.date) >= 365) {
            reference = &readings.at(i);
            break;
        }
    }
    const qint64 days = daysBetween(reference->date, last.date);
    // Readings on the same day would divide by zero, and an index that fell, as after a meter
    // replacement, gives no meaningful average.
    if (days <= 0 || last.value < reference->value)
        return std::nullopt;
    const double perDay = (last.value - reference->value) / double(days);
    return std::isfinite(perDay) ? std::optional<double>(perDay) : std::nullopt;
}

QList<double> usageByMonth(const QList<Reading> &readings, const QList<QDate> &months)
{
    // The result has one total per requested month in the same order; an invalid date keeps its
    // slot at 0.
    QList<double> totals(months.size(), 0.0);
    // A month listed twice counts in its first entry only.
    std::map<std::pair<int, int>, qsizetype> entryOf;
    for (qsizetype i = 0; i < months.size(); ++i) {
        if (months.at(i).isValid())
            entryOf.try_emplace({ months.at(i).year(), months.at(i).month() }, i);
    }
    for (qsizetype i = 1; i < readings.size(); ++i) {
        const QDate from = readings.at(i - 1).date.date();
        const QDate to = readings.at(i).date.date();
        const double use = readings.at(i).value - readings.at(i - 1).value;
        const qint64 length = daysBetween(from, to);
        // The negated comparison also rejects NaN. A pair whose index falls, or whose two readings
        // share a day, adds nothing, and the next pair is measured from the later reading.
        if (!(use >= 0) || !std::isfinite(use) || length <= 0)
            continue;
        // Each day of [from, to) carries an equal share; a listed month takes the shares of
        // its days within the span.
        const double share = use / double(length);
        // A rise from 100 on 21 January to 120 on 10 February covers 20 days at 1 a day: January
        // gets 11 and February 9. Days in months not listed are left out of the totals.
        for (const auto &[month, entry] : entryOf) {
            const QDate first(month.first, month.second, 1);
            const QDate start = std::max(first, from);
            const QDate end = std::min(first.addMonths(1), to);
            if (start < end)
                totals[entry] += share * double(daysBetween(start, end));
        }
    }
    return totals;
}

QList<double> usageByYear(const QList<Reading> &readings, const QList<QDate> &years)
{
    QList<QDate> months;
    for (const QDate &year : years) {
        // An invalid year still adds twelve invalid months, which keeps year y at entries y * 12
        // to y * 12 + 11 of the monthly totals. A year listed twice has its use in the first entry
        // and 0 in the second.
        for (int month = 1; month <= 12; ++month)
            months.append(year.isValid() ? QDate(year.year(), month, 1) : QDate());
    }
    const QList<double> monthly = usageByMonth(readings, months);
    QList<double> totals;
    for (qsizetype y = 0; y < years.size(); ++y) {
        double total = 0;
        for (qsizetype m = 0; m < 12; ++m)
            total += monthly.at(y * 12 + m);
        totals.append(total);
    }
    return totals;
}

QList<QDate> yearsUntil(const QList<Reading> &readings, const QDateTime &now)
{
    QList<QDate> years;
    if (readings.isEmpty())
        return years;
    // The list is empty when the first reading lies in a year after the current one.
    const int last = now.toLocalTime().date().year();
    for (int year = readings.first().date.date().year(); year <= last; ++year) {
        // QDate has no year 0; the calendar goes from -1 to 1.
        if (year != 0)
            years.append(QDate(year, 1, 1));
    }
    return years;
}

std::optional<qint64> change(double current, double previous)
{
    // Written as a negation so that NaN is refused along with zero and negative values. With 110
    // against 100 the result is 10.
    if (!(previous > 0))
        return std::nullopt;
    const double percent = std::round((current - previous) / previous * 100);
    // Beyond the 64-bit range the figure means nothing (and converting it is undefined).
    if (!std::isfinite(percent) || percent < -0x1p63 || percent >= 0x1p63)
        return std::nullopt;
    return qint64(percent);
}

QString changeLabel(qint64 percent)
{
    if (percent == 0)
        return u"stable"_s;
    // The sign is dropped in unsigned arithmetic because the lowest 64-bit value, which `change`
    // can return, has no positive counterpart in the signed type.
    const quint64 magnitude = percent < 0 ? 0 - quint64(percent) : quint64(percent);
    return (percent > 0 ? u"+"_s : u"−"_s) + QString::number(magnitude) + u" %"_s;
}

bool covered(const QList<Reading> &readings, const QDateTime &from, const QDateTime &to)
{
    // Only the two ends are compared, both inclusive, so a long gap between readings inside the
    // period does not matter.
    return readings.size() >= 2 && readings.first().date <= from && readings.last().date >= to;
}

} // namespace meters
} // namespace toravel
