/*
 * Checks the family rules: ages, measures, emergency lines, the order of people, and which
 * household members still lack a person record. Tests of a single record get their entity from
 * familyPerson, while those that list or save records build their own RecordFixture, whose user is
 * Camille, u1, in household h1. Saving a measure is asynchronous, so that test waits for each call
 * before it looks the record up again.
 */
#include "core/family.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::RecordFixture;

// The time is 10:00, which the measure test takes off again to get midnight.
QDateTime familyTime(const char *iso)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), QTime(10, 0));
}

Entity familyPerson(Json data)
{
    // A title given by the caller is kept; the default only fills a gap.
    if (!data.contains("title"))
        data["title"] = "Léa";
    return Entity(QStringLiteral("p1"), QStringLiteral("person"), QStringLiteral("u1"),
        QStringLiteral("h1"), std::move(data), QStringLiteral("household"));
}

TEST(Family, FirstNameIsTheFirstWordOfTheTrimmedName)
{
    // The word ends at a comma or a space, the no-break space included. ", Paul" gives nothing
    // because the comma comes first. A null QString equals an empty one, so these checks do not
    // tell them apart.
    EXPECT_EQ(firstName(QStringLiteral("  Jean Dupont")), QStringLiteral("Jean"));
    EXPECT_EQ(firstName(QStringLiteral("Jean,Dupont")), QStringLiteral("Jean"));
    EXPECT_EQ(firstName(QStringLiteral("Jean\u00a0Dupont")), QStringLiteral("Jean"));
    EXPECT_EQ(firstName(QStringLiteral(", Paul")), QString());
    EXPECT_EQ(firstName(QString()), QString());
}

