/*
 * Checks how the setup wizard's drafts become records to save. A draft list holds lines with their
 * forms; a builder reads it against the stored records and returns the entities to write,
 * deletions included, or throws a FormatError whose message tells the person what is missing.
 * Building writes nothing by itself: a test that needs the next build to see the result stores it
 * first. Since a line keeps its id from one build to the next, building again updates the same
 * record.
 */
#include "ui/house/setup/drafts.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace setup;
using test::J;
using test::RecordFixture;

using toravel::test::draftsDay;

// The message of the FormatError the call throws, or "no error".
template <typename Call> QString failureOf(Call call)
{
    // Only FormatError is caught, so that any other exception still fails the test. When nothing
    // is thrown, the text returned makes the failed comparison readable.
    try {
        call();
    } catch (const FormatError &error) {
        return error.message();
    }
    return u"no error"_s;
}

class SetupDraftsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home to which the equipment and plant lines refer through their homeId.
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison", "type": "Maison"})"));
    }

    // Saves the records as the wizard would, so that the next build sees them stored.
    void store(const QList<Entity> &records) { test::await(fx.saveAll(records)); }

    // Plays both parts: the store that the builders consult and the place where the built records
    // are saved.
    RecordFixture fx;
};

TEST_F(SetupDraftsTest, UpsertMergesIntoTheStoredDataAndKeepsTheEnvelope)
{
    // Owner, visibility and revision all differ from what a new record would get, so that losing
    // any of them shows.
    const EntityPtr stored = fx.add(Entity(u"e1"_s, u"equipment"_s, u"other"_s, u"h1"_s,
        J(R"({"title": "Four", "location": "Cuisine", "brand": "X", "care": {"a": [1]},
              "notes": "n"})"),
        u"private"_s, 7));
    // The patch mixes values that remove a field with values that only look empty: an empty list,
    // 0 and false are real values and stay. The map "care" is removed whole, not merged key by
    // key.
    const Entity merged = upsert(fx, u"e1"_s, u"equipment"_s,
        J(R"({"location": "  ", "brand": "  Garage ", "care": {}, "tags": [], "count": 0,
              "done": false, "notes": null, "model": "M"})"));
    EXPECT_EQ(merged.data(),
        J(R"({"title": "Four", "brand": "Garage", "tags": [], "count": 0, "done": false,
              "model": "M"})"))
        << "blank texts, empty maps and nulls remove; texts are trimmed; the rest is kept";
    EXPECT_EQ(merged.ownerId(), u"other"_s);
    EXPECT_EQ(merged.visibility(), u"private"_s);
    EXPECT_EQ(merged.revision(), 7);
}

TEST_F(SetupDraftsTest, UpsertMakesANewHouseholdRecordUnderTheIdGiven)
{
    const Entity made = upsert(fx, u"new-id"_s, u"plant"_s, J(R"({"title": " Rosier "})"));
    EXPECT_EQ(made.id(), u"new-id"_s);
    EXPECT_EQ(made.kind(), u"plant"_s);
    EXPECT_EQ(made.ownerId(), u"u1"_s);
    EXPECT_EQ(made.householdId(), u"h1"_s);
    EXPECT_EQ(made.visibility(), u"household"_s);
    // Revision 0 marks a record that was never stored.
    EXPECT_EQ(made.revision(), 0);
    EXPECT_EQ(made.data(), J(R"({"title": "Rosier"})"));

    fx.add(Entity(u"gone"_s, u"plant"_s, u"u1"_s, u"h1"_s, J(R"({"title": "Lilas", "x": 1})"),
        u"household"_s, 4, true));
    // The id belongs to a deleted record at revision 4. Its old data is taken up and merged with
    // the new, but its revision is not.
    const Entity revived = upsert(fx, u"gone"_s, u"plant"_s, J(R"({"variety": "Mauve"})"));
    EXPECT_FALSE(revived.deleted());
    EXPECT_EQ(revived.revision(), 0) << "a new record: the server settles it as a conflict";
    EXPECT_EQ(revived.data(), J(R"({"title": "Lilas", "x": 1, "variety": "Mauve"})"));
}

