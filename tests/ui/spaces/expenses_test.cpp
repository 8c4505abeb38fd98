/*
 * Checks how expenses are added up and shown, first on hand-made lists passed to the totalling
 * functions, then on the card and the page over the fixture's records. Card tests build the card
 * themselves and must call refresh() before reading it; page tests push a route on the workspace
 * and read back whatever page is then on top. Some expected figures are written out and so depend
 * on the fixture's records and on its current year, 2025. Others are computed again from the
 * controller's expenses.
 */
#include "support/person.h"
#include "ui/spaces/expenses_card.h"
#include "ui/spaces/expenses_page.h"

#include "spaces_fixture.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/month_bars.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QTest>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

using namespace expenses_view;

// Builds an entity in memory only; nothing is saved through a controller. Owner fields are fixed,
// so two records differ by id, kind and title alone.
EntityPtr record(const char *id, const char *kind, const char *title)
{
    return Entity::share(Entity(QString::fromLatin1(id), QString::fromLatin1(kind), u"u"_s, u"h"_s,
        Json { { "title", title } }, u"household"_s));
}

// The date must be ISO, since another form gives an invalid date. The time is the start of that
// day, and a null place stands for an expense tied to no place.
Expense spent(const char *date, double amount, ExpenseKind kind, EntityPtr place)
{
    // One source record is shared by all expenses made here, so they are told apart by date,
    // amount, kind and place, not by where they come from.
    static const EntityPtr source = record("i", "intervention", "Entretien");
    return { source, QDate::fromString(QString::fromLatin1(date), Qt::ISODate).startOfDay(), amount,
        kind, std::move(place) };
}

TEST(Euros, WholeAmountsWithoutDecimals)
{
    // The separator is read from the locale because the character used for French depends on the
    // locale data Qt carries.
    const QString grouped = QLocale(QLocale::French).groupSeparator();
    EXPECT_EQ(euros(140), u"140 €"_s);
    // As soon as there are cents, two digits are written: 189.9 gives 189,90 and not 189,9.
    EXPECT_EQ(euros(189.9), u"189,90 €"_s);
    EXPECT_EQ(euros(0), u"0 €"_s);
    EXPECT_EQ(euros(1512.5), u"1"_s + grouped + u"512,50 €"_s);
}

TEST(ExpenseYears, TheNewestYearFirstThenThePickedOne)
{
    // Both homes carry the same title under different ids, to show that places are grouped by
    // title.
    const EntityPtr home = record("h1", "home", "Maison");
    const EntityPtr twin = record("h2", "home", "Maison");
    const EntityPtr car = record("v", "vehicle", "Clio");
    const QList<Expense> all { spent("2025-03-02", 100, ExpenseKind::upkeep, car),
        spent("2025-03-01", 40, ExpenseKind::works, home),
        spent("2025-01-10", 70, ExpenseKind::works, twin),
        spent("2025-01-09", 15, ExpenseKind::care, nullptr),
        spent("2024-12-31", 60, ExpenseKind::upkeep, car) };
    // With no year picked, the newest year that has expenses wins over the current year given as
    // 2026. Its total is 100 + 40 + 70 + 15 = 225; the 60 of December 2024 stays out.
    const ExpenseYear shown = yearOf(all, std::nullopt, 2026, true);
    EXPECT_EQ(shown.years, (QList<int> { 2025, 2024 }));
    EXPECT_EQ(shown.year, 2025);
    EXPECT_EQ(shown.expenses.size(), 4);
    EXPECT_DOUBLE_EQ(shown.total, 225);
    // Months count from 0: January holds 70 + 15 = 85 and March, at index 2, holds 100 + 40 = 140.
    EXPECT_DOUBLE_EQ(shown.months[0], 85);
    EXPECT_DOUBLE_EQ(shown.months[2], 140);
    EXPECT_DOUBLE_EQ(shown.months[11], 0);
    ASSERT_EQ(shown.kinds.size(), 3);
    // Works add up to 40 + 70 = 110, the largest sum, yet come second: kinds are not ordered by
    // amount.
    EXPECT_EQ(shown.kinds[1], qMakePair(ExpenseKind::works, 110.0));
    // Two homes of one title add up; the expense of no place has its own line.
    EXPECT_EQ(shown.places,
        (QList<QPair<QString, double>> {
            { u"Maison"_s, 110 }, { u"Clio"_s, 100 }, { u"Sans lieu"_s, 15 } }));

    // The last argument asks for the split by place; with false the list of places stays empty.
    const ExpenseYear older = yearOf(all, 2024, 2026, false);
    EXPECT_EQ(older.year, 2024);
    EXPECT_DOUBLE_EQ(older.months[11], 60);
    EXPECT_TRUE(older.places.isEmpty());
    // Nothing spent: the current year, empty.
    const ExpenseYear none = yearOf({}, std::nullopt, 2026, true);
    // Without expenses there is no newest year, so the current year is used, still with twelve
    // months for the chart.
    EXPECT_EQ(none.year, 2026);
    EXPECT_EQ(none.months, QList<double>(12, 0.0));
}