TEST(Family, AgeGrowsOnTheBirthday)
{
    // A child has a readable age below 18, so a date that does not read gives no age and no child.
    // Someone born on 29 February 2008 is still 16 on 28 February 2025 and turns 17 on 1 March; in
    // the leap year 2024 the birthday falls on the day itself.
    const struct {
        const char *name;
        Json born;
        const char *now;
        std::optional<int> years;
        bool child;
    } rows[] = {
        { "birthday today", "2007-03-17", "2025-03-17", 18, false },
        { "birthday tomorrow", "2007-03-18", "2025-03-17", 17, true },
        { "later month", "2007-04-01", "2025-03-17", 17, true },
        { "earlier month", "2007-02-28", "2025-03-17", 18, false },
        { "29 February before 1 March", "2008-02-29", "2025-02-28", 16, true },
        { "29 February on 1 March", "2008-02-29", "2025-03-01", 17, true },
        { "29 February in a leap year", "2008-02-29", "2024-02-29", 16, true },
        { "unreadable", "17/03/2007", "2025-03-17", std::nullopt, false },
        { "not a text", 2007, "2025-03-17", std::nullopt, false },
        { "absent", nullptr, "2025-03-17", std::nullopt, false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Entity entity = familyPerson({ { "born", row.born } });
        EXPECT_EQ(yearsOf(entity, familyTime(row.now)), row.years);
        EXPECT_EQ(isChild(entity, familyTime(row.now)), row.child);
    }
}

TEST(Family, MeasuresReadWithAPointAndSortByDate)
{
    // Entries that are not objects or have no readable date are dropped, here the text and m2. The
    // other three stay even when a value does not read.
    const Entity entity = familyPerson({ { "measures", Json::parse(R"([
            {"id": "m1", "date": "2024-05-01", "height": 120.5, "weight": "22.4"},
            "not a measure",
            {"id": "m2", "date": "hier", "height": 130},
            {"id": 7, "date": "2023-01-15", "height": "1,5", "weight": 20},
            {"id": "m4", "date": "2024-05-01", "weight": "inf"}
        ])") } });
    const QList<Measure> measures = measuresOf(entity);
    ASSERT_EQ(measures.size(), 3);
    // The oldest date comes first, and the numeric id 7 becomes text.
    EXPECT_EQ(measures[0].id, QStringLiteral("7"));
    EXPECT_EQ(measures[0].date, familyTime("2023-01-15").addSecs(-10 * 3600));
    // A decimal comma is not read here, unlike in expense amounts, but the weight of the same
    // measure is kept.
    EXPECT_EQ(measures[0].height, std::nullopt);
    EXPECT_EQ(measures[0].weight, 20.0);
    EXPECT_EQ(measures[1].id, QStringLiteral("m1"));
    EXPECT_EQ(measures[1].height, 120.5);
    EXPECT_EQ(measures[1].weight, 22.4);
    // m1 and m4 share a date and keep the order in which they were stored.
    EXPECT_EQ(measures[2].id, QStringLiteral("m4"));
    EXPECT_EQ(measures[2].weight, std::nullopt);

    // These braces build an object, not an array, so there is no list of measures to read.
    EXPECT_TRUE(measuresOf(familyPerson({ { "measures", { { "id", "m1" } } } })).isEmpty());
}

TEST(Family, EmergencyLinesJoinLinesAndSkipEmptyValues)
{
    const Entity entity = familyPerson({ { "bloodType", "A+" }, { "allergies", "" },
        { "treatments", "Ventoline\r\nDoliprane\rSirop\nGouttes" }, { "doctor", "Dr Martin" } });
    // "\r\n" counts as one line break; taken as two, it would leave an empty item after Ventoline.
    // The empty allergies give no line at all.
    EXPECT_EQ(personEmergencyLines(entity),
        (QStringList { QStringLiteral("Groupe sanguin : A+"),
            QStringLiteral("Traitements : Ventoline, Doliprane, Sirop, Gouttes"),
            QStringLiteral("Médecin : Dr Martin") }));
}

TEST(Family, PeopleDatedFirstThenByTitleCaseCounting)
{
    RecordFixture fixture;
    fixture.add(QStringLiteral("person"), QStringLiteral("a"), { { "title", "zoé" } });
    fixture.add(QStringLiteral("person"), QStringLiteral("b"),
        { { "title", "Paul" }, { "born", "2010-01-01" } });
    fixture.add(QStringLiteral("person"), QStringLiteral("c"), { { "title", "Anne" } });
    fixture.add(QStringLiteral("person"), QStringLiteral("d"),
        { { "title", "Marc" }, { "born", "1980-06-30" } });
    fixture.add(QStringLiteral("person"), QStringLiteral("e"), { { "title", "Zoé" } });
    QStringList ids;
    for (const EntityPtr &entity : people(fixture))
        ids.append(entity->id());
    // Birth dates run from the oldest, 1980 before 2010, then undated people follow by title.
    // "Zoé" precedes "zoé", although it was added later, because upper case sorts before lower
    // case.
    EXPECT_EQ(ids,
        (QStringList { QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("e"), QStringLiteral("a") }));
}

TEST(Family, MembersWithoutPageUntilARecordStandsForThem)
{
    RecordFixture fixture;
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u2"), QStringLiteral("member"),
        QStringLiteral("Bruno Martin"));
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u3"), QStringLiteral("member"),
        QStringLiteral("Élise"));
    // Left out of the expected list: a reader, a member of another household, and below them a
    // member without a name.
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u4"), QStringLiteral("reader"),
        QStringLiteral("Denis"));
    fixture.addMembership(QStringLiteral("h2"), QStringLiteral("u5"), QStringLiteral("member"),
        QStringLiteral("Farid"));
    fixture.addMembership(QStringLiteral("h1"), QStringLiteral("u6"), QStringLiteral("member"));
    EXPECT_EQ(membersWithoutPage(fixture),
        (QList<MemberWithoutPage> { { QStringLiteral("Camille"), QStringLiteral("u1") },
            { QStringLiteral("Bruno"), QStringLiteral("u2") },
            { QStringLiteral("Élise"), QStringLiteral("u3") } }));

    // The account links this record to u2, though the first word of its title is not Bruno.
    fixture.add(QStringLiteral("person"), QStringLiteral("p1"),
        { { "title", "B. Martin" }, { "account", "u2" } });
    // Without an account, the first name decides: "elise" stands for "Élise", whatever the case
    // and accent.
    fixture.add(QStringLiteral("person"), QStringLiteral("p2"), { { "title", "elise Durand" } });
    EXPECT_EQ(membersWithoutPage(fixture),
        (QList<MemberWithoutPage> { { QStringLiteral("Camille"), QStringLiteral("u1") } }));
}

