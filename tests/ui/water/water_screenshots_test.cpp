/*
 * Renders the plumbing, meter and meter list pages to PNG files in the screenshot folder, looping
 * over two themes and two window sizes. Nothing compares the images; a test fails here only if a
 * step or a save does.
 */
#include "design.h"
#include "support/screenshots.h"
#include "ui/house/meter_pages.h"
#include "water_fixture.h"

#include <QDir>
#include <QImage>

namespace toravel::water::test {
namespace {

class WaterScreenshots : public WaterTest {
protected:
    void TearDown() override
    {
        // The application object outlives each test, so a dark theme left on would carry into the
        // next one.
        applyTheme(*qApp, false);
        WaterTest::TearDown();
    }

    void shoot(QWidget *what, const QString &name)
    {
        // Handling events can post further ones, such as layout requests, hence a second pass
        // before the grab.
        QApplication::processEvents();
        QApplication::processEvents();
        const QImage shot = what->grab().toImage();
        // A failed assertion returns from this helper alone, so the caller's loop goes on to the
        // remaining shots.
        ASSERT_TRUE(shot.save(QDir(toravel::test::screenshotFolder()).filePath(name + u".png"_s)));
    }
};

// The water side of the sample home as a person sees it: both palettes, wide and narrow.
TEST_F(WaterScreenshots, ThePlumbingPageTheSampleManifoldAndAMeterPage)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        for (const QSize size : { QSize(1280, 1000), QSize(420, 900) }) {
            resize(size);
            const QString width = size.width() > 900 ? u"wide"_s : u"narrow"_s;
            PlumbingPage *page = openPlumbing();
            shoot(window.get(), u"plumbing-%1-%2"_s.arg(theme, width));
            // These two names omit the width since only the 1280 pass writes them.
            if (size.width() > 900) {
                shoot(diagramOf(page, coldManifold()->id()), u"manifold-cold-%1"_s.arg(theme));
                type(page, u"lavabo"_s);
                shoot(window.get(), u"plumbing-search-%1"_s.arg(theme));
            }
            auto *meter = new MeterPage(context(), titled(u"Compteur électrique"_s)->id());
            workspace->push(nullptr, meter);
            shoot(window.get(), u"meter-%1-%2"_s.arg(theme, width));
            auto *meters = new MetersPage(context(), mainHome()->id());
            workspace->push(nullptr, meters);
            shoot(window.get(), u"meters-%1-%2"_s.arg(theme, width));
        }
    }
    SUCCEED();
}

} // namespace
} // namespace toravel::water::test
