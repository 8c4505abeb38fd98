/*
 * Photographs the emergency page, its two dialogs and the banner on the house page, saving them as
 * PNG files in the screenshot folder for a person to look at. The checks mostly make sure that the
 * right thing was open and that its picture could be saved. The theme belongs to the whole
 * application, so each look is set in order: palette, window size, a wait for the page to settle,
 * then the picture.
 */
#include "emergency_fixture.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/screenshots.h"
#include "ui/components/page_body.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

namespace toravel::emergency::test {
namespace {

class EmergencyScreenshots : public EmergencyTest {
protected:
    // Runs even when an assertion ended a test in the dark palette, so the next test in the same
    // process starts in the light one.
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
            // Widths above 900 count as wide, so the names run from "emergency-light-wide" to
            // "emergency-dark-narrow".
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
            // A new QImage holds uninitialised pixels, so the page background is painted first,
            // for wherever the column draws none of its own.
            full.fill(currentPalette().color(currentPalette().background));
            column->render(&full);
            ASSERT_TRUE(full.save(folder.filePath(name + u"-full.png"_s)));
        }
    }
    // Both pictures have the same size, so a difference can only come from what was drawn; equal
    // ones would mean the palette never reached the page.
    EXPECT_NE(lightWide, darkWide);
}

// The sheet opened from the sidebar's own entry, which is then the one marked, narrow and wide
// in both palettes.
TEST_F(EmergencyScreenshots, TheSheetOpenedFromTheSidebarInEveryLook)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : toravel::test::lookSizes()) {
            for (int twice = 0; twice < 2; ++twice)
                resize(size);
            workspace->select(0);
            // From 900 pixels up the sheet is reached by a real click on the sidebar entry; below
            // that, the workspace opens it directly.
            if (size.width() >= 900) {
                QWidget *entry = nullptr;
                ASSERT_TRUE(waitUntil([&] {
                    // Several widgets may carry this name, so only a visible one is taken, and the
                    // search repeats until one is shown.
                    for (QWidget *each : workspace->findChildren<QWidget *>(u"emergencyEntry"_s)) {
                        if (each->isVisible())
                            entry = each;
                    }
                    return entry != nullptr;
                }));
                toravel::test::person::click(entry);
            } else {
                workspace->open();
            }
            // The cast gives null when another page is on top, so the assertion also proves that
            // the navigation worked.
            auto *page = qobject_cast<EmergencyPage *>(workspace->currentNavigator()->top());
            ASSERT_TRUE(page);
            settle(page);
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"emergency"_s, dark).isEmpty());
        }
    }
    applyTheme(*qApp, false);
}

// A home with nothing described yet, and the dialog that adds a contact.
TEST_F(EmergencyScreenshots, AnEmptySheetAndTheContactDialog)
{
    const QDir folder(toravel::test::screenshotFolder());
    EmergencyPage *page = openSheet(countryHome()->id());
    settle(page);
    ASSERT_TRUE(window->grab().save(folder.filePath(u"emergency-light-empty.png"_s)));
    // The answer is registered before the call that opens the dialog. dialogsAnswered() then
    // confirms that it ran; without that check, a dialog that never opened would go unnoticed.
    toravel::test::person::whenDialogOpens([&](QDialog &dialog) {
        toravel::test::person::retype(dialog.findChild<QLineEdit *>(u"field0"_s), u"Syndic"_s);
        EXPECT_TRUE(dialog.grab().save(folder.filePath(u"emergency-contact-dialog.png"_s)));
        toravel::test::person::dismiss(&dialog);
    });
    page->editContact(std::nullopt);
    EXPECT_TRUE(toravel::test::person::dialogsAnswered());
    QApplication::processEvents();
    toravel::test::person::whenDialogOpens([&](QDialog &dialog) {
        EXPECT_TRUE(dialog.grab().save(folder.filePath(u"emergency-sheet-dialog.png"_s)));
        toravel::test::person::dismiss(&dialog);
    });
    page->editSheet();
    EXPECT_TRUE(toravel::test::person::dialogsAnswered());
    QApplication::processEvents();

    // The banner on the house page.
    HousePage *house = openHome(countryHome()->id());
    auto *banner = house->findChild<QWidget *>(u"emergencyBanner"_s);
    ASSERT_TRUE(banner);
    // Waits until the banner has its full height, so that the picture does not show it cut short.
    waitUntil([&] { return banner->height() >= banner->sizeHint().height(); });
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().save(folder.filePath(u"emergency-house-banner.png"_s)));
}

} // namespace
} // namespace toravel::emergency::test
