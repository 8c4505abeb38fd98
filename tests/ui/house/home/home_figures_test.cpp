#include "ui/house/home/home_figures.h"

#include "../house_fixture.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/todos.h"

#include <QCryptographicHash>

namespace toravel::house::test {
namespace {

class HomeFigures : public HouseTest {
protected:
    // Goes through titleText, so records are compared by the title shown for them and in list
    // order.
    QStringList titles(const QList<EntityPtr> &records) const
    {
        QStringList list;
        for (const EntityPtr &record : records)
            list.append(titleText(*record));
        return list;
    }

    // Saves a task that does not repeat. Title, homeId and repeat overwrite what data holds, but
    // done is filled in only when missing, so a caller can pass a finished task.
    EntityPtr task(const QString &homeId, const QString &title, Json data)
    {
        data["title"] = title.toStdString();
        data["homeId"] = homeId.toStdString();
        data["repeat"] = "none";
        if (!data.contains("done"))
            data["done"] = false;
        return saved(u"task"_s, std::move(data));
    }

    // Counted from the fixture's fixed date and not the machine's clock; a negative number lies in
    // the past.
    QString inDays(int days) const { return isoDate(fixedNow.date().addDays(days)); }

    // What the house page lists as to do in the home, read from the home's records alone;
    // the same rows as it takes them from the household's list the account keeps.
    QList<Todo> toDoHere(const QString &homeId) const
    {
        const QDateTime today = format::today(fixedNow);
        const QList<Todo> alone = todosHere(*controller, homeId, today);
        const QList<Todo> kept
            = todosHere(*controller, controller->keptTodos(today), homeId, today);
        // Flattens each to-do to its record id, title and date. The id keeps apart two records
        // that share a title, and the order of the list counts too.
        const auto rows = [](const QList<Todo> &list) {
            QStringList names;
            for (const Todo &todo : list)
                names.append(
                    todo.entity()->id() + u' ' + todo.title() + u' ' + isoDate(todo.date()));
            return names;
        };
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(rows(alone), rows(kept));
        return alone;
    }

