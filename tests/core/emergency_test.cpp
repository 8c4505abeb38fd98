/*
 * Checks the emergency sheet of a home: where to cut water, electricity and gas, whom to call, and
 * what to know about people and pets. Tests put records in a fixture store, have emergencyOf
 * gather them into a sheet, and compare its lines in order, since the order is part of the result.
 * Contacts live inside the home record and are read as copies, then saved back as a whole list.
 * The phone numbers and pet lines are checked apart from the store, from a plain address or a
 * single record.
 */
#include "core/emergency.h"

#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;
using toravel::test::idsOf;
using toravel::test::J;
using toravel::test::RecordFixture;

namespace {

using Lines = QList<std::pair<QString, QString>>;

// Reduces lines to title and detail pairs, so a whole section is compared at once, order included.
Lines linesOf(const QList<EmergencyLine> &lines)
{
    Lines pairs;
    for (const EmergencyLine &line : lines)
        pairs.append({ line.title, line.detail });
    return pairs;
}

class EmergencyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before each test because sheet() looks this home up. Its address has a postcode,
        // which decides whether a local electricity number is listed.
        home = fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison",
            "address": "3 rue des Lilas, 44000 Nantes"})"));
    }

    EntityPtr add(const char *kind, const char *id, const char *data)
    {
        // The defaults attach a record to home1. Keys in the given data replace them, which is how
        // a row gets another title or home.
        Json fields = J(R"({"title": "Sans titre", "homeId": "home1"})");
        fields.update(J(data));
        return fx.add(QString::fromUtf8(kind), QString::fromUtf8(id), fields);
    }

    // The home is looked up again on each call, because tests store changed copies of it while the
    // member keeps pointing to the first version.
    EmergencySheet sheet() { return emergencyOf(fx, fx.find(u"home1"_s)); }

    RecordFixture fx;
    EntityPtr home;
};

TEST_F(EmergencyTest, WhereToCutTheWater)
{
    add("plumbing", "v1", R"({"title": "Vanne générale", "point": "main_valve",
        "location": "Garage", "notes": "Quart de tour"})");
    // A location made of spaces counts as none, so the detail is the notes alone, without a
    // separator.
    add("plumbing", "v2", R"({"title": "Vanne jardin", "point": "main_valve", "location": "  ",
        "notes": "Sous la dalle"})");
    add("plumbing", "v3", R"({"title": "Vanne nue", "point": "main_valve"})");
    add("plumbing", "hot", R"({"title": "Nourrice ECS", "point": "manifold", "water": "hot"})");
    add("plumbing", "cold", R"({"title": "Nourrice EF", "point": "manifold", "water": "cold",
        "location": "Cave"})");
    // The four heaters cover the breaker shown after the location: a circuit with a number gives
    // "disjoncteur Q9", one without gives its title in guillemets, and a deleted or unknown
    // circuit adds nothing.
    add("plumbing", "h1", R"({"title": "Ballon", "point": "water_heater", "location": "Cellier",
        "circuitId": "q9"})");
    add("plumbing", "h2",
        R"({"title": "Ballon 2", "point": "water_heater", "circuitId": "plain"})");
    add("plumbing", "h3", R"({"title": "Ballon 3", "point": "water_heater", "location": "Cellier",
        "circuitId": "gone"})");
    add("plumbing", "h4", R"({"title": "Ballon 4", "point": "water_heater", "location": "Cellier",
        "circuitId": "nothing"})");
    add("circuit", "q9", R"({"title": "Chauffe-eau", "number": "Q9"})");
    add("circuit", "plain", R"({"title": "Ballon"})");
    // Storing a copy under the same id replaces the circuit, so "gone" is still present but marked
    // deleted.
    fx.add(add("circuit", "gone", R"({"number": "Q1"})")->copy({ .deleted = true }));
    add("meter", "wm", R"({"title": "Compteur d’eau", "energy": "water", "location": "Regard"})");
    // Belongs to another home and must not appear in the list below.
    add("plumbing", "away", R"({"title": "Ailleurs", "point": "main_valve", "homeId": "home2"})");

    // Main valves come first, then the water meter, the manifolds and the heaters. The cold
    // manifold precedes the hot one although it was added later and its title sorts after it.
    EXPECT_EQ(linesOf(sheet().water),
        (Lines { { u"Vanne générale"_s, u"Garage · Quart de tour"_s },
            { u"Vanne jardin"_s, u"Sous la dalle"_s }, { u"Vanne nue"_s, QString() },
            { u"Compteur d’eau"_s, u"Regard"_s },
            { u"Nourrice EF"_s, u"Cave · coupe pièce par pièce"_s },
            { u"Nourrice ECS"_s, u"coupe pièce par pièce"_s },
            { u"Ballon"_s, u"Cellier · disjoncteur Q9"_s },
            { u"Ballon 2"_s, u"disjoncteur « Ballon »"_s }, { u"Ballon 3"_s, u"Cellier"_s },
            { u"Ballon 4"_s, u"Cellier"_s } }));

    // A water meter still kept as a plumbing point stands for the meters.
    add("plumbing", "mp", R"({"title": "Compteur", "point": "meter"})");
    // One plumbing point of kind "meter" is enough to drop the line of the separate meter record,
    // so the same meter is not listed twice.
    const Lines water = linesOf(sheet().water);
    EXPECT_TRUE(water.contains(std::pair { u"Compteur"_s, QString() }));
    EXPECT_FALSE(water.contains(std::pair { u"Compteur d’eau"_s, u"Regard"_s }));
}

