/*
 * Turns stored meters and typed text into what the meter screens show, and builds the data of new
 * meters, readings and reminders without saving them. One table of energies supplies the titles,
 * units and icons, and one parser reads a typed index both when it is checked and when it is
 * stored. Lists of readings are expected oldest first: the last one is taken as the latest, and
 * differences are made with the one before. The sums by month or year come from `meters`; the code
 * here picks the periods and words the notes.
 */
#include "ui/house/water/meter_values.h"

#include "core/data_values.h"
#include "core/expenses.h"
#include "core/format.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace toravel::meter_values {

// The keys are what a meter stores under "energy", so renaming one would leave existing meters
// without title, unit or icon. The order counts as well, since `proposedEnergy()` takes the first
// key not yet used. The last entry has no unit, and `newMeterData()` then writes none.
const QList<Energy> &energies()
{
    static const QList<Energy> table {
        { u"water"_s, u"Eau"_s, u"Compteur d’eau"_s, u"m³"_s, u"water_drop"_s },
        { u"electricity"_s, u"Électricité"_s, u"Compteur électrique"_s, u"kWh"_s,
            u"electric_bolt"_s },
        { u"gas"_s, u"Gaz"_s, u"Compteur de gaz"_s, u"m³"_s, u"local_gas_station"_s },
        { u"other"_s, u"Autre"_s, u"Compteur"_s, {}, u"speed"_s },
    };
    return table;
}

// The comparison is exact and case-sensitive. Callers must handle the empty result, as a stored
// key need not be in the table.
std::optional<Energy> energyOf(const QString &key)
{
    for (const Energy &energy : energies()) {
        if (energy.key == key)
            return energy;
    }
    return std::nullopt;
}

// Goes down the table in order: with water and gas present it proposes electricity. Once all the
// keys are taken it falls back to "other", even though that one is already present.
QString proposedEnergy(const QStringList &present)
{
    for (const Energy &energy : energies()) {
        if (!present.contains(energy.key))
            return energy.key;
    }
    return u"other"_s;
}

// Water, "other" and unknown keys share the last sentence.
QString numberHint(const QString &energy)
{
    if (energy == u"electricity")
        return u"Point de livraison (PDL), 14 chiffres"_s;
    if (energy == u"gas")
        return u"Point de comptage (PCE)"_s;
    return u"Sur la plaque du compteur"_s;
}

