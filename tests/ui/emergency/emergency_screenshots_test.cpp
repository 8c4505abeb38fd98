#include "emergency_fixture.h"
#include "support/screenshots.h"
#include "ui/components/page_body.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace toravel::emergency::test {
namespace {

class EmergencyScreenshots : public EmergencyTest {
protected:
    void TearDown() override
    {
        applyTheme(*qApp, false);
        EmergencyTest::TearDown();
    }
};

// The sheet of the sample home as a person sees it: both palettes, a wide and a narrow
// window, and the whole page beyond what the window shows.
TEST_F(EmergencyScreenshots, TheSampleSheetInBothPalettesWideAndNarrow)
{
    const QDir folder(toravel::test::screenshotFolder());
    EmergencyPage *page = openSheet();
    QImage lightWide;
    QImage darkWide;
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : { QSize(1280, 1000), QSize(420, 900) }) {
            resize(size);
            settle(page);
            const QString name = u"emergency-%1-%2"_s.arg(
                dark ? u"dark"_s : u"light"_s, size.width() > 900 ? u"wide"_s : u"narrow"_s);
            const QImage shot = window->grab().toImage();
            ASSERT_TRUE(shot.save(folder.filePath(name + u".png"_s)));
            if (size.width() > 900)
                (dark ? darkWide : lightWide) = shot;
            // The whole column, as if the window were as tall as the page.
            auto *body = page->findChild<PageBody *>();
            QWidget *column = body->widget();
            QImage full(column->size(), QImage::Format_ARGB32_Premultiplied);
            full.fill(currentPalette().color(currentPalette().background));
            column->render(&full);
            ASSERT_TRUE(full.save(folder.filePath(name + u"-full.png"_s)));
        }
    }
    EXPECT_NE(lightWide, darkWide);
}

} // namespace
} // namespace toravel::emergency::test
