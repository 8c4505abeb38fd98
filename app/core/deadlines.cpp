/*
 * Works out which warranties, mandatory services, roadworthiness tests and papers are coming due,
 * and wraps tasks, plant care, upkeep and deadlines as to-dos with a date and a title. Titles and
 * intervention lines are folded and searched for keywords to tell what a record is about. The next
 * date then follows from the last matching intervention, or from a purchase or registration date.
 * The free functions answer for one record, reading the source again on each call; DeadlineBook
 * gathers the same facts for the whole source when built, and its at() then only compares them
 * with a moment.
 */
#include "core/deadlines.h"

#include "core/controller/record_source.h"
#include "core/errors.h"
#include "core/record_reading.h"

#include <algorithm>
#include <array>
#include <utility>

namespace toravel {

using namespace Qt::StringLiterals;
using reading::dateAt;
using reading::paddedTitle;

namespace {

// The words are in folded form and are looked for anywhere in a folded title that has a space
// added at each end. The spaces in ` pac ` make it match a whole word, even at the start or end of
// the title, but not `pacte`.
struct Keyword {
    QStringView word;
    int years;
};

// The appliances whose title tells a mandatory service, in lookup order.
constexpr std::array<Keyword, 6> serviceKeywords { {
    { u"chaudiere", 1 },
    { u"poele", 1 },
    { u"insert", 1 },
    { u"pompe a chaleur", 2 },
    { u" pac ", 2 },
    { u"climatis", 2 },
} };

// Both numbers are years: `between` runs from the last known test, `first` from the registration
// date when no test is known.
struct TestRhythm {
    QStringView type;
    int between;
    int first;
};

// Roadworthiness tests by the vehicle's "type", exact text.
constexpr std::array<TestRhythm, 5> testRhythms { {
    { u"Voiture", 2, 4 },
    { u"Utilitaire", 2, 4 },
    { u"Camping-car", 2, 4 },
    { u"Moto", 3, 5 },
    { u"Scooter", 3, 5 },
} };

struct PaperKind {
    QStringView kind;
    std::array<QStringView, 3> words;
};

// The order matters, as paperKind takes the first kind with a matching word. A kind with fewer
// than three words leaves empty views at the end of its array, which the search has to skip.
constexpr std::array<PaperKind, 4> paperKinds { {
    { u"passport", { u"passeport" } },
    { u"identity", { u"identite", u" cni ", u"carte nationale" } },
    { u"licence", { u"permis" } },
    { u"residence", { u"sejour", u"residence" } },
} };

// The plumbing points that carry deadlines like an appliance.
bool isDatedPoint(const Entity &plumbing)
{
    const QString point = plumbing.text("point");
    return point == u"water_heater" || point == u"pump" || point == u"treatment";
}

std::optional<int> keywordPeriod(const QString &padded)
{
    // The first keyword found decides: a title holding both `insert` and `pompe a chaleur` gives 1
    // year, not 2.
    for (const Keyword &keyword : serviceKeywords) {
        if (padded.contains(keyword.word))
            return keyword.years;
    }
    return std::nullopt;
}

// The folded title and the folded label of every line of an intervention.
bool mentions(const Entity &intervention, std::initializer_list<QStringView> words)
{
    // Each text is searched on its own, so a phrase of several words cannot match across the end
    // of the title and the start of a label.
    QStringList texts { fold(titleText(intervention)) };
    for (const Json &item : reading::mapsAt(intervention.data(), "items"))
        texts.append(fold(dataText(item, "label")));
    for (const QString &text : std::as_const(texts)) {
        for (const QStringView word : words) {
            if (text.contains(word))
                return true;
        }
    }
    return false;
}

const TestRhythm *rhythmOf(const QString &type)
{
    for (const TestRhythm &rhythm : testRhythms) {
        if (type == rhythm.type)
            return &rhythm;
    }
    return nullptr;
}

void keepLatest(std::optional<QDate> &latest, QDate date)
{
    // An unreadable date is passed over, so it never replaces a known one.
    if (date.isValid() && (!latest || date > *latest))
        latest = date;
}

QDate serviceDue(int period, const std::optional<QDate> &last, QDate purchased, QDate today)
{
    // A known service outweighs the purchase date: with a period of 2 years, one done on
    // 2024-03-10 gives 2026-03-10 whatever the purchase. With neither date the service is due
    // today, so it is listed at once rather than forgotten.
    if (last)
        return plusYears(*last, period);
    return purchased.isValid() ? plusYears(purchased, period) : today;
}

std::optional<QDate> inspectionDue(const Entity &vehicle, const std::optional<QDate> &last)
{
    // A vehicle type outside the table has no due date, even when a test is recorded. A `Voiture`
    // registered on 2020-05-01 is due on 2024-05-01; once tested on 2024-04-20, it is due on
    // 2026-04-20.
    const TestRhythm *rhythm = rhythmOf(vehicle.text("type"));
    if (rhythm == nullptr)
        return std::nullopt;
    if (last)
        return plusYears(*last, rhythm->between);
    const QDate registered = dateAt(vehicle.data(), "registered");
    if (registered.isValid())
        return plusYears(registered, rhythm->first);
    return std::nullopt;
}

QList<EntityPtr> appliancesOf(const RecordSource &source)
{
    // The dated plumbing points are added to this local list only; the source's own stays as it
    // is.
    QList<EntityPtr> appliances = source.list(u"equipment"_s);
    for (const EntityPtr &plumbing : source.list(u"plumbing"_s)) {
        if (isDatedPoint(*plumbing))
            appliances.append(plumbing);
    }
    return appliances;
}

QString paperGroup(const Entity &document)
{
    // The line break keeps holder and kind apart in the key. Papers of no known kind share a group
    // only when the holder and the whole folded title agree.
    return fold(document.text("holder")) + u'\n' + paperKind(document);
}

QString careVerb(const QString &action)
{
    static const QHash<QString, QString> verbs {
        { u"prune"_s, u"Tailler"_s },
        { u"water"_s, u"Arroser"_s },
        { u"feed"_s, u"Mettre de l’engrais"_s },
        { u"treat"_s, u"Traiter"_s },
        { u"repot"_s, u"Rempoter"_s },
        { u"harvest"_s, u"Récolter"_s },
    };
    // Validation accepts any action: an unknown one is shown as written.
    return verbs.value(action, action);
}

} // namespace

QString deadlineTypeName(DeadlineType type)
{
    switch (type) {
    case DeadlineType::warranty:
        return u"warranty"_s;
    case DeadlineType::inspection:
        return u"inspection"_s;
    case DeadlineType::service:
        return u"service"_s;
    case DeadlineType::expiry:
        return u"expiry"_s;
    }
    return {};
}

QString deadlineTypeLabel(DeadlineType type)
{
    switch (type) {
    case DeadlineType::warranty:
        return u"Fin de garantie"_s;
    case DeadlineType::inspection:
        return u"Contrôle technique"_s;
    case DeadlineType::service:
        return u"Entretien obligatoire"_s;
    case DeadlineType::expiry:
        return u"Fin de validité"_s;
    }
    return {};
}

QString toString(DeadlineType type)
{
    return u"DeadlineType."_s + deadlineTypeName(type);
}

Todo::Todo(EntityPtr entity)
    : _entity(std::move(entity))
{
}

// A task whose date is not an ISO date still becomes a to-do, with no stored date; the error comes
// only when date() is called.
Todo Todo::ofTask(EntityPtr task)
{
    Todo todo(std::move(task));
    // Read once: a to-do's date is asked for its order, its group and its row.
    if (const QString text = todo._entity->text("date"); isIsoDate(text))
        todo._due = plainDate(text);
    return todo;
}

Todo Todo::ofCare(EntityPtr plant, QString care, QDate due)
{
    Todo todo(std::move(plant));
    todo._care = std::move(care);
    todo._due = due;
    return todo;
}

Todo Todo::ofUpkeep(EntityPtr owner, Json line, QDate due, std::optional<CounterReading> counter)
{
    Todo todo(std::move(owner));
    todo._upkeep = std::move(line);
    todo._due = due;
    todo._ownerCounter = counter;
    return todo;
}

Todo Todo::ofDeadline(Deadline deadline)
{
    // The record and the date are read before the deadline is moved from, so the move has to stay
    // last.
    Todo todo(deadline.entity);
    todo._due = deadline.date;
    todo._deadline = std::move(deadline);
    return todo;
}

QDate Todo::date() const
{
    if (_due)
        return *_due;
    // Reached only when no date was stored, as for a task whose text was refused by ofTask. It
    // throws rather than return an invalid date, so a caller that sorts or groups to-dos must be
    // ready for FormatError.
    const QString text = _entity->text("date");
    if (!isIsoDate(text))
        throw FormatError(u"La date est incorrecte."_s);
    return plainDate(text);
}

QString Todo::title() const
{
    // Each factory sets at most one of care, upkeep and deadline, so the order of the tests below
    // does not matter; a plain task falls through to its bare title.
    const QString title = titleText(*_entity);
    if (_care)
        return careVerb(*_care) + u" · "_s + title;
    if (_upkeep)
        return dataText(*_upkeep, "label") + u" · "_s + title;
    if (_deadline) {
        QStringList pieces { deadlineTypeLabel(_deadline->type), title };
        if (_deadline->type == DeadlineType::expiry)
            pieces.append(_entity->text("holder"));
        // A paper without a holder or a title would otherwise show a separator with nothing beside
        // it.
        pieces.removeAll(QString());
        return pieces.join(u" · "_s);
    }
    return title;
}

QDate plusYears(QDate date, int years)
{
    // QDate clamps a day the target month lacks (29 February) to the month's last day.
    return date.addYears(years);
}

QDate monthsBefore(QDate date, int months)
{
    // QDate falls back to the month's last day when the target month is shorter: six months before
    // 31 August is 28 February, or 29 in a leap year.
    return date.addMonths(-months);
}

bool isService(const Entity &intervention)
{
    // One matching line is enough, so an intervention titled otherwise still counts as a service
    // when one of its items is labelled with such a word.
    return mentions(intervention, { u"entretien", u"revision", u"ramonage", u"maintenance" });
}

bool isInspection(const Entity &intervention)
{
    return mentions(intervention, { u"controle technique" });
}

bool hasInspections(const QString &vehicleType)
{
    return rhythmOf(vehicleType) != nullptr;
}

std::optional<int> servicePeriod(const Entity &appliance)
{
    const std::optional<int> keyword = keywordPeriod(paddedTitle(appliance));
    const Json *annual = dataValue(appliance.data(), "annualService");
    // A flag set by hand outweighs the title. False means no service even for a boiler; true keeps
    // the title's own period, so a heat pump stays at 2 years, and falls back to 1 year when no
    // keyword matches. Without a flag the title alone decides.
    if (annual != nullptr && annual->is_boolean())
        return annual->get<bool>() ? std::optional<int>(keyword.value_or(1)) : std::nullopt;
    return keyword;
}

bool suggestsService(const QString &title)
{
    // The added spaces let keywords that carry their own spaces match at either end of the title.
    return keywordPeriod(u' ' + fold(title) + u' ').has_value();
}

int noticeMonths(const Entity &document)
{
    const QString padded = paddedTitle(document);
    for (const QStringView word : { u"passeport", u"identite", u" cni ", u"carte nationale" }) {
        if (padded.contains(word))
            return 6;
    }
    return 1;
}

std::optional<QDate> renewFrom(const Entity &document)
{
    const QDate expires = dateAt(document.data(), "expires");
    if (!expires.isValid())
        return std::nullopt;
    // A passport expiring on 2025-09-15 has six months' notice, hence 2025-03-15; a driving
    // licence with the same expiry has one month, hence 2025-08-15.
    return monthsBefore(expires, noticeMonths(document));
}

QString paperKind(const Entity &document)
{
    const QString padded = paddedTitle(document);
    for (const PaperKind &kind : paperKinds) {
        for (const QStringView word : kind.words) {
            // Every text contains the empty word, so without this test the first kind with an
            // unused place would match all papers left.
            if (!word.isEmpty() && padded.contains(word))
                return kind.kind.toString();
        }
    }
    // With no known word, the title without its two padding spaces serves as the kind.
    return padded.mid(1, padded.size() - 2);
}

std::optional<QDate> lastService(const RecordSource &source, const Entity &appliance)
{
    std::optional<QDate> latest;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        if (intervention->text("parentId") == appliance.id() && isService(*intervention))
            keepLatest(latest, dateAt(intervention->data(), "date"));
    }
    return latest;
}