TEST_F(SetupDraftsTest, RemovedDeletesOnlyLiveRecords)
{
    fx.add(u"plant"_s, u"live"_s, J(R"({"title": "Rosier"})"));
    fx.add(Entity(u"dead"_s, u"plant"_s, u"u1"_s, u"h1"_s, J("{}"), u"household"_s, 2, true));
    // An id without a record and one already deleted are both passed over, so callers may hand in
    // ids without checking them.
    const QList<Entity> deletions = removed(fx, { u"unknown"_s, u"dead"_s, u"live"_s });
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions[0].id(), u"live"_s);
    EXPECT_TRUE(deletions[0].deleted());
}

TEST_F(SetupDraftsTest, OnlyKeptOrTouchedLinesAreWritten)
{
    // The data given here is common to the whole list: each record built from it receives the
    // homeId.
    ItemDrafts lines(fx, u"equipment"_s, J(R"({"homeId": "home1"})"), draftsDay);
    lines.add();
    EXPECT_TRUE(buildEquipment(fx, lines).isEmpty()) << "an untouched line is ignored";

    ItemDrafts kept(fx, u"equipment"_s, J(R"({"homeId": "home1"})"), draftsDay);
    // The second argument marks the line as kept although nobody typed in it. A kept line is
    // written, and therefore needs a name.
    ItemDraft &idea = kept.add(J(R"({"location": "Cuisine"})"), true);
    EXPECT_EQ(
        failureOf([&] { buildEquipment(fx, kept); }), u"Donnez un nom à chaque équipement."_s);
    idea.form().text(u"title"_s)->setText(u"  Four "_s);
    const QList<Entity> records = buildEquipment(fx, kept);
    ASSERT_EQ(records.size(), 1);
    // The draft has its id before anything is saved, and the record takes it over.
    EXPECT_EQ(records[0].id(), idea.id());
    // The length of a UUID written with hyphens and without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(records[0].id().size(), 36);
    EXPECT_EQ(records[0].kind(), u"equipment"_s);
    EXPECT_EQ(records[0].text("title"), u"Four"_s);
    EXPECT_EQ(records[0].text("location"), u"Cuisine"_s);
    EXPECT_EQ(records[0].text("homeId"), u"home1"_s);
}

TEST_F(SetupDraftsTest, EachBuilderNamesWhatIsMissing)
{
    ItemDrafts vehicles(fx, u"vehicle"_s, J("{}"), draftsDay);
    ItemDraft &moto = vehicles.add(J(R"({"type": "Moto"})"), true);
    const QList<Entity> built = buildVehicles(fx, vehicles);
    ASSERT_EQ(built.size(), 1);
    // A vehicle without a title is not refused: it is named after its type, and after its brand as
    // soon as one is typed.
    EXPECT_EQ(built[0].text("title"), u"Moto"_s) << "the automatic title of a vehicle";
    moto.form().text(u"brand"_s)->setText(u"Honda"_s);
    EXPECT_EQ(buildVehicles(fx, vehicles)[0].text("title"), u"Honda"_s);

    ItemDrafts pets(fx, u"pet"_s, J("{}"), draftsDay);
    // A value given when the line is created does not count as touching it, whereas the same field
    // chosen through the form, as below, does.
    pets.add(J(R"({"species": "Chat"})"));
    EXPECT_TRUE(buildPets(fx, pets).isEmpty()) << "a species chip alone is not kept";
    ItemDraft &pet = pets.add();
    pet.form().choose(*pet.form().field(u"species"_s), "Chien");
    // The complaint comes from the second line alone, the first still being ignored.
    EXPECT_EQ(failureOf([&] { buildPets(fx, pets); }), u"Donnez un nom à chaque animal."_s);

    ItemDrafts plants(fx, u"plant"_s, J(R"({"homeId": "home1"})"), draftsDay);
    plants.add(J("{}"), true);
    EXPECT_EQ(failureOf([&] { buildPlants(fx, plants); }), u"Donnez un nom à chaque plante."_s);

    ItemDrafts reminders(fx, u"task"_s, J("{}"), draftsDay);
    ItemDraft &chimney = reminders.add(J("{}"), true);
    chimney.form().text(u"title"_s)->setText(u" Ramonage "_s);
    // The title is quoted without its outer spaces, so that the person can tell which reminder
    // lacks a date.
    EXPECT_EQ(failureOf([&] { buildReminders(fx, reminders); }),
        u"Choisissez une date pour « Ramonage »."_s);
    // Now both title and date are missing, and the message is about the title: it is checked
    // first.
    chimney.form().text(u"title"_s)->setText(u""_s);
    EXPECT_EQ(
        failureOf([&] { buildReminders(fx, reminders); }), u"Indiquez quoi pour chaque rappel."_s);
}

