#include "data/orvo_controller.h"

#include "controller_fixture.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace toravel::test {
namespace {

class SearchTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        build();
        put(record("h1", "household", { { "title", "Four cuisine" } }));
        put(record("h2", "household", { { "title", "Autre foyer" } }));
    }

    QStringList found(const QString &query) const
    {
        QStringList ids;
        for (const EntityPtr &record : controller->search(query))
            ids.append(record->id());
        return ids;
    }

    // The records, but deleted ones and households, whose text built anew holds every word.
    QStringList holding(const QString &query) const
    {
        const QStringList words = searchWords(query);
        QStringList ids;
        for (const EntityPtr &record : controller->entities()) {
            if (!words.isEmpty() && !record->deleted() && record->kind() != u"household"_s
                && holdsEvery(searchableText(*controller, *record), words))
                ids.append(record->id());
        }
        ids.sort();
        return ids;
    }

    // Enough records for the texts to be built by workers.
    void putMany()
    {
        put(record("blue", "home", { { "title", "Maison bleue" } }));
        for (int i = 0; i < 300; ++i) {
            Json data { { "title", "Objet " + std::to_string(i) } };
            if (i % 2 == 0)
                data["homeId"] = "blue";
            if (i % 7 == 0)
                data["notes"] = "Pièce rare n°" + std::to_string(i);
            put(record(("r" + std::to_string(i)).c_str(), i % 3 == 0 ? "task" : "note", data));
        }
    }
    const std::vector<const char *> manyQueries
        = { "rare", "piece bleue", "objet 14", "maison rare" };

    // Each query finds, in any order, exactly the records whose text built anew holds it.
    void expectFoundAsTextsHold(const std::vector<const char *> &queries, const char *state)
    {
        SCOPED_TRACE(state);
        for (const char *query : queries) {
            SCOPED_TRACE(query);
            QStringList ids = found(QString::fromUtf8(query));
            ids.sort();
            EXPECT_EQ(ids, holding(QString::fromUtf8(query)));
        }
    }
};

