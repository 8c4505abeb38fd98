/*
 * Builds a made-up household in memory as a list of entities, with most dates counted from a
 * moment given by the caller, so the sample looks current whenever it is opened. demoEntities()
 * runs a one-shot builder whose section methods go in a fixed order. Records are created through
 * make(), which stores each one and returns its id, and the ids kept in fields link later records
 * to earlier ones. Circuits pass through module() first, which adds the panel, row and position
 * set up by beginRow(). The user and memberships are plain JSON made apart from the builder; the
 * same user ids tie them to the records.
 */
#include "core/demo_data.h"

#include <QDate>

#include <cmath>
#include <string>
#include <utility>

namespace toravel {

namespace {

using namespace Qt::StringLiterals;

// The demonstration's user owns every sample record.
constexpr const char *demoUserId = "demo";

// Member user ids are "demo-" and a first name in lower case, and a user id must be an
// identifier: these first names keep to plain ASCII letters.
constexpr const char *firstAdult = "Thomas";
// Serves as a display name and, through memberUserId(), as the source of a user id. The task
// assignee, the rotation and the membership all derive from it, so a change here keeps them in
// step.
constexpr const char *secondAdult = "Julie";
// Only the title of a person record: no user id or membership is made from it.
constexpr const char *child = "Lucas";
// Appears only among the memberships, with no person record of its own.
constexpr const char *babySitter = "Manon";
constexpr const char *dinnerGuest = "Antoine";

// Every name, address and telephone number of the sample is made up.
constexpr const char *familyDoctor = "Dr Paul Lemoine, 3 place du Commerce, 44000 Nantes, "
                                     "02 61 91 00 20";
// Kept without a telephone number because it is also used alone, as the "garage" of a visit; the
// child's "carers" text adds the number itself.
constexpr const char *paediatrician = "Dr Claire Morel";
constexpr const char *vetClinic = "Clinique vétérinaire des Lilas";
// Shared by the home's contacts and the water heater's intervention, so both show the same text.
constexpr const char *plumber = "Plomberie Martin";

// The first adult does not go through here: that person is the demonstration's user, whose id is
// demoUserId with no suffix.
std::string memberUserId(const char *firstName)
{
    // QString::toLower() ignores the system's locale, so the same name gives the same id on every
    // machine.
    return "demo-" + QString::fromUtf8(firstName).toLower().toStdString();
}

// The calendar day of year `year`, month `month` and day `day`, where a month or a day outside
// its range carries into the neighbouring months and years (month 0 is December of the year
// before, day 33 of a 30-day month is the 3rd of the next month).
QDate calendarDay(int year, int month, int day)
{
    // Counted from zero, so that division by 12 gives whole years and the remainder is a month
    // index from 0 to 11.
    const int monthsFromJanuary = month - 1;
    // C++ division rounds towards zero, so negative months need their own branch to round down.
    // Month 0 gives -1 and then -(12 / 12) = -1 year; month -11 gives -12 and then -(23 / 12) =
    // -1, which is January of the year before; month -12 gives -(24 / 12) = -2, December two years
    // before.
    const int carriedYears
        = monthsFromJanuary >= 0 ? monthsFromJanuary / 12 : -((11 - monthsFromJanuary) / 12);
    // Starts from the 1st, which exists in every month; building the date with the raw day would
    // give an invalid QDate for day 31 of a 30-day month.
    const QDate first(year + carriedYears, monthsFromJanuary - 12 * carriedYears + 1, 1);
    // Day 1 adds nothing, and day 0 would be the last day of the month before.
    return first.addDays(day - 1);
}

// The records' JSON is filled with std::string texts, hence the conversion from QString.
std::string iso(QDate date)
{
    return isoDate(date).toStdString();
}

// The month `step` months away from `month`, wrapping around the year.
int monthAfter(int month, int step)
{
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // remainder. One month before January: (1 - 1 - 1) % 12 = -1, then 11, then month 12. Four
    // months after October: 13 % 12 = 1, so month 2.
    return ((month - 1 + step) % 12 + 12) % 12 + 1;
}

// Keys come first in the order given, which ordered JSON keeps.
Json appended(Json head, const Json &tail)
{
    // A key already in the head keeps its place and takes the tail's value; a new key goes to the
    // end. module() relies on this to let its data replace the default "status".
    for (const auto &[key, value] : tail.items())
        head[key] = value;
    return head;
}

// Both pairs begin with a string, which makes the braces a JSON object and not an array of arrays.
// Ids repeat from list to list ("l1" begins the loads of many circuits), so one identifies a line
// only within its own record.
Json line(const char *id, const char *label)
{
    return Json { { "id", id }, { "label", label } };
}

// Adds a single field after "id" and "label". The value may be a text or a flag, as in the
// shopping list's "done". A line needing two extra fields is written out in full, as outlet "f6"
// is.
Json line(const char *id, const char *label, const char *key, Json value)
{
    Json result = line(id, label);
    result[key] = std::move(value);
    return result;
}

Json load(const char *id, const char *label, const char *room = nullptr)
{
    Json result = line(id, label);
    // A null pointer cannot be turned into a JSON string, so the key is left out when no room is
    // given, as for the contactor's load.
    if (room)
        result["room"] = room;
    return result;
}

// One instance makes one household. The fields holding ids stay empty until the section that
// creates the record has run, and make() gives the only path by which records enter the list.
class SampleHousehold {
public:
    // The year, month and day are taken from the same moment that today() counts from, so both
    // ways of writing a date agree on the opening day, even if midnight passes during the build.
    explicit SampleHousehold(const QDateTime &now)
        : _now(now)
        , _year(now.date().year())
        , _month(now.date().month())
        , _day(now.date().day())
    {
    }