TEST_F(SetupDraftsTest, AFieldEmptiedInALineLeavesItsRecordAndARemovedLineIsDeletedOnce)
{
    ItemDrafts lines(fx, u"equipment"_s, J(R"({"homeId": "home1"})"), draftsDay);
    ItemDraft &oven = lines.add();
    oven.form().text(u"title"_s)->setText(u"Four"_s);
    oven.form().text(u"brand"_s)->setText(u"Bosch"_s);
    // Added but never touched, so the save below writes no record for it.
    ItemDraft &never = lines.add();
    // Stored for real, because the next build compares the lines with what is saved.
    store(buildEquipment(fx, lines));
    EXPECT_EQ(fx.find(oven.id())->text("brand"), u"Bosch"_s);

    oven.form().text(u"brand"_s)->setText(u"  "_s);
    // Read beforehand, since the reference must not be used once its line is removed.
    const QString neverId = never.id();
    lines.remove(never);
    const QList<Entity> again = buildEquipment(fx, lines);
    ASSERT_EQ(again.size(), 1) << "a line never written yields no deletion";
    EXPECT_FALSE(again[0].data().contains("brand"));
    // The list remembers the id of every removed line, even one never written. It is the build
    // that leaves out ids without a live record.
    EXPECT_EQ(lines.removedIds(), QStringList { neverId });

    const QString ovenId = oven.id();
    lines.remove(oven);
    const QList<Entity> deletion = buildEquipment(fx, lines);
    ASSERT_EQ(deletion.size(), 1);
    EXPECT_EQ(deletion[0].id(), ovenId);
    EXPECT_TRUE(deletion[0].deleted());
    store(deletion);
    // Both ids are still on the list of removed lines, but neither has a live record left to
    // delete.
    EXPECT_TRUE(buildEquipment(fx, lines).isEmpty()) << "already deleted: not again";
}

TEST_F(SetupDraftsTest, ALinkedSpareBreakerIsRevivedOnceInTheSameSave)
{
    // Three breakers for three outcomes: one spare and editable, one already in use, and one spare
    // that the person may not edit.
    fx.add(u"circuit"_s, u"spare"_s, J(R"({"title": "Libre", "spare": true, "homeId": "home1"})"));
    fx.add(u"circuit"_s, u"busy"_s, J(R"({"title": "Prises", "homeId": "home1"})"));
    fx.add(u"circuit"_s, u"theirs"_s, J(R"({"title": "Libre", "spare": true})"));
    fx.setEditable([](const Entity &entity) { return entity.id() != u"theirs"; });

    ItemDrafts lines(fx, u"equipment"_s, J(R"({"homeId": "home1"})"), draftsDay);
    // Adds a kept line and links it to a breaker by writing circuitId straight into the form's
    // values.
    const auto appliance = [&](const char *title, const char *circuit) {
        ItemDraft &line = lines.add(J("{}"), true);
        line.form().text(u"title"_s)->setText(QString::fromUtf8(title));
        line.form().values()["circuitId"] = circuit;
    };
    appliance("Congélateur", "spare");
    // Linked to the same spare breaker as the line before it, which must not produce a second
    // version of that breaker.
    appliance("Frigo", "spare");
    appliance("Lave-linge", "busy");
    appliance("Sèche-linge", "theirs");
    const QList<Entity> records = buildEquipment(fx, lines);
    // Four appliances and one breaker: "busy" is not spare and "theirs" is not editable, so
    // neither is written.
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[4].id(), u"spare"_s);
    // The first appliance linked gives the breaker its title, and the spare mark is dropped, not
    // set to false.
    EXPECT_EQ(records[4].data(), J(R"({"title": "Congélateur", "homeId": "home1"})"));
}

