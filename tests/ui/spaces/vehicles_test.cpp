/*
 * Drives the list of vehicles and the page of a single vehicle through the workspace, and checks
 * the word and icon helpers on entities built in memory. The fixture's helpers open a screen, let
 * the event loop turn and cast the current page to the type wanted, so a wrong screen comes back
 * as null. Changes go through the controller as saves or a removal, and the screens are then
 * polled with waitUntil until they follow. The expected texts rest on the sample household, which
 * starts with two vehicles.
 */
#include "ui/spaces/vehicle_page.h"
#include "ui/spaces/vehicles_tab.h"

#include "spaces_fixture.h"
#include "support/person.h"
#include "ui/components/app_bar.h"
#include "ui/components/tile_list.h"
#include "ui/components/tiles.h"
#include "ui/records/record_routing.h"
#include "ui/records/todo_tile.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSignalSpy>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

class VehiclesTest : public SpacesScreens {
protected:
    VehiclePage *openVehicle(const EntityPtr &record)
    {
        openEntity(page(), context(), record);
        QApplication::processEvents();
        return qobject_cast<VehiclePage *>(page());
    }
    VehiclesTab *openVehicles()
    {
        // Index 2 is the tab of the spaces; the space is then opened by its French name, accent
        // included.
        workspace->select(2);
        workspace->openSpace(u"Véhicules"_s);
        QApplication::processEvents();
        return qobject_cast<VehiclesTab *>(page());
    }
    static QString subtitle(QWidget *card)
    {
        // A card without this label gives the same empty string as a label without text, so a test
        // that expects QString() accepts either. The card itself must not be null.
        auto *label = card->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s);
        return label ? label->text() : QString();
    }
};

TEST(VehicleWords, CountersAndIcons)
{
    const auto vehicle = [](Json data) {
        return Entity(u"v"_s, u"vehicle"_s, u"u"_s, u"h"_s, std::move(data), u"household"_s);
    };
    // French groups digits with a special space that looks like a plain one in the source, so the
    // separator is asked of QLocale: 68420 becomes 68, the separator, 420, then the unit.
    const QString grouped = QLocale(QLocale::French).groupSeparator();
    EXPECT_EQ(vehicles::counterText(u"68420"_s, vehicle(Json { { "unit", "km" } })),
        u"68"_s + grouped + u"420 km"_s);
    // A counter that is not a plain number is kept as typed and just gets the unit.
    EXPECT_EQ(
        vehicles::counterText(u"env. 300"_s, vehicle(Json { { "unit", "h" } })), u"env. 300 h"_s);
    EXPECT_EQ(vehicles::iconOf(vehicle(Json { { "type", "Moto" } })), u"two_wheeler"_s);
    EXPECT_EQ(vehicles::iconOf(vehicle(Json { { "type", "Vélo" } })), u"pedal_bike"_s);
    // A car has no icon of its own and takes the one of the vehicle domain.
    EXPECT_EQ(vehicles::iconOf(vehicle(Json { { "type", "Voiture" } })), domainOf(u"vehicle").icon);
}