std::optional<QDate> lastInspection(const RecordSource &source, const Entity &vehicle)
{
    std::optional<QDate> latest;
    // The date noted on the vehicle itself competes with the interventions, and the latest one
    // wins whichever place it comes from.
    keepLatest(latest, dateAt(vehicle.data(), "inspected"));
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        if (intervention->text("vehicleId") == vehicle.id() && isInspection(*intervention))
            keepLatest(latest, dateAt(intervention->data(), "date"));
    }
    return latest;
}

std::optional<QDate> nextService(
    const RecordSource &source, const Entity &appliance, const QDateTime &now)
{
    const std::optional<int> period = servicePeriod(appliance);
    if (!period)
        return std::nullopt;
    return serviceDue(
        *period, lastService(source, appliance), dateAt(appliance.data(), "purchased"), now.date());
}

std::optional<QDate> nextInspection(const RecordSource &source, const Entity &vehicle)
{
    return inspectionDue(vehicle, lastInspection(source, vehicle));
}

bool renewed(const RecordSource &source, const Entity &document, QDate expires)
{
    const QString group = paperGroup(document);
    for (const EntityPtr &other : source.list(u"document"_s)) {
        if (other->id() == document.id())
            continue;
        const QDate later = dateAt(other->data(), "expires");
        // The later expiry must be strictly later, so two papers ending on the same day do not
        // renew each other. The dates are compared first, which spares folding the texts of most
        // papers that cannot matter.
        if (later.isValid() && later > expires && paperGroup(*other) == group)
            return true;
    }
    return false;
}

