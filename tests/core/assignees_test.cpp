/*
 * Exercises the rules that decide who is in charge of a household task, who takes the next turn
 * and who may be offered as an assignee. The fixture-based tests share one cast of members in h1,
 * store a task built from JSON and pass it with the fixture to the function under test. Names are
 * matched without regard to case or accents, while ids, when both sides have one, settle the
 * matter. The last tests need no records and check the Assignee value and the French wording
 * alone.
 */
#include "core/assignees.h"

#include "support/record_fixture.h"

#include <gtest/gtest.h>

namespace toravel {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Assignee; inside the unnamed namespace below, failures would no longer use it.
void PrintTo(const Assignee &assignee, std::ostream *out)
{
    *out << assignee.toString().toStdString();
}

namespace {

using test::RecordFixture;

// Camille (the user, admin), Bruno and Élise (members) and Denis (reader) share h1.
class AssigneesTest : public ::testing::Test {
protected:
    // The full names are deliberately uneven: "  Élise,  Durand" must still come out as the first
    // name "Élise", so spaces and the comma are both cut.
    AssigneesTest()
    {
        fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u2"), QStringLiteral("member"),
            QStringLiteral("Bruno Martin"));
        fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u3"), QStringLiteral("member"),
            QStringLiteral("  Élise,  Durand"));
        fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u4"), QStringLiteral("reader"),
            QStringLiteral("Denis"));
    }

    // The id is t1 on each call, so tasks made in one test are not distinct records; tests tell
    // them apart by the returned pointer.
    EntityPtr task(Json data)
    {
        data["title"] = "Sortir les poubelles";
        return fixture.add(QStringLiteral("task"), QStringLiteral("t1"), std::move(data));
    }

    RecordFixture fixture;
};

// Without an id the key is left out rather than set to null, which is how a person who is no
// member is written in a rotation.
Json turn(const char *name, const char *id = nullptr)
{
    Json entry { { "name", name } };
    if (id != nullptr)
        entry["id"] = id;
    return entry;
}

// The repeat comes last with a default, so only the rows about repetition have to give it.
struct TurnRow {
    const char *name;
    Json rotation;
    const char *assignee;
    const char *assigneeId;
    std::optional<Assignee> expected;
    const char *repeat = "weekly";
};

const Json camille = turn("Camille", "u1");
const Json bruno = turn("Bruno", "u2");
const Json elise = turn("Élise", "u3");

Assignee person(const char *name, const char *id = nullptr)
{
    return { QString::fromUtf8(name), id ? std::optional(QString::fromLatin1(id)) : std::nullopt };
}

TEST_F(AssigneesTest, NextInTurnFollowsTheRotationAndSkipsWhoCannotTakeIt)
{
    // With Camille, Bruno and Élise in turn, Bruno gives Élise, and "ELISE" matches the third
    // entry and wraps to Camille. Someone with an id who left or only reads is passed over, but
    // Dora, without an id, cannot be checked and stays. Two entries of which one left give the
    // turn back to Camille, whereas a list of one gives nothing. In the last row 42, the bare text
    // and the blank name drop out, leaving Camille, Eve, Bruno, so Eve is followed by Bruno.
    const TurnRow rows[] = {
        { "present second gives third", { camille, bruno, elise }, "Bruno", "",
            person("Élise", "u3") },
        { "present third wraps to first", { camille, bruno, elise }, "ELISE", "",
            person("Camille", "u1") },
        { "present absent starts at first", { camille, bruno, elise }, "Zoé", "",
            person("Camille", "u1") },
        { "present found by id", { camille, bruno, elise }, "B.", "u2", person("Élise", "u3") },
        { "member who left is skipped", { camille, turn("Xavier", "u9"), elise }, "Camille", "u1",
            person("Élise", "u3") },
        { "reader is skipped", { camille, turn("Denis", "u4"), bruno }, "Camille", "",
            person("Bruno", "u2") },
        { "entry without id is never skipped", { camille, turn("Dora") }, "Camille", "",
            person("Dora") },
        { "present keeps the turn alone", { camille, turn("Xavier", "u9") }, "Camille", "",
            person("Camille", "u1") },
        { "everybody left", { turn("Xavier", "u9"), turn("Yves", "u8") }, "Xavier", "",
            std::nullopt },
        { "one entry", { camille }, "Camille", "", std::nullopt },
        { "no repeat", { camille, bruno }, "Camille", "", std::nullopt, "none" },
        { "empty repeat", { camille, bruno }, "Camille", "", std::nullopt, "" },
        { "rotation not a list", Json("Camille, Bruno"), "Camille", "", std::nullopt },
        { "odd entries skipped", { 42, camille, "Bruno", turn("  "), turn("Eve", nullptr), bruno },
            "Eve", "", person("Bruno", "u2") },
    };
    for (const TurnRow &row : rows) {
        SCOPED_TRACE(row.name);
        const EntityPtr entity = task({ { "repeat", row.repeat }, { "rotation", row.rotation },
            { "assignee", row.assignee }, { "assigneeId", row.assigneeId } });
        // Equality is strict on name and id, so the result must carry the entry's own spelling and
        // id, not those typed in the task.
        EXPECT_EQ(nextInTurn(fixture, *entity), row.expected);
    }
}

