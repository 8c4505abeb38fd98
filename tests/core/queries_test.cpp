/*
 * Checks the read queries over a household's records, such as links, places, rubrics, histories
 * and sorted lists, together with two operations that save: advancing a project and creating a
 * household. The test class seeds a small set of records in a fixture, and each test adds the ones
 * that probe its rule before calling the query with that fixture. Most expectations are lists of
 * ids in exact order, so sorting and filtering are checked at once. The saving operations are
 * asynchronous and must be awaited before the fixture is read again.
 */
#include "core/queries.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using test::idsOf;
using test::RecordFixture;

// Decodes as UTF-8 because the expected lists hold accented names as well as plain ids.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

class QueriesTest : public ::testing::Test {
protected:
    // These records exist in every test below and can turn up in its results: the boiler and the
    // car belong to home1, while the cat and the person have no home. The space before the
    // person's name is deliberate input for the first-name rules, which must still find "Léa".
    QueriesTest()
    {
        add("home", "home1", { { "title", "Maison" } });
        add("equipment", "boiler", { { "title", "Chaudière" }, { "homeId", "home1" } });
        add("vehicle", "car", { { "title", "Clio" }, { "homeId", "home1" } });
        add("pet", "cat", { { "title", "Minou" } });
        add("person", "lea", { { "title", " Léa Martin" } });
    }

    // Gives a record without a title its id as title, so a test needs to write only the fields its
    // rule reads. Tests that sort by title must therefore set one or accept the id.
    EntityPtr add(const char *kind, const char *id, Json data)
    {
        if (!data.contains("title"))
            data["title"] = id;
        return fixture.add(QString::fromLatin1(kind), QString::fromLatin1(id), std::move(data));
    }

    // Builds the entity directly because the deleted flag is its last argument here, after
    // revision 1. No title is filled in, so callers pass their own.
    EntityPtr addDeleted(const char *kind, const char *id, Json data)
    {
        return fixture.add(
            Entity(QString::fromLatin1(id), QString::fromLatin1(kind), QStringLiteral("u1"),
                QStringLiteral("h1"), std::move(data), QStringLiteral("household"), 1, true));
    }

    RecordFixture fixture;
};

TEST_F(QueriesTest, LinksCompareTheTextFormOfLiveRecordsOfTheHousehold)
{
    // The integer 2 and the text "2" have the same text form and match. The real 2.0 and a list
    // holding "2" do not. Records c5 and c6 hold a matching value but drop out, one as deleted,
    // the other as belonging to household h2.
    add("circuit", "c1", { { "panelId", 2 } });
    add("circuit", "c2", { { "panelId", "2" } });
    add("circuit", "c3", { { "panelId", 2.0 } });
    add("circuit", "c4", { { "panelId", Json::array({ "2" }) } });
    addDeleted("circuit", "c5", { { "title", "c5" }, { "panelId", "2" } });
    fixture.add(Entity(QStringLiteral("c6"), QStringLiteral("circuit"), QStringLiteral("u1"),
        QStringLiteral("h2"), { { "title", "c6" }, { "panelId", "2" } },
        QStringLiteral("household")));
    EXPECT_EQ(idsOf(linked(fixture, QStringLiteral("circuit"), QStringLiteral("panelId"),
                  QStringLiteral("2"))),
        texts({ "c1", "c2" }));
    EXPECT_EQ(idsOf(inHome(fixture, QStringLiteral("equipment"), QStringLiteral("home1"))),
        texts({ "boiler" }));
    EXPECT_EQ(idsOf(inHome(fixture, QStringLiteral("vehicle"), QStringLiteral("home1"))),
        texts({ "car" }));
}

TEST_F(QueriesTest, HomeIsFoundThroughAtMostFourLinks)
{
    // A chain in which only e1 names a home. From e5 the path e4, e3, e2, e1 takes four links, one
    // of them through vehicleId, and still reaches home1. From e6 it would take five, so no home
    // is found.
    add("equipment", "e1", { { "homeId", "home1" } });
    add("equipment", "e2", { { "parentId", "e1" } });
    add("equipment", "e3", { { "parentId", "e2" } });
    add("equipment", "e4", { { "vehicleId", "e3" } });
    add("equipment", "e5", { { "parentId", "e4" } });
    add("equipment", "e6", { { "parentId", "e5" } });
    add("equipment", "loop", { { "parentId", "loop" } });
    EXPECT_EQ(homeIdOf(fixture, *fixture.find(QStringLiteral("e5"))), QStringLiteral("home1"));
    EXPECT_EQ(homeIdOf(fixture, *fixture.find(QStringLiteral("e6"))), std::nullopt);
    // A home is its own home, without any link to follow.
    EXPECT_EQ(homeIdOf(fixture, *fixture.find(QStringLiteral("home1"))), QStringLiteral("home1"));
    // A record that is its own parent must end without a result instead of circling; the limit on
    // links guarantees an end.
    EXPECT_EQ(homeIdOf(fixture, *fixture.find(QStringLiteral("loop"))), std::nullopt);
}

