/*
 * Checks the equipment page of a house through the rows, hint and sheet that a person would meet.
 * Records are saved for the home made in SetUp, the page is pushed on the workspace, and the tests
 * read back headings, titles, marks, heights and the hint. What is saved before the page opens is
 * there after the first refresh; what is saved while it is open arrives later, so those tests wait
 * for it. The warranty rule and the subtitle are also called directly, on records and without a
 * page.
 */
#include "ui/house/equipment/equipment_page.h"

#include "../house_fixture.h"
#include "ui/components/controls.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/house/equipment/appliances.h"
#include "ui/house/equipment/equipment_list.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace toravel::house::test {
namespace {

class EquipmentPageTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        home = newHome(u"Maison du test"_s)->id();
    }

    // The title and the home are written over whatever data holds, so a caller passes the other
    // fields and cannot file an appliance under another home by mistake.
    EntityPtr appliance(const QString &title, Json data = Json::object())
    {
        data["title"] = title.toStdString();
        data["homeId"] = home.toStdString();
        return saved(u"equipment"_s, std::move(data));
    }

    EquipmentPage *openPage()
    {
        auto *page = new EquipmentPage(context(), home);
        workspace->push(nullptr, page);
        // The events run first and the refresh is then forced, so the caller can read the rows at
        // once instead of waiting for them.
        QApplication::processEvents();
        page->ensureRefreshed();
        return page;
    }

    static QStringList headings(EquipmentPage *page)
    {
        QStringList texts;
        // The model mixes two sorts of rows: one without a record is a heading, and one with a
        // record is an appliance.
        for (const HeadedRow &row : page->list()->rowsModel()->rows()) {
            if (!row.record)
                texts.append(row.heading);
        }
        return texts;
    }

    // The model's index of each appliance shown, in order.
    static QList<QModelIndex> rows(EquipmentPage *page)
    {
        // These indexes are not persistent: they hold until the model changes, so the tests call
        // this again after a save or a search rather than keep the list.
        QList<QModelIndex> shown;
        const HeadedRecordsModel *model = page->list()->rowsModel();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->rows().at(i).record)
                shown.append(model->index(i));
        }
        return shown;
    }

    static QStringList titles(EquipmentPage *page)
    {
        QStringList texts;
        for (const QModelIndex &index : rows(page))
            texts.append(index.data().toString());
        return texts;
    }

    static QString hint(EquipmentPage *page)
    {
        auto *found = page->findChild<QWidget *>(u"equipmentHint"_s);
        // No hint widget gives an empty string, so a test that expects an empty hint passes
        // whether the widget is absent or its text is blank.
        if (!found)
            return {};
        return found->findChild<QLabel *>()->text();
    }

    // Types into the search field and waits for the list to follow.
    static void search(EquipmentPage *page, const QString &text)
    {
        toravel::test::person::retype(page->search()->edit(), text);
        // The typed text has to reach the page before the refresh is forced, or the list would
        // still answer the previous search.
        QApplication::processEvents();
        page->ensureRefreshed();
    }

    QString home;
};