    // The order matters because each section reads ids stored by earlier ones: circuits need the
    // home and panel, plumbing and equipment need circuits, the filter intervention needs the
    // ventilation unit, and the tasks need the car and the dog. Moving a call too early raises no
    // error: the link is just written as an empty id.
    QList<Entity> build()
    {
        homes();
        panel();
        plumbing();
        equipmentAndMeters();
        projectsAndGarden();
        vehicles();
        petsAndNotes();
        people();
        tasksAndEvents();
        // A field is not moved on return by itself, so the move is explicit. The ids stay set
        // afterwards: a second build on the same instance would put its new household record
        // inside the first household.
        return std::move(_records);
    }

private:
    // today+n: the calendar day n days from the opening day.
    std::string today(qint64 days) const { return isoDate(addDays(_now, days)).toStdString(); }
    // (Y+years, M+months, d+days), carried as the calendar does.
    std::string shifted(int years, int months, int days) const
    {
        // The offset is applied first and the overflow carried after. Opened on 25 January,
        // shifted(-2, 0, 20) asks for day 45 of January two years back, which is 14 February of
        // that year.
        return iso(calendarDay(_year + years, _month + months, _day + days));
    }
    // (Y+years, M+months, day): a fixed day of a month counted from the opening month.
    std::string onDay(int years, int months, int day) const
    {
        // The opening day of the month plays no part. Opened in March, onDay(0, -3, 12) asks for
        // month 0, so 12 December of the year before.
        return iso(calendarDay(_year + years, _month + months, day));
    }
    // (Y+years, month, day): a fixed month and day.
    std::string inYear(int years, int month, int day) const
    {
        // The distance from the opening day varies with the season: inYear(-1, 10, 20) is about
        // ten weeks back on 1 January and over fourteen months back on 31 December.
        return iso(calendarDay(_year + years, month, day));
    }

    // Stores a record owned by the demonstration's user and returns its id for linking. Records
    // are visible to the household unless the caller says otherwise, which only the gift ideas
    // note does.
    std::string make(const char *kind, const std::string &title, const Json &data,
        const QString &visibility = u"household"_s)
    {
        NewEntity options;
        // Empty only while the household record itself is being made; that one keeps NewEntity's
        // default, and the records after it are attached to the household.
        if (!_household.empty())
            options.householdId = QString::fromStdString(_household);
        options.visibility = visibility;
        // "title" is placed in the head so that it comes first in the stored JSON, before the
        // fields given by the caller.
        _records.append(Entity::create(QString::fromUtf8(kind), QString::fromUtf8(demoUserId),
            appended(Json { { "title", title } }, data), options));
        // Read back from the record just appended, so the list cannot be empty here.
        return _records.constLast().id().toStdString();
    }

    void beginRow(const char *rowId)
    {
        // Only the pointer is kept, so the caller must pass text that outlives the row's modules,
        // as a string literal does. It has to match an id in the panel's "rows".
        _row = rowId;
        _position = 0;
    }

    // A module of the main panel, placed after the previous ones of the current row. A given
    // "status" replaces "ok" where it stands.
    std::string module(const char *title, const Json &data)
    {
        // The position is a rank in the row, not a measure of width: a device with "modules" 2 at
        // position 0 is followed by position 1. The counter advances once per call, so the order
        // of the calls is the order on the panel.
        const Json head { { "homeId", _mainHome }, { "panelId", _panel }, { "rowId", _row },
            { "position", _position++ }, { "status", "ok" } };
        return make("circuit", title, appended(head, data));
    }