TEST_F(QueriesTest, PlaceJoinsHomeVehicleAndParent)
{
    // Referenced by the "deleted home" row: a link to a deleted record must show no title.
    addDeleted("home", "old", { { "title", "Ancienne maison" } });
    const struct {
        const char *name;
        const char *kind;
        Json data;
        // Parts appear in the order home, vehicle, parent. A parent that is the home itself is
        // shown once, but a car that is both vehicle and parent appears twice. The home may also
        // come through the parent, as with the boiler. Links holding a list or an object count as
        // absent.
        const char *place;
    } rows[] = {
        { "intervention on equipment", "intervention", { { "parentId", "boiler" } },
            "Maison · Chaudière" },
        { "intervention on the home", "intervention", { { "parentId", "home1" } }, "Maison" },
        { "document of a vehicle", "document", { { "vehicleId", "car" } }, "Maison · Clio" },
        { "vehicle's own task", "task", { { "vehicleId", "car" }, { "parentId", "car" } },
            "Maison · Clio · Clio" },
        { "equipment does not show its parent", "equipment",
            { { "homeId", "home1" }, { "parentId", "boiler" } }, "Maison" },
        { "home itself", "home", { { "homeId", "home1" } }, "" },
        { "deleted home", "task", { { "homeId", "old" } }, "" },
        { "nowhere", "task", Json::object(), "" },
        { "wrong shapes", "task", { { "homeId", Json::array() }, { "parentId", Json::object() } },
            "" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The entity is not added to the fixture; only the records it links to have to be there.
        const Entity entity(QStringLiteral("x"), QString::fromLatin1(row.kind),
            QStringLiteral("u1"), QStringLiteral("h1"), row.data, QStringLiteral("household"));
        EXPECT_EQ(placeOf(fixture, entity), QString::fromUtf8(row.place));
    }
}

TEST_F(QueriesTest, RubricFromCategoryElseFromWhatTheDocumentIsAttachedTo)
{
    // A category settles the rubric by itself: an unlisted one gives "Autre" even when a vehicle
    // is attached. Without a category the vehicle goes before the parent, and a pet or person as
    // parent goes before the home. The boiler as parent leads to no rubric of its own, so that row
    // falls through to the home.
    const struct {
        const char *name;
        Json data;
        const char *rubric;
    } rows[] = {
        { "listed category", { { "category", "Factures" }, { "vehicleId", "car" } },
            "Factures et garanties" },
        { "unlisted category", { { "category", "Divers" }, { "vehicleId", "car" } }, "Autre" },
        { "vehicle", { { "vehicleId", "car" }, { "parentId", "cat" } }, "Véhicules" },
        { "pet", { { "parentId", "cat" }, { "homeId", "home1" } }, "Animaux" },
        { "person", { { "parentId", "lea" } }, "Papiers importants" },
        { "home", { { "parentId", "boiler" }, { "homeId", "home1" } }, "Maison" },
        { "nothing", Json::object(), "Autre" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Entity document(QStringLiteral("d"), QStringLiteral("document"), QStringLiteral("u1"),
            QStringLiteral("h1"), row.data, QStringLiteral("household"));
        EXPECT_EQ(rubricOf(fixture, document), QString::fromUtf8(row.rubric));
    }
}

TEST_F(QueriesTest, DocumentsOfAPersonIncludeThoseHeldByFirstName)
{
    add("document", "d1", { { "parentId", "lea" } });
    add("document", "d2", { { "holder", "LEA" } });
    add("document", "d3", { { "holder", "Léa Martin" } });
    add("document", "d4", { { "homeId", "home1" } });
    add("document", "d5", { { "vehicleId", "car" }, { "holder", "" } });
    // "LEA" matches the first name of " Léa Martin" once case, accents and the leading space are
    // set aside. The full name in d3 does not match, because the holder is compared with the first
    // name alone.
    EXPECT_EQ(
        idsOf(documentsOf(fixture, *fixture.find(QStringLiteral("lea")))), texts({ "d1", "d2" }));
    EXPECT_EQ(idsOf(documentsOf(fixture, *fixture.find(QStringLiteral("car")))), texts({ "d5" }));
    // Only d4 is attached to the home directly; d5 belongs to a car of that home and is not pulled
    // in.
    EXPECT_EQ(idsOf(documentsOf(fixture, *fixture.find(QStringLiteral("home1")))), texts({ "d4" }));
}

TEST_F(QueriesTest, HistoryIsNewestFirstWithUndatedLast)
{
    add("intervention", "i1", { { "parentId", "car" }, { "date", "2024-01-10" } });
    add("intervention", "i2", { { "vehicleId", "car" }, { "date", "2025-02-01" } });
    add("intervention", "i3", { { "parentId", "car" } });
    // Linked to the car in two ways, yet it must appear once in the history.
    add("intervention", "i4",
        { { "parentId", "car" }, { "vehicleId", "car" }, { "date", "2024-06-01" } });
    add("intervention", "i5", { { "vehicleId", "boiler" }, { "date", "2024-06-01" } });
    EXPECT_EQ(idsOf(historyOf(fixture, *fixture.find(QStringLiteral("car")))),
        texts({ "i2", "i4", "i1", "i3" }));
    // Record i5 names the boiler in vehicleId, which does not count for a piece of equipment.
    EXPECT_TRUE(historyOf(fixture, *fixture.find(QStringLiteral("boiler"))).isEmpty());
}

TEST_F(QueriesTest, HoldersListMembersPersonsThenDocumentHoldersOnce)
{
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u2"), QStringLiteral("reader"),
        QStringLiteral("Denis"));
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u3"), QStringLiteral("member"),
        QStringLiteral("léa Dubois"));
    add("person", "paul", { { "title", "Paul" } });
    add("document", "d1", { { "holder", "Zoé" } });
    add("document", "d2", { { "holder", "paul" } });
    add("document", "d3", { { "holder", "Bruno" } });
    // The reader Denis is left out, while the member is shortened to "léa" and keeps that
    // spelling. The person Léa and the holder "paul" repeat names already listed, so they are
    // dropped. Document holders come last in alphabetical order, Bruno before Zoé, although Zoé
    // was added first.
    EXPECT_EQ(holders(fixture), texts({ "Camille", "léa", "Paul", "Bruno", "Zoé" }));

    RecordFixture alone(QStringLiteral("u9"), QStringLiteral("h9"));
    alone.addMembership(QStringLiteral("h9"), QStringLiteral("u9"), QStringLiteral("reader"));
    // The current user is listed even with only the reader role, unlike another reader.
    EXPECT_EQ(holders(alone), texts({ "Camille" }));
}

