/*
 * Runs PlumbingDraft without any widget and checks the records its build() returns. A test stores
 * records in the fixture first, makes the draft from them, changes it through its forms and lines,
 * then calls build(), whose list holds what has to be saved. Order matters in that list: tests
 * read it by index, with the main valve ahead of the manifold and the manifold ahead of the
 * appliances it feeds. Where a test needs the saving itself, it awaits saveAll() on that list.
 */
#include "ui/house/setup/plumbing_draft.h"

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

class PlumbingDraftTest : public ::testing::Test {
protected:
    // The home has to bear the id home1, since the draft and the stored points refer to it by that
    // id.
    void SetUp() override { fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})")); }

    std::unique_ptr<PlumbingDraft> draft()
    {
        return std::make_unique<PlumbingDraft>(fx, u"home1"_s, draftsDay);
    }

    // The two outlets differ on purpose. o1 carries an additional key, "tag", and a closed valve;
    // o2 has rooms and no "closed" key. Tests reach them by position, o1 at 0 and o2 at 1, so
    // their order must stay.
    EntityPtr coldManifold()
    {
        return fx.add(u"plumbing"_s, u"m1"_s,
            J(R"({"title": "Nourrice eau froide", "homeId": "home1", "point": "manifold",
                  "water": "cold", "status": "ok", "outlets": [
                    {"id": "o1", "label": "Cuisine", "tag": "x", "closed": true},
                    {"id": "o2", "label": "Salle de bain", "rooms": "Lavabo"}]})"));
    }

    // Drafts are made from this fixture and held in locals of the test body, so they are destroyed
    // before it.
    RecordFixture fx;
};

TEST_F(PlumbingDraftTest, NothingTypedWritesNothing)
{
    fx.add(u"plumbing"_s, u"tap"_s, J(R"({"homeId": "home1", "point": "outdoor"})"));
    const auto plumbing = draft();
    EXPECT_TRUE(plumbing->others().items().empty()) << "stored points are not listed";
    // A type alone does not count as typed: this point has "purge" and nothing else, so build()
    // leaves it out.
    plumbing->others().add(J(R"({"point": "purge"})"));
    EXPECT_TRUE(plumbing->build().isEmpty());
}

TEST_F(PlumbingDraftTest, TheMainValveNamedByItsTypeWhenOnlyItsPlaceIsTyped)
{
    const auto plumbing = draft();
    // The spaces around the place check trimming: " Cave " has to come back as "Cave". This one
    // field is enough for the valve to be written, with its status and title filled in by the
    // draft.
    plumbing->valve().form().text(u"location"_s)->setText(u" Cave "_s);
    const QList<Entity> records = plumbing->build();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].kind(), u"plumbing"_s);
    EXPECT_EQ(records[0].text("point"), u"main_valve"_s);
    EXPECT_EQ(records[0].text("status"), u"ok"_s);
    EXPECT_EQ(records[0].text("location"), u"Cave"_s);
    EXPECT_EQ(records[0].text("title"), u"Vanne d’arrêt générale"_s);
    EXPECT_EQ(records[0].text("homeId"), u"home1"_s);
}

TEST_F(PlumbingDraftTest, TheWaterMeterIsWrittenWithoutReadingsAndMustKeepAName)
{
    const auto plumbing = draft();
    plumbing->meter().form().text(u"location"_s)->setText(u"Trottoir"_s);
    const QList<Entity> records = plumbing->build();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].kind(), u"meter"_s);
    EXPECT_EQ(records[0].text("energy"), u"water"_s);
    EXPECT_EQ(records[0].text("title"), u"Compteur d’eau"_s);
    EXPECT_EQ(records[0].text("location"), u"Trottoir"_s);
    // The key must be missing altogether, not present with an empty list.
    EXPECT_FALSE(records[0].data().contains("readings"));

    // A name that was left alone gets the default above, but one blanked out by hand is refused.
    // The place typed earlier is still there, so the meter still has to be written and build()
    // cannot just skip it.
    plumbing->meter().form().text(u"title"_s)->setText(u" "_s);
    EXPECT_THROW(
        {
            try {
                plumbing->build();
            } catch (const FormatError &error) {
                // The message is checked inside, then the error is thrown again: EXPECT_THROW sees
                // only what leaves its statement, and would fail if the catch kept it.
                EXPECT_EQ(error.message(), u"Indiquez un nom."_s);
                throw;
            }
        },
        FormatError);
}