TEST_F(VehiclesTest, TheTabListsEveryVehicleAndKeepsItsRowsInPlace)
{
    VehiclesTab *tab = openVehicles();
    ASSERT_TRUE(tab);
    auto *list = tab->findChild<TileList *>(u"vehicleList"_s);
    ASSERT_TRUE(list);
    // The tester stays attached until the test ends, so the save and the added vehicle below are
    // checked for consistent model signals too.
    QAbstractItemModelTester tester(list->rowsModel());
    ASSERT_EQ(list->rowsModel()->rowCount(), 2);
    const QString grouped = QLocale(QLocale::French).groupSeparator();
    // This is a plain index, not a persistent one: it can be read again after the save because a
    // data change leaves the rows in place. It is not read once the third vehicle comes in.
    const QModelIndex first = list->rowsModel()->index(0);
    EXPECT_EQ(first.data(TileListModel::SubtitleRole).toString(),
        u"Voiture · AB-123-CD · 68"_s + grouped + u"420 km"_s);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), first.data().toString());
    // The hint exists even when there are vehicles; it is hidden, not left out.
    EXPECT_FALSE(tab->findChild<QWidget *>(u"vehiclesHint"_s)->isVisible());
    EXPECT_TRUE(tab->findChild<QAbstractButton *>(u"vehiclesFab"_s));

    // A new counter changes that row alone; a vehicle more starts the rows afresh.
    QSignalSpy resets(list->rowsModel(), &QAbstractItemModel::modelReset);
    // The spies start after the first load, so they count what the save causes and nothing
    // earlier.
    QSignalSpy changes(list->rowsModel(), &QAbstractItemModel::dataChanged);
    const EntityPtr car = titled(first.data().toString());
    Json data = car->data();
    data["counter"] = "70000";
    await(controller->save(car->copy({ .data = std::move(data) })));
    // The ending "000 km" tells 70000 from the former 68420 without naming the separator.
    ASSERT_TRUE(waitUntil(
        [&] { return first.data(TileListModel::SubtitleRole).toString().endsWith(u"000 km"_s); }));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.front().at(0).toModelIndex().row(), 0);
    saved(u"vehicle"_s, Json { { "title", "Vélo de ville" }, { "type", "Vélo" } });
    ASSERT_TRUE(waitUntil([&] { return list->rowsModel()->rowCount() == 3; }));
    EXPECT_EQ(tab->findChild<TileList *>(u"vehicleList"_s), list);
}

TEST_F(VehiclesTest, ARowOpensOnAClickAndOnReturnOrSpace)
{
    {
        // Between two cards, a click opens nothing.
        VehiclesTab *tab = openVehicles();
        ASSERT_TRUE(tab);
        auto *list = tab->findChild<TileList *>(u"vehicleList"_s);
        const QRect first = list->visualRect(list->rowsModel()->index(0));
        // The row's rectangle takes in the gap under its card, so a point two pixels above its
        // bottom is in the row but off the card.
        person::click(list->viewport(), QPoint(first.center().x(), first.bottom() - 2));
        EXPECT_EQ(page(), tab);
    }
    // Key_unknown stands for the mouse click. The list is opened again on each turn, since the
    // turn before ended on a vehicle's page.
    for (const Qt::Key key : { Qt::Key_unknown, Qt::Key_Return, Qt::Key_Space }) {
        VehiclesTab *tab = openVehicles();
        ASSERT_TRUE(tab);
        auto *list = tab->findChild<TileList *>(u"vehicleList"_s);
        const QModelIndex second = list->rowsModel()->index(1);
        if (key == Qt::Key_unknown) {
            person::clickItem(list, second);
        } else {
            // Tab to the list, down to the second row.
            for (int presses = 0; presses < 20 && person::focused() != list; ++presses)
                person::press(Qt::Key_Tab);
            // The loop above gives up after 20 presses, so a list that Tab cannot reach fails here
            // instead of hanging the test.
            ASSERT_EQ(person::focused(), list);
            person::press(Qt::Key_Down);
            ASSERT_EQ(list->currentIndex().row(), 1);
            person::press(key);
        }
        auto *shown = qobject_cast<VehiclePage *>(page());
        ASSERT_TRUE(shown) << key;
        // The index still belongs to the list's model, so the list must live on behind the
        // vehicle's page for this read.
        EXPECT_EQ(shown->bar()->title(), second.data().toString());
    }
}

