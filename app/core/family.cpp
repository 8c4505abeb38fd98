/*
 * Reads ages, measures and health lines from person records, and finds the household members who
 * still lack one. Values pass through small parsers that yield nothing for an unreadable text, so
 * a bad field costs one value or entry and not the whole answer. membersWithoutPage filters what
 * membershipsOf lists, by account and then by firstName. addMeasure and removeMeasure rebuild the
 * whole list from the person they are given and pass it to saveWithMeasures.
 */
#include "core/family.h"

#include "core/data_values.h"
#include "core/format.h"

#include <algorithm>

namespace toravel {

namespace {

std::optional<double> measureNumber(const Json &entry, std::string_view key)
{
    // Measures are stored with a point: a comma makes the value unreadable here.
    return decimalNumber(dataText(entry, key));
}

// The person and the measures come by value so that the coroutine owns them while the save is
// pending. The source is held by pointer and must outlive the task.
QCoro::Task<void> saveWithMeasures(RecordSource *source, Entity person, Json measures)
{
    // Works on a copy, so the caller's entity keeps its old measures; the assignment below creates
    // the key or replaces whatever stood there.
    Json data = person.data();
    data["measures"] = std::move(measures);
    QList<Entity> changes { person.copy({ .data = std::move(data) }) };
    QCoro::Task<void> saving = source->saveAll(std::move(changes));
    co_await std::move(saving);
}

} // namespace

QString firstName(const QString &name)
{
    // " Jean-Paul, Martin " stops at the comma and gives "Jean-Paul"; a text that starts with a
    // comma gives an empty name.
    const QString trimmed = name.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace() && trimmed.at(end) != u',')
        ++end;
    return trimmed.left(end);
}

std::optional<int> yearsOf(const Entity &person, const QDateTime &now)
{
    const QString born = person.text("born");
    const std::optional<QDateTime> birth = isoMoment(born);
    if (!birth)
        return std::nullopt;
    const QDate birthDay = birth->date();
    const QDate today = now.toLocalTime().date();
    int years = today.year() - birthDay.year();
    // One year comes off until the birthday is reached: born 2010-06-15, on 2024-06-14 the
    // difference of 14 becomes 13, and a day later it stays 14. A birth after today gives a
    // negative age, which isChild counts as under 18.
    if (today.month() < birthDay.month()
        || (today.month() == birthDay.month() && today.day() < birthDay.day()))
        --years;
    return years;
}

bool isChild(const Entity &person, const QDateTime &now)
{
    const std::optional<int> years = yearsOf(person, now);
    return years && *years < 18;
}

QList<Measure> measuresOf(const Entity &person)
{
    QList<Measure> result;
    for (const Json &entry : dataList(person.data(), "measures")) {
        if (!entry.is_object())
            continue;
        const std::optional<QDateTime> date = isoMoment(dataText(entry, "date"));
        if (!date)
            continue;
        // The values follow the field order of Measure; height and weight share a type, so
        // swapping them would still compile. An entry with neither number is kept, as only the
        // date is required.
        result.append({ *date, measureNumber(entry, "height"), dataText(entry, "id"),
            measureNumber(entry, "weight") });
    }
    // Measures of the same date keep their stored order, so one appended by addMeasure stays after
    // the earlier ones.
    std::stable_sort(result.begin(), result.end(),
        [](const Measure &a, const Measure &b) { return a.date < b.date; });
    return result;
}

QStringList personEmergencyLines(const Entity &person)
{
    QStringList lines;
    const auto add = [&](const QString &label, const QString &value) {
        // The value is tested before the label is joined to it, or a missing value would leave a
        // bare label on the sheet.
        if (!value.isEmpty())
            lines.append(label + value);
    };
    add(QStringLiteral("Groupe sanguin : "), person.text("bloodType"));
    add(QStringLiteral("Allergies : "), format::oneLine(person.text("allergies")));
    add(QStringLiteral("Traitements : "), format::oneLine(person.text("treatments")));
    add(QStringLiteral("Médecin : "), format::oneLine(person.text("doctor")));
    return lines;
}

