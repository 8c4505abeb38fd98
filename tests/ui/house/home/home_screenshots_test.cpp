/*
 * Saves images of the homes space, the sample home's page and a bare new home's page, one after
 * the other in the same window.
 */
#include "../house_fixture.h"
#include "design.h"
#include "ui/house/home/homes_space.h"

namespace toravel::house::test {
namespace {

class HomeScreenshots : public HouseTest { };

TEST_F(HomeScreenshots, TheHomesSpaceAndTheSampleHousePage)
{
    workspace->openSpace(u"Maison"_s);
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<HousesTab *>(page()));
    shootTall(u"homes-space"_s, 700);

    HousePage *house = openHome(mainHome()->id());
    // The card must be there before shooting: an image of a page without it would still be saved.
    ASSERT_TRUE(house->findChild<QWidget *>(u"panelCard"_s));
    shootTall(u"house-page"_s, 2600);

    // A new home, with its invitation to describe it.
    openHome(newHome(u"Appartement Nantes"_s, Json { { "type", "Appartement" } })->id());
    shootTall(u"house-page-new"_s, 1500);
}

} // namespace
} // namespace toravel::house::test