TEST_F(EmergencyTest, WhereToCutTheElectricityAndTheGas)
{
    // Row labels are put in lower case within the sentence: "HAUT" is expected as "en haut".
    add("panel", "p1", R"({"title": "Tableau", "location": "Entrée",
        "rows": [{"id": "r1", "label": "Rangée 1"}, {"id": "r2", "label": "HAUT"}]})");
    add("panel", "p2", R"({"title": "Garage"})");
    add("circuit", "m1", R"({"panelId": "p1", "rowId": "r1", "device": "main", "position": 1})");
    add("circuit", "m2", R"({"panelId": "p1", "rowId": "r2", "device": "main"})");
    // Placed before the main switch of the same row but without the "main" device, so it adds
    // nothing to the panel's line.
    add("circuit", "b", R"({"panelId": "p1", "rowId": "r1", "position": 0})");
    add("meter", "em", R"({"title": "Linky", "energy": "electricity", "location": "Entrée"})");
    add("meter", "gm", R"({"title": "Gazpar", "energy": "gas"})");

    // Taken before the home has a gas valve, so the gas section holds the meter alone.
    const EmergencySheet bare = sheet();
    EXPECT_EQ(linesOf(bare.electricity),
        (Lines {
            { u"Tableau"_s,
                u"Entrée · interrupteur général en rangée 1 · interrupteur général en haut"_s },
            { u"Garage"_s, QString() }, { u"Linky"_s, u"Entrée"_s } }));
    EXPECT_EQ(linesOf(bare.gas), (Lines { { u"Gazpar"_s, QString() } }));

    // The copy replaces the whole data, which is why the title is repeated. The valve comes from
    // the home itself and goes ahead of the meter.
    fx.add(home->copy({ .data = J(R"({"title": "Maison", "gasValve": "Sous l’évier"})") }));
    EXPECT_EQ(linesOf(sheet().gas),
        (Lines { { u"Robinet de gaz"_s, u"Sous l’évier"_s }, { u"Gazpar"_s, QString() } }));
}