TEST_F(PlumbingDraftTest, StoredRecordsAreShownAndAlwaysWrittenBack)
{
    fx.add(u"plumbing"_s, u"v1"_s,
        J(R"({"title": "Vanne", "homeId": "home1", "point": "main_valve", "location": "Cave"})"));
    coldManifold();
    const auto plumbing = draft();
    EXPECT_EQ(plumbing->valve().id(), u"v1"_s);
    EXPECT_EQ(plumbing->valve().line(u"location"_s), u"Cave"_s);
    // The first lines() gives the Lines object and the second its container. The size is asserted,
    // not just expected, because the next check indexes entry 1.
    ASSERT_EQ(plumbing->cold().lines().lines().size(), 2u);
    EXPECT_EQ((*plumbing->cold().lines().lines()[1])[u"rooms"_s], u"Lavabo"_s);
    // The stored manifold says "cold", so it must fill the cold side alone.
    EXPECT_TRUE(plumbing->hot().lines().lines().empty());

    // Nothing was changed since the draft was made, yet both stored records are returned, unlike
    // new points with nothing typed.
    const QList<Entity> records = plumbing->build();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id(), u"v1"_s);
    EXPECT_EQ(records[1].id(), u"m1"_s);
    // The outlets must come back as stored: "tag" survives although it is not a field of the step,
    // and o2 gains no "closed" key.
    EXPECT_EQ(records[1].data()["outlets"],
        J(R"([{"id": "o1", "label": "Cuisine", "tag": "x", "closed": true},
              {"id": "o2", "label": "Salle de bain", "rooms": "Lavabo"}])"));
}

// A stored manifold is written back in order when it did not say, as a new one is; a state
// it held stays.
TEST_F(PlumbingDraftTest, AStoredManifoldIsWrittenBackWithItsStateOrInOrder)
{
    struct Case {
        const char *stored; // the stored "status", none when absent
        const char *written;
    };
    for (const Case &c : { Case { nullptr, "ok" }, Case { "check", "check" } }) {
        // SCOPED_TRACE needs a real string, so the null of the first case is replaced by a word.
        SCOPED_TRACE(c.stored ? c.stored : "none");
        Json data = J(R"({"title": "Nourrice", "homeId": "home1", "point": "manifold",
                           "water": "cold", "outlets": [{"id": "o1", "label": "Cuisine"}]})");
        // Without a state the key is left out, not set to null, as in a record that did not say.
        if (c.stored)
            data["status"] = c.stored;
        // Both rounds use the id m1 and expect a single record, so the second one has to take the
        // place of the first.
        fx.add(u"plumbing"_s, u"m1"_s, data);
        const QList<Entity> records = draft()->build();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].id(), u"m1"_s);
        EXPECT_EQ(records[0].text("status"), QString::fromLatin1(c.written));
        EXPECT_EQ(records[0].text("point"), u"manifold"_s);
        EXPECT_EQ(records[0].text("water"), u"cold"_s);
    }
}

TEST_F(PlumbingDraftTest, OutletsKeepTheirIdsAndKeysAndNewOnesTakeAWholeId)
{
    coldManifold();
    const auto plumbing = draft();
    Lines &lines = plumbing->cold().lines();
    // o1 was stored closed. Opening it must write false over the stored true; dropping the key is
    // kept for new outlets.
    lines.lines()[0]->choices()["closed"] = false;
    lines.lines()[1]->text(u"label"_s)->setText(u"  "_s);
    Line &added = lines.add();
    added.text(u"label"_s)->setText(u" Jardin "_s);

    // outlets() gives the lines as they stand in the form, so the empty rooms and the false
    // "closed" are still there, though the label is already trimmed. build() below strips those
    // two from the new outlet.
    EXPECT_EQ(plumbing->cold().outlets().back(),
        J((R"({"id": ")" + added.id().toStdString()
            + R"(", "label": "Jardin", "rooms": "", "closed": false})")
                .c_str()));
    const Json outlets = plumbing->build()[0].data()["outlets"];
    EXPECT_EQ(outlets,
        J((R"([{"id": "o1", "label": "Cuisine", "tag": "x", "closed": false},
               {"id": ")"
            + added.id().toStdString() + R"(", "label": "Jardin"}])")
                .c_str()))
        << "a reopened valve says so; a blank label drops its outlet; a new open one has no key";
    // The id is made anew on every run, so its length is checked, and the expected texts above are
    // put together from added.id().
    EXPECT_EQ(added.id().size(), 36);
}

