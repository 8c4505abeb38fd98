#include "../house_fixture.h"
#include "design.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "ui/house/equipment/equipment_page.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/garden/garden_page.h"
#include "ui/house/garden/plant_page.h"
#include "ui/records/todo_tile.h"

#include <QDir>
#include <QImage>

namespace toravel::house::test {
namespace {

class EquipmentScreenshots : public HouseTest {
protected:
    void TearDown() override
    {
        applyTheme(*qApp, false);
        HouseTest::TearDown();
    }

    void push(QWidget *page)
    {
        workspace->push(nullptr, page);
        QApplication::processEvents();
    }

    // The window as it stands, light and dark, wide (with the sidebar) and narrow.
    void shoot(const QString &name, int height)
    {
        QImage previous;
        for (const bool dark : { false, true }) {
            applyTheme(*qApp, dark);
            for (const int width : { 1400, 420 }) {
                resize(QSize(width, height));
                QApplication::processEvents();
                QApplication::processEvents();
                const QImage shot = window->grab().toImage();
                EXPECT_NE(shot, previous);
                const QDir folder(toravel::test::screenshotFolder());
                const QString file
                    = u"%1-%2-%3.png"_s.arg(name, dark ? u"dark"_s : u"light"_s).arg(width);
                EXPECT_TRUE(shot.save(folder.filePath(file)));
                previous = shot;
            }
        }
        applyTheme(*qApp, false);
        resize(QSize(1280, 800));
    }
};

// A project's sheet, its documents under "Travaux", narrow and wide in both palettes.
TEST_F(EquipmentScreenshots, TheSheetOfAProject)
{
    auto *page = new ProjectsPage(context(), mainHome()->id());
    push(page);
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : toravel::test::lookSizes()) {
            for (int twice = 0; twice < 2; ++twice)
                resize(size);
            page->ensureRefreshed();
            auto *row = page->findChild<ItemTile *>(u"projectRow"_s);
            ASSERT_TRUE(row);
            toravel::test::person::scrollTo(row);
            toravel::test::person::click(row);
            PanelHost *opened = sheet();
            ASSERT_TRUE(opened);
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"project-sheet"_s, dark).isEmpty());
            toravel::test::person::click(opened->findChild<QAbstractButton *>(u"panelClose"_s));
            ASSERT_TRUE(sheetClosed());
        }
    }
    applyTheme(*qApp, false);
}

TEST_F(EquipmentScreenshots, TheSampleEquipmentProjectsGardenAndPlant)
{
    const QString home = mainHome()->id();
    push(new EquipmentPage(context(), home));
    shoot(u"equipment"_s, 1100);

    push(new ProjectsPage(context(), home));
    shoot(u"projects"_s, 900);

    push(new GardenPage(context(), home));
    shoot(u"garden"_s, 1300);

    const QList<EntityPtr> plants = garden::plantsOf(*controller, home);
    ASSERT_FALSE(plants.isEmpty());
    auto *plant = new PlantPage(context(), plants.last()->id());
    push(plant);
    // One care noted, to show the history.
    const auto due = plant->findChildren<records::TodoTile *>();
    ASSERT_FALSE(due.isEmpty());
    house::test::tap(due.first()->doneButton());
    ASSERT_TRUE(waitUntil([&] { return plant->findChild<QWidget *>(u"careRecord"_s); }));
    shoot(u"plant"_s, 1200);

    // The house page with its works card.
    openHome(home);
    shoot(u"house-with-projects"_s, 2800);
}

} // namespace
} // namespace toravel::house::test