QList<Deadline> deadlines(const RecordSource &source, const QDateTime &now)
{
    return DeadlineBook(source).at(now);
}

// Reads every date once and stores what at() needs, so one book can answer for several moments. It
// does not follow the source: after records change, a new book has to be built. The conditions
// here must stay in step with lastService, lastInspection and renewed, which answer the same
// questions for one record.
DeadlineBook::DeadlineBook(const RecordSource &source)
{
    // One pass over the interventions instead of one per appliance and vehicle.
    QHash<QString, QDate> serviced;
    QHash<QString, QDate> inspected;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        const QDate date = dateAt(intervention->data(), "date");
        if (!date.isValid())
            continue;
        if (const QString parent = intervention->text("parentId");
            !parent.isEmpty() && isService(*intervention)) {
            // A new entry starts as a null QDate, which sorts before every valid date, so the
            // first date found always replaces it.
            QDate &latest = serviced[parent];
            latest = std::max(latest, date);
        }
        if (const QString vehicle = intervention->text("vehicleId");
            !vehicle.isEmpty() && isInspection(*intervention)) {
            QDate &latest = inspected[vehicle];
            latest = std::max(latest, date);
        }
    }

    for (const EntityPtr &appliance : appliancesOf(source)) {
        // An appliance with no service gives a null date here, turned into an empty optional below
        // so that serviceDue falls back to the purchase date.
        const QDate last = serviced.value(appliance->id());
        const QDate warranty = dateAt(appliance->data(), "warranty");
        _appliances.append({ appliance, warranty, servicePeriod(*appliance),
            last.isValid() ? std::optional<QDate>(last) : std::nullopt,
            dateAt(appliance->data(), "purchased") });
    }

    for (const EntityPtr &vehicle : source.list(u"vehicle"_s)) {
        std::optional<QDate> last;
        keepLatest(last, dateAt(vehicle->data(), "inspected"));
        keepLatest(last, inspected.value(vehicle->id()));
        // A vehicle with no test rhythm, or with neither a test nor a registration date, gets no
        // entry. The third field stays null, as at() reads it for papers only.
        if (const std::optional<QDate> due = inspectionDue(*vehicle, last))
            _inspections.append({ vehicle, *due, {} });
    }

    // A paper is renewed when another of the same holder and kind expires later: the latest
    // expiry of each holder and kind tells it for all of them at once.
    const QList<EntityPtr> documents = source.list(u"document"_s);
    QHash<QString, QDate> latest;
    QList<std::pair<QString, QDate>> expiries;
    for (const EntityPtr &document : documents) {
        const QDate expires = dateAt(document->data(), "expires");
        const QString group = expires.isValid() ? paperGroup(*document) : QString();
        if (expires.isValid()) {
            QDate &last = latest[group];
            last = std::max(last, expires);
        }
        // Undated papers are added too, with an empty group, because the loop below pairs this
        // list with `documents` by position.
        expiries.append({ group, expires });
    }
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const auto &[group, expires] = expiries[i];
        // The group's latest expiry is at least this one, so the paper is kept exactly when none
        // is later. Of two papers ending in 2025 and 2030 only the second stays; two ending on the
        // same day both stay.
        if (expires.isValid() && !(latest.value(group) > expires)) {
            _papers.append(
                { documents[i], expires, monthsBefore(expires, noticeMonths(*documents[i])) });
        }
    }
}