TEST_F(SetupDraftsTest, TheSignatureFollowsEveryLineAndRemoval)
{
    ItemDrafts lines(fx, u"plant"_s, J("{}"), draftsDay);
    const QString empty = lines.signature();
    ItemDraft &line = lines.add();
    const QString one = lines.signature();
    EXPECT_NE(one, empty) << "even an empty line";
    EXPECT_TRUE(one.startsWith(line.id() + u':'));
    line.form().text(u"title"_s)->setText(u"Rosier"_s);
    EXPECT_NE(lines.signature(), one);
    const QString id = line.id();
    lines.remove(line);
    // After the removal only the id is left. The signature does not return to that of the empty
    // list, so a removal still counts as a change.
    EXPECT_EQ(lines.signature(), id);
}

TEST_F(SetupDraftsTest, LinesHoldTextsByColumnAndTheirChoices)
{
    Lines outlets({ u"label"_s, u"rooms"_s });
    // Takes the choices, the id and the stored values, in that order. Texts are trimmed, and the
    // number 3 becomes the text "3".
    Line &kitchen = outlets.add(
        J(R"({"closed": true})"), u"o1"_s, J(R"({"label": " Cuisine ", "rooms": 3})"));
    Line &fresh = outlets.add();
    EXPECT_EQ(kitchen[u"label"_s], u"Cuisine"_s);
    EXPECT_EQ(kitchen[u"rooms"_s], u"3"_s);
    // Reading an unknown column gives an empty text, while asking for its field gives null.
    EXPECT_EQ(kitchen[u"notes"_s], u""_s) << "not a column";
    EXPECT_EQ(kitchen.text(u"notes"_s), nullptr);
    EXPECT_EQ(kitchen.choices(), J(R"({"closed": true})"));
    // No id was given, so the line made its own UUID.
    EXPECT_EQ(fresh.id().size(), 36);

    // The offset is cut to the ends of the list: from index 1, -4 leads to 0, and 99 then leads
    // back to 1, the last place.
    outlets.move(fresh, -4);
    EXPECT_EQ(outlets.indexOf(fresh), 0);
    outlets.move(fresh, 99);
    EXPECT_EQ(outlets.indexOf(fresh), 1);
    outlets.remove(kitchen);
    EXPECT_EQ(outlets.removedIds(), QStringList { u"o1"_s });
    EXPECT_EQ(outlets.lines().size(), 1u);
}

TEST_F(SetupDraftsTest, TheHomeIsNamedFirstAndSavedInAHousehold)
{
    // Without a household there is nowhere to put a record, so saving the home has to create one.
    fx.setHousehold(std::nullopt);
    HomeDraft draft(fx, nullptr, draftsDay);
    EXPECT_EQ(draft.homeId().size(), 36);
    // The save is awaited inside the call, so that an exception raised while it runs is caught as
    // well.
    EXPECT_EQ(failureOf([&] { test::await(draft.save(fx)); }),
        u"Donnez un nom à la maison, par exemple « Maison » ou « Appartement Nantes »."_s);
    // The name is checked before anything is written: a refused home leaves no record behind.
    EXPECT_TRUE(fx.saved().isEmpty());

    draft.name()->setText(u" Appartement Nantes "_s);
    test::await(draft.save(fx));
    const EntityPtr home = fx.find(draft.homeId());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text("title"), u"Appartement Nantes"_s);
    EXPECT_EQ(home->text("type"), u"Maison"_s) << "a new home starts as a house";
    ASSERT_TRUE(fx.householdId()) << "a household was made for it";
    EXPECT_EQ(home->householdId(), fx.householdId());
}

// Unlike an equipment line, where an emptied field leaves the record, the home step treats a blank
// as nothing to say and keeps the stored address.
TEST_F(SetupDraftsTest, AFieldEmptiedInTheHomeStepKeepsItsStoredValue)
{
    const EntityPtr stored = fx.add(u"home"_s, u"home2"_s,
        J(R"({"title": "Chalet", "type": "Location", "address": "1 rue du Lac"})"));
    HomeDraft draft(fx, stored, draftsDay);
    EXPECT_EQ(draft.homeId(), u"home2"_s);
    draft.form().text(u"address"_s)->setText(u""_s);
    draft.name()->setText(u"Chalet du lac"_s);
    test::await(draft.save(fx));
    // The new name shows that the save did take place, so the address was kept and not merely left
    // unsaved.
    EXPECT_EQ(fx.find(u"home2"_s)->data(),
        J(R"({"title": "Chalet du lac", "type": "Location", "address": "1 rue du Lac"})"));
}

} // namespace
} // namespace toravel
