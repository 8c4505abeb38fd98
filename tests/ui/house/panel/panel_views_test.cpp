/*
 * Checks how a panel's modules are grouped by room, subtitled on tiles and laid out as table
 * cells. The first tests call the panel_views functions on modules built in memory, so each case
 * states exactly the data it depends on. The table test also takes modules from the sample
 * household, because the protector's mark and the linked appliance come from other records reached
 * through the controller. The last test opens a real page and passes one search through the rooms
 * view and the table, down to a module's sheet.
 */
#include "panel_fixture.h"

#include "ui/components/choices.h"
#include "ui/components/search_field.h"
#include "ui/house/panel/panel_views.h"

#include "support/person.h"
#include "ui/house/panel/module_table.h"

#include <QAbstractItemModelTester>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using panel_summary::Listed;
using panel_test::PanelPageTest;
using test::waitUntil;

class PanelViewsTest : public PanelPageTest {
protected:
    // Builds a module without storing it: the controller never sees it, and the row label is given
    // by hand instead of being derived from a place.
    static Listed listed(const QString &id, Json data, const QString &row = u"Rangée 1"_s)
    {
        return { Entity::share(
                     Entity(id, u"circuit"_s, u"u1"_s, u"h1"_s, std::move(data), u"household"_s)),
            row };
    }

    static void choose(PanelPage *page, int view)
    {
        // Segment 1 is the rooms view and segment 2 the table. Events are processed before
        // returning, so that callers look up the widgets of the view just chosen.
        house::test::tap(page->findChild<SegmentedSelector *>(u"viewSwitch"_s)->segment(view));
        QApplication::processEvents();
    }
};

TEST_F(PanelViewsTest, RoomsAreGroupedThenThoseWithoutRoomThenTheSpareOnes)
{
    // Module e names two rooms and so counts once in each. Module a, a protector without a room,
    // is in no group at all, while b, a protector with one, is listed under Salon.
    const QList<Listed> modules {
        listed(u"a"_s, Json { { "device", "rcd" }, { "title", "Différentiel" } }),
        listed(u"b"_s, Json { { "device", "rcd" }, { "rooms", "Salon" }, { "title", "ID salon" } }),
        listed(u"c"_s, Json { { "spare", true }, { "rooms", "Bureau" }, { "title", "Libre" } }),
        listed(u"d"_s, Json { { "title", "Sans rien" } }),
        listed(u"e"_s, Json { { "rooms", "Étage, Chambre" }, { "title", "Prises" } }),
        listed(u"f"_s, Json { { "rooms", "Bureau" }, { "title", "Bureau" } }),
    };
    QStringList names;
    QStringList sizes;
    for (const panel_views::RoomGroup &group : panel_views::roomGroups(modules)) {
        names.append(group.name);
        sizes.append(QString::number(group.modules.size()));
    }
    // Room names come in order, with É placed after S and not among the E's; the two groups that
    // are not rooms follow them.
    EXPECT_EQ(names,
        (QStringList { u"Bureau"_s, u"Chambre"_s, u"Salon"_s, u"Étage"_s,
            u"Sans pièce renseignée"_s, u"Disjoncteurs libres"_s }));
    EXPECT_EQ(sizes.join(u','), u"1,1,1,1,1,1"_s) << "the spare one is not in Bureau";
}

TEST_F(PanelViewsTest, ATilesSubtitleNamesOnlyTheLoadsItsTitleDoesNot)
{
    // The parts keep a fixed order: mark, rating, row, then the state when it is to be checked.
    EXPECT_EQ(panel_views::tileSubtitle(listed(u"q"_s,
                  Json { { "number", "Q3" }, { "rating", "20" }, { "status", "check" },
                      { "title", "Prises" } })),
        u"Q3 · 20 A · Rangée 1 · à vérifier"_s);
    const Json loads
        = Json::array({ Json { { "label", "Four" } }, Json { { "label", "Plaque" } } });
    // "Four et plaque" already holds both load names, the second in another case, so only the row
    // is left.
    EXPECT_EQ(panel_views::tileSubtitle(
                  listed(u"q"_s, Json { { "title", "Four et plaque" }, { "loads", loads } })),
        u"Rangée 1"_s);
    EXPECT_EQ(panel_views::tileSubtitle(
                  listed(u"q"_s, Json { { "title", "Cuisine" }, { "loads", loads } })),
        u"Four · Plaque · Rangée 1"_s);
    EXPECT_EQ(panel_views::tileSubtitle(
                  listed(u"q"_s, Json { { "title", "Libre" }, { "spare", true } }, u"À placer"_s)),
        u"libre · À placer"_s);
}