TEST_F(VehiclesTest, ACarWithoutRegistrationDateAsksForIt)
{
    const EntityPtr car = titled(u"Peugeot 308"_s);
    VehiclePage *shown = openVehicle(car);
    ASSERT_TRUE(shown);
    auto *deadlines = shown->findChild<SectionCard *>(u"deadlinesCard"_s);
    ASSERT_TRUE(deadlines);
    EXPECT_EQ(subtitle(deadlines),
        u"Indiquez la mise en circulation (carte grise, case B) : le contrôle technique sera "
        u"calculé."_s);
    // The button and the inspection row exclude each other: the button while the date is missing,
    // the row once it is set.
    EXPECT_TRUE(deadlines->findChild<QPushButton *>(u"registrationDate"_s));
    EXPECT_FALSE(deadlines->findChild<TodoTile *>(u"inspectionRow"_s));
    // Its open reminder is listed.
    EXPECT_EQ(deadlines->findChildren<TodoTile *>().size(), 1);
    auto *log = shown->findChild<SectionCard *>(u"maintenanceLog"_s);
    EXPECT_EQ(subtitle(log), u"2 interventions"_s);
    const auto history = log->findChildren<ItemTile *>(u"historyRow"_s);
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history.at(0)->subtitle().startsWith(u"18 avr. 2025 · 65"_s));
    // One more under "parentId" is in the log too.
    saved(u"intervention"_s,
        Json { { "title", "Lavage" }, { "date", "2025-06-01" },
            { "parentId", car->id().toStdString() } });
    // The card is found again at each poll rather than read through log, so the check holds
    // whether the page updates its card or builds another.
    ASSERT_TRUE(waitUntil([&] {
        return subtitle(shown->findChild<SectionCard *>(u"maintenanceLog"_s))
            == u"3 interventions"_s;
    }));

    // Once the date is set, the next test is the first row and the action goes.
    Json data = car->data();
    data["registered"] = "2021-03-10";
    await(controller->save(car->copy({ .data = std::move(data) })));
    ASSERT_TRUE(waitUntil([&] {
        auto *card = shown->findChild<SectionCard *>(u"deadlinesCard"_s);
        // A missing card counts as not ready yet, so the poll goes on instead of reading through
        // null.
        return card && card->findChild<TodoTile *>(u"inspectionRow"_s);
    }));
    auto *after = shown->findChild<SectionCard *>(u"deadlinesCard"_s);
    EXPECT_FALSE(after->findChild<QPushButton *>(u"registrationDate"_s));
    EXPECT_EQ(subtitle(after), QString());
}

TEST_F(VehiclesTest, ABicycleHasNoTestAndAGoneVehicleItsSentence)
{
    const EntityPtr bike
        = saved(u"vehicle"_s, Json { { "title", "Vélo de ville" }, { "type", "Vélo" } });
    VehiclePage *shown = openVehicle(bike);
    ASSERT_TRUE(shown);
    auto *deadlines = shown->findChild<SectionCard *>(u"deadlinesCard"_s);
    // The bicycle has no registration date either, yet nothing asks for it: the type of vehicle
    // decides, not the missing date alone.
    EXPECT_EQ(subtitle(deadlines), u"Contrôle technique, assurance, révision…"_s);
    EXPECT_FALSE(deadlines->findChild<QPushButton *>(u"registrationDate"_s));
    EXPECT_EQ(subtitle(shown->findChild<SectionCard *>(u"maintenanceLog"_s)),
        u"Aucune intervention notée"_s);
    EXPECT_EQ(subtitle(shown->findChild<SectionCard *>(u"documentsCard"_s)),
        u"Carte grise, assurance, factures…"_s);
    await(controller->remove(*bike));
    // The page is open while its vehicle is removed. It does not close by itself but turns to its
    // gone state, which is why its label can still be read below.
    ASSERT_TRUE(waitUntil([&] { return shown->gone(); }));
    EXPECT_EQ(shown->findChild<QLabel *>(u"recordGone"_s)->text(), u"Ce véhicule n’existe plus."_s);
}

TEST_F(VehiclesTest, Screenshots)
{
    const EntityPtr car = titled(u"Peugeot 308"_s);
    inEveryLook([&](bool dark) {
        // A failed assertion leaves this lambda, not the whole test, so the picture of that look
        // is skipped.
        ASSERT_TRUE(openVehicle(car));
        shoot(u"vehicle-page"_s, dark);
    });
}

} // namespace
} // namespace toravel::records::test