// Works the same whatever the system's locale: spaces are dropped and a comma becomes a point, so
// "1 234,5" is read as 1234.5. A point used for thousands is not understood: "1.234,5" becomes
// "1.234.5" and is refused. Negative numbers are returned as such, so callers that need an index
// must test the sign.
std::optional<double> readNumber(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        // Every kind of space a French user may type or paste, the narrow ones included.
        if (!c.isSpace() && c != QChar(0x202F) && c != QChar(0x2007) && c != QChar(0x200B))
            compact.append(c == u',' ? u'.' : c);
    }
    // Checked before the conversion because `from_chars` would also take exponents, "inf" and
    // "nan". "12." and ".5" pass, a lone point or an empty text does not. A match also means plain
    // ASCII with at least one digit, so the Latin-1 copy loses nothing and its first character can
    // be read.
    static const QRegularExpression decimal(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    if (!decimal.match(compact).hasMatch())
        return std::nullopt;
    const QByteArray ascii = compact.toLatin1();
    const char *first = ascii.constData();
    // `from_chars` accepts a leading minus but not a plus.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, ascii.constData() + ascii.size(), value);
    // The whole text must be consumed, and a number too large for a double is reported as an error
    // instead of being stored as infinity.
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// No value means the index can be used. The tests go from empty to unreadable to negative so that
// each gets its own sentence: "abc" stops at the second, "-5" at the third, and "0" passes.
std::optional<QString> indexProblem(const QString &text)
{
    QString compact = text;
    compact.removeIf([](QChar c) { return c.isSpace() || c == QChar(0x202F); });
    if (compact.isEmpty())
        return u"Indiquez l’index lu sur le compteur."_s;
    const std::optional<double> value = readNumber(text);
    if (!value)
        return u"Écrivez l’index en chiffres, par exemple 1234,5."_s;
    if (*value < 0)
        return u"L’index ne peut pas être négatif."_s;
    return std::nullopt;
}

// Optional fields are left out when blank, not stored as empty strings. An energy outside the
// table is still stored as given, with the general title and no unit.
Json newMeterData(const QString &homeId, const QString &energy, const QString &location,
    const QString &reference, const QString &index, QDate today)
{
    const std::optional<Energy> known = energyOf(energy);
    Json data = Json::object();
    data["title"] = (known ? known->title : u"Compteur"_s).toStdString();
    data["homeId"] = homeId.toStdString();
    data["energy"] = energy.toStdString();
    if (known && !known->unit.isEmpty())
        data["unit"] = known->unit.toStdString();
    if (const QString place = location.trimmed(); !place.isEmpty())
        data["location"] = place.toStdString();
    if (const QString number = reference.trimmed(); !number.isEmpty())
        data["reference"] = number.toStdString();
    const std::optional<double> value = readNumber(index);
    // An unreadable or negative index yields a meter without readings and no error, so the caller
    // must run `indexProblem()` first if the user is to be told.
    if (value && *value >= 0)
        data["readings"] = Json::array({ readingData(*value, today, {}) });
    return data;
}

// The short id is what later singles out this reading for removal, so it must differ from the
// others of the same meter.
Json readingData(double value, QDate date, const QString &note)
{
    Json reading = Json::object();
    reading["id"] = newUuid().left(8).toStdString();
    reading["date"] = isoDate(date).toStdString();
    reading["value"] = value;
    if (const QString text = note.trimmed(); !text.isEmpty())
        reading["note"] = text.toStdString();
    return reading;
}

// Starts on the first day of the next month, also when today is itself a first: 15 December gives
// 1 January of the following year. The purpose must stay the one `readingTask()` looks for, or the
// open task would not be found and the reminder would be offered again.
Json reminderValues(const QString &homeId, QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    return Json { { "homeId", homeId.toStdString() }, { "title", "Relever les compteurs" },
        { "date", isoDate(first.addMonths(1)).toStdString() }, { "repeat", "monthly" },
        { "purpose", "meters" } };
}

// Compares with the latest reading only. After 100 and 150, 140 is below, while 150 is not; a
// first reading has nothing to be below.
bool belowPrevious(const QList<meters::Reading> &readings, double value)
{
    return !readings.isEmpty() && value < readings.last().value;
}

// Takes the first match in the order given, and returns null when each such task is done or there
// is none.
EntityPtr readingTask(const QList<EntityPtr> &homeTasks)
{
    for (const EntityPtr &task : homeTasks) {
        if (task->text("purpose") == u"meters" && !dataFlag(task->data(), "done"))
            return task;
    }
    return nullptr;
}

// Walks the list backwards to put the newest first, while each row still looks at its older
// neighbour. With 100 and then 130 ten days later, the first row tells of +30 in 10 days, and the
// oldest row has no difference.
QList<ReadingRow> readingRows(const QString &unit, const QList<meters::Reading> &readings)
{
    QList<ReadingRow> rows;
    for (qsizetype i = readings.size() - 1; i >= 0; --i) {
        const meters::Reading &reading = readings.at(i);
        QStringList parts { format::locale().toString(reading.date.date(), u"d MMMM yyyy"_s) };
        // An index lower than the one before gives no meaningful consumption, so 40 after 900
        // shows its date without a difference. An equal index does show one, of zero.
        if (i > 0 && reading.value >= readings.at(i - 1).value) {
            const meters::Reading &before = readings.at(i - 1);
            parts.append(u"+"_s + meters::quantity(unit, reading.value - before.value) + u" en "_s
                + QString::number(daysBetween(before.date, reading.date)) + u" j"_s);
        }
        if (!reading.note.isEmpty())
            parts.append(reading.note);
        rows.append({ reading.id, meters::quantity(unit, reading.value), parts.join(u" · "),
            isoDate(reading.date.date()), reading.value });
    }
    return rows;
}

// Only the energy line is there in all cases, with an empty value for an unknown key. The other
// facts are left out when they have nothing to say.
QList<QPair<QString, QString>> meterFacts(const Entity &meter, const QDateTime &today)
{
    const QString unit = meters::meterUnit(meter);
    const QList<meters::Reading> readings = meters::readingsOf(meter);
    const std::optional<Energy> energy = energyOf(meter.text("energy"));
    QList<QPair<QString, QString>> facts { { u"Énergie"_s, energy ? energy->label : QString() } };
    if (!readings.isEmpty()) {
        const meters::Reading &last = readings.last();
        facts.append({ u"Dernier relevé"_s,
            meters::quantity(unit, last.value) + u" · "_s
                + format::shortDate(isoDate(last.date.date())) });
    }
    if (const std::optional<double> daily = meters::dailyUsage(readings))
        facts.append({ u"Par jour en moyenne"_s, meters::quantity(unit, *daily) });
    // The same months as the chart by month, so this total is the sum of its bars.
    QList<QDate> months;
    for (const QDateTime &month : monthsUntil(today.date()))
        months.append(month.date());
    double year = 0;
    for (double value : meters::usageByMonth(readings, months))
        year += value;
    if (year > 0)
        facts.append({ u"Sur 12 mois"_s, meters::quantity(unit, year) });
    if (const QString place = meter.text("location"); !place.isEmpty())
        facts.append({ u"Emplacement"_s, place });
    if (const QString number = meter.text("reference"); !number.isEmpty())
        facts.append({ u"Numéro"_s, number });
    return facts;
}

// Periods, values and notes are filled in step: index i means the same period in all three, and a
// period without a note still gets an empty entry.
Usage usage(const QList<meters::Reading> &readings, bool years, const QDateTime &today)
{
    Usage result;
    const auto at = [](QDate day) { return QDateTime(day, QTime(0, 0)); };
    if (!years) {
        QList<QDate> yearBefore;
        for (const QDateTime &month : monthsUntil(today.date())) {
            result.periods.append(month.date());
            // Kept in step with the periods, so that March 2025 and March 2024 share an index.
            yearBefore.append(month.date().addYears(-1));
        }
        result.values = meters::usageByMonth(readings, result.periods);
        const QList<double> before = meters::usageByMonth(readings, yearBefore);
        for (qsizetype i = 0; i < result.periods.size(); ++i) {
            const QDate month = result.periods.at(i);
            const QDate past = yearBefore.at(i);
            std::optional<QString> note;
            // Both months must be covered by readings from their first day to the next month's
            // first day; otherwise part of a month would be compared with a whole one.
            if (meters::covered(readings, at(month), at(month.addMonths(1)))
                && meters::covered(readings, at(past), at(past.addMonths(1)))) {
                if (const std::optional<qint64> percent
                    = meters::change(result.values.at(i), before.at(i)))
                    note = meters::changeLabel(*percent) + u" sur un an"_s;
            }
            result.notes.append(note);
        }
        return result;
    }
    result.periods = meters::yearsUntil(readings, today);
    result.values = meters::usageByYear(readings, result.periods);
    for (qsizetype i = 0; i < result.periods.size(); ++i) {
        const QDate year = result.periods.at(i);
        std::optional<QString> note;
        // The current year is tested first, because it would otherwise be labelled incomplete
        // until its end. A past year is compared only when covered in full. In 2025, with 2023 and
        // 2024 covered, 2025 is marked as under way and 2024 is compared with 2023.
        if (year.year() == today.date().year()) {
            note = u"année en cours"_s;
        } else if (!meters::covered(readings, at(year), at(year.addYears(1)))) {
            // The first year listed has no predecessor, so it gets no note when it is complete.
            note = u"année incomplète"_s;
        } else if (i > 0) {
            const QDate previous = result.periods.at(i - 1);
            if (meters::covered(readings, at(previous), at(year))) {
                if (const std::optional<qint64> percent
                    = meters::change(result.values.at(i), result.values.at(i - 1)))
                    note = meters::changeLabel(*percent) + u" par rapport à "_s
                        + QString::number(previous.year());
            }
        }
        result.notes.append(note);
    }
    return result;
}

} // namespace toravel::meter_values