TEST_F(PanelViewsTest, TheTableSaysWhatEachModuleFeedsAndWhereItStands)
{
    // The oven comes from the sample because its third cell joins its own load with the appliance
    // linked to it, and its fifth names the protector above it.
    const EntityPtr oven = moduleNumbered(u"Q6"_s);
    EXPECT_EQ(panel_views::listCells(*controller, { oven, u"Rangée 2"_s }),
        (QStringList { u"Q6"_s, u"Four"_s, u"Four, Four encastrable"_s, u"20 A"_s, u"ID2"_s,
            u"Cuisine"_s, u"Rangée 2"_s, u"Renseigné"_s }));
    // The load given here must not show: being spare wins over whatever the module still lists.
    const QStringList spare = panel_views::listCells(*controller,
        listed(u"s"_s,
            Json { { "spare", true }, { "rating", "16" }, { "sensitivity", "30" },
                { "loads", Json::array({ Json { { "label", "Four" } } }) }, { "status", "check" } },
            u"À placer"_s));
    EXPECT_EQ(spare.at(2), u"Libre"_s);
    // The washing machine's load and the appliance linked to it bear one name.
    EXPECT_EQ(panel_views::listCells(*controller, { moduleNumbered(u"Q7"_s), u"Rangée 2"_s }).at(2),
        u"Lave-linge"_s);
    EXPECT_EQ(spare.at(3), u"16 A · 30 mA"_s);
    EXPECT_EQ(spare.at(7), u"À vérifier"_s);

    // In the table, that state alone is drawn as a pill, and the line is read out cell by cell.
    ModuleTableModel table;
    // Attached while the table is still empty, so that the tester also watches the change made by
    // setModules.
    QAbstractItemModelTester tester(&table);
    const Listed checked = listed(u"s"_s, Json { { "spare", true }, { "status", "check" } });
    table.setModules(*controller, { { oven, u"Rangée 2"_s }, checked });
    ASSERT_EQ(table.rowCount(), 2);
    // The state is the last column, whatever their number.
    const int state = table.columnCount() - 1;
    EXPECT_EQ(table.headerData(state, Qt::Horizontal, Qt::DisplayRole).toString(),
        panel_views::listHeadings().last());
    for (int column = 0; column < table.columnCount(); ++column) {
        EXPECT_EQ(
            table.index(1, column).data(ModuleTableModel::CheckRole).toBool(), column == state);
        EXPECT_FALSE(table.index(0, column).data(ModuleTableModel::CheckRole).toBool());
    }
    EXPECT_EQ(table.index(1, state).data(Qt::AccessibleTextRole).toString(), u"À vérifier"_s);
    EXPECT_EQ(table.moduleAt(0), oven);
}

TEST_F(PanelViewsTest, BothViewsFollowTheSearchAndOpenAModulesSheet)
{
    PanelPage *page = open(samplePanel->id());
    choose(page, 1);
    EXPECT_EQ(page->view(), PanelView::rooms);
    EXPECT_FALSE(page->boardView());
    QStringList names;
    for (QLabel *name : page->findChildren<QLabel *>(u"roomName"_s))
        names.append(name->text());
    EXPECT_TRUE(names.contains(u"Cuisine"_s));
    EXPECT_EQ(names.last(), u"Disjoncteurs libres"_s);

    // No module matches this text. The rooms view says so, and the table chosen next must say the
    // same, which shows that the search outlives a change of view.
    page->searchField()->setText(u"zzz"_s);
    QApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget *>(u"nothingFound"_s));
    choose(page, 2);
    EXPECT_TRUE(page->findChild<QWidget *>(u"nothingFound"_s));

    page->searchField()->setText(u"four"_s);
    QApplication::processEvents();
    // Looked up only now, because the table was not shown while nothing was found.
    auto *table = page->findChild<ModuleTable *>(u"moduleTable"_s);
    ASSERT_TRUE(table);
    QAbstractItemModelTester tester(table->modules());
    ASSERT_EQ(table->modules()->rowCount(), 1);
    EXPECT_EQ(table->modules()->index(0, 0).data().toString(), u"Q6"_s);
    // Column 1 holds the title; a click on that cell opens the sheet of the module on its line.
    test::person::clickItem(table, table->modules()->index(0, 1));
    PanelHost *sheet = openedPanel(u"moduleSheet"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Q6 · Four"_s);
    toravel::test::person::dismiss(sheet);
}

} // namespace
} // namespace toravel