    void homes()
    {
        // Must be the first record. make() runs before the assignment, so it still sees an empty
        // household id and leaves this record unattached. Json::object() gives an empty object,
        // where empty braces would give null.
        _household = make("household", "Notre foyer", Json::object());
        // The three upkeep lines show different cases: one due within a week, one with a note and
        // no date, and one due in 40 days.
        _mainHome = make("home", "Maison des Tilleuls",
            Json {
                { "type", "Maison" },
                { "address", "12 rue des Tilleuls, 44000 Nantes" },
                { "todo",
                    Json::array({ line("m1", "Ramonage", "date", today(6)),
                        line("m2", "Joint de la douche à refaire", "note", "Noirci dans l’angle."),
                        line("m3", "Nettoyage des gouttières", "date", today(40)) }) },
                { "gasValve", "Coffret jaune sur la façade, à droite du portail" },
                { "contacts",
                    Json::array({
                        Json { { "id", "k1" }, { "label", "Plombier" }, { "name", plumber },
                            { "phone", "02 61 91 00 10" } },
                        Json { { "id", "k2" }, { "label", "Voisine qui a les clés" },
                            { "name", "Mme Girard, n° 14" }, { "phone", "06 39 98 00 11" } },
                        Json { { "id", "k3" }, { "label", "Assurance habitation" },
                            { "name", "Contrat n° 000 000" }, { "phone", "02 61 91 00 12" } },
                    }) },
                { "instructions",
                    "Un double des clés est chez Mme Girard, la voisine du n° 14. Le disjoncteur "
                    "général est dans le garage, à côté du compteur électrique." },
            });
        // Its id is not kept, since the other records with a "homeId" belong to the main home.
        make("home", "Maison de campagne",
            Json { { "type", "Résidence secondaire" },
                { "address", "Lieu-dit la Croix Verte, 49350 Gennes" } });
    }