TEST_F(AssigneesTest, SummaryStartsWithThePersonInCharge)
{
    // Each row holds the whole task data, so a key can be missing altogether, as the assignee is
    // in the first row.
    const struct {
        const char *name;
        Json data;
        std::optional<QString> expected;
    } rows[] = {
        { "nobody", { { "repeat", "weekly" } }, std::nullopt },
        { "rotation from the present one",
            { { "repeat", "weekly" }, { "assignee", "Bruno" }, { "assigneeId", "u2" },
                { "rotation", { camille, bruno, elise } } },
            QStringLiteral("Bruno, puis Élise, puis Camille, à tour de rôle") },
        { "name outside the rotation in front",
            { { "repeat", "weekly" }, { "assignee", "Zoé" }, { "rotation", { camille, bruno } } },
            QStringLiteral("Zoé, puis Camille, puis Bruno, à tour de rôle") },
        { "member who left", { { "assignee", "Xavier" }, { "assigneeId", "u9" } },
            QStringLiteral("Tout le foyer") },
        { "no rotation without repeat",
            { { "repeat", "none" }, { "assignee", "Bruno" }, { "rotation", { camille, bruno } } },
            QStringLiteral("Bruno") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(assigneeSummary(fixture, *task(row.data)), row.expected);
    }
}

TEST_F(AssigneesTest, MembersPutTheUserFirstAndLeaveReadersOut)
{
    // Farid is the only membership added to h2; Camille has none there.
    fixture.addMembership(QStringLiteral("h2"), QStringLiteral("u5"), QStringLiteral("member"),
        QStringLiteral("Farid"));
    // Denis is missing because a reader cannot be put in charge.
    const QList<Assignee> expected
        = { person("Camille", "u1"), person("Bruno", "u2"), person("Élise", "u3") };
    EXPECT_EQ(members(fixture, QStringLiteral("h1")), expected);
    // Without a membership of their own in h2, the user is still offered first.
    EXPECT_EQ(members(fixture, QStringLiteral("h2")),
        (QList<Assignee> { person("Camille", "u1"), person("Farid", "u5") }));

    // Here the user does have a membership, but as a reader: that excludes them, unlike in h2
    // where having none kept them first.
    RecordFixture reader(QStringLiteral("u7"), QStringLiteral("h1"));
    reader.addMembership(QStringLiteral("h3"), QStringLiteral("u7"), QStringLiteral("reader"));
    EXPECT_TRUE(members(reader, QStringLiteral("h3")).isEmpty());
}

TEST_F(AssigneesTest, InChargeNeedsAMemberWhoMayEditTheRecord)
{
    // An id that matches no member leaves the task with nobody in charge, and such a task counts
    // as the user's own.
    const EntityPtr left = task({ { "assignee", "Xavier" }, { "assigneeId", "u9" } });
    EXPECT_EQ(inCharge(fixture, *left), std::nullopt);
    EXPECT_TRUE(isMine(fixture, left->data(), *left));

    // A bare name is accepted as the person in charge, yet it yields no member id because no
    // member is called Dora.
    const EntityPtr free = task({ { "assignee", "Dora" } });
    EXPECT_EQ(inCharge(fixture, *free), QStringLiteral("Dora"));
    EXPECT_EQ(assignedIn(fixture, free->data(), *free), std::nullopt);

    // The lower-case name still resolves to the member u2. This local hides the rotation entry of
    // the same name declared above.
    const EntityPtr bruno = task({ { "assignee", "bruno" } });
    EXPECT_EQ(assignedIn(fixture, bruno->data(), *bruno), QStringLiteral("u2"));
    EXPECT_FALSE(isMine(fixture, bruno->data(), *bruno));

    // The name still matches u2, but a member who may not edit the record is not reported as
    // assigned.
    fixture.setEditable([](const Entity &) { return false; });
    EXPECT_EQ(assignedIn(fixture, bruno->data(), *bruno), std::nullopt);
}

TEST_F(AssigneesTest, TwoMembersOfTheSameFirstNameNeedTheId)
{
    // Two members now shorten to "Bruno", so the name alone is ambiguous and gives no one; u6 in
    // the second task settles it.
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u6"), QStringLiteral("member"),
        QStringLiteral("Bruno Petit"));
    const EntityPtr byName = task({ { "assignee", "Bruno" } });
    EXPECT_EQ(assignedIn(fixture, byName->data(), *byName), std::nullopt);
    const EntityPtr byId = task({ { "assignee", "Bruno" }, { "assigneeId", "u6" } });
    EXPECT_EQ(assignedIn(fixture, byId->data(), *byId), QStringLiteral("u6"));
}