QList<EntityPtr> people(const RecordSource &source)
{
    QList<EntityPtr> persons = source.list(QStringLiteral("person"));
    std::stable_sort(persons.begin(), persons.end(), [](const EntityPtr &a, const EntityPtr &b) {
        const QString bornA = a->text("born");
        const QString bornB = b->text("born");
        // Just one of the two has a birth text, and it goes first. Two birth texts are compared as
        // written, which is chronological for dates in year-month-day form.
        if (bornA.isEmpty() != bornB.isEmpty())
            return bornB.isEmpty();
        if (bornA != bornB)
            return bornA < bornB;
        return titleText(*a) < titleText(*b);
    });
    return persons;
}

QList<Json> membershipsOf(const RecordSource &source, const QString &householdId)
{
    const QString user = source.userId();
    QList<Json> found;
    bool listsUser = false;
    for (const Json &membership : source.memberships()) {
        if (dataText(membership, "householdId") != householdId)
            continue;
        listsUser = listsUser || dataText(membership, "userId") == user;
        found.append(membership);
    }
    // The server makes the creator's membership when it accepts the household; until then (and
    // for good in the demonstration, which sends nothing) it would list nobody.
    const EntityPtr household = source.find(householdId);
    // The owner test keeps the user from appearing as admin of a household someone else created,
    // and listsUser prevents a second entry once a real membership names the user.
    if (!listsUser && household && !household->deleted()
        && household->kind() == QStringLiteral("household") && household->revision() == 0
        && household->ownerId() == user) {
        Json creator { { "householdId", householdId.toStdString() },
            { "userId", user.toStdString() } };
        if (const Json *name = dataValue(source.user(), "name"); name && name->is_string())
            creator["name"] = *name;
        creator["role"] = "admin";
        found.append(std::move(creator));
    }
    return found;
}

QList<MemberWithoutPage> membersWithoutPage(const RecordSource &source)
{
    if (!source.householdId())
        return {};
    QList<MemberWithoutPage> candidates;
    for (const Json &membership : membershipsOf(source, *source.householdId())) {
        if (dataText(membership, "role") == u"reader")
            continue;
        const QString name = firstName(dataText(membership, "name"));
        if (!name.isEmpty())
            candidates.append({ name, dataText(membership, "userId") });
    }
    // The people's pages are read only as far as some member could still lack one: their
    // accounts first, then their names.
    if (candidates.isEmpty())
        return candidates;
    const QList<EntityPtr> persons = source.list(QStringLiteral("person"));
    QStringList accounts;
    for (const EntityPtr &person : persons)
        accounts.append(person->text("account"));
    // The account settles it first, whatever name the person's record carries.
    candidates.removeIf(
        [&](const MemberWithoutPage &member) { return accounts.contains(member.userId); });
    if (candidates.isEmpty())
        return candidates;
    QStringList knownNames;
    for (const EntityPtr &person : persons)
        knownNames.append(fold(firstName(titleText(*person))));
    // Only first names are compared: a member "Paul Martin" is dropped when a person is titled
    // "Paul Durand", since both come down to "Paul".
    candidates.removeIf(
        [&](const MemberWithoutPage &member) { return knownNames.contains(fold(member.name)); });
    return candidates;
}

QCoro::Task<void> addMeasure(RecordSource &source, const Entity &person, Json measure)
{
    Json measures = dataList(person.data(), "measures");
    measures.push_back(std::move(measure));
    return saveWithMeasures(&source, person, std::move(measures));
}

QCoro::Task<void> removeMeasure(RecordSource &source, const Entity &person, QString measureId)
{
    Json measures = Json::array();
    for (const Json &entry : dataList(person.data(), "measures")) {
        // Only the id decides, so entries that measuresOf skips for want of a readable date stay
        // stored. An id that matches nothing still leads to a save, with the same list.
        if (dataText(entry, "id") != measureId)
            measures.push_back(entry);
    }
    return saveWithMeasures(&source, person, std::move(measures));
}

} // namespace toravel
