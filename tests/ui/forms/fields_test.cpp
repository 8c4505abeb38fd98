/*
 * Checks the form field lists against a small invented household: which fields a kind of record
 * gets and in what order, when a field shows, and which labels, options, proposals and date
 * presets it offers. Most tests take one path: JSON text becomes values, fieldsOf() builds the
 * list from them and the fixture's records, fieldOf() picks one field by key, and the result is
 * compared with literal French text. Two tables drive the parameterised suites, one for whole
 * lists and one for show conditions. The records added in SetUp() are shared by these tests, so
 * changing a title, type or unit there changes expected results far below.
 */
#include "ui/forms/fields.h"

#include "core/catalog.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;
using test::RecordFixture;

using toravel::test::draftsDay;

QString inputName(Input input)
{
    // The enum's integer value is the index, so these 19 names must stand in the order of the
    // Input enumerators. A value inserted in the middle of the enum needs its name at the same
    // place here, or later inputs get a wrong name; one added at the end without a name reads past
    // the array.
    static const char *const names[] = { "text", "multiline", "number", "suggest", "room", "pick",
        "assignee", "chips", "dropdown", "date", "time", "toggle", "care", "reminders", "weekdays",
        "items", "loads", "supplies", "file" };
    return QString::fromLatin1(names[int(input)]);
}

// "title:text*" for a required text field; the list joined with ", ".
QString outline(const QList<Field> &fields)
{
    // Only the key, input and required flag are read. A field whose condition would hide it is
    // still listed, so conditions need their own test.
    QStringList parts;
    for (const Field &field : fields)
        parts.append(field.key + u':' + inputName(field.input) + (field.required ? u"*"_s : u""_s));
    return parts.join(u", ");
}

// Order and repeated keys are kept, so comparing the result with a literal list also checks the
// sorting of the options.
QStringList keysOf(const Options &options)
{
    QStringList keys;
    for (const Labelled &option : options)
        keys.append(option.key);
    return keys;
}

QStringList labelsOf(const Options &options)
{
    QStringList labels;
    for (const Labelled &option : options)
        labels.append(option.label);
    return labels;
}

// Returns a copy because callers often pass a temporary list straight from fieldsOf(); a reference
// into that list would dangle once the statement ends.
Field fieldOf(const QList<Field> &fields, const QString &key)
{
    const auto found = std::find_if(
        fields.cbegin(), fields.cend(), [&key](const Field &field) { return field.key == key; });
    // An unknown key must stop here, since dereferencing the end iterator is undefined. GoogleTest
    // reports the exception as a failure of the running test, with the key in the message.
    if (found == fields.cend())
        throw std::runtime_error("no field " + key.toStdString());
    return *found;
}

// A household with a home, a panel numbered automatically, a vehicle, a pet and a person.
class FieldsTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The ids given here are the ones the JSON in the tests
    // refers to, such as home1, p1, v1 and moka.
    void SetUp() override
    {
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})"));
        // The autoNumber flag is what hides the number field of a breaker in this panel, and row
        // r1 is where later tests place their circuits through rowId and position.
        fx.add(u"panel"_s, u"p1"_s, J(R"({"title": "Tableau", "homeId": "home1", "autoNumber": true,
                  "rows": [{"id": "r1", "label": "Rangée 1"}]})"));
        fx.add(u"vehicle"_s, u"v1"_s, J(R"({"title": "Clio", "type": "Voiture", "unit": "km"})"));
        // Counted in hours where v1 counts in kilometres, so a test can tell that the counter's
        // suffix comes from the vehicle's record.
        fx.add(u"vehicle"_s, u"tractor"_s,
            J(R"({"title": "Tondeuse", "type": "Autre", "unit": "h"})"));
        fx.add(u"vehicle"_s, u"scooter"_s, J(R"({"title": "Vespa", "type": "Scooter"})"));
        fx.add(u"pet"_s, u"moka"_s, J(R"({"title": "Moka", "species": "Chat"})"));
        // On draftsDay, 2025-03-12, this birth date gives an age of 9, as the tenth birthday comes
        // in June. The child's care list is expected for her, so moving either date can change the
        // result.
        fx.add(u"person"_s, u"lea"_s, J(R"({"title": "Léa", "born": "2015-06-01"})"));
        // Has no birth date on purpose, to cover the case where the age is unknown.
        fx.add(u"person"_s, u"paul"_s, J(R"({"title": "Paul"})"));
    }

    // The values decide which fields exist at all, for example through a panelId or homeId. The
    // day is handed over as a constant so that results don't shift with the clock.
    QList<Field> fieldsOf(const QString &kind, const char *values = "{}")
    {
        return fields::fieldsFor(kind, FieldContext { fx, draftsDay }, J(values));
    }

    // Two sets of values are kept apart: the context builds the list, then the condition is
    // evaluated on the other one. If the context leaves the field out of the list, fieldOf()
    // throws, so a false result means the field is present but hidden.
    bool shows(const QString &kind, const char *context, const QString &key, const char *values)
    {
        return fields::showsFor(fieldOf(fieldsOf(kind, context), key), J(values));
    }

    // GoogleTest builds a new fixture object for each test, so records added by one test are not
    // seen by the next.
    RecordFixture fx;
};

