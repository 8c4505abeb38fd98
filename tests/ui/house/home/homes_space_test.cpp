/*
 * Drives the homes space in the window: taps its rows and buttons, removes homes through the
 * controller and reads what is then on show. With two homes the space lists them as rows; with one
 * left it holds that home's page itself; with none it shows a hint whose button leads to the
 * set-up wizard. The same space object lives through these changes, so the tests wait for it to
 * follow each removal.
 */
#include "ui/house/home/homes_space.h"

#include "../house_fixture.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/house/setup/setup_page.h"
#include "ui/shell/navigator.h"

#include <QAbstractButton>
#include <QLabel>

namespace toravel::house::test {
namespace {

class HomesSpaceTest : public HouseTest {
protected:
    HousesTab *openSpace()
    {
        workspace->openSpace(u"Maison"_s);
        QApplication::processEvents();
        auto *space = qobject_cast<HousesTab *>(workspace->currentNavigator()->top());
        EXPECT_TRUE(space);
        return space;
    }

    // Each row reads "title — subtitle", in the order the tiles are found, so comparing the lists
    // checks the order as well as the texts.
    static QStringList rowsOf(HousesTab *space)
    {
        QStringList rows;
        for (ItemTile *tile : space->findChildren<ItemTile *>(u"homeRow"_s)) {
            rows.append(tile->title() + u" — "_s + tile->subtitle());
        }
        return rows;
    }

    // Waits for the removal itself; the space may catch up later, hence the waits after each call.
    void remove(const EntityPtr &home) { await(controller->remove(*home)); }
};

TEST_F(HomesSpaceTest, TwoHomesAreListedAndEachOpensItsPage)
{
    HousesTab *space = openSpace();
    ASSERT_TRUE(space);
    EXPECT_FALSE(space->housePage());
    EXPECT_EQ(space->bar()->title(), u"Maisons"_s);
    EXPECT_EQ(rowsOf(space),
        QStringList({ u"Maison des Tilleuls — Maison · 12 rue des Tilleuls, 44000 Nantes"_s,
            u"Maison de campagne — Résidence secondaire · Lieu-dit la Croix Verte, 49350 Gennes"_s }));
    auto *add = space->findChild<ExtendedFab *>(u"addHome"_s);
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->text(), u"Ajouter une maison"_s);

    house::test::tap(space->findChildren<ItemTile *>(u"homeRow"_s).at(1));
    QApplication::processEvents();
    auto *home = qobject_cast<HousePage *>(workspace->currentNavigator()->top());
    ASSERT_TRUE(home);
    // Pushed over the list, so it is not a root page, unlike the page the space holds when a
    // single home is left.
    EXPECT_FALSE(home->root());
    EXPECT_EQ(home->homeId(), countryHome()->id());
}

TEST_F(HomesSpaceTest, TheSpaceFollowsTheHomesFromTwoToOneToNone)
{
    HousesTab *space = openSpace();
    ASSERT_TRUE(space);
    remove(countryHome());
    ASSERT_TRUE(waitUntil([&] { return space->housePage() != nullptr; }));
    HousePage *home = space->housePage();
    EXPECT_TRUE(home->root());
    EXPECT_EQ(home->homeId(), mainHome()->id());
    // The title has a wait of its own: the page may exist before its bar is filled.
    ASSERT_TRUE(waitUntil([&] { return home->bar()->title() == u"Maison des Tilleuls"_s; }));
    EXPECT_TRUE(home->isVisible());

    remove(mainHome());
    ASSERT_TRUE(waitUntil([&] { return space->housePage() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return space->findChild<QWidget *>(u"noHomeHint"_s) != nullptr; }));
    auto *hint = space->findChild<QWidget *>(u"noHomeHint"_s);
    EXPECT_EQ(hint->findChild<QLabel *>(u"emptyHintText"_s)->text(),
        u"Ajoutez votre maison pour y noter le tableau électrique, la plomberie, les équipements "
        u"et le jardin."_s);
    auto *configure = hint->findChild<QAbstractButton *>(u"emptyHintAction"_s);
    EXPECT_EQ(configure->text(), u"Configurer ma maison"_s);
    EXPECT_TRUE(space->findChild<ExtendedFab *>(u"addHome"_s)->isVisible());
    EXPECT_TRUE(rowsOf(space).isEmpty());

    // A home is described in the set-up wizard, from its first step.
    house::test::tap(configure);
    setup::SetupPage *wizard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        wizard = window->findChild<setup::SetupPage *>();
        return wizard && wizard->isVisible();
    }));
    EXPECT_EQ(wizard->index(), 0);
    EXPECT_FALSE(wizard->homeSaved());
    // The wizard may be deleted once closed; the QPointer turns null then, where the raw pointer
    // would dangle. A wizard hidden but still alive also counts as closed.
    const QPointer<setup::SetupPage> shown(wizard);
    house::test::tap(wizard->findChild<QAbstractButton *>(u"closeSetup"_s));
    ASSERT_TRUE(waitUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

} // namespace
} // namespace toravel::house::test
