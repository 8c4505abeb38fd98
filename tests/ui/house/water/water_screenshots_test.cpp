/*
 * Renders the water pages and dialogs in the light and dark themes and saves the pictures in the
 * screenshot folder. Pages are pushed on the workspace and taken with the whole window, while a
 * single diagram or dialog goes through the local shoot(). Dialogs block their caller, so a
 * handler that grabs and dismisses the dialog is registered before the call that opens it.
 */
#include "design.h"
#include "support/looks.h"
#include "support/person_dialogs.h"
#include "support/screenshots.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/house/water/meter_pages.h"
#include "water_fixture.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>

namespace toravel::water::test {
namespace {

namespace person = toravel::test::person;

class WaterScreenshots : public WaterTest {
protected:
    void TearDown() override
    {
        // The theme is set on the application, which outlives the test; going back to light keeps
        // a dark run from leaking into the tests that follow.
        applyTheme(*qApp, false);
        WaterTest::TearDown();
    }

    void shoot(QWidget *what, const QString &name)
    {
        QApplication::processEvents();
        QApplication::processEvents();
        // Event passes come first so that pending layout and painting are done when the widget is
        // rendered. A failed save marks the test failed and leaves this helper, not the calling
        // test.
        const QImage shot = what->grab().toImage();
        ASSERT_TRUE(shot.save(QDir(toravel::test::screenshotFolder()).filePath(name + u".png"_s)));
    }
};

// The water side of the sample home as a person sees it: both palettes, narrow and wide.
TEST_F(WaterScreenshots, ThePlumbingPageTheSampleManifoldAndAMeterPage)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        for (const QSize size : toravel::test::lookSizes()) {
            resize(size);
            PlumbingPage *page = openPlumbing();
            QApplication::processEvents();
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"plumbing"_s, dark).isEmpty());
            // The file name holds the theme but not the size, so the diagram is taken at widths
            // above 900, where the window is wide.
            if (size.width() > 900)
                shoot(diagramOf(page, coldManifold()->id()), u"manifold-cold-%1"_s.arg(theme));
            // The same page is reused with a search, so this picture must come after the plain
            // one.
            type(page, u"lavabo"_s);
            QApplication::processEvents();
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"plumbing-search"_s, dark).isEmpty());
            auto *meter = new MeterPage(context(), titled(u"Compteur électrique"_s)->id());
            workspace->push(nullptr, meter);
            QApplication::processEvents();
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"meter"_s, dark).isEmpty());
            auto *meters = new MetersPage(context(), mainHome()->id());
            workspace->push(nullptr, meters);
            QApplication::processEvents();
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"meters"_s, dark).isEmpty());
        }
    }
}

// The dialogs of the water side, grabbed as they show, then closed.
TEST_F(WaterScreenshots, TheManifoldAndMeterDialogs)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        PlumbingPage *page = openPlumbing();
        const auto grab = [&](const QString &name) {
            // Returned to run later, when the dialog opens: name and theme are captured by value
            // because the parameter of grab is gone by then.
            return [this, name, theme](QDialog &dialog) {
                QApplication::processEvents();
                shoot(&dialog, name + u"-"_s + theme);
                // Closing the dialog is what lets the await around its opening finish; left open,
                // the test would hang there.
                person::dismiss(&dialog);
            };
        };
        person::whenDialogOpens(grab(u"dialog-outlet"_s));
        await(manifold::editOutlet(page->part(), coldManifold()->id(), 0));
        person::whenDialogOpens(grab(u"dialog-inlet"_s));
        await(manifold::editManifoldInlet(page->part(), hotManifold()->id()));
        person::whenDialogOpens(grab(u"dialog-manifold"_s));
        await(manifold::createManifold(page->part(), mainHome()->id()));
        // The reading is typed before the picture is taken, so the dialog is shown filled in. The
        // inner grab(...) builds the usual handler and runs it at once on this dialog.
        person::whenDialogOpens([&](QDialog &dialog) {
            person::retype(dialog.findChild<QLineEdit *>(u"field0"_s), u"900"_s);
            grab(u"dialog-reading"_s)(dialog);
        });
        await(meter_dialogs::addReading(page->part(), titled(u"Compteur d’eau"_s)->id()));
        person::whenDialogOpens(grab(u"dialog-meter"_s));
        await(meter_dialogs::createMeter(page->part(), mainHome()->id()));
    }
    // Reached once the dialogs of both themes have opened and closed; the pictures themselves are
    // checked in shoot().
    SUCCEED();
}

} // namespace
} // namespace toravel::water::test