// The server makes a household's first membership when it accepts it: until then the user who
// created it is its one member, as its administrator.
TEST(Family, AHouseholdNotYetAcceptedListsItsCreator)
{
    struct Case {
        const char *name;
        const char *owner;
        // 0 stands for a household not yet accepted. At 3 the membership list is taken as it is,
        // even when empty.
        qint64 revision;
        bool member; // the user already has a membership there
        QStringList expected; // "userId role name" of each membership
    };
    for (const Case &c : {
             Case { "created here, not yet accepted", "u1", 0, false, { u"u1 admin Camille"_s } },
             Case { "already listed by the server", "u1", 0, true, { u"u1 member Camille"_s } },
             Case { "accepted without the user", "u1", 3, false, {} },
             Case { "another's household", "u2", 0, false, {} },
         }) {
        SCOPED_TRACE(c.name);
        RecordFixture fixture;
        fixture.add(Entity(u"h2"_s, u"household"_s, QString::fromLatin1(c.owner), std::nullopt,
            Json { { "title", "Chalet" } }, u"household"_s, c.revision));
        // An existing membership must stay alone: the user keeps the role member and is not listed
        // a second time as admin.
        if (c.member)
            fixture.addMembership(u"h2"_s, u"u1"_s, u"member"_s, u"Camille"_s);
        QStringList listed;
        for (const Json &membership : membershipsOf(fixture, u"h2"_s))
            listed.append(QStringList { dataText(membership, "userId"),
                dataText(membership, "role"), dataText(membership, "name") }
                              .join(u' '));
        EXPECT_EQ(listed, c.expected);
        // membersWithoutPage looks at the current household, so h2 must be selected first. No
        // person is recorded here, so each membership listed above counts as one member without a
        // page.
        fixture.setHousehold(u"h2"_s);
        EXPECT_EQ(membersWithoutPage(fixture).size(), c.expected.size());
    }
}

TEST(Family, MeasuresAreAddedAndRemovedThroughOneSave)
{
    RecordFixture fixture;
    const Json first { { "id", "m1" }, { "date", "2024-05-01" }, { "height", 120 } };
    const EntityPtr saved
        = fixture.add(QStringLiteral("person"), QStringLiteral("p1"), { { "title", "Léa" } });
    test::await(addMeasure(fixture, *saved, first));
    const Json second { { "id", "m2" }, { "date", "2024-06-01" }, { "weight", 23 } };
    // The record is looked up again because saved was obtained before any measure existed.
    test::await(addMeasure(fixture, *fixture.find(QStringLiteral("p1")), second));
    EXPECT_EQ(
        fixture.find(QStringLiteral("p1"))->data()["measures"], Json::array({ first, second }));

    // An unknown id leaves the list as it was and raises no error.
    test::await(removeMeasure(fixture, *fixture.find(QStringLiteral("p1")), QStringLiteral("m9")));
    EXPECT_EQ(
        fixture.find(QStringLiteral("p1"))->data()["measures"], Json::array({ first, second }));
    test::await(removeMeasure(fixture, *fixture.find(QStringLiteral("p1")), QStringLiteral("m1")));
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->data()["measures"], Json::array({ second }));

    // A height of 900 is refused with a FormatError, and the stored measures must stay unchanged.
    const Json wrong { { "id", "m3" }, { "date", "2024-06-01" }, { "height", 900 } };
    EXPECT_THROW(
        test::await(addMeasure(fixture, *fixture.find(QStringLiteral("p1")), wrong)), FormatError);
    EXPECT_EQ(fixture.find(QStringLiteral("p1"))->data()["measures"], Json::array({ second }));
    EXPECT_EQ(fixture.saved().size(), 4);
}

} // namespace
} // namespace toravel