class ExpensesTest : public SpacesScreens {
protected:
    // An empty place id opens the whole household's page. page() is read twice on purpose: first
    // as the page to push from, then, once events are processed, as the page that was pushed. The
    // result is null if another type of page is on top, so callers assert it.
    ExpensesPage *openPage(std::optional<QString> placeId)
    {
        workspace->push(page(), Route::expenses(placeId));
        QApplication::processEvents();
        return qobject_cast<ExpensesPage *>(page());
    }
    // Gives an empty string when the card has no subtitle label.
    static QString subtitleOf(QWidget *card)
    {
        auto *label = card->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s);
        return label ? label->text() : QString();
    }
};

TEST_F(ExpensesTest, TheCardOfAVehicleSumsItsYearAndTwelveMonths)
{
    const EntityPtr car = titled(u"Peugeot 308"_s);
    ExpensesCard card(context(), car->id());
    card.refresh();
    // 189,90 € in April 2025, 512 € in November 2024.
    EXPECT_EQ(subtitleOf(&card), u"189,90 € en 2025 · 701,90 € sur 12 mois"_s);
    ASSERT_TRUE(card.bars());
    EXPECT_EQ(card.bars()->data().values.size(), 12);
    EXPECT_DOUBLE_EQ(card.bars()->data().values.back(), 0);
    // The twelve months end with the current one at index 11. April 2025 at index 9 makes that
    // June 2025, so the window starts in July 2024 and takes in November: 189.90 + 512 = 701.90.
    EXPECT_DOUBLE_EQ(card.bars()->data().values[9], 189.9);
    EXPECT_EQ(card.bars()->data().height, 90);
    ASSERT_TRUE(card.card()->linkLabel());
    EXPECT_EQ(card.card()->linkLabel()->text(), u"Détail"_s);
    // The card has no parent, so it is sized and shown as a window of its own before its header is
    // clicked. The page still opens in the workspace.
    card.resize(480, card.sizeHint().height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    person::click(card.card()->header());
    QApplication::processEvents();
    auto *opened = qobject_cast<ExpensesPage *>(page());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->bar()->title(), u"Dépenses · Peugeot 308"_s);
}

// The household's card, kept from one save to the next, says what a card built afresh says
// after each kind of change, spending or not.
TEST_F(ExpensesTest, TheHouseholdCardFollowsEachChangeAsACardBuiltAfresh)
{
    ExpensesCard kept(context(), std::nullopt);
    kept.refresh();
    const std::string car = titled(u"Peugeot 308"_s)->id().toStdString();
    const std::string home = controller->list(u"home"_s).constFirst()->id().toStdString();
    EntityPtr repair;
    EntityPtr project;
    // Saves a copy with one key replaced, then returns the record as the controller now holds it,
    // so that the next change starts from the saved state.
    const auto changeOf = [&](EntityPtr record, const char *key, const char *value) {
        Json data = record->data();
        data[key] = value;
        await(controller->save(record->copy({ .data = std::move(data) })));
        return controller->find(record->id());
    };
    // The order matters: later steps edit or remove the repair and the project that earlier steps
    // stored in the variables above.
    const std::vector<std::pair<const char *, std::function<void()>>> changes {
        { "a repair paid this year",
            [&] {
                repair = saved(u"intervention"_s,
                    Json { { "title", "Pneus" }, { "vehicleId", car }, { "date", "2025-06-02" },
                        { "amount", "80" } });
            } },
        { "its amount corrected", [&] { repair = changeOf(repair, "amount", "95.5"); } },
        { "its date moved to another month",
            [&] { repair = changeOf(repair, "date", "2025-03-14"); } },
        { "a project finished with its cost",
            [&] {
                project = saved(u"project"_s,
                    Json { { "title", "Terrasse" }, { "homeId", home }, { "stage", "done" },
                        { "finished", "2025-05-20" }, { "cost", "1200" } });
            } },
        { "the project reopened", [&] { project = changeOf(project, "stage", "ongoing"); } },
        { "a task saved, nothing spent",
            [&] {
                saved(u"task"_s, Json { { "title", "Appeler" }, { "date", "2025-07-11" } });
            } },
        { "the repair deleted", [&] { await(controller->remove(*repair)); } },
    };
    for (const auto &[name, change] : changes) {
        change();
        kept.refresh();
        // Built after the change, this card has no earlier state to carry over, which makes it the
        // reference for the kept one.
        ExpensesCard fresh(context(), std::nullopt);
        fresh.refresh();
        EXPECT_EQ(subtitleOf(&kept), subtitleOf(&fresh)) << name;
        // Only the presence of bars is compared, as each card owns its own. It must hold before
        // the values are read through both pointers.
        ASSERT_EQ(bool(kept.bars()), bool(fresh.bars())) << name;
        if (fresh.bars()) {
            // Moving the repair from June to March 2025 leaves the year and the twelve-month
            // window unchanged as sums; only the bars tell, from index 11 to index 8.
            EXPECT_EQ(kept.bars()->data().values, fresh.bars()->data().values) << name;
        }
    }
}