TEST_F(EmergencyTest, PeoplePetsContactsAndInstructions)
{
    // Has nothing but a name and is left out of the sheet. The other three each carry some medical
    // detail and are ordered by birth date, oldest first, with the undated one last.
    fx.add(u"person"_s, u"none"_s, J(R"({"title": "Léa"})"));
    fx.add(
        u"person"_s, u"young"_s, J(R"({"title": "Zoé", "born": "2015-01-01", "doctor": "Dr A"})"));
    fx.add(
        u"person"_s, u"old"_s, J(R"({"title": "Paul", "born": "1970-05-01", "bloodType": "O+"})"));
    fx.add(u"person"_s, u"undated"_s, J(R"({"title": "Anne", "allergies": "Pollen"})"));
    fx.add(u"pet"_s, u"rex"_s, J(R"({"title": "rex", "species": "Chien"})"));
    // Lives in another home and is still listed, unlike the equipment of another home.
    fx.add(u"pet"_s, u"zorro"_s, J(R"({"title": "Zorro", "species": "Chat", "homeId": "home2"})"));
    fx.add(u"pet"_s, u"eclair"_s, J(R"({"title": "Éclair", "species": "Cheval"})"));
    // The number 3 among the contacts is not an object and is skipped, leaving two. This data also
    // has no address.
    fx.add(
        home->copy({ .data = J(R"({"title": "Maison", "instructions": "Fermer le gaz\npuis sortir",
        "contacts": [{"id": "k1", "label": "Plombier", "phone": "06"}, 3, {"id": "k2", "label": "Voisin"}]})") }));

    const EmergencySheet built = sheet();
    EXPECT_EQ(built.home->id(), u"home1");
    EXPECT_EQ(idsOf(built.people), (QStringList { u"old"_s, u"young"_s, u"undated"_s }));
    // The expected order agrees with titles compared by code unit, "Z" before "r" before "É". It
    // is neither the order of adding nor a French alphabetical one.
    EXPECT_EQ(idsOf(built.pets), (QStringList { u"zorro"_s, u"rex"_s, u"eclair"_s }));
    EXPECT_EQ(built.instructions, u"Fermer le gaz\npuis sortir");
    ASSERT_EQ(built.contacts.size(), 2);
    EXPECT_EQ(built.contacts[1].at("label"), "Voisin");
    // Six and not seven: without an address there is no postcode to give the local electricity
    // line.
    EXPECT_EQ(built.numbers.size(), 6);
}

TEST_F(EmergencyTest, ContactsAreCopiesAndSavedWhole)
{
    EXPECT_TRUE(contactsOf(*home).isEmpty());
    // Contacts stored as text instead of a list read as none, without an error.
    const EntityPtr odd = fx.add(u"home"_s, u"home2"_s, J(R"({"title": "T", "contacts": "k1"})"));
    EXPECT_TRUE(contactsOf(*odd).isEmpty());

    fx.add(home->copy(
        { .data = J(R"({"title": "Maison", "contacts": [{"id": "k1", "label": "Plombier"}],
        "notes": "n"})") }));
    QList<Json> contacts = contactsOf(*fx.find(u"home1"_s));
    // Changes the returned list only. The stored record must still say "Plombier" until
    // saveContacts runs.
    contacts[0]["label"] = "Électricien";
    EXPECT_EQ(fx.find(u"home1"_s)->data().at("contacts")[0].at("label"), "Plombier");

    // Waits for the save to finish before the record is read again. The other keys, here title and
    // notes, must come through untouched.
    test::await(saveContacts(fx, *fx.find(u"home1"_s), contacts));
    EXPECT_EQ(fx.find(u"home1"_s)->data(), J(R"({"title": "Maison",
        "contacts": [{"id": "k1", "label": "Électricien"}], "notes": "n"})"));
    // Saving no contacts stores an empty list rather than removing the key.
    test::await(saveContacts(fx, *fx.find(u"home1"_s), {}));
    EXPECT_EQ(fx.find(u"home1"_s)->data().at("contacts"), Json::array());

    // This contact has a space in its id and an empty label. The save must fail and leave the
    // stored list as it was.
    EXPECT_THROW(
        test::await(saveContacts(fx, *fx.find(u"home1"_s), { J(R"({"id": "k 1", "label": ""})") })),
        std::exception);
    EXPECT_EQ(fx.find(u"home1"_s)->data().at("contacts"), Json::array());
}

TEST(EmergencyNumbers, SixNationalNumbersAndTheLocalElectricityLine)
{
    const QList<EmergencyNumber> numbers = emergencyNumbers(u"3 rue des Lilas, 44000 Nantes"_s);
    // Stops here on another count, since the loop below indexes seven entries.
    ASSERT_EQ(numbers.size(), 7);
    const struct {
        const char *label;
        const char *number;
        const char *hint;
    } expected[] = {
        { "Urgences", "112", "Numéro européen, de tout téléphone" },
        { "SAMU", "15", "Urgence médicale" },
        { "Pompiers", "18", "Incendie, accident, fuite de gaz" },
        { "Police, gendarmerie", "17", "Danger, agression" },
        { "Urgence par SMS", "114", "Personnes sourdes ou muettes" },
        { "Urgence sécurité gaz", "0 800 47 33 33", "GRDF · gratuit, 24 h/24" },
        { "Dépannage électricité", "09 72 67 50 44", "Enedis · 24 h/24" },
    };
    for (qsizetype i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(numbers[i].label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(numbers[i].number, QString::fromUtf8(expected[i].number));
        EXPECT_EQ(numbers[i].hint, QString::fromUtf8(expected[i].hint));
    }
    EXPECT_EQ(emergencyNumbers({}).size(), 6);
}

TEST(EmergencyNumbers, DepartmentFromTheLastPostcode)
{
    // The number ends with the department, the first two digits of the last postcode: 69001 gives
    // 69 although 12345 comes before it. Departments 00, 20 and 97 have no number. A postcode is
    // five digits standing alone, so six digits or a plain letter stuck in front rule it out,
    // while an accented letter does not.
    const struct {
        const char *address;
        std::optional<QString> number;
    } cases[] = {
        { "44000 Nantes", u"09 72 67 50 44"_s },
        { "01000 Bourg-en-Bresse", u"09 72 67 50 01"_s },
        { "95000 Cergy", u"09 72 67 50 95"_s },
        { "20000 Ajaccio", std::nullopt },
        { "97400 Saint-Denis", std::nullopt },
        { "00100 Nulle part", std::nullopt },
        { "BP 12345, 69001 Lyon", u"09 72 67 50 69"_s },
        { "é44000", u"09 72 67 50 44"_s },
        { "Code 440001", std::nullopt },
        { "A44000", std::nullopt },
        { "Sans code", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(enedisNumber(QString::fromUtf8(row.address)), row.number);
    }
}

TEST(EmergencyLines, PetLines)
{
    // Line breaks of both kinds in the vet's details become commas, while the food text keeps its
    // own. A number is shown as text, and the empty insurance gives no line.
    const Entity pet(u"p"_s, u"pet"_s, u"u1"_s, u"h1"_s,
        J(R"({"title": "Rex", "vet": "Dr Martin\r\n02 40 00 00 00\nNantes", "chip": 250,
              "food": "Croquettes\nle soir", "insurance": ""})"),
        u"household"_s);
    EXPECT_EQ(petEmergencyLines(pet),
        (QStringList { u"Vétérinaire : Dr Martin, 02 40 00 00 00, Nantes"_s,
            u"Identification : 250"_s, u"Alimentation : Croquettes\nle soir"_s }));
    const Entity bare(
        u"q"_s, u"pet"_s, u"u1"_s, u"h1"_s, J(R"({"title": "Mimi"})"), u"household"_s);
    EXPECT_TRUE(petEmergencyLines(bare).isEmpty());
}

} // namespace