QList<Deadline> DeadlineBook::at(const QDateTime &now) const
{
    const QDate today = now.date();
    // A warranty is listed until the first moment of its last day, a paper from the first
    // moment of the day it is to be renewed from. Local days follow each other as moments do:
    // only a day that is now's own needs its first moment worked out, and only once.
    const QDate localDay = now.toLocalTime().date();
    // Filled on first use and shared by all the records below, so the start of the local day is
    // worked out at most once per call.
    std::optional<bool> dayStarting;
    const auto startsDay = [&] {
        if (!dayStarting)
            dayStarting = now <= localDay.startOfDay();
        return *dayStarting;
    };
    const auto notYetStarted
        = [&](QDate day) { return day > localDay || (day == localDay && startsDay()); };
    QList<Deadline> result;
    for (const Appliance &appliance : _appliances) {
        if (appliance.warranty.isValid() && daysBetween(today, appliance.warranty) <= 30
            && notYetStarted(appliance.warranty))
            result.append({ appliance.entity, DeadlineType::warranty, appliance.warranty, {} });
        if (appliance.period) {
            // The due date is worked out here and not in the constructor, because an appliance
            // with neither a service nor a purchase date is due on the day asked about.
            const QDate due
                = serviceDue(*appliance.period, appliance.last, appliance.purchased, today);
            if (daysBetween(today, due) <= 30)
                result.append({ appliance.entity, DeadlineType::service, due, appliance.last });
        }
    }
    for (const Dated &vehicle : _inspections) {
        // Tests are announced 60 days ahead, against 30 for warranties and services.
        if (daysBetween(today, vehicle.date) <= 60)
            result.append({ vehicle.entity, DeadlineType::inspection, vehicle.date, {} });
    }
    for (const Dated &paper : _papers) {
        // A paper stays listed for 365 days past its expiry, then drops out. A passport expiring
        // on 2025-09-15 is shown from 2025-03-15 to 2026-09-15.
        if (daysBetween(paper.date, today) <= 365 && paper.from <= localDay)
            result.append({ paper.entity, DeadlineType::expiry, paper.date, {} });
    }
    // The sort is stable, so on equal dates the order of the loops above holds: appliances, then
    // vehicles, then papers, with an appliance's warranty before its service.
    std::stable_sort(result.begin(), result.end(),
        [](const Deadline &a, const Deadline &b) { return a.date < b.date; });
    return result;
}

} // namespace toravel