TEST_F(EquipmentPageTest, AWarrantyIsFlaggedFromItsLastDayBackToSixtyDaysBefore)
{
    // The fixed clock of the fixture stands for today, so the limits below fall on the same days
    // at each run.
    const QDate today = fixedNow.date();
    struct Case {
        const char *name;
        QString warranty;
        bool flagged;
    };
    // The flag covers sixty days counting the last one: 0 to 59 days ahead are flagged, 60 is
    // already too far, and a date gone by is not. A text that is no date counts as no warranty to
    // watch.
    const Case cases[] = {
        { "ends today", isoDate(today), true },
        { "ends in 59 days", isoDate(today.addDays(59)), true },
        { "ends in 60 days", isoDate(today.addDays(60)), false },
        { "ended yesterday", isoDate(today.addDays(-1)), false },
        { "not a date", u"deux ans"_s, false },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Built in memory and never saved: the rule needs the record and a date, nothing from the
        // controller.
        const Entity made = Entity::create(u"equipment"_s, u"u"_s,
            Json { { "title", "Four" }, { "warranty", row.warranty.toStdString() } });
        EXPECT_EQ(equipment::warrantyEndsSoon(made, today), row.flagged);
    }

    // On the page: the pill of the row, in the warning style.
    appliance(u"Lave-linge"_s, Json { { "warranty", isoDate(today.addDays(20)).toStdString() } });
    appliance(u"Four"_s, Json { { "warranty", isoDate(today.addDays(200)).toStdString() } });
    EquipmentPage *page = openPage();
    const QList<QModelIndex> shown = rows(page);
    // The count is asserted because the lines after it read both positions.
    ASSERT_EQ(shown.size(), 2);
    // Neither appliance has a location, so they share a group and are sorted by title: Four, with
    // 200 days left, comes before Lave-linge, with 20, though it was saved after it.
    EXPECT_EQ(shown.at(0).data().toString(), u"Four"_s);
    EXPECT_FALSE(shown.at(0).data(HeadedRecordsModel::MarkRole).toBool());
    EXPECT_TRUE(shown.at(1).data(HeadedRecordsModel::MarkRole).toBool());
}

TEST_F(EquipmentPageTest, AppliancesAreGroupedByRoomInPlainCharacterOrder)
{
    appliance(u"Réfrigérateur"_s, Json { { "location", "Cuisine" } });
    appliance(u"Four"_s, Json { { "location", "Cuisine" } });
    appliance(u"Aspirateur"_s);
    // Written otherwise, the same room makes a group of its own, after the capitals.
    appliance(u"Bouilloire"_s, Json { { "location", "cuisine" } });
    appliance(u"Sèche-linge"_s, Json { { "location", "Buanderie" } });
    EquipmentPage *page = openPage();
    // Headings compare by character code, where capitals come before small letters: "Cuisine" then
    // "cuisine", and not one merged group. An appliance without a location goes under "Autres".
    EXPECT_EQ(
        headings(page), QStringList({ u"Autres"_s, u"Buanderie"_s, u"Cuisine"_s, u"cuisine"_s }));
    // Titles follow the order of the groups, then their own order within a group: Four before
    // Réfrigérateur under "Cuisine", although saved after it.
    EXPECT_EQ(titles(page),
        QStringList(
            { u"Aspirateur"_s, u"Sèche-linge"_s, u"Four"_s, u"Réfrigérateur"_s, u"Bouilloire"_s }));
    // The plumbing points that are appliances come too; other points do not.
    saved(u"plumbing"_s,
        Json { { "title", "Ballon" }, { "point", "water_heater" }, { "homeId", home.toStdString() },
            { "location", "Cellier" } });
    saved(u"plumbing"_s,
        Json { { "title", "Robinet" }, { "point", "valve" }, { "homeId", home.toStdString() } });
    // The two points are saved with the page already open, so the test waits for the room that the
    // water heater alone brings.
    ASSERT_TRUE(waitUntil([&] { return headings(page).contains(u"Cellier"_s); }));
    // Five appliances and the water heater make six; the valve is not counted.
    EXPECT_EQ(titles(page).size(), 6);
}

