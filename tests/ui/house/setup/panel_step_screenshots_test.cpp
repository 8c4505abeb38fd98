#include "ui/house/setup/panel_step.h"

#include "design.h"
#include "panel_step_fixture.h"
#include "support/looks.h"
#include "support/person_menus.h"
#include "support/screenshots.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace toravel::setup::test {
namespace {

// A fresh draft: its rails empty, the first with its hint to start at the top left, narrow and
// wide, in both palettes.
TEST_F(PanelStepTest, ScreenshotsOfAFreshDraft)
{
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : toravel::test::lookSizes()) {
            PanelStep *shown = step(size);
            ASSERT_TRUE(shown);
            auto *hint = shown->findChild<QLabel *>(u"rowHint"_s);
            ASSERT_TRUE(hint);
            EXPECT_TRUE(hint->isVisible());
            EXPECT_FALSE(toravel::test::shoot(window.get(), u"panel-step-fresh"_s, dark).isEmpty());
        }
    }
    applyTheme(*qApp, false);
}

// A small panel drawn in the step, in both palettes, in a wide and a narrow window, and a
// module's sheet over it.
TEST_F(PanelStepTest, ScreenshotsOfASmallPanel)
{
    const QDir folder(toravel::test::screenshotFolder());
    draft->title().setText(u"Tableau de l’entrée"_s);
    draft->location().setText(u"Entrée, placard"_s);
    PanelRowDraft &top = *draft->rows().at(0);
    draft->addModule(top, u"main"_s);
    draft->addModule(top, u"rcd"_s);
    draft->addModule(top, u"breaker"_s).form().values()["rating"] = "16";
    draft->addModule(top, u"breaker"_s).form().values()["rating"] = "20";
    draft->addModule(top, u"breaker"_s);
    PanelRowDraft &middle = *draft->rows().at(1);
    draft->addModule(middle, u"rcd"_s);
    draft->addModule(middle, u"breaker"_s).form().values()["rating"] = "32";
    draft->addModule(middle, u"contactor"_s);
    draft->addModule(*draft->rows().at(2), u"surge"_s);

    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        for (const QSize size : { QSize(1100, 1000), QSize(420, 1100) }) {
            PanelStep *shown = step(size);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->board()->tiles().size(), 9);
            const QString name = u"panel-step-%1-%2.png"_s.arg(
                dark ? u"dark"_s : u"light"_s, size.width() > 600 ? u"wide"_s : u"narrow"_s);
            ASSERT_TRUE(window->grab().toImage().save(folder.filePath(name)));
        }
        // The sheet of the second breaker of the top row.
        PanelStep *shown = step({ 1100, 1000 });
        house::test::tap(tileOf(shown, moduleAt(0, 3)));
        PanelHost *sheet = panelNamed(u"moduleSheetPanel"_s);
        ASSERT_TRUE(sheet);
        QApplication::processEvents();
        ASSERT_TRUE(sheet->grab().toImage().save(
            folder.filePath(u"panel-step-sheet-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s))));
        // Its end, with "Plus de détails" open.
        auto *details = sheet->findChild<QAbstractButton *>(u"moreDetailsToggle"_s);
        if (!details->isChecked())
            house::test::tap(details);
        QApplication::processEvents();
        for (QScrollArea *area : sheet->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
        ASSERT_TRUE(sheet->grab().toImage().save(folder.filePath(
            u"panel-step-sheet-%1-details.png"_s.arg(dark ? u"dark"_s : u"light"_s))));
        press(sheet, u"doneModule"_s);

        // The choice of a device, from the add button of the last row.
        house::test::tap(addButtonOf(shown, 2));
        PanelHost *choice = panelNamed(u"deviceChoice"_s);
        ASSERT_TRUE(choice);
        QApplication::processEvents();
        ASSERT_TRUE(choice->grab().toImage().save(
            folder.filePath(u"panel-step-devices-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s))));
        toravel::test::person::dismiss(choice);
        QApplication::processEvents();
    }
    applyTheme(*qApp, false);

    // In a narrow window the sheet rises from the bottom.
    PanelStep *shown = step({ 420, 900 });
    house::test::tap(tileOf(shown, moduleAt(1, 0)));
    PanelHost *sheet = panelNamed(u"moduleSheetPanel"_s);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isSheet());
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().toImage().save(folder.filePath(u"panel-step-sheet-narrow.png"_s)));
    press(sheet, u"doneModule"_s);
}

} // namespace
} // namespace toravel::setup::test