// One row of the list table. The name becomes part of the test's name, so it must be unique in its
// table and hold only letters, digits and underscores.
struct ListCase {
    const char *name;
    const char16_t *kind;
    const char *values;
    const char16_t *outline;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ListCase &row, std::ostream *out)
{
    *out << row.name;
}

// Joins the household set up by FieldsTest with a table row, so the JSON of a row can name records
// such as p1 or v1.
class FieldListTest : public FieldsTest, public ::testing::WithParamInterface<ListCase> { };

TEST_P(FieldListTest, ListsTheKindsFieldsInOrder)
{
    const ListCase &row = GetParam();
    // The whole list is compared as one string, so a field added, moved, made required or given
    // another input fails its case, and the message shows both lists in full.
    EXPECT_EQ(outline(fieldsOf(QString::fromUtf16(row.kind), row.values)),
        QString::fromUtf16(row.outline));
}

// Several kinds appear twice to show what the context adds. A circuit with panelId p1 gets
// protectedBy after rcdType, and without a panel that entry is gone; equipment without a homeId
// loses both circuitId and supplies; an intervention has a counter only with a vehicleId. A kind
// the form does not know, here boat, falls back to a single required title.
INSTANTIATE_TEST_SUITE_P(EveryKind, FieldListTest,
    ::testing::Values(ListCase { "home", u"home", "{}",
                          u"title:text*, type:chips, address:text, notes:multiline" },
        ListCase { "panel", u"panel", "{}", u"title:text*, location:text, notes:multiline" },
        ListCase { "moduleOfAPanel", u"circuit", R"({"panelId": "p1", "homeId": "home1"})",
            u"device:chips*, number:text, rating:chips, sensitivity:chips, rcdType:chips, "
            u"protectedBy:dropdown, spare:toggle, loads:loads, title:text, modules:chips, "
            u"status:chips, verified:date, notes:multiline" },
        ListCase { "moduleWithoutPanel", u"circuit", "{}",
            u"device:chips*, number:text, rating:chips, sensitivity:chips, rcdType:chips, "
            u"spare:toggle, loads:loads, title:text, modules:chips, status:chips, "
            u"verified:date, notes:multiline" },
        ListCase { "plumbingOfAHome", u"plumbing", R"({"homeId": "home1"})",
            u"point:chips*, water:chips*, title:text, location:text, serves:text, "
            u"brand:suggest, model:text, reference:text, serial:text, purchased:date, "
            u"warranty:date, annualService:toggle, circuitId:dropdown, status:chips, "
            u"notes:multiline" },
        ListCase { "plumbingWithoutHome", u"plumbing", "{}",
            u"point:chips*, water:chips*, title:text, location:text, serves:text, "
            u"brand:suggest, model:text, reference:text, serial:text, purchased:date, "
            u"warranty:date, annualService:toggle, status:chips, notes:multiline" },
        ListCase { "equipmentOfAHome", u"equipment", R"({"homeId": "home1"})",
            u"title:text*, location:room, brand:suggest, model:text, reference:text, "
            u"serial:text, purchased:date, warranty:date, annualService:toggle, "
            u"circuitId:dropdown, supplies:supplies, notes:multiline" },
        ListCase { "equipmentWithoutHome", u"equipment", "{}",
            u"title:text*, location:room, brand:suggest, model:text, reference:text, "
            u"serial:text, purchased:date, warranty:date, annualService:toggle, "
            u"notes:multiline" },
        ListCase { "plant", u"plant", "{}",
            u"title:text*, variety:text, location:text, planted:number, care:care, "
            u"notes:multiline" },
        ListCase { "meter", u"meter", "{}",
            u"energy:chips*, title:text*, unit:text, location:text, reference:text, "
            u"notes:multiline" },
        ListCase { "project", u"project", "{}",
            u"title:text*, stage:chips*, location:room, date:date, budget:number, cost:number, "
            u"contractor:text, notes:multiline" },
        ListCase { "household", u"household", "{}", u"title:text*" },
        ListCase { "vehicle", u"vehicle", "{}",
            u"type:chips*, brand:suggest, model:suggest, title:text, registration:text, "
            u"registered:date, inspected:date, counter:number, unit:chips, notes:multiline" },
        ListCase { "task", u"task", "{}",
            u"title:text*, date:date*, time:time, reminders:reminders, repeat:chips, "
            u"repeatEvery:number, repeatUnit:chips, afterDone:toggle, target:dropdown, "
            u"assignee:assignee, notes:multiline" },
        ListCase { "event", u"event", "{}",
            u"title:text*, date:date*, time:time, endTime:time, reminders:reminders, "
            u"repeat:chips, repeatEvery:number, repeatUnit:chips, weekdays:weekdays, "
            u"until:date, location:text, notes:multiline" },
        ListCase { "pet", u"pet", "{}",
            u"species:chips*, title:text*, breed:text, born:date, sex:chips, neutered:toggle, "
            u"chip:text, weight:number, vet:multiline, insurance:text, food:text, "
            u"notes:multiline" },
        ListCase { "person", u"person", "{}",
            u"title:text*, born:date, bloodType:chips, allergies:multiline, "
            u"treatments:multiline, doctor:multiline, carers:multiline, mutual:text, "
            u"notes:multiline" },
        ListCase { "interventionOnAVehicle", u"intervention", R"({"vehicleId": "v1"})",
            u"title:text, date:date*, counter:number, items:items, amount:number, "
            u"garage:text, notes:multiline" },
        ListCase { "interventionWithoutVehicle", u"intervention", R"({"parentId": "moka"})",
            u"title:text, date:date*, items:items, amount:number, garage:text, notes:multiline" },
        ListCase { "document", u"document", "{}",
            u"file:file, title:text*, category:chips, holder:pick, expires:date, year:number, "
            u"target:dropdown, notes:multiline" },
        ListCase { "note", u"note", "{}", u"title:text*" },
        ListCase { "unknownKind", u"boat", "{}", u"title:text*" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FieldsTest, LabelsHintsAndUnitsOfTheFields)
{
    const Field note = fieldOf(fieldsOf(u"note"_s), u"title"_s);
    EXPECT_EQ(note.label, u"Nom"_s);
    EXPECT_EQ(fieldOf(fieldsOf(u"household"_s), u"title"_s).label, u"Nom du foyer"_s);
    EXPECT_TRUE(fieldOf(fieldsOf(u"vehicle"_s), u"registration"_s).upper);
    EXPECT_TRUE(fieldOf(fieldsOf(u"circuit"_s), u"rating"_s).other);
    // The automatic member is a function of the values being entered, not a fixed flag: the title
    // « Chaudière gaz » turns the yearly service on, « Four » does not.
    const Field service = fieldOf(fieldsOf(u"equipment"_s), u"annualService"_s);
    EXPECT_TRUE(service.automatic(J(R"({"title": "Chaudière gaz"})")));
    EXPECT_FALSE(service.automatic(J(R"({"title": "Four"})")));
    EXPECT_EQ(fieldOf(fieldsOf(u"pet"_s), u"weight"_s).suffix, u"kg"_s);
    EXPECT_EQ(fieldOf(fieldsOf(u"task"_s), u"afterDone"_s).label,
        u"Compter à partir du jour où c’est fait"_s);
    // The negative groups are written with the minus sign U+2212. A plain hyphen looks nearly the
    // same but would not compare equal.
    EXPECT_EQ(labelsOf(fields::optionsOf(fieldOf(fieldsOf(u"person"_s), u"bloodType"_s), {})),
        QStringList({ u"A+"_s, u"A\u2212"_s, u"B+"_s, u"B\u2212"_s, u"AB+"_s, u"AB\u2212"_s,
            u"O+"_s, u"O\u2212"_s }));
    EXPECT_EQ(labelsOf(fields::optionsOf(fieldOf(fieldsOf(u"circuit"_s), u"modules"_s), {})),
        QStringList({ u"1 module"_s, u"2 modules"_s, u"3 modules"_s, u"4 modules"_s }));
    EXPECT_EQ(keysOf(fields::optionsOf(fieldOf(fieldsOf(u"event"_s), u"repeatUnit"_s), {})),
        QStringList({ u"week"_s, u"month"_s, u"year"_s }))
        << "an event has no daily unit";
    EXPECT_EQ(labelsOf(fields::optionsOf(fieldOf(fieldsOf(u"task"_s), u"repeatUnit"_s), {})),
        QStringList({ u"jours"_s, u"semaines"_s, u"mois"_s, u"ans"_s }));
    // The list is built from empty values and the device is given only to optionsOf(), so the
    // ratings have to be worked out when the options are asked for. This lets them follow a device
    // changed while the form is open.
    EXPECT_EQ(labelsOf(fields::optionsOf(
                  fieldOf(fieldsOf(u"circuit"_s), u"rating"_s), J(R"({"device": "rcbo"})"))),
        QStringList({ u"10 A"_s, u"16 A"_s, u"20 A"_s, u"32 A"_s }));
    // A relay has no ratings to offer, and the answer is then an empty list.
    EXPECT_TRUE(
        fields::optionsOf(fieldOf(fieldsOf(u"circuit"_s), u"rating"_s), J(R"({"device": "relay"})"))
            .isEmpty());
}

TEST_F(FieldsTest, InterventionWordingFollowsItsParent)
{
    // One row per sort of parent: a pet, a person, a vehicle. A pet and a person share the label
    // of the items field but differ in both hints, so the two cases can't be merged.
    const struct {
        const char *values;
        const char16_t *items;
        const char16_t *titleHint;
        const char16_t *byWhom;
    } rows[] = {
        { R"({"parentId": "moka"})", u"Soins réalisés",
            u"Visite annuelle… Facultatif si les soins sont listés",
            u"Vous, le vétérinaire, un toiletteur…" },
        { R"({"parentId": "paul"})", u"Soins réalisés",
            u"Consultation, vaccin… Facultatif si les soins sont listés",
            u"Le médecin, le pédiatre, le dentiste…" },
        { R"({"vehicleId": "v1"})", u"Opérations réalisées",
            u"Révision des 60 000 km… Facultatif si les opérations sont listées",
            u"Vous, un garage, un artisan…" },
    };
    // The trace adds the row's JSON to a failure message, as the expectations in the loop would
    // otherwise look the same for the three parents.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.values);
        const QList<Field> list = fieldsOf(u"intervention"_s, row.values);
        EXPECT_EQ(fieldOf(list, u"items"_s).label, QString::fromUtf16(row.items));
        EXPECT_EQ(fieldOf(list, u"title"_s).hint, QString::fromUtf16(row.titleHint));
        EXPECT_EQ(fieldOf(list, u"garage"_s).hint, QString::fromUtf16(row.byWhom));
    }
    // The vehicle is looked up through vehicleId and its stored unit becomes the suffix: tractor
    // holds h, v1 holds km.
    EXPECT_EQ(
        fieldOf(fieldsOf(u"intervention"_s, R"({"vehicleId": "tractor"})"), u"counter"_s).suffix,
        u"h"_s);
    EXPECT_EQ(fieldOf(fieldsOf(u"intervention"_s, R"({"vehicleId": "v1"})"), u"counter"_s).suffix,
        u"km"_s);
}

TEST_F(FieldsTest, InterventionSuggestionsByWhatItConcerns)
{
    // The same values serve twice, first to build the list and then to ask the items field for its
    // options, as with a form opened on those values and not yet edited.
    const auto ideas = [this](const char *values) {
        return keysOf(
            fields::optionsOf(fieldOf(fieldsOf(u"intervention"_s, values), u"items"_s), J(values)));
    };
    // The type stored for this vehicle is Scooter, yet the expected list is the one for Moto: the
    // two types share their operations.
    EXPECT_EQ(ideas(R"({"vehicleId": "scooter"})"), vehicleOperations(u"Moto"_s));
    EXPECT_EQ(ideas(R"({"vehicleId": "v1"})"), vehicleOperations(u"Voiture"_s));
    EXPECT_EQ(ideas(R"({"parentId": "home1"})"), homeOperations());
    EXPECT_EQ(ideas(R"({"parentId": "moka"})"), petCareFor(u"Chat"_s));
    EXPECT_EQ(ideas(R"({"parentId": "lea"})"), personCare(true)) << "Léa is 9";
    EXPECT_EQ(ideas(R"({"parentId": "paul"})"), personCare(false)) << "no birth date: an adult";
    // With neither a vehicle nor a parent there is nothing to base suggestions on, and the list is
    // empty.
    EXPECT_TRUE(ideas("{}").isEmpty());

    // A text met twice keeps its first place.
    const QStringList both = ideas(R"({"vehicleId": "v1", "parentId": "home1"})");
    // Giving a vehicle and a home joins their two lists. The total equals the sum of both sizes,
    // so for this pair no entry is dropped; adding a text to one list that the other already has
    // would upset this count.
    EXPECT_EQ(both.size(), vehicleOperations(u"Voiture"_s).size() + homeOperations().size());
    EXPECT_EQ(both.count(u"Vidange"_s), 1);
}

// One row of the condition table. Keeping context and values separate shows which of the two a
// rule depends on: the panel comes from the context, the device from the values.
struct ShowCase {
    const char *name;
    const char16_t *kind;
    const char *context; // the values the list is built with
    const char16_t *key;
    const char *values; // the values the condition reads
    bool shows;
};

// Needed beside the overload for ListCase because GoogleTest picks the printer by the parameter's
// type.
void PrintTo(const ShowCase &row, std::ostream *out)
{
    *out << row.name;
}

// A second class is required since a parameterised suite takes its rows from a single parameter
// type.
class FieldShowsTest : public FieldsTest, public ::testing::WithParamInterface<ShowCase> { };

TEST_P(FieldShowsTest, ShowsOnlyWhereItApplies)
{
    const ShowCase &row = GetParam();
    EXPECT_EQ(
        shows(QString::fromUtf16(row.kind), row.context, QString::fromUtf16(row.key), row.values),
        row.shows);
}

// The first rows trace the number field. In panel p1, which numbers by itself, a breaker hides it
// while a relay or surge protector shows it; without a panel the breaker shows it again. Further
// down, a custom repeat shows the weekdays only when repeatUnit is week, and a missing unit counts
// as months. The supplies row relies on the fixture holding no supply record.
INSTANTIATE_TEST_SUITE_P(Conditions, FieldShowsTest,
    ::testing::Values(ShowCase { "markHiddenForAnAutoNumberedBreaker", u"circuit",
                          R"({"panelId": "p1"})", u"number", R"({"device": "breaker"})", false },
        ShowCase { "markShownForARelay", u"circuit", R"({"panelId": "p1"})", u"number",
            R"({"device": "relay"})", true },
        ShowCase { "markShownForASurgeProtector", u"circuit", R"({"panelId": "p1"})", u"number",
            R"({"device": "surge"})", true },
        ShowCase { "markShownWithoutPanel", u"circuit", "{}", u"number", R"({"device": "breaker"})",
            true },
        ShowCase {
            "noRatingForASocket", u"circuit", "{}", u"rating", R"({"device": "socket"})", false },
        ShowCase { "sensitivityOfAnRcbo", u"circuit", "{}", u"sensitivity", R"({"device": "rcbo"})",
            true },
        ShowCase { "rcdNotProtectedByAnother", u"circuit", R"({"panelId": "p1"})", u"protectedBy",
            R"({"device": "rcd"})", false },
        ShowCase { "noLoadsForASpareBreaker", u"circuit", "{}", u"loads",
            R"({"device": "breaker", "spare": true})", false },
        ShowCase { "valveHasNoBrand", u"plumbing", R"({"homeId": "home1"})", u"brand",
            R"({"point": "valve"})", false },
        ShowCase { "valveHasNoBreaker", u"plumbing", R"({"homeId": "home1"})", u"circuitId",
            R"({"point": "valve"})", false },
        ShowCase { "valveHasAReference", u"plumbing", R"({"homeId": "home1"})", u"reference",
            R"({"point": "valve"})", true },
        ShowCase { "otherPointHasABreaker", u"plumbing", R"({"homeId": "home1"})", u"circuitId",
            R"({"point": "other"})", true },
        ShowCase { "otherPointHasNoWarranty", u"plumbing", R"({"homeId": "home1"})", u"warranty",
            R"({"point": "other"})", false },
        ShowCase { "waterHeaterHasAService", u"plumbing", "{}", u"annualService",
            R"({"point": "water_heater"})", true },
        ShowCase {
            "manifoldAsksItsWater", u"plumbing", "{}", u"water", R"({"point": "manifold"})", true },
        ShowCase { "noSupplyWhileTheHomeHasNone", u"equipment", R"({"homeId": "home1"})",
            u"supplies", "{}", false },
        ShowCase { "bicycleHasNoInspection", u"vehicle", "{}", u"inspected", R"({"type": "Vélo"})",
            false },
        ShowCase { "otherVehicleHasNoRegistrationDate", u"vehicle", "{}", u"registered",
            R"({"type": "Autre"})", false },
        ShowCase { "scooterHasInspections", u"vehicle", "{}", u"inspected",
            R"({"type": "Scooter"})", true },
        ShowCase {
            "billHasNoHolder", u"document", "{}", u"holder", R"({"category": "Factures"})", false },
        ShowCase { "identityPaperHasAHolder", u"document", "{}", u"holder",
            R"({"category": "Identité"})", true },
        ShowCase { "identityPaperExpires", u"document", "{}", u"expires",
            R"({"category": "Identité"})", true },
        ShowCase {
            "costOnlyWhenDone", u"project", "{}", u"cost", R"({"stage": "ongoing"})", false },
        ShowCase {
            "costOfAFinishedProject", u"project", "{}", u"cost", R"({"stage": "done"})", true },
        ShowCase { "weekdaysOfAWeeklyEvent", u"event", "{}", u"weekdays", R"({"repeat": "weekly"})",
            true },
        ShowCase { "weekdaysOfACustomWeekRule", u"event", "{}", u"weekdays",
            R"({"repeat": "custom", "repeatUnit": "week"})", true },
        ShowCase { "customRuleWithoutUnitCountsMonths", u"event", "{}", u"weekdays",
            R"({"repeat": "custom"})", false },
        ShowCase {
            "untilOnlyWhenRepeating", u"event", "{}", u"until", R"({"repeat": "none"})", false },
        ShowCase { "afterDoneOfARepeatingTask", u"task", "{}", u"afterDone",
            R"({"repeat": "monthly"})", true },
        ShowCase { "intervalOfACustomRule", u"task", "{}", u"repeatEvery",
            R"({"repeat": "custom"})", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FieldsTest, TargetsListTheHouseholdsRecordsByKind)
{
    // A separate fixture is needed as fx already holds the records of SetUp(). With no records,
    // the neutral choice is still offered.
    RecordFixture empty;
    EXPECT_EQ(fields::targets(empty), Options({ { QString(), u"Rien de particulier"_s } }));

    // Keys take the form kind:id, so one value carries both parts. People come before the pet
    // although SetUp() adds the pet first, so the order goes by kind and not by insertion. The
    // panel is not offered as a target.
    EXPECT_EQ(keysOf(fields::targets(fx)),
        QStringList({ QString(), u"home:home1"_s, u"vehicle:v1"_s, u"vehicle:tractor"_s,
            u"vehicle:scooter"_s, u"person:lea"_s, u"person:paul"_s, u"pet:moka"_s }));
    EXPECT_EQ(fields::targets(fx).at(1).label, u"Maison"_s);
}

TEST_F(FieldsTest, CircuitOptionsPutTheBreakersOfTheRoomFirst)
{
    // Asked before any circuit is added, to cover a home without breakers: only the empty choice
    // remains.
    const OptionsOf none = fields::circuitOptions(fx, u"home1"_s);
    EXPECT_EQ(none(J("{}")), Options({ { QString(), u"Non renseigné"_s } }));

    fx.add(u"circuit"_s, u"q1"_s,
        J(R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 0,
              "number": "Q1", "title": "Prises", "rooms": "Salon"})"));
    fx.add(u"circuit"_s, u"q3"_s,
        J(R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 1,
              "number": "Q3", "title": "Cuisine", "rooms": "Cuisine, Cellier"})"));
    // A residual-current switch, placed in the same row as the breakers so that its absence from
    // the options can only come from its device.
    fx.add(u"circuit"_s, u"id1"_s,
        J(R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 2,
              "device": "rcd", "number": "ID1", "title": "Différentiel"})"));
    // Has no panel, row or position, and is expected after the modules that have a place on the
    // board.
    fx.add(u"circuit"_s, u"loose"_s, J(R"({"homeId": "home1", "title": "Garage"})"));

    const OptionsOf options = fields::circuitOptions(fx, u"home1"_s);
    EXPECT_EQ(keysOf(options(J("{}"))), QStringList({ QString(), u"q1"_s, u"q3"_s, u"loose"_s }))
        << "no room: the board's order, residual-current switches left out";
    // The location is matched against each room of a breaker, ignoring case and outer spaces: «
    // cellier » finds the second entry of « Cuisine, Cellier ». That moves q3 ahead of q1, while
    // the others keep the board's order.
    const Options forCellar = options(J(R"({"location": " cellier "})"));
    EXPECT_EQ(keysOf(forCellar), QStringList({ QString(), u"q3"_s, u"q1"_s, u"loose"_s }));
    // A label is made of number, title and room. Cuisine is both the title and one of the rooms of
    // q3, yet it appears once.
    EXPECT_EQ(forCellar.at(1).label, u"Q3 · Cuisine · Cellier"_s);
    EXPECT_EQ(forCellar.at(2).label, u"Q1 · Prises · Salon"_s);

    // With a second panel, each breaker names its panel.
    fx.add(u"panel"_s, u"p2"_s, J(R"({"title": "Garage", "homeId": "home1", "rows": []})"));
    // The options function was made before p2 existed and still gives the new wording, so it reads
    // the records at each call. Caching them when the function is made would break this.
    EXPECT_EQ(options(J("{}")).at(1).label, u"Tableau · Q1 · Prises · Salon"_s);
    // The text is the module's own title, which happens to equal that of p2. No panel name is put
    // in front, as the module belongs to none.
    EXPECT_EQ(options(J("{}")).at(3).label, u"Garage"_s) << "a module without panel";
}

TEST_F(FieldsTest, BreakerProposalNamesTheBreakerOfTheAppliance)
{
    // The breaker is found through its loads: this one feeds an appliance labelled Four in the
    // room Cuisine.
    fx.add(u"circuit"_s, u"q2"_s,
        J(R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 0, "number": "Q2",
              "title": "Four", "loads": [{"id": "l1", "label": "Four", "room": "Cuisine"}]})"));
    // The homeId is needed here, since equipment without a home has no circuitId field and
    // fieldOf() would throw.
    const Field breaker
        = fieldOf(fieldsOf(u"equipment"_s, R"({"homeId": "home1"})"), u"circuitId"_s);
    // Title and location agree with the load of q2, so its id is proposed. An appliance that
    // matches no load gets no value at all, which leaves the field for the user to fill.
    EXPECT_EQ(breaker.propose(J(R"({"title": "Four", "location": "Cuisine"})")), u"q2"_s);
    EXPECT_FALSE(breaker.propose(J(R"({"title": "Lave-linge"})")));
}

TEST_F(FieldsTest, ApplianceIdeasLeaveOutWhatTheHomeHas)
{
    // The ideas are worked out again at each call, so the titles reflect the equipment added just
    // before.
    const auto titles = [this] {
        QStringList titles;
        for (const Idea &idea : fields::applianceIdeas(fx, u"home1"_s)(J("{}")))
            titles.append(idea.title);
        return titles;
    };
    // Without a home no equipment can be left out, which gives the full list to compare with.
    const Ideas all = fields::applianceIdeas(fx, std::nullopt)(J("{}"));
    ASSERT_EQ(all.size(), 28);
    EXPECT_EQ(all.at(0).title, u"Réfrigérateur"_s);
    EXPECT_EQ(all.at(0).presets, J(R"({"location": "Cuisine"})"));
    EXPECT_EQ(all.at(5).presets, J("{}")) << "Chaudière has no room";

    // Of the three records two hide an idea, so 28 becomes 26. « Four à pyrolyse » contains the
    // idea « Four », and « vmc double flux » contains « VMC » once case is ignored. « Lave » is
    // shorter than « Lave-linge », and the match does not work in that direction.
    fx.add(u"equipment"_s, u"e1"_s, J(R"({"title": "Four à pyrolyse", "homeId": "home1"})"));
    fx.add(u"equipment"_s, u"e2"_s, J(R"({"title": "vmc double flux", "homeId": "home1"})"));
    fx.add(u"equipment"_s, u"e3"_s, J(R"({"title": "Lave", "homeId": "home1"})"));
    const QStringList kept = titles();
    EXPECT_EQ(kept.size(), 26);
    EXPECT_FALSE(kept.contains(u"Four"_s));
    EXPECT_FALSE(kept.contains(u"VMC"_s));
    EXPECT_TRUE(kept.contains(u"Lave-linge"_s)) << "an existing « Lave » hides nothing";
}

TEST_F(FieldsTest, WarrantyEndsCountFromThePurchaseElseToday)
{
    // The purchase falls on a leap day, and none of the end years 2026, 2027 and 2029 has a 29
    // February, so the three dates fall back to the 28th.
    EXPECT_EQ(fields::warrantyEnds(J(R"({"purchased": "2024-02-29"})"), draftsDay),
        DatePresets({ { u"2 ans (garantie légale)"_s, u"2026-02-28"_s },
            { u"3 ans"_s, u"2027-02-28"_s }, { u"5 ans"_s, u"2029-02-28"_s } }));
    // A purchase date that can't be read counts as missing: two years are then added to draftsDay,
    // 2025-03-12, which gives 2027-03-12.
    EXPECT_EQ(fields::warrantyEnds(J(R"({"purchased": "le 3 mars"})"), draftsDay).at(0).date,
        u"2027-03-12"_s);
    EXPECT_EQ(fields::warrantyEnds(J("{}"), draftsDay).at(2).date, u"2030-03-12"_s);
}

// A plain TEST is enough, as these functions work from the data or entity they are given and need
// no household.
TEST(FieldTitles, CircuitTitleModuleNameAndCounterUnit)
{
    // The rows show which rule wins. Spare comes before the loads, so a spare module with a load
    // is still « Libre ». Loads come before the device, and « four » is dropped as a repeat of «
    // Four », whose first spelling stays. Failing both, the device is named with its rating and
    // sensitivity, and an unknown device becomes « Module ».
    const struct {
        const char *data;
        const char16_t *title;
    } titles[] = {
        { R"({"spare": true, "loads": [{"id": "a", "label": "Four"}]})", u"Libre" },
        { R"({"device": "breaker", "rating": "16"})", u"Disjoncteur 16 A" },
        { R"({"device": "rcbo", "rating": "16", "sensitivity": "30"})", u"Disj. diff. 16 A 30 mA" },
        { R"({"device": "toaster"})", u"Module" },
        { R"({"device": "breaker", "loads": [{"id": "a", "label": "Four"},
              {"id": "b", "label": "four"}, {"id": "c", "label": "Hotte"}]})",
            u"Four, Hotte" },
    };
    for (const auto &row : titles)
        EXPECT_EQ(fields::circuitTitle(J(row.data)), QString::fromUtf16(row.title)) << row.data;

    // Only the data varies between the cases; the other arguments are fixed fillers that the
    // expected names do not show.
    const auto module = [](const char *data) {
        return Entity(u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(data), u"household"_s);
    };
    EXPECT_EQ(
        fields::moduleName(module(R"({"number": "Q3", "title": "Cuisine"})")), u"Q3 · Cuisine"_s);
    // A spare module already titled « Libre » is not marked a second time, whereas the next one,
    // titled « Four », gets « libre » at the end.
    EXPECT_EQ(fields::moduleName(module(R"({"title": "Libre", "spare": true})")), u"Libre"_s);
    EXPECT_EQ(fields::moduleName(module(R"({"number": "Q4", "title": "Four", "spare": true})")),
        u"Q4 · Four · libre"_s);

    const Entity hours(
        u"v"_s, u"vehicle"_s, u"u1"_s, u"h1"_s, J(R"({"unit": "h"})"), u"household"_s);
    const Entity km(u"v"_s, u"vehicle"_s, u"u1"_s, u"h1"_s, J("{}"), u"household"_s);
    EXPECT_EQ(fields::counterUnit(&hours), u"h"_s);
    EXPECT_EQ(fields::counterUnit(&km), u"km"_s);
    // A null vehicle is accepted and counts in kilometres, like a vehicle without a unit, so a
    // caller that found no vehicle can pass the pointer on.
    EXPECT_EQ(fields::counterUnit(nullptr), u"km"_s);
}

} // namespace
} // namespace toravel
