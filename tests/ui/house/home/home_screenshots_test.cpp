#include "../house_fixture.h"
#include "design.h"
#include "support/screenshots.h"
#include "ui/house/home/homes_space.h"

#include <QDir>
#include <QImage>

namespace toravel::house::test {
namespace {

class HomeScreenshots : public HouseTest {
protected:
    void TearDown() override
    {
        applyTheme(*qApp, false);
        HouseTest::TearDown();
    }

    // The window as it stands, light and dark, wide (with the sidebar) and narrow.
    void shoot(const QString &name, int height)
    {
        QImage previous;
        for (const bool dark : { false, true }) {
            applyTheme(*qApp, dark);
            for (const int width : { 1280, 420 }) {
                resize(QSize(width, height));
                QApplication::processEvents();
                QApplication::processEvents();
                const QImage shot = window->grab().toImage();
                EXPECT_NE(shot, previous);
                const QDir folder(toravel::test::screenshotFolder());
                const QString file
                    = u"%1-%2-%3"_s.arg(name, dark ? u"dark"_s : u"light"_s).arg(width);
                EXPECT_TRUE(shot.save(folder.filePath(file + u".png"_s)));
                // Its top at full size, to read the details a whole tall page scales away.
                EXPECT_TRUE(shot.copy(0, 0, width, std::min(height, 1000))
                                .save(folder.filePath(file + u"-top.png"_s)));
                previous = shot;
            }
        }
        applyTheme(*qApp, false);
        resize(QSize(1280, 800));
    }
};

TEST_F(HomeScreenshots, TheHomesSpaceAndTheSampleHousePage)
{
    workspace->openSpace(u"Maison"_s);
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<HousesTab *>(page()));
    shoot(u"homes-space"_s, 700);

    HousePage *house = openHome(mainHome()->id());
    ASSERT_TRUE(house->findChild<QWidget *>(u"panelCard"_s));
    shoot(u"house-page"_s, 2600);

    // A new home, with its invitation to describe it.
    openHome(newHome(u"Appartement Nantes"_s, Json { { "type", "Appartement" } })->id());
    shoot(u"house-page-new"_s, 1500);
}

} // namespace
} // namespace toravel::house::test