TEST_F(SearchTest, RankingTable)
{
    // Put in an order that no ranking rule follows.
    put(record("notes", "home", { { "title", "Maison" }, { "notes", "Le four de la cuisine" } }));
    put(record("zeta", "circuit", { { "title", "Zéro" }, { "homeId", "notes" } }));
    put(record("oven", "circuit", { { "title", "Four cuisine" }, { "homeId", "notes" } }));
    put(record("z", "equipment", { { "title", "Zébulon" }, { "homeId", "notes" } }));
    put(record("small-a", "equipment", { { "title", "aspirateur" }, { "homeId", "notes" } }));
    put(record("e-acute", "equipment", { { "title", "écran" }, { "homeId", "notes" } }));
    put(record("capital-z", "equipment", { { "title", "Zodiac" }, { "homeId", "notes" } }));
    put(record("elsewhere", "note", { { "title", "CUISINE four" } }, "u1", "household", "h2"));
    put(record("gone", "note", { { "title", "Four cuisine" } }).copy({ .deleted = true }));
    put(record("hash", "document", { { "title", "Facture" }, { "sha256", "cafe1234" } }));
    put(record(
        "pos", "circuit", { { "title", "Module" }, { "homeId", "notes" }, { "position", 77 } }));
    read();

    struct Row {
        const char *query;
        QStringList ids;
    };
    const Row rows[] = {
        // Title matches first whatever the kind; then kinds in their order; households and
        // deleted records never.
        { "four cuisine", { u"oven"_s, u"elsewhere"_s, u"notes"_s } },
        // Accents and case folded, in the query and in the texts.
        { "CUISINÉ", { u"oven"_s, u"elsewhere"_s, u"notes"_s } },
        // Within a kind, raw titles by code unit: capital Z before small a, é after z.
        { "maison",
            { u"notes"_s, u"capital-z"_s, u"z"_s, u"small-a"_s, u"e-acute"_s, u"oven"_s, u"pos"_s,
                u"zeta"_s } },
        // Values under technical keys never match by themselves.
        { "cafe1234", {} },
        { "77", {} },
        { "", {} },
        { "   ", {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(found(QString::fromUtf8(row.query)), row.ids);
    }
}

TEST_F(SearchTest, DerivedWords)
{
    put(record("house", "home", { { "title", "Maison" } }));
    put(record("breaker", "circuit",
        { { "title", "Prises" }, { "homeId", "house" }, { "device", "breaker" }, { "rating", 16 },
            { "number", "Q3" }, { "spare", true } }));
    put(record("washer", "equipment",
        { { "title", "Lave-linge" }, { "homeId", "house" }, { "circuitId", "breaker" },
            { "supplies", { "manifold/o1" } } }));
    put(record("manifold", "plumbing",
        { { "title", "Nourrice" }, { "homeId", "house" }, { "point", "manifold" },
            { "water", "hot" }, { "outlets", { { { "id", "o1" }, { "label", "Buanderie" } } } } }));
    put(record("checked", "note", { { "title", "Assurance" }, { "status", "check" } }));
    read();

    EXPECT_EQ(found(u"disjoncteur"_s), (QStringList { u"washer"_s, u"breaker"_s }));
    EXPECT_EQ(found(u"q3 disjoncteur"_s), (QStringList { u"washer"_s, u"breaker"_s }));
    EXPECT_EQ(found(u"16 a réserve"_s), QStringList { u"breaker"_s });
    // A circuit collects the titles of what it feeds.
    EXPECT_EQ(found(u"lave-linge"_s), (QStringList { u"washer"_s, u"breaker"_s }));
    EXPECT_EQ(found(u"nourrice chaude"_s), (QStringList { u"washer"_s, u"manifold"_s }));
    EXPECT_EQ(found(u"buanderie plomberie"_s), QStringList { u"manifold"_s });
    EXPECT_EQ(found(u"à vérifier"_s), QStringList { u"checked"_s });
    EXPECT_TRUE(controller->searchable(find("washer")).contains(u"maison"_s));

    // A deleted breaker takes only its own words away from the appliance.
    put(find("breaker")->copy({ .deleted = true }));
    read();
    EXPECT_TRUE(found(u"disjoncteur"_s).isEmpty());
    EXPECT_EQ(found(u"lave-linge nourrice"_s), QStringList { u"washer"_s });
}

TEST_F(SearchTest, AtMostFiftyResults)
{
    for (int i = 0; i < 60; ++i) {
        const std::string id = "n" + std::to_string(i);
        put(record(id.c_str(), "note", { { "title", "Rappel " + std::to_string(100 + i) } }));
    }
    read();
    const QStringList ids = found(u"rappel"_s);
    ASSERT_EQ(ids.size(), 50);
    EXPECT_EQ(ids.front(), u"n0"_s);
    EXPECT_EQ(ids.back(), u"n49"_s);
}

TEST_F(SearchTest, HomeIsFollowedThroughAtMostFourLinks)
{
    put(record("house", "home", { { "title", "Maison" } }));
    put(record("l1", "equipment", { { "homeId", "house" } }));
    const char *chain[] = { "l1", "l2", "l3", "l4", "l5", "l6" };
    for (int i = 1; i < 6; ++i)
        put(record(chain[i], "task", { { "parentId", chain[i - 1] } }));
    read();
    EXPECT_EQ(controller->homeIdOf(*find("house")), u"house"_s);
    // l5 reaches l1 (which names its home) in four links; l6 would need five.
    EXPECT_EQ(controller->homeIdOf(*find("l5")), u"house"_s);
    EXPECT_FALSE(controller->homeIdOf(*find("l6")));

    // The first link whose record exists decides, even when it leads nowhere.
    put(record("stray", "task", { { "parentId", "l-none" }, { "vehicleId", "l1" } }));
    put(record("orphan", "note"));
    put(record("dead-end", "task", { { "parentId", "orphan" }, { "vehicleId", "l1" } }));
    read();
    EXPECT_EQ(controller->homeIdOf(*find("stray")), u"house"_s);
    EXPECT_FALSE(controller->homeIdOf(*find("dead-end")));
}

TEST_F(SearchTest, ASearchAfterASaveFindsTheNewText)
{
    put(record("a", "note", { { "title", "Ancien" } }));
    read();
    EXPECT_EQ(found(u"ancien"_s), QStringList { u"a"_s });
    await(controller->save(find("a")->copy({ .data = Json { { "title", "Nouveau" } } })));
    EXPECT_TRUE(found(u"ancien"_s).isEmpty());
    EXPECT_EQ(found(u"nouveau"_s), QStringList { u"a"_s });
}

// Texts are kept across reads and built while idle: whatever changed, each is the text built
// anew, and a search finds what a text built anew holds.
TEST_F(SearchTest, KeptAndIdleBuiltTextsAreTheTextsBuiltAnew)
{
    put(record("house", "home", { { "title", "Maison" } }));
    put(record("breaker", "circuit",
        { { "title", "Prises" }, { "homeId", "house" }, { "device", "breaker" },
            { "number", "Q3" } }));
    put(record("washer", "equipment",
        { { "title", "Lave-linge" }, { "homeId", "house" }, { "circuitId", "breaker" },
            { "supplies", { "manifold/o1" } } }));
    put(record("manifold", "plumbing", { { "title", "Nourrice" }, { "homeId", "house" } }));
    put(record("filter", "task", { { "title", "Filtre" }, { "parentId", "washer" } }));
    put(record("later", "task", { { "title", "Vidange" }, { "parentId", "boiler" } }));
    read();

    const auto sameAsAnew = [this] {
        for (const EntityPtr &record : controller->entities()) {
            SCOPED_TRACE(record->id().toStdString());
            EXPECT_EQ(controller->searchable(record), searchableText(*controller, *record));
        }
    };
    ASSERT_TRUE(waitUntil([this] { return controller->searchTextsBuilt(); }));
    sameAsAnew();

    struct Step {
        const char *what;
        Entity change;
        const char *query;
        QStringList ids;
    };
    const Step steps[] = {
        // The home's title is in the text of what hangs on it, however far.
        { "home renamed", record("house", "home", { { "title", "Villa" } }), "villa filtre",
            { u"filter"_s } },
        // A circuit holds the titles of what it feeds.
        { "appliance renamed",
            record("washer", "equipment",
                { { "title", "Sèche-linge" }, { "homeId", "house" }, { "circuitId", "breaker" },
                    { "supplies", { "manifold/o1" } } }),
            "seche-linge prises", { u"breaker"_s } },
        { "breaker renumbered",
            record("breaker", "circuit",
                { { "title", "Prises" }, { "homeId", "house" }, { "device", "breaker" },
                    { "number", "Q9" } }),
            "q9 disjoncteur", { u"washer"_s, u"breaker"_s } },
        { "supply deleted",
            record("manifold", "plumbing", { { "title", "Nourrice" }, { "homeId", "house" } })
                .copy({ .deleted = true }),
            "nourrice", {} },
        // A record appearing under an id named before gives its title.
        { "parent added", record("boiler", "equipment", { { "title", "Chaudière" } }),
            "vidange chaudiere", { u"later"_s } },
        { "appliance moved off the circuit",
            record("washer", "equipment", { { "title", "Sèche-linge" }, { "homeId", "house" } }),
            "seche-linge prises", {} },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        put(step.change);
        read();
        sameAsAnew();
        EXPECT_EQ(found(QString::fromUtf8(step.query)), step.ids);
    }
}

// A word may come only from a record named: a home reached directly or through a parent, a
// vehicle, a parent, a breaker's number, a supply's title or water, what a circuit feeds. Right
// after a read, once every text is built, and once the same records come back after an empty
// list, a search finds exactly the records whose text built anew holds every word.
TEST_F(SearchTest, FoundAreThoseWhoseTextBuiltAnewHoldsEveryWord)
{
    put(record("house", "home", { { "title", "Maison" } }));
    put(record("car", "vehicle", { { "title", "Garage bleu" }, { "homeId", "house" } }));
    put(record("breaker", "circuit",
        { { "title", "Prises" }, { "homeId", "house" }, { "device", "breaker" },
            { "number", "Q3" } }));
    put(record("spare", "circuit", { { "title", "Libre" }, { "number", "Q7" } }));
    put(record("washer", "equipment",
        { { "title", "Lave-linge" }, { "homeId", "house" }, { "circuitId", "breaker" },
            { "supplies", { "manifold/o1" } } }));
    put(record("dryer", "equipment", { { "title", "Séchoir" }, { "circuitId", "spare" } })
            .copy({ .deleted = true }));
    put(record("manifold", "plumbing",
        { { "title", "Nourrice" }, { "homeId", "house" }, { "water", "hot" } }));
    put(record("filter", "task", { { "title", "Filtre" }, { "parentId", "washer" } }));
    put(record("oil", "intervention", { { "title", "Vidange" }, { "vehicleId", "car" } }));
    put(record("far", "task", { { "title", "Joint" }, { "parentId", "filter" } }));
    read();

    const std::vector<const char *> queries
        = { "maison", "maison filtre", "garage", "garage vidange", "q3", "q7", "disjoncteur",
              "disjoncteur maison", "nourrice", "chaude", "lave-linge chaude", "lave-linge",
              "sechoir", "filtre joint", "e", "q", "prises q3 maison", "introuvable" };
    expectFoundAsTextsHold(queries, "right after the read");
    ASSERT_TRUE(waitUntil([this] { return controller->searchTextsBuilt(); }));
    expectFoundAsTextsHold(queries, "every text built");
    const QList<EntityPtr> records = controller->entities();
    controller->setEntities({});
    controller->setEntities(records);
    expectFoundAsTextsHold(queries, "the same records again");
    EXPECT_EQ(holding(u"maison"_s).size(), 8);
}

// Enough records for the texts to be built by workers: a search right after the read, and
// right after the same records come back as new objects, finds what the texts built anew hold.
TEST_F(SearchTest, ASearchBeforeManyTextsAreBuiltFindsWhatTheyHold)
{
    putMany();
    read();

    expectFoundAsTextsHold(manyQueries, "right after the read");
    QList<EntityPtr> copies;
    for (const EntityPtr &record : controller->entities())
        copies.append(Entity::share(record->copy()));
    controller->setEntities(std::move(copies));
    expectFoundAsTextsHold(manyQueries, "new objects");
    ASSERT_TRUE(waitUntil([this] { return controller->searchTextsBuilt(); }));
    expectFoundAsTextsHold(manyQueries, "every text built");
    EXPECT_EQ(holding(u"maison rare"_s).size(), 22);
}

// An opening leaves the texts unbuilt until its pending operations are read: they are all
// built once it is over, without a search asking for them.
TEST_F(SearchTest, AnOpeningBuildsEveryTextOnceItIsOver)
{
    putMany();
    await(controller->start());
    ASSERT_TRUE(waitUntil(
        [this] { return controller->operationsRead() && controller->searchTextsBuilt(); }));
    expectFoundAsTextsHold(manyQueries, "once the opening is over");
}

} // namespace
} // namespace toravel::test