    void panel()
    {
        // The ids "r1" to "r3" are those given to beginRow() below, and _panel must be set before
        // the first module() call, which copies it into each circuit.
        _panel = make("panel", "Tableau principal",
            Json { { "homeId", _mainHome }, { "location", "Entrée, placard sous l’escalier" },
                { "rows",
                    Json::array({ line("r1", "Rangée 1"), line("r2", "Rangée 2"),
                        line("r3", "Rangée 3") }) } });

        beginRow("r1");
        // In each row the residual-current device is created first, because the circuits after it
        // store its id in "protectedBy".
        const std::string id1 = module("Différentiel éclairage et prises",
            Json { { "device", "rcd" }, { "modules", 2 }, { "rating", "40" },
                { "sensitivity", "30" }, { "rcdType", "AC" }, { "number", "ID1" } });
        // The only circuit with a "verified" date. It is a fixed one that does not move with the
        // opening day.
        module("Éclairage rez-de-chaussée",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "10" },
                { "number", "Q1" }, { "rooms", "Entrée, Salon, Cuisine" },
                { "loads", Json::array({ load("l1", "Éclairage", "Entrée, salon, cuisine") }) },
                { "protectedBy", id1 }, { "verified", "2026-05-10" } });
        module("Éclairage étage",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "10" },
                { "number", "Q2" }, { "rooms", "Chambres, Salle de bain" },
                { "loads",
                    Json::array({ load("l1", "Éclairage", "Chambres"),
                        load("l2", "Sèche-serviettes", "Salle de bain") }) },
                { "protectedBy", id1 } });
        module("Prises salon",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "16" },
                { "number", "Q3" }, { "rooms", "Salon" },
                { "loads",
                    Json::array({ load("l1", "Prises", "Salon"), load("l2", "Télévision", "Salon"),
                        load("l3", "Box internet", "Salon") }) },
                { "protectedBy", id1 } });
        module("Prises chambres",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "16" },
                { "number", "Q4" }, { "rooms", "Chambres" },
                { "loads", Json::array({ load("l1", "Prises", "Chambres") }) },
                { "protectedBy", id1 } });

        beginRow("r2");
        const std::string id2 = module("Différentiel cuisine et lavage",
            Json { { "device", "rcd" }, { "modules", 2 }, { "rating", "40" },
                { "sensitivity", "30" }, { "rcdType", "A" }, { "number", "ID2" } });
        module("Plaque de cuisson",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "32" },
                { "number", "Q5" }, { "rooms", "Cuisine" },
                { "loads",
                    Json::array({ load("l1", "Plaque de cuisson", "Cuisine"),
                        load("l2", "Hotte", "Cuisine") }) },
                { "protectedBy", id2 } });
        // This id and the next two are kept so that equipmentAndMeters() can link the matching
        // appliances to their circuits.
        _oven = module("Four",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "20" },
                { "number", "Q6" }, { "rooms", "Cuisine" },
                { "loads", Json::array({ load("l1", "Four", "Cuisine") }) },
                { "protectedBy", id2 } });
        _washer = module("Lave-linge",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "20" },
                { "number", "Q7" }, { "rooms", "Buanderie" },
                { "loads", Json::array({ load("l1", "Lave-linge", "Buanderie") }) },
                { "protectedBy", id2 } });
        _dishwasher = module("Lave-vaisselle",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "20" },
                { "number", "Q8" }, { "rooms", "Cuisine" },
                { "loads", Json::array({ load("l1", "Lave-vaisselle", "Cuisine") }) },
                { "protectedBy", id2 } });

        beginRow("r3");
        const std::string id3 = module("Différentiel extérieur",
            Json { { "device", "rcd" }, { "modules", 2 }, { "rating", "25" },
                { "sensitivity", "30" }, { "rcdType", "AC" }, { "number", "ID3" } });
        _waterHeater = module("Chauffe-eau",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "20" },
                { "number", "Q9" }, { "rooms", "Cellier" },
                { "loads", Json::array({ load("l1", "Chauffe-eau", "Cellier") }) },
                { "protectedBy", id3 } });
        // Controls the water heater but is a device of its own, with its own record; the plumbing
        // point links to the breaker above, not to this one.
        module("Contacteur heures creuses",
            Json { { "device", "contactor" }, { "modules", 1 }, { "rating", "20" },
                { "number", "KM1" },
                { "loads", Json::array({ load("l1", "Commande du chauffe-eau") }) },
                { "protectedBy", id3 } });
        _ventilation = module("VMC",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "2" },
                { "number", "Q10" }, { "rooms", "Combles" },
                { "loads", Json::array({ load("l1", "VMC", "Combles") }) },
                { "protectedBy", id3 } });
        // "status" is already in the head as "ok", so "check" replaces it there and does not add a
        // second key at the end.
        module("Portail et éclairage jardin",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "10" },
                { "number", "Q11" }, { "rooms", "Jardin" },
                { "loads",
                    Json::array(
                        { load("l1", "Portail", "Jardin"), load("l2", "Éclairage", "Jardin") }) },
                { "status", "check" },
                { "notes", "Étiquette effacée, à confirmer en coupant le circuit." },
                { "protectedBy", id3 } });
        // A spare breaker: "spare" is set and there are no "loads" or "rooms".
        module("Libre",
            Json { { "device", "breaker" }, { "modules", 1 }, { "rating", "16" },
                { "number", "Q12" }, { "spare", true }, { "protectedBy", id3 } });
        // Stands at position 6 as the seventh device of its row, although the "modules" of the six
        // before it add up to 7. It has no "protectedBy", so nothing ties it to the row's
        // residual-current device.
        module("Parafoudre", Json { { "device", "surge" }, { "modules", 2 } });
    }

    void plumbing()
    {
        // Needs the breaker's id from panel(). The record's own id is kept for the descaling
        // intervention.
        _waterHeaterPoint = make("plumbing", "Chauffe-eau",
            Json { { "homeId", _mainHome }, { "point", "water_heater" }, { "location", "Cellier" },
                { "reference", "Atlantic Chaufféo 200 L" }, { "status", "ok" },
                { "circuitId", _waterHeater } });
        make("plumbing", "Vanne générale",
            Json { { "homeId", _mainHome }, { "point", "main_valve" }, { "status", "ok" },
                { "location", "Cave, au pied de l’escalier, à gauche du compteur" },
                { "serves", "Toute la maison" } });
        make("plumbing", "Arrivée salle de bain",
            Json { { "homeId", _mainHome }, { "point", "valve" }, { "status", "ok" },
                { "location", "Sous le lavabo" }, { "serves", "Lavabo et douche" } });
        make("plumbing", "Purge du circuit extérieur",
            Json { { "homeId", _mainHome }, { "point", "purge" }, { "status", "ok" },
                { "location", "Garage, à droite de la porte" }, { "serves", "Robinet du jardin" },
                { "notes", "Ouvrir avant les gelées." } });
        // Appliances refer to an outlet by this record's id, a slash and the outlet's id, so "f1"
        // and "f4" must stay in step with the "supplies" written in equipmentAndMeters().
        _coldManifold = make("plumbing", "Nourrice eau froide",
            Json { { "homeId", _mainHome }, { "point", "manifold" }, { "water", "cold" },
                { "location", "Cave, à droite de la vanne générale" }, { "status", "ok" },
                { "outlets",
                    Json::array({
                        line("f1", "Cuisine", "rooms", "Évier, lave-vaisselle"),
                        line("f2", "Salle de bain", "rooms", "Lavabo, douche"),
                        line("f3", "WC étage"),
                        line("f4", "Buanderie", "rooms", "Lave-linge"),
                        line("f5", "Chauffe-eau", "rooms", "Arrivée du ballon"),
                        Json { { "id", "f6" }, { "label", "Robinet du jardin" }, { "closed", true },
                            { "notes", "Fermé et purgé pour l’hiver." } },
                    }) } });
        make("plumbing", "Nourrice eau chaude",
            Json { { "homeId", _mainHome }, { "point", "manifold" }, { "water", "hot" },
                { "location", "Cellier, au-dessus du chauffe-eau" }, { "status", "ok" },
                { "outlets",
                    Json::array({ line("c1", "Cuisine", "rooms", "Évier"),
                        line("c2", "Salle de bain", "rooms", "Lavabo, douche"),
                        line("c3", "Buanderie") }) } });
    }

    void equipmentAndMeters()
    {
        // Interventions on equipment, plumbing, homes, people and pets point to their subject with
        // "parentId"; those on a vehicle use "vehicleId". The date here is fixed.
        make("intervention", "Détartrage et anode",
            Json { { "date", "2025-11-14" }, { "parentId", _waterHeaterPoint },
                { "garage", plumber }, { "amount", "140" } });
        _ventilationUnit = make("equipment", "VMC double flux",
            Json { { "homeId", _mainHome }, { "location", "Combles" }, { "brand", "Aldes" },
                { "reference", "InspirAIR Home" }, { "circuitId", _ventilation },
                { "notes", "Filtres accessibles par la trappe du couloir." } });
        // The warranty ends on 15 March of the next year, so it is still running whatever the
        // opening day.
        make("equipment", "Four encastrable",
            Json { { "homeId", _mainHome }, { "location", "Cuisine" }, { "brand", "Bosch" },
                { "model", "HBA534BS0" }, { "warranty", inYear(1, 3, 15) },
                { "circuitId", _oven } });
        // A local variable is enough for this id, as only the next record refers to it.
        const std::string boiler = make("equipment", "Chaudière gaz",
            Json { { "homeId", _mainHome }, { "location", "Cellier" }, { "brand", "Saunier Duval" },
                { "model", "ThemaPlus Condens" }, { "purchased", inYear(-6, 10, 2) } });
        // With a service 350 days ago, a full year since then is reached 15 days after the opening
        // day, or 16 when a 29 February falls between.
        make("intervention", "Entretien annuel",
            Json { { "date", today(-350) }, { "parentId", boiler },
                { "garage", "Ouest Chauffage Services" }, { "amount", "129" } });
        // The purchase is written as two years before the end of the warranty: both add 20 days to
        // the opening day, and carrying through February can shift them by one day at most. "/f4"
        // is the laundry outlet of the cold manifold.
        make("equipment", "Lave-linge",
            Json { { "homeId", _mainHome }, { "location", "Buanderie" }, { "brand", "Samsung" },
                { "model", "WW90T" }, { "purchased", shifted(-2, 0, 20) },
                { "warranty", today(20) }, { "circuitId", _washer },
                { "supplies", Json::array({ _coldManifold + "/f4" }) } });
        // "/f1" is the kitchen outlet, whose "rooms" text names this appliance too.
        make("equipment", "Lave-vaisselle",
            Json { { "homeId", _mainHome }, { "location", "Cuisine" }, { "brand", "Bosch" },
                { "model", "Serie 4" }, { "circuitId", _dishwasher },
                { "supplies", Json::array({ _coldManifold + "/f1" }) } });

        make("meter", "Compteur électrique",
            Json { { "homeId", _mainHome }, { "energy", "electricity" }, { "unit", "kWh" },
                { "location", "Garage, à côté du tableau" },
                { "readings", electricityReadings() } });
        make("meter", "Compteur d’eau",
            Json { { "homeId", _mainHome }, { "energy", "water" }, { "unit", "m³" },
                { "location", "Regard devant le portail" }, { "readings", waterReadings() } });
    }

    // Monthly readings over three years, each adding the use of the month before it; older
    // years used a little more, so the curve shows an improvement.
    Json electricityReadings() const
    {
        // Indexed from January at 0, with the highest use in winter. Twelve months at these base
        // values add 3170.
        static constexpr int monthlyUse[12]
            = { 420, 380, 330, 250, 190, 150, 140, 150, 180, 250, 330, 400 };
        Json readings = Json::array();
        // The count before the oldest reading. It is never stored itself: the first use is added
        // before the first reading is written.
        double value = 17600;
        // n is the number of months back, so the 36 readings run from the oldest to the 1st of the
        // opening month and the values only go up.
        for (int n = 35; n >= 0; --n) {
            const QDate date = calendarDay(_year, _month - n, 1);
            // A reading on the 1st closes the month before it, so one taken in January adds
            // December's use.
            const int usedIn = monthAfter(date.month(), -1);
            // n / 12 is a whole-number division giving 2, 1 or 0, so the factor is 1.12 for the
            // oldest twelve readings, then 1.06, then 1. December's 400 becomes 448 in the oldest
            // year. Rounding keeps the counter whole: 190 * 1.06 = 201.4 adds 201.
            value += std::round(monthlyUse[usedIn - 1] * (1 + 0.06 * (n / 12)));
            // The id carries the reading's age in months, so it is unique in the list: "e35" is
            // the oldest and "e0" the latest.
            readings.push_back(Json {
                { "id", "e" + std::to_string(n) }, { "date", iso(date) }, { "value", value } });
        }
        return readings;
    }

    // A reading every two months over three years.
    Json waterReadings() const
    {
        Json readings = Json::array();
        double value = 700;
        // Steps of two from 34 down to 0 give 18 readings, the last one on the 1st of the opening
        // month.
        for (int n = 34; n >= 0; n -= 2) {
            // The whole-number division adds 19 for each of the six oldest readings, 18 for the
            // next six and 17 for the last six. From 700 the counter first shows 719 and ends at
            // 700 + 114 + 108 + 102 = 1024.
            value += 17 + n / 12;
            readings.push_back(Json { { "id", "w" + std::to_string(n) },
                { "date", iso(calendarDay(_year, _month - n, 1)) }, { "value", value } });
        }
        return readings;
    }

    void projectsAndGarden()
    {
        // The four projects each show a different "stage", and the fields follow it: the bare idea
        // has no budget, while the finished one has a contractor and an end date.
        make("project", "Refaire la salle de bain",
            Json { { "homeId", _mainHome }, { "stage", "quote" }, { "location", "Salle de bain" },
                { "budget", "9000" },
                { "notes", "Douche à l’italienne à la place de la baignoire." } });
        make("project", "Isoler les combles",
            Json { { "homeId", _mainHome }, { "stage", "planned" }, { "location", "Combles" },
                { "date", today(45) }, { "budget", "4200" },
                { "contractor", "Isolation Durand" } });
        make("project", "Repeindre le portail",
            Json { { "homeId", _mainHome }, { "stage", "idea" }, { "location", "Extérieur" } });
        // Opened in February, three months back is month -1, so the work ended on 12 November of
        // the year before.
        make("project", "Remplacer la porte d’entrée",
            Json { { "homeId", _mainHome }, { "stage", "done" }, { "location", "Entrée" },
                { "budget", "2350" }, { "contractor", "Menuiserie Le Gall" },
                { "finished", onDay(0, -3, 12) } });

        // The parent is the home itself and not a piece of equipment.
        make("intervention", "Ramonage",
            Json { { "date", inYear(-1, 10, 20) }, { "parentId", _mainHome },
                { "garage", "Ramonage Lebreton" }, { "amount", "75" } });
        make("intervention", "Remplacement des filtres",
            Json { { "date", onDay(0, -6, 2) }, { "parentId", _ventilationUnit },
                { "amount", "42" } });

        // "care" maps each kind of care to a list of month numbers. These are fixed, so whether
        // one falls in the opening month depends on the season.
        make("plant", "Olivier",
            Json { { "homeId", _mainHome }, { "location", "Terrasse sud" },
                { "variety", "Olea europaea" }, { "planted", "2024" },
                { "care", Json { { "prune", { 3, 4 } }, { "water", { 6, 7, 8 } } } } });
        // The opening month is in the list, so this care always falls in the current month. Opened
        // in October the list is 10 and 2: it wraps round the year and is not sorted.
        make("plant", "Haie de laurier",
            Json { { "homeId", _mainHome }, { "location", "Fond du jardin" },
                { "care", Json { { "prune", { _month, monthAfter(_month, 4) } } } } });
        // Here the opening month comes last, after the month before it; opened in January the list
        // is 12 and 1.
        make("plant", "Lavande",
            Json { { "homeId", _mainHome }, { "location", "Allée" },
                { "care", Json { { "prune", { monthAfter(_month, -1), _month } } } } });
        make("plant", "Rosiers",
            Json { { "homeId", _mainHome }, { "location", "Massif de l’entrée" },
                { "care",
                    Json {
                        { "prune", { 2, 3 } }, { "treat", { 4, 5 } }, { "feed", { 3, 6 } } } } });
    }

    void vehicles()
    {
        // The three upkeep lines show three forms: a note alone, a counter value and a date. At
        // 68420 km, the one set at 80000 is 11580 km away. The car's own counter is above both of
        // its interventions' readings, so it is the highest known.
        _car = make("vehicle", "Peugeot 308",
            Json { { "type", "Voiture" }, { "brand", "Peugeot" }, { "model", "308 SW" },
                { "registration", "AB-123-CD" }, { "counter", "68420" }, { "unit", "km" },
                { "todo",
                    Json::array(
                        { line("u1", "Pneus arrière", "note", "Témoins d’usure presque atteints."),
                            line("u2", "Vidange", "counter", "80000"),
                            line("u3", "Balais d’essuie-glace", "date", today(4)) }) } });
        // Registered five years before a day 40 days ahead, so the fifth anniversary comes about
        // 40 days after the opening day.
        make("vehicle", "Honda CB500",
            Json { { "type", "Moto" }, { "counter", "12450" }, { "unit", "km" },
                { "registered", shifted(-5, 0, 40) } });

        // The amounts of the items add up to the total: 89.9 + 25 + 35 + 40 = 189.9. Nothing
        // computes it, so the two must be changed together.
        make("intervention", "Révision des 65 000 km",
            Json { { "date", onDay(0, -2, 18) }, { "vehicleId", _car }, { "counter", "65000" },
                { "garage", "Garage du Centre" }, { "amount", "189.9" },
                { "items",
                    Json::array({ line("r1", "Vidange", "amount", "89.9"),
                        line("r2", "Filtre à huile", "amount", "25"),
                        line("r3", "Filtre à air", "amount", "35"),
                        line("r4", "Filtre d’habitacle", "amount", "40") }) } });
        // Older than the service above in every opening month: even in January, that one falls on
        // 18 November and this one on 6 November. The counters, 58200 then 65000, therefore rise
        // with the dates. The items add up to 512.
        make("intervention", "Pneus et freins avant",
            Json { { "date", inYear(-1, 11, 6) }, { "vehicleId", _car }, { "counter", "58200" },
                { "garage", "Centre Auto Atlantique" }, { "amount", "512" },
                { "items",
                    Json::array({ line("p1", "Pneus avant", "amount", "260"),
                        line("p2", "Plaquettes de frein avant", "amount", "92"),
                        line("p3", "Disques de frein", "amount", "140"),
                        line("p4", "Géométrie / parallélisme", "amount", "20") }) } });
    }

    void petsAndNotes()
    {
        // The birth date is fixed, so the age grows with the opening day, while the upkeep lines
        // stay 3 and 45 days ahead. The id is kept for the vaccinations and the antiparasitic
        // task.
        _dog = make("pet", "Moka",
            Json { { "species", "Chien" }, { "breed", "Border collie" }, { "sex", "Femelle" },
                { "neutered", true }, { "born", "2021-04-12" }, { "chip", "250268500123456" },
                { "weight", "18" }, { "vet", std::string(vetClinic).append(", 02 61 91 00 40") },
                { "insurance", "Patte Assurances, contrat n° AN-000000" },
                { "food", "Croquettes, 250 g par jour en deux repas" },
                { "todo",
                    Json::array({ line("p1", "Vermifuge", "date", today(3)),
                        line("p2", "Rappel des vaccins", "date", today(45)) }) } });

        make("note", "Courses",
            Json { { "mode", "list" }, { "color", "yellow" }, { "pinned", true },
                { "checklist",
                    Json::array({ line("n1", "Pain"), line("n2", "Lait", "done", true),
                        line("n3", "Œufs"), line("n4", "Pommes") }) } });
        // The only record not shared with the household. The text starts from a std::string
        // because two character pointers cannot be joined with +.
        make("note", "Idées de cadeaux",
            Json { { "mode", "text" }, { "color", "pink" },
                { "text",
                    std::string("Un livre de cuisine pour ") + secondAdult
                        + "\nDes places de concert" } },
            u"private"_s);

        make("pet", "Pixel",
            Json { { "species", "Chat" }, { "breed", "Européen" }, { "sex", "Mâle" },
                { "neutered", true }, { "born", "2019-08-30" } });
    }

    void people()
    {
        make("person", firstAdult,
            Json { { "born", "1988-06-21" }, { "bloodType", "A+" }, { "doctor", familyDoctor },
                { "mutual", "Mutuelle Ligérienne, adhérent n° 000 000 000, 02 61 91 00 50" } });
        make("person", secondAdult,
            Json { { "born", "1987-02-03" }, { "bloodType", "O+" }, { "allergies", "Pénicilline" },
                { "doctor", familyDoctor } });
        // The birth year follows the opening year, so the child turns seven in that year, unlike
        // the adults, whose birth dates are fixed. The three measures are a year apart, with 6
        // more in height each time.
        const std::string childId = make("person", child,
            Json { { "born", inYear(-7, 4, 12) }, { "bloodType", "O+" },
                { "allergies", "Arachide" }, { "doctor", familyDoctor },
                { "carers",
                    std::string("Pédiatre : ") + paediatrician
                        + ", 02 61 91 00 30\nCabinet dentaire des Écoles, 02 61 91 00 31" },
                { "todo", Json::array({ line("j1", "Rappel DTP", "date", today(90)) }) },
                { "measures",
                    Json::array({ measure("m0", -30, 104.0, 16.5), measure("m1", -18, 110.0, 18.2),
                        measure("m2", -6, 116.0, 20.4) }) } });

        // Falls on the 15th six months back, the same day as measure "m2", so the height and
        // weight match the visit.
        make("intervention", "Visite chez le pédiatre",
            Json { { "date", onDay(0, -6, 15) }, { "parentId", childId },
                { "garage", paediatrician },
                { "items",
                    Json::array({ line("c1", "Bilan de santé"), line("c2", "Vaccin ROR") }) } });
        // Dated the 5th of the opening month one year earlier, so a yearly repeat comes round in
        // the current month. The items add up to the total: 52 + 34 = 86.
        make("intervention", "Vaccins annuels",
            Json { { "date", onDay(-1, 0, 5) }, { "parentId", _dog }, { "garage", vetClinic },
                { "amount", "86" },
                { "items",
                    Json::array({ line("v1", "Vaccin CHPPiL", "amount", "52"),
                        line("v2", "Vaccin contre la rage", "amount", "34") }) } });
    }

    // A height and weight taken on the 15th, `months` months from the opening month.
    Json measure(const char *id, int months, double height, double weight) const
    {
        // Opened in June, -30 months gives month -24, which is carried to 15 December three
        // calendar years back. Height and weight are stored as numbers, unlike the pet's weight,
        // which is a text.
        return Json { { "id", id }, { "date", onDay(0, months, 15) }, { "height", height },
            { "weight", weight } };
    }

    // Runs last because it refers to the home, the car and the dog. The dates are spread around
    // the opening day, from three days late to 20 days ahead.
    void tasksAndEvents()
    {
        make("task", "Antiparasitaire",
            Json { { "date", today(12) }, { "parentId", _dog }, { "repeat", "monthly" },
                { "done", false } });
        // Three days before the opening day and not done, so the sample holds one overdue task.
        make("task", "Contrôle technique",
            Json { { "date", today(-3) }, { "vehicleId", _car }, { "repeat", "none" },
                { "done", false } });
        // Due on the opening day. The assignee is stored by name and by user id, and is the first
        // entry of the rotation; each name must stay paired with its own id.
        make("task", "Nettoyer les filtres de la VMC",
            Json { { "date", today(0) }, { "homeId", _mainHome }, { "repeat", "monthly" },
                { "assignee", firstAdult }, { "assigneeId", demoUserId },
                { "rotation",
                    Json::array({ Json { { "name", firstAdult }, { "id", demoUserId } },
                        Json { { "name", secondAdult }, { "id", memberUserId(secondAdult) } } }) },
                { "done", false } });
        // The assignee's id comes from the same function as the membership's, so the task points
        // to a real member of the household.
        make("task", "Classer la facture des travaux",
            Json { { "date", today(2) }, { "homeId", _mainHome }, { "repeat", "none" },
                { "assignee", secondAdult }, { "assigneeId", memberUserId(secondAdult) },
                { "done", false } });
        make("task", "Relever le compteur d’eau",
            Json { { "date", today(20) }, { "homeId", _mainHome }, { "repeat", "yearly" },
                { "done", false } });

        make("event", std::string("Dîner avec ") + dinnerGuest,
            Json { { "date", today(0) }, { "time", "19:30" }, { "location", "À la maison" } });
        // The only event with an "endTime"; the dinner gives just its start.
        make("event", "Rendez-vous cuisiniste",
            Json { { "date", today(1) }, { "time", "10:00" }, { "endTime", "11:00" },
                { "location", "Showroom, centre-ville" } });
    }

    QDateTime _now;
    int _year;
    int _month;
    int _day;
    // In order of creation, with the household record first.
    QList<Entity> _records;

    // Not owned: points to the text given to beginRow().
    const char *_row = "";
    // The rank the next module of the current row will take.
    qint64 _position = 0;

    // Ids that later records refer to.
    std::string _household;
    std::string _mainHome;
    std::string _panel;
    std::string _oven;
    std::string _washer;
    std::string _dishwasher;
    // The breaker's circuit, not to be confused with _waterHeaterPoint, the plumbing record that
    // refers to it.
    std::string _waterHeater;
    // The circuit in the panel; _ventilationUnit is the equipment it feeds, and the parent of the
    // filter intervention.
    std::string _ventilation;
    std::string _waterHeaterPoint;
    // Used with an outlet's id appended, to say which outlet supplies an appliance.
    std::string _coldManifold;
    std::string _ventilationUnit;
    std::string _car;
    std::string _dog;
};