    // A scanned paper with those facts.
    EntityPtr paper(Json data)
    {
        // The content is made from the facts, before the file's own fields are added, so papers
        // with different facts get different hashes.
        const QByteArray bytes = "%PDF-1.4 " + QByteArray::fromStdString(data.dump());
        data["name"] = "scan.pdf";
        data["mime"] = "application/pdf";
        data["size"] = bytes.size();
        data["sha256"]
            = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
        return saved(u"document"_s, std::move(data));
    }
};

TEST_F(HomeFigures, ThePanelCardCountsEveryModuleOfTheHome)
{
    EXPECT_EQ(panelSubtitle(*controller, mainHome()->id()), u"17 modules · 1 à vérifier"_s);
    EXPECT_EQ(panelSubtitle(*controller, countryHome()->id()), u"Pas encore décrit"_s);

    // Modules count placed or not; the panel count shows from two panels on.
    const QString home = newHome(u"Atelier"_s)->id();
    // Twelve breakers, of which n = 0 and n = 1 have the status check: hence 12 modules and 2 to
    // check.
    for (int n = 0; n < 12; ++n) {
        saved(u"circuit"_s,
            Json { { "title", u"Circuit %1"_s.arg(n).toStdString() },
                { "homeId", home.toStdString() }, { "device", "breaker" },
                { "status", n < 2 ? "check" : "ok" } });
    }
    EXPECT_EQ(panelSubtitle(*controller, home), u"Pas encore décrit"_s) << "no panel yet";
    // The circuits name only the home and no panel, yet one panel record is enough for all twelve
    // to be counted.
    saved(u"panel"_s, Json { { "title", "Tableau" }, { "homeId", home.toStdString() } });
    EXPECT_EQ(panelSubtitle(*controller, home), u"12 modules · 2 à vérifier"_s);
    saved(u"panel"_s, Json { { "title", "Garage" }, { "homeId", home.toStdString() } });
    EXPECT_EQ(panelSubtitle(*controller, home), u"12 modules · 2 tableaux · 2 à vérifier"_s);
}

TEST_F(HomeFigures, CountsTakeThePluralWhateverTheNumberButTheLog)
{
    struct Case {
        QString shown;
        QString expected;
    };
    // Zero has a wording of its own in each function. At one, plumbing, garden and reminders keep
    // the plural, while the log goes from 1 intervention to 2 interventions.
    const Case cases[] {
        { plumbingSubtitle(0), u"Pas encore renseignée"_s },
        { plumbingSubtitle(1), u"1 points repérés"_s },
        { equipmentSubtitle(0), u"Appareils, références, garanties"_s },
        { equipmentSubtitle(6), u"6 équipements"_s },
        { gardenSubtitle(0), u"Plantes et calendrier d’entretien"_s },
        { gardenSubtitle(1), u"1 plantes"_s },
        { remindersSubtitle(0), u"Aucun rappel"_s },
        { remindersSubtitle(1), u"1 rappels en cours"_s },
        { logSubtitle(0), u"Ce qui a été fait : ramonage, révision de la chaudière…"_s },
        { logSubtitle(1), u"1 intervention"_s },
        { logSubtitle(2), u"2 interventions"_s },
        { documentsSubtitle(0), u"Plans, factures, notices, diagnostics"_s },
        { documentsSubtitle(3), u"3 documents"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST_F(HomeFigures, WhatIsToDoHereKeepsTheHomesTasksOfTheNextFourteenDays)
{
    const QString home = newHome(u"Atelier"_s)->id();
    const QString other = newHome(u"Chalet"_s)->id();
    // The last day is included: day 14 is listed and day 15 is not. The task three days late is
    // listed as well, and first.
    task(home, u"Dans 14 jours"_s, Json { { "date", inDays(14).toStdString() } });
    task(home, u"Dans 15 jours"_s, Json { { "date", inDays(15).toStdString() } });
    task(home, u"En retard"_s, Json { { "date", inDays(-3).toStdString() } });
    task(home, u"Déjà fait"_s, Json { { "date", inDays(1).toStdString() }, { "done", true } });
    task(other, u"Ailleurs"_s, Json { { "date", inDays(1).toStdString() } });
    QStringList here;
    for (const Todo &todo : toDoHere(home))
        here.append(todo.title());
    EXPECT_EQ(here, QStringList({ u"En retard"_s, u"Dans 14 jours"_s }));

    // Never more than five, in the to-do list's order.
    for (int day = 0; day < 6; ++day)
        task(home, u"Jour %1"_s.arg(day), Json { { "date", inDays(day).toStdString() } });
    // Eight tasks qualify by now: the late one, the one in fourteen days and those of days 0 to 5.
    // listedTodos cuts the list.
    EXPECT_EQ(toDoHere(home).size(), listedTodos);
}

// Read from the home's records alone, the to-dos are still the household's list kept to the
// home: a paper of the home renewed by one filed elsewhere is no longer to do, an appliance
// serviced lately is not due.
TEST_F(HomeFigures, WhatIsToDoHereIsTheHouseholdsListKeptToTheHome)
{
    const QString home = newHome(u"Atelier"_s)->id();
    const std::string id = home.toStdString();
    task(home, u"Purger les radiateurs"_s, Json { { "date", inDays(3).toStdString() } });
    task(newHome(u"Chalet"_s)->id(), u"Ailleurs"_s, Json { { "date", inDays(1).toStdString() } });
    const EntityPtr oven = saved(u"equipment"_s,
        Json { { "title", "Four" }, { "homeId", id }, { "warranty", inDays(10).toStdString() } });
    // The care is put in the fixed date's own month, so it is due whatever that date is.
    const EntityPtr rose = saved(u"plant"_s,
        Json { { "title", "Rosier" }, { "homeId", id },
            { "care", Json { { "prune", Json::array({ fixedNow.date().month() }) } } } });
    const EntityPtr insurance = paper(Json { { "title", "Assurance habitation" }, { "homeId", id },
        { "expires", inDays(12).toStdString() } });
    const EntityPtr lease = paper(Json { { "title", "Bail" }, { "homeId", id },
        { "holder", "Julie" }, { "expires", inDays(20).toStdString() } });
    // Same title and holder as the lease above, a later expiry (400 days against 20) and no
    // homeId. Reading the home's records alone must still take this paper into account, or the old
    // lease would be listed.
    paper(Json {
        { "title", "Bail" }, { "holder", "Julie" }, { "expires", inDays(400).toStdString() } });
    // Both appliances were bought 800 days ago and want a yearly service, so each is due unless an
    // intervention says otherwise. Only the pump gets one, dated 20 days ago.
    const auto appliance = [&](const char *title) {
        return saved(u"equipment"_s,
            Json { { "title", title }, { "homeId", id }, { "annualService", true },
                { "purchased", inDays(-800).toStdString() } });
    };
    const EntityPtr boiler = appliance("Chaudière");
    const EntityPtr pump = appliance("Pompe");
    saved(u"intervention"_s,
        Json { { "title", "Entretien annuel" }, { "parentId", pump->id().toStdString() },
            { "date", inDays(-20).toStdString() } });

    // The id goes into the text so that filter() can find a record's row below.
    const auto named = [](const QList<Todo> &list) {
        QStringList names;
        for (const Todo &todo : list)
            names.append(todo.entity()->id() + u' ' + todo.title());
        return names;
    };
    // The expected list, reached by another way: all the to-dos of the household, less those whose
    // record belongs to another home.
    QList<Todo> household = todos(*controller, format::today(fixedNow));
    household.removeIf(
        [&](const Todo &todo) { return homeIdOf(*controller, *todo.entity()) != home; });
    const QStringList here = named(toDoHere(home));
    EXPECT_EQ(here, named(household));
    // Exactly one row for each, so a record listed twice fails as well as one left out.
    for (const EntityPtr &due : { oven, rose, insurance, boiler })
        EXPECT_TRUE(here.filter(due->id()).size() == 1) << due->text("title").toStdString();
    EXPECT_TRUE(here.filter(lease->id()).isEmpty()) << "renewed by the paper filed elsewhere";
    EXPECT_TRUE(here.filter(pump->id()).isEmpty()) << "serviced 20 days ago";
    // The radiators, the oven, the rose, the insurance and the boiler. They just fill the five
    // places of the list: one more due record here would be cut off, and the comparison with the
    // household would fail.
    EXPECT_EQ(here.size(), 5);
}

TEST_F(HomeFigures, RemindersLeaveTheDoneTasksOutAndComeByDate)
{
    const QString home = newHome(u"Atelier"_s)->id();
    // The later date is saved first, so the order cannot come from the order of saving. Thirty
    // days ahead is still listed: the fourteen-day limit of the to-dos does not apply to
    // reminders.
    task(home, u"Plus tard"_s, Json { { "date", inDays(30).toStdString() } });
    task(home, u"Fait"_s, Json { { "date", inDays(1).toStdString() }, { "done", true } });
    task(home, u"Bientôt"_s, Json { { "date", inDays(2).toStdString() } });
    EXPECT_EQ(
        titles(openReminders(*controller, home)), QStringList({ u"Bientôt"_s, u"Plus tard"_s }));
    EXPECT_EQ(remindersSubtitle(openReminders(*controller, home).size()), u"2 rappels en cours"_s);
}

TEST_F(HomeFigures, TheSampleHomesAppliancesWaterAndLog)
{
    const QString home = mainHome()->id();
    const QList<EntityPtr> appliances = appliancesByTitle(*controller, home);
    EXPECT_EQ(equipmentSubtitle(appliances.size()), u"6 équipements"_s)
        << "the water heater point counts as an appliance";
    // first() must not be asked for more entries than the list holds; the six appliances cover the
    // four listed.
    EXPECT_EQ(titles(appliances.first(listedAppliances)),
        QStringList(
            { u"Chaudière gaz"_s, u"Chauffe-eau"_s, u"Four encastrable"_s, u"Lave-linge"_s }));
    EXPECT_EQ(titles(mainValves(*controller, home)), QStringList { u"Vanne générale"_s });
    QStringList manifolds;
    for (const EntityPtr &manifold : manifoldsOf(*controller, home))
        manifolds.append(manifoldLine(*manifold));
    EXPECT_EQ(manifolds,
        QStringList({ u"6 départs · Cave, à droite de la vanne générale"_s,
            u"3 départs · Cellier, au-dessus du chauffe-eau"_s }));
}

TEST_F(HomeFigures, ALogLineSaysWhenWhereHowMuchAndTheOperationsTheTitleLeavesOut)
{
    // Builds the record in memory from JSON text. logLine needs nothing but the entity, so nothing
    // is saved.
    const auto intervention = [](const char *data) {
        return Entity(
            u"i"_s, u"intervention"_s, u"u1"_s, u"h1"_s, Json::parse(data), u"household"_s);
    };
    // Date, garage and amount share one line and the operations follow on a second. The title
    // "Vidange et filtres" does not hide the operation Vidange, whereas in the next case a title
    // of exactly Vidange does.
    EXPECT_EQ(logLine(intervention(R"({"title": "Vidange et filtres", "date": "2025-11-14",
        "garage": "Garage du Centre", "amount": "140",
        "items": [{"id": "a", "label": "Vidange"}, {"id": "b", "label": "Filtre à air"}]})")),
        u"14 nov. 2025 · Garage du Centre · "_s + format::amount(u"140"_s)
            + u"\nVidange, Filtre à air"_s);
    EXPECT_EQ(logLine(intervention(R"({"title": "Vidange", "date": "vers 2020",
        "items": [{"id": "a", "label": "Vidange"}]})")),
        u"vers 2020"_s)
        << "a date that is not one stays as typed; the title names the operation";
    // With no date, place, amount or operation the line is empty, without a stray separator.
    EXPECT_EQ(logLine(intervention(R"({"title": "Ramonage"})")), QString());
}

} // namespace
} // namespace toravel::house::test