TEST_F(EquipmentPageTest, TheSubtitleSaysWhatFeedsTheApplianceAndSkipsWhatIsGone)
{
    // An outlet has an id of its own within its manifold. An appliance names its supply by the
    // manifold's id, a slash and the outlet's id.
    const Json cold { { "id", "o1" }, { "label", "Lave-linge" } };
    const EntityPtr manifold = saved(u"plumbing"_s,
        Json { { "title", "Nourrice eau froide" }, { "point", "manifold" }, { "water", "cold" },
            { "homeId", home.toStdString() }, { "outlets", Json::array({ cold }) } });
    const EntityPtr tap = saved(u"plumbing"_s,
        Json {
            { "title", "Robinet Cave" }, { "point", "valve" }, { "homeId", home.toStdString() } });
    const EntityPtr breaker = saved(u"circuit"_s,
        Json { { "device", "breaker" }, { "number", "Q7" }, { "title", "Lave-linge" },
            { "homeId", home.toStdString() } });
    // A breaker without a number is named by its title, hence "disjoncteur Cuisine" for the oven
    // below.
    const EntityPtr unnumbered = saved(u"circuit"_s,
        Json { { "device", "breaker" }, { "title", "Cuisine" }, { "homeId", home.toStdString() } });
    const EntityPtr gone = saved(u"circuit"_s,
        Json { { "device", "breaker" }, { "number", "Q9" }, { "title", "Sèche-linge" },
            { "homeId", home.toStdString() } });
    // Removed before the dryer is saved, so the dryer refers to a circuit that is already gone and
    // its subtitle keeps the brand alone.
    await(controller->remove(*gone));

    // The two supplies read differently. The manifold's outlet is described by its water, "eau
    // froide", while the tap, which has no outlets, is described by its title in small letters:
    // "Robinet Cave" gives "robinet cave".
    const EntityPtr washer = appliance(u"Lave-linge"_s,
        Json { { "brand", "Bosch" }, { "model", "Serie 6" }, { "reference", "WAT28" },
            { "circuitId", breaker->id().toStdString() },
            { "supplies",
                Json::array({ (manifold->id() + u"/o1"_s).toStdString(),
                    (tap->id() + u"/x"_s).toStdString() }) } });
    const EntityPtr dryer = appliance(
        u"Sèche-linge"_s, Json { { "circuitId", gone->id().toStdString() }, { "brand", "Miele" } });
    const EntityPtr oven
        = appliance(u"Four"_s, Json { { "circuitId", unnumbered->id().toStdString() } });
    // The two heaters differ by title. This one is already called "Chauffe-eau", so its subtitle
    // does not repeat the word; the tank, called "Ballon 200 L", needs it in front.
    const EntityPtr heater = saved(u"plumbing"_s,
        Json { { "title", "Chauffe-eau" }, { "point", "water_heater" },
            { "homeId", home.toStdString() } });
    const EntityPtr tank = saved(u"plumbing"_s,
        Json { { "title", "Ballon 200 L" }, { "point", "water_heater" },
            { "homeId", home.toStdString() }, { "brand", "Atlantic" } });

    struct Case {
        EntityPtr record;
        QString subtitle;
    };
    const Case cases[] = {
        { washer, u"Bosch · Serie 6 · WAT28 · disjoncteur Q7 · eau froide · robinet cave"_s },
        { dryer, u"Miele"_s },
        { oven, u"disjoncteur Cuisine"_s },
        { heater, u"Plomberie"_s },
        { tank, u"Chauffe-eau · plomberie · Atlantic"_s },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(titleText(*row.record).toStdString());
        EXPECT_EQ(equipment::subtitleOf(*controller, *row.record), row.subtitle);
    }

    // A supply whose manifold is removed drops from the subtitle.
    await(controller->remove(*manifold));
    // The washer is looked up again by its id, so the check runs on the record the controller
    // holds now. The cold water goes, while the breaker and the tap stay.
    EXPECT_EQ(equipment::subtitleOf(*controller, *controller->find(washer->id())),
        u"Bosch · Serie 6 · WAT28 · disjoncteur Q7 · robinet cave"_s);
}