// Gives plain JSON and not an entity. The display name is stored on its own and need not match the
// name that the user id was made from.
Json membership(const QString &householdId, const std::string &userId, const std::string &name,
    const char *role)
{
    return Json { { "householdId", householdId.toStdString() }, { "userId", userId },
        { "name", name }, { "role", role } };
}

} // namespace

// The id is the one that owns the sample records and holds the "admin" membership below.
Json demoUser()
{
    return Json { { "id", demoUserId }, { "name", firstAdult } };
}

// Each call uses a new builder and creates the records afresh, so nothing carries over from one
// call to the next.
QList<Entity> demoEntities(const QDateTime &now)
{
    return SampleHousehold(now).build();
}

// `householdId` has to be the id of the household record from demoEntities(), the first of its
// list, for the memberships and the records to belong together.
QList<Json> demoMemberships(const QString &householdId)
{
    // One membership for each of three roles. The baby-sitter's id is made from the first name
    // alone and the suffix goes only into the display name, since its comma and space have no
    // place in an identifier.
    return {
        membership(householdId, demoUserId, firstAdult, "admin"),
        membership(householdId, memberUserId(secondAdult), secondAdult, "member"),
        membership(householdId, memberUserId(babySitter),
            std::string(babySitter).append(", baby-sitter"), "reader"),
    };
}

} // namespace toravel