TEST_F(QueriesTest, ProjectsByStageThenDatedThenDateAndTitle)
{
    add("project", "idea-undated", { { "homeId", "home1" }, { "stage", "idea" } });
    add("project", "idea-dated",
        { { "homeId", "home1" }, { "stage", "idea" }, { "date", "2026-01-01" } });
    add("project", "no-stage", { { "homeId", "home1" }, { "date", "2025-01-01" } });
    add("project", "done",
        { { "homeId", "home1" }, { "stage", "done" }, { "date", "2020-01-01" } });
    add("project", "planned",
        { { "homeId", "home1" }, { "stage", "planned" }, { "date", "2030-01-01" } });
    add("project", "ongoing",
        { { "homeId", "home1" }, { "stage", "ongoing" }, { "date", "2031-01-01" } });
    add("project", "b-quote", { { "homeId", "home1" }, { "stage", "quote" }, { "title", "B" } });
    add("project", "a-quote", { { "homeId", "home1" }, { "stage", "quote" }, { "title", "A" } });
    add("project", "elsewhere", { { "homeId", "home2" }, { "stage", "ongoing" } });
    // Stages rank first, so "done" is last despite the oldest date. The two undated quotes are
    // ordered by title, A before B, against the order of adding. The project without a stage lands
    // ahead of idea-dated, 2025 before 2026, just as an idea would, and the undated idea closes
    // that group. The project of home2 is filtered out.
    EXPECT_EQ(idsOf(projectsOf(fixture, QStringLiteral("home1"))),
        texts({ "ongoing", "planned", "a-quote", "b-quote", "no-stage", "idea-dated",
            "idea-undated", "done" }));
}

TEST_F(QueriesTest, AdvancingAProjectKeepsTheFirstFinishedDate)
{
    const EntityPtr project
        = add("project", "p1", { { "homeId", "home1" }, { "stage", "ongoing" } });
    test::await(advanceProject(fixture, *project, QStringLiteral("done"), QDate(2025, 3, 1)));
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->text("finished"), QStringLiteral("2025-03-01"));
    // The record is fetched again for each step, so the call sees the finished date saved before.
    // A second "done" must not move it to April.
    test::await(advanceProject(
        fixture, *fixture.find(QStringLiteral("p1")), QStringLiteral("done"), QDate(2025, 4, 1)));
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->text("finished"), QStringLiteral("2025-03-01"));
    // Leaving "done" removes the key altogether, so a later completion can record a new date.
    test::await(advanceProject(fixture, *fixture.find(QStringLiteral("p1")),
        QStringLiteral("ongoing"), QDate(2025, 4, 1)));
    EXPECT_FALSE(fixture.find(QStringLiteral("p1"))->data().contains("finished"));
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->text("stage"), QStringLiteral("ongoing"));

    // From here the fixture refuses edits; the call must fail and leave the stored stage as it
    // was.
    fixture.setEditable([](const Entity &) { return false; });
    EXPECT_THROW(test::await(advanceProject(fixture, *fixture.find(QStringLiteral("p1")),
                     QStringLiteral("done"), QDate(2025, 5, 1))),
        StateError);
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->text("stage"), QStringLiteral("ongoing"));
}