TEST_F(AssigneesTest, ChoicesAddPersonsNotAlreadyMembers)
{
    // Folded and cut to the first name, "élise Durand" equals the member Élise and is not offered
    // twice; Léo is new and follows the members, without an id.
    fixture.add(QStringLiteral("person"), QStringLiteral("p1"), { { "title", "élise Durand" } });
    fixture.add(QStringLiteral("person"), QStringLiteral("p2"), { { "title", "Léo" } });
    const QList<Assignee> expected
        = { person("Camille", "u1"), person("Bruno", "u2"), person("Élise", "u3"), person("Léo") };
    EXPECT_EQ(assigneeChoices(fixture, QStringLiteral("h1")), expected);
}

TEST(Assignee, ReadsOnlyAMapWithATextName)
{
    EXPECT_EQ(
        Assignee::fromJson(Json { { "name", " Élise " }, { "id", "u3" } }), person("Élise", "u3"));
    // An id that is not text is dropped while the name is kept; a blank or non-text name rejects
    // the whole entry.
    EXPECT_EQ(Assignee::fromJson(Json { { "name", "Dora" }, { "id", 3 } }), person("Dora"));
    EXPECT_EQ(Assignee::fromJson(Json { { "name", "  " } }), std::nullopt);
    EXPECT_EQ(Assignee::fromJson(Json { { "name", 3 } }), std::nullopt);
    EXPECT_EQ(Assignee::fromJson(Json::array({ "Dora" })), std::nullopt);
    EXPECT_EQ(person("Dora").toJson(), (Json { { "name", "Dora" } }));
    EXPECT_EQ(person("Élise", "u3").toString(), QStringLiteral("Élise (u3)"));
}

TEST(Assignee, SameLetsIdsDecideElseFoldedNames)
{
    // Only one side has an id here, so the folded names decide, while operator== still tells the
    // two apart.
    EXPECT_TRUE(person("Élise", "u3").same(person("elise")));
    EXPECT_FALSE(person("Élise", "u3") == person("elise"));
    // With ids on both sides the names no longer count: equal names with u3 and u4 differ, and
    // Bruno and Bob with u2 are the same.
    EXPECT_FALSE(person("Élise", "u3").same(person("Élise", "u4")));
    EXPECT_TRUE(person("Bruno", "u2").same(person("Bob", "u2")));
}

TEST(Assignee, OfNameElidesBeforeVowelsAndMuteH)
{
    // The first letter is judged without its accent or case, but the name is printed as given. H
    // and Y elide like vowels, so "hugo" gives "d’hugo".
    EXPECT_EQ(ofName(QStringLiteral("Élise")), QStringLiteral("d’Élise"));
    EXPECT_EQ(ofName(QStringLiteral("hugo")), QStringLiteral("d’hugo"));
    EXPECT_EQ(ofName(QStringLiteral("Yann")), QStringLiteral("d’Yann"));
    EXPECT_EQ(ofName(QStringLiteral("Bruno")), QStringLiteral("de Bruno"));
}

} // namespace
} // namespace toravel