TEST_F(EquipmentPageTest, TheSearchKeepsTheAppliancesHoldingEveryWord)
{
    appliance(u"Lave-linge"_s, Json { { "brand", "Bosch" }, { "location", "Buanderie" } });
    appliance(u"Lave-vaisselle"_s, Json { { "brand", "Bosch" }, { "location", "Cuisine" } });
    appliance(u"Réfrigérateur"_s, Json { { "brand", "Liebherr" }, { "location", "Cuisine" } });
    EquipmentPage *page = openPage();
    // The tester follows the model through the searches below and aborts the test as soon as the
    // model announces a change to its rows that it does not carry out.
    QAbstractItemModelTester tester(
        page->list()->rowsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The words may sit in different fields: "cuisine" is the location and "bosch" the brand. Each
    // word alone matches two appliances, and together they leave one.
    search(page, u"CUISINE bosch"_s);
    EXPECT_EQ(titles(page), QStringList { u"Lave-vaisselle"_s });
    // Both sides folded: case and accents aside, in any order; a no-break space separates too.
    search(page, u"refrigerateur\u00a0cuisine"_s);
    EXPECT_EQ(titles(page), QStringList { u"Réfrigérateur"_s });
    search(page, u"bosch"_s);
    // Both have the same brand, and the order is still that of the rooms: Buanderie before
    // Cuisine.
    EXPECT_EQ(titles(page), QStringList({ u"Lave-linge"_s, u"Lave-vaisselle"_s }));

    search(page, u"grille-pain"_s);
    EXPECT_TRUE(titles(page).isEmpty());
    EXPECT_EQ(hint(page), u"Aucun équipement ne correspond."_s);
    // Spaces alone are a search that matches everything, yet not an empty one.
    search(page, u"  "_s);
    EXPECT_EQ(titles(page).size(), 3);
    EXPECT_TRUE(hint(page).isEmpty());
}

TEST_F(EquipmentPageTest, ANarrowWindowWrapsALongSubtitleOnTwoLinesAndTheListGrowsWithIt)
{
    appliance(u"Lave-linge"_s,
        Json { { "brand", "Constructeur au nom très long" }, { "model", "Modèle XL 2000" },
            { "reference", "REF-0123456789" } });
    appliance(u"Four"_s);
    EquipmentPage *page = openPage();
    EquipmentList *list = page->list();
    // Adds up the headings as well as the appliances, since the height of the list has to cover
    // both.
    const auto heights = [&] {
        int total = 0;
        for (int row = 0; row < list->rowsModel()->rowCount(); ++row)
            total += list->rowHeightOf(row);
        return total;
    };
    // The row is counted in the model, headings included, so it is not the position among the
    // appliances. Lave-linge is the second appliance because Four sorts before it.
    const int washer = rows(page).at(1).row();
    // At the starting width the long subtitle still fits on one line, which makes the growth below
    // a result of the resize.
    EXPECT_EQ(list->rowHeightOf(washer), EquipmentList::rowHeight);
    EXPECT_EQ(list->height(), heights());

    resize(QSize(420, 800));
    // The new width reaches the rows through the layout, some events after the resize, so the
    // height is waited for.
    ASSERT_TRUE(waitUntil([&] { return list->rowHeightOf(washer) > EquipmentList::rowHeight; }));
    EXPECT_EQ(list->rowHeightOf(rows(page).at(0).row()), EquipmentList::rowHeight) << "Four";
    // The list may take its new height later than the row does, hence a second wait instead of a
    // plain comparison.
    EXPECT_TRUE(waitUntil([&] { return list->height() == heights(); }));
}

// A save shows in the rows it touches, the list kept: the appliance saved reads its new title,
// and a breaker renamed long wraps the subtitle of the appliance it feeds, the list growing.
TEST_F(EquipmentPageTest, ASaveChangesTheRowsItTouchesAndTheListFollowsTheirHeight)
{
    const EntityPtr breaker = saved(u"circuit"_s,
        Json { { "device", "breaker" }, { "number", "Q7" }, { "title", "Lave-linge" },
            { "homeId", home.toStdString() } });
    const EntityPtr washer = appliance(u"Lave-linge"_s,
        Json { { "brand", "Bosch" }, { "circuitId", breaker->id().toStdString() },
            { "location", "Buanderie" } });
    appliance(u"Four"_s, Json { { "location", "Cuisine" } });
    appliance(u"Grille-pain"_s, Json { { "location", "Cuisine" } });
    // Narrow from the start, so that the only thing that changes later is the length of the
    // subtitle.
    resize(QSize(420, 800));
    EquipmentPage *page = openPage();
    EquipmentList *list = page->list();
    HeadedRecordsModel *model = list->rowsModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto heights = [&] {
        int total = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            total += list->rowHeightOf(row);
        return total;
    };
    // Buanderie sorts before Cuisine, so the washer is the first appliance. Its room does not
    // change below, so this row number stays right to the end of the test.
    const int washerRow = rows(page).at(0).row();
    EXPECT_EQ(list->rowHeightOf(washerRow), EquipmentList::rowHeight);
    // The spies start once the page is filled, so they count what the saves cause and not the
    // first loading. No reset means that the rows were updated in place.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    // A copy of the data is edited, and saved through a copy of the record, so the shared record
    // is not changed behind the controller's back.
    Json renamed = controller->find(washer->id())->data();
    renamed["title"] = "Lave-linge du sous-sol";
    await(controller->save(controller->find(washer->id())->copy({ .data = renamed })));
    ASSERT_TRUE(waitUntil([&] { return titles(page).contains(u"Lave-linge du sous-sol"_s); }));
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1) << "only the appliance saved";
    // The first argument of dataChanged is the top left index of the change, which gives the row.
    EXPECT_EQ(changes.front().at(0).value<QModelIndex>().row(), washerRow);

    Json longer = breaker->data();
    longer["number"] = "Q7 du tableau secondaire, au fond du garage derrière l’établi";
    // The appliance itself is not saved here. Its subtitle names the breaker by its number, so the
    // longer number has to reach the row of the washer through the circuit it refers to.
    await(controller->save(breaker->copy({ .data = longer })));
    ASSERT_TRUE(waitUntil([&] { return list->rowHeightOf(washerRow) > EquipmentList::rowHeight; }));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_TRUE(waitUntil([&] { return list->height() == heights(); }));
    EXPECT_EQ(
        titles(page), (QStringList { u"Lave-linge du sous-sol"_s, u"Four"_s, u"Grille-pain"_s }));
}

