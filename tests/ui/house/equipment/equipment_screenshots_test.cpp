#include "../house_fixture.h"
#include "design.h"
#include "support/person.h"
#include "support/person_menus.h"
#include "ui/house/equipment/equipment_page.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/garden/garden_page.h"
#include "ui/house/garden/plant_page.h"
#include "ui/records/todo_tile.h"

namespace toravel::house::test {
namespace {

class EquipmentScreenshots : public HouseTest {
protected:
    void push(QWidget *page)
    {
        workspace->push(nullptr, page);
        QApplication::processEvents();
    }
};

// A project's sheet, its documents under "Travaux", narrow and wide in both palettes.
TEST_F(EquipmentScreenshots, TheSheetOfAProject)
{
    auto *page = new ProjectsPage(context(), mainHome()->id());
    push(page);
    toravel::test::forEachLook([&](const toravel::test::Look &look) {
        for (int twice = 0; twice < 2; ++twice)
            resize(look.size);
        page->ensureRefreshed();
        auto *row = page->findChild<ItemTile *>(u"projectRow"_s);
        ASSERT_TRUE(row);
        toravel::test::person::scrollTo(row);
        toravel::test::person::click(row);
        PanelHost *opened = sheet();
        ASSERT_TRUE(opened);
        shoot(u"project-sheet"_s, look.dark);
        toravel::test::person::dismiss(opened);
    });
}

TEST_F(EquipmentScreenshots, TheSampleEquipmentProjectsGardenAndPlant)
{
    const QString home = mainHome()->id();
    push(new EquipmentPage(context(), home));
    shootTall(u"equipment"_s, 1100);

    push(new ProjectsPage(context(), home));
    shootTall(u"projects"_s, 900);

    push(new GardenPage(context(), home));
    shootTall(u"garden"_s, 1300);

    // The house page with its works card, before a care is noted: its undo message would be
    // shown or gone depending on how long the shots took.
    openHome(home);
    shootTall(u"house-with-projects"_s, 2800);

    const QList<EntityPtr> plants = garden::plantsOf(*controller, home);
    ASSERT_FALSE(plants.isEmpty());
    auto *plant = new PlantPage(context(), plants.last()->id());
    push(plant);
    // One care noted, to show the history.
    const auto due = plant->findChildren<records::TodoTile *>();
    ASSERT_FALSE(due.isEmpty());
    house::test::tap(due.first()->doneButton());
    ASSERT_TRUE(waitUntil([&] { return plant->findChild<QWidget *>(u"careRecord"_s); }));
    shootTall(u"plant"_s, 1200);
}

} // namespace
} // namespace toravel::house::test