TEST_F(ExpensesTest, NothingSpentShowsTheHintAndAnEmptyYear)
{
    const EntityPtr bike = titled(u"Honda CB500"_s);
    ExpensesCard card(context(), bike->id());
    card.refresh();
    EXPECT_EQ(subtitleOf(&card),
        u"Les montants du carnet d’entretien et des travaux terminés s’additionnent ici."_s);
    EXPECT_FALSE(card.bars());
    EXPECT_FALSE(card.card()->linkLabel());

    ExpensesPage *shown = openPage(bike->id());
    ASSERT_TRUE(shown);
    // The page opens even with nothing to list, on the current year.
    EXPECT_EQ(shown->shownYear(), 2025);
    EXPECT_EQ(shown->findChild<QLabel *>(u"yearTotal"_s)->text(), u"0 €"_s);
    EXPECT_EQ(shown->findChild<QLabel *>(u"expenseCount"_s)->text(), u"0 dépenses"_s);
    EXPECT_FALSE(shown->findChild<QWidget *>(u"splitCard"_s));
    EXPECT_FALSE(shown->yearChips());
    EXPECT_EQ(shown->bars()->data().values, QList<double>(12, 0.0));
}

TEST_F(ExpensesTest, OldExpensesOnlyStillOfferTheDetail)
{
    const EntityPtr vehicle
        = saved(u"vehicle"_s, Json { { "title", "Kangoo" }, { "type", "Utilitaire" } });
    saved(u"intervention"_s,
        Json { { "title", "Vidange" }, { "vehicleId", vehicle->id().toStdString() },
            { "date", "2023-02-01" }, { "amount", "90" } });
    ExpensesCard card(context(), vehicle->id());
    card.refresh();
    // February 2023 lies outside both the year and the twelve months, so both sums are zero and no
    // bars are drawn. The link remains, as there is an older year to look at, and the sums replace
    // the hint shown when nothing was ever spent.
    EXPECT_EQ(subtitleOf(&card), u"0 € en 2025 · 0 € sur 12 mois"_s);
    EXPECT_FALSE(card.bars());
    EXPECT_TRUE(card.card()->linkLabel());
}

TEST_F(ExpensesTest, TheHouseholdPageByYearKindAndPlace)
{
    ExpensesPage *shown = openPage({});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->bar()->title(), u"Dépenses du foyer"_s);
    ASSERT_TRUE(shown->yearChips());
    // Expected values come from the same functions the first tests check, so this test follows the
    // fixture's records instead of repeating their sums.
    const QList<Expense> all = expenses(*controller);
    const ExpenseYear newest = yearOf(all, std::nullopt, 2025, true);
    EXPECT_EQ(shown->shownYear(), newest.years.front());
    EXPECT_EQ(shown->yearChips()->chip(0)->text(), QString::number(newest.years.front()));
    EXPECT_EQ(shown->yearChips()->current(), 0);
    // The household's page names the place of each expense and splits by place.
    const auto tiles = shown->findChildren<ItemTile *>(u"expenseTile"_s);
    ASSERT_EQ(tiles.size(), newest.expenses.size());
    EXPECT_EQ(shown->findChildren<ShareBar *>(u"placeShare"_s).size(), newest.places.size());

    person::click(shown->yearChips()->chip(1));
    // The page is given time to switch year before its tiles, bars and total are read.
    ASSERT_TRUE(waitUntil([&] { return shown->shownYear() == newest.years.at(1); }));
    const ExpenseYear older = yearOf(all, newest.years.at(1), 2025, true);
    EXPECT_EQ(shown->findChildren<ItemTile *>(u"expenseTile"_s).size(), older.expenses.size());
    EXPECT_EQ(shown->bars()->data().values, older.months);
    EXPECT_EQ(shown->findChild<QLabel *>(u"yearTotal"_s)->text(), euros(older.total));

    // A vehicle's page names no place and does not split by place.
    ExpensesPage *car = openPage(titled(u"Peugeot 308"_s)->id());
    ASSERT_TRUE(car);
    EXPECT_TRUE(car->findChildren<ShareBar *>(u"placeShare"_s).isEmpty());
    const auto carTiles = car->findChildren<ItemTile *>(u"expenseTile"_s);
    // This vehicle also has an expense in November 2024, but the page shows one year at a time, so
    // 2025 holds a single tile.
    ASSERT_EQ(carTiles.size(), 1);
    EXPECT_EQ(carTiles.front()->subtitle(), u"18 avr. 2025 · Entretien"_s);
    EXPECT_EQ(car->findChild<QLabel *>(u"expenseCount"_s)->text(), u"1 dépense"_s);
    // One kind from one vehicle: nothing to split.
    EXPECT_FALSE(car->findChild<QWidget *>(u"splitCard"_s));
}

TEST_F(ExpensesTest, Screenshots)
{
    // The page is opened again for each look. A failed assertion leaves only the lambda, before
    // the shot is taken.
    inEveryLook([&](bool dark) {
        ExpensesPage *shown = openPage({});
        ASSERT_TRUE(shown);
        shoot(u"expenses-page"_s, dark);
    });
}

} // namespace
} // namespace toravel::records::test