TEST_F(PlumbingDraftTest, AnOutletGoneLeavesNoApplianceFedByIt)
{
    coldManifold();
    // The four appliances cover the cases once o2 is gone: washer keeps m1/o1, basin is left with
    // nothing, theirs may not be edited, and other was not fed by o2.
    fx.add(u"equipment"_s, u"washer"_s,
        J(R"({"title": "Lave-linge", "homeId": "home1", "supplies": ["m1/o2", "m1/o1"]})"));
    fx.add(u"equipment"_s, u"basin"_s,
        J(R"({"title": "Lave-mains", "homeId": "home1", "supplies": ["m1/o2"]})"));
    fx.add(u"equipment"_s, u"theirs"_s,
        J(R"({"title": "Adoucisseur", "homeId": "home1", "supplies": ["m1/o2"]})"));
    fx.add(u"equipment"_s, u"other"_s,
        J(R"({"title": "Four", "homeId": "home1", "supplies": ["m1/o1"]})"));
    // theirs also names m1/o2, but it must stay out of the list because the user may not write it.
    fx.setEditable([](const Entity &entity) { return entity.id() != u"theirs"; });

    const auto plumbing = draft();
    plumbing->cold().lines().remove(*plumbing->cold().lines().lines()[1]);
    const QList<Entity> records = plumbing->build();
    // Three records: the manifold, washer and basin. The appliance without edit rights and the one
    // fed by o1 are not among them.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].id(), u"m1"_s) << "the manifold first";
    EXPECT_EQ(records[0].data()["outlets"].size(), 1u);
    EXPECT_EQ(records[1].id(), u"washer"_s);
    EXPECT_EQ(records[1].data()["supplies"], J(R"(["m1/o1"])"));
    EXPECT_EQ(records[2].id(), u"basin"_s);
    EXPECT_FALSE(records[2].data().contains("supplies")) << "an emptied list goes";
    test::await(fx.saveAll(records));
}

TEST_F(PlumbingDraftTest, AManifoldWithOnlyItsPlaceIsWrittenWithNoOutlet)
{
    const auto plumbing = draft();
    plumbing->hot().item().form().text(u"location"_s)->setText(u"Buanderie"_s);
    const QList<Entity> records = plumbing->build();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text("title"), u"Nourrice eau chaude"_s);
    EXPECT_EQ(records[0].text("water"), u"hot"_s);
    EXPECT_EQ(records[0].text("point"), u"manifold"_s);
    // An empty array is expected, not a missing key, and validate() must accept a manifold in that
    // form.
    EXPECT_EQ(records[0].data()["outlets"], Json::array());
    EXPECT_NO_THROW(records[0].validate());
}

TEST_F(PlumbingDraftTest, TheInletChosenIsWrittenAndTheLeftSideRemovesAStoredRight)
{
    fx.add(u"plumbing"_s, u"m1"_s,
        J(R"({"homeId": "home1", "point": "manifold", "water": "cold", "inlet": "right",
              "inletFrom": "Vanne", "outlets": []})"));
    const auto plumbing = draft();
    Json &values = plumbing->cold().item().form().values();
    // Null stands for the left side, the default, so the stored "right" is removed instead of
    // being replaced by a word. A null "endTo" that was not stored adds no key either.
    values["inlet"] = nullptr;
    values["inletFrom"] = "Compteur";
    values["endTo"] = nullptr;
    // The data is copied into a value because the list returned by build() is gone at the end of
    // this line.
    const Json data = plumbing->build()[0].data();
    EXPECT_FALSE(data.contains("inlet"));
    EXPECT_EQ(data["inletFrom"], "Compteur");
    EXPECT_FALSE(data.contains("endTo"));
}

TEST_F(PlumbingDraftTest, FurtherPointsAreWrittenWhenTypedAndDeletedWhenRemoved)
{
    const auto plumbing = draft();
    ItemDraft &tap = plumbing->others().add(J(R"({"point": "outdoor"})"));
    tap.form().text(u"location"_s)->setText(u"Façade"_s);
    const QList<Entity> first = plumbing->build();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].text("point"), u"outdoor"_s);
    EXPECT_EQ(first[0].text("title"), u"Robinet extérieur"_s);
    // The tap has to be stored before it is removed below, so that build() has a record to delete.
    test::await(fx.saveAll(first));

    // The id is copied first: tap is a reference into the draft, and may not be used once remove()
    // has taken the item out.
    const QString id = tap.id();
    plumbing->others().remove(tap);
    const QList<Entity> second = plumbing->build();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].id(), id);
    EXPECT_TRUE(second[0].deleted());

    // The order counts as well as the content, since the step offers its chips in this order.
    EXPECT_EQ(otherPointTypes().keys(),
        QStringList({ u"valve"_s, u"outdoor"_s, u"purge"_s, u"treatment"_s, u"pump"_s, u"drain"_s,
            u"other"_s }));
    EXPECT_EQ(otherPointTypes().label(u"outdoor"_s), u"Robinet extérieur"_s);
    EXPECT_EQ(otherPointTypes().label(u"drain"_s), u"Évacuation / regard"_s);
}

} // namespace
} // namespace toravel