TEST_F(QueriesTest, EnsureHouseholdMakesOneOnlyWhenNoneIsCurrent)
{
    test::await(ensureHousehold(fixture));
    // Records put in with add do not count as saved, so an empty list proves that nothing was
    // written while a household is current.
    EXPECT_TRUE(fixture.saved().isEmpty());

    fixture.setHousehold(std::nullopt);
    fixture.failNextSave(QStringLiteral("Espace verrouillé."));
    EXPECT_THROW(test::await(ensureHousehold(fixture)), StateError);
    // The household becomes current only after a successful save; a failed one must leave none, so
    // that the next call tries again.
    EXPECT_EQ(fixture.householdId(), std::nullopt);

    test::await(ensureHousehold(fixture));
    // One entry shows that the failed attempt was not recorded and the second made a single save.
    ASSERT_EQ(fixture.saved().size(), 1);
    const Entity &made = fixture.saved()[0][0];
    EXPECT_EQ(made.kind(), QStringLiteral("household"));
    EXPECT_EQ(made.ownerId(), QStringLiteral("u1"));
    EXPECT_EQ(made.visibility(), QStringLiteral("household"));
    EXPECT_EQ(made.data(), (Json { { "title", "Mon foyer" } }));
    EXPECT_EQ(fixture.householdId(), made.id());
}

TEST_F(QueriesTest, EventsRepeatWithinThePeriod)
{
    add("event", "weekly", { { "date", "2025-03-03" }, { "repeat", "weekly" } });
    add("event", "once", { { "date", "2025-03-12" } });
    add("event", "undated", Json::object());
    QStringList seen;
    // Each returned event carries the date of its occurrence. From 3 March the weekly event falls
    // on the 10th and the 17th, and the last day of the period is included. Results stay grouped
    // by event, which is why the 12th comes after the 17th; the undated event gives none.
    for (const EntityPtr &event : eventsBetween(fixture, QDate(2025, 3, 5), QDate(2025, 3, 17)))
        seen.append(event->id() + u' ' + event->text("date"));
    EXPECT_EQ(seen, texts({ "weekly 2025-03-10", "weekly 2025-03-17", "once 2025-03-12" }));
    EXPECT_EQ(idsOf(eventsOn(fixture, QDate(2025, 3, 12))), texts({ "once" }));
    // The occurrences are copies: the stored event keeps the first date of its series.
    EXPECT_EQ(fixture.find(QStringLiteral("weekly"))->text("date"), QStringLiteral("2025-03-03"));
}

TEST_F(QueriesTest, PinnedNotesFirstThenLatestUpdated)
{
    // Builds the entity directly to control updatedAt, its last argument. A null pinned leaves the
    // key out, which differs from storing false.
    const auto note = [&](const char *id, Json pinned, const char *updatedAt) {
        Json data { { "title", id } };
        if (!pinned.is_null())
            data["pinned"] = pinned;
        fixture.add(Entity(QString::fromLatin1(id), QStringLiteral("note"), QStringLiteral("u1"),
            QStringLiteral("h1"), std::move(data), QStringLiteral("household"), 0, false, {}, {},
            QString::fromLatin1(updatedAt)));
    };
    note("today", nullptr, "2025-03-17T08:00:00.000Z");
    note("pinned-old", true, "2024-03-17T08:00:00.000Z");
    note("yesterday", false, "2025-03-16T08:00:00.000Z");
    note("pinned-new", true, "2025-01-01T08:00:00.000Z");
    note("pinned-as-text", "true", "2025-03-16T09:00:00.000Z");
    note("same-time", nullptr, "2025-03-17T08:00:00.000Z");
    // Only the boolean true pins a note; the text "true" does not, so that note is sorted by its
    // time, 09:00 ahead of 08:00 on the same day. Notes with equal times keep the order in which
    // they were added, "today" before "same-time".
    EXPECT_EQ(idsOf(notes(fixture)),
        texts({ "pinned-new", "pinned-old", "today", "same-time", "pinned-as-text", "yesterday" }));
}

} // namespace
} // namespace toravel