TEST_F(EquipmentPageTest, AHomeWithoutApplianceInvitesToNoteThem)
{
    EquipmentPage *page = openPage();
    // An empty home and a search without result have different hints: the first invites, the
    // second says that nothing matches.
    EXPECT_TRUE(hint(page).startsWith(u"Notez vos appareils"_s));
    EXPECT_TRUE(headings(page).isEmpty());
    // A single space counts as a search, so the hint changes even though there was nothing to
    // find.
    search(page, u" "_s);
    EXPECT_EQ(hint(page), u"Aucun équipement ne correspond."_s);
}

TEST_F(EquipmentPageTest, TheHouseCardOpensThePageAndARowOpensTheApplianceSheet)
{
    const EntityPtr oven = appliance(u"Four"_s);
    HousePage *house = openHome(home);
    house->ensureRefreshed();
    auto *card = house->findChild<QWidget *>(u"equipmentCard"_s);
    ASSERT_TRUE(card);
    house::test::tap(card->findChild<QAbstractButton *>(u"sectionCardHeader"_s));
    // The workspace changes page after the tap, so the test waits for the type of the current page
    // before it casts.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<EquipmentPage *>(page()) != nullptr; }));
    auto *shown = qobject_cast<EquipmentPage *>(page());
    EXPECT_EQ(shown->homeId(), home);
    shown->ensureRefreshed();
    ASSERT_EQ(rows(shown).size(), 1);
    // An appliance with nothing but a title has an empty subtitle, with no placeholder.
    EXPECT_EQ(rows(shown).first().data(HeadedRecordsModel::SubtitleRole).toString(), QString());
    EquipmentList *list = shown->list();
    // visualRect is in the coordinates of the viewport, so the click is sent to the viewport and
    // not to the list around it.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(rows(shown).first()).center());
    PanelHost *opened = sheet();
    ASSERT_TRUE(opened);
    EXPECT_EQ(sheetTitle(opened), u"Four"_s);
}

} // namespace
} // namespace toravel::house::test
