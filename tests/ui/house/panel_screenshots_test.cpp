/*
 * Draws the sample panel in a range of themes, sizes and views and saves each picture as a PNG
 * file for a person to look at. The checks themselves are few: the expected widgets appear, the
 * files are written, and the dark panel differs from the light one. One controller serves a whole
 * test, while each combination gets its own window, workspace and page, removed before the next
 * begins. The theme and the board settings belong to the whole process, so each pass sets them
 * before building its widgets and the end of the test puts them back.
 */
#include "ui/house/panel_page.h"

#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "support/async.h"
#include "support/screenshots.h"
#include "ui/components/choices.h"
#include "ui/components/page_body.h"
#include "ui/components/panel.h"
#include "ui/components/search_field.h"
#include "ui/house/panel_board_view.h"
#include "ui/scope.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;

// The sample panel as a person sees it: both palettes, the smallest and the largest size, and
// a screen of device pixel ratio 2.
TEST(PanelScreenshots, TheSamplePanelInBothPalettesAtTwoSizesAndOnADenseScreen)
{
    const QDir folder(test::screenshotFolder());
    auto controller
        = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
    const QString homeId = controller->list(u"panel"_s).first()->text("homeId");
    const QSize size(1280, 1000);
    // Overwritten on every pass, so that after the loops both hold the picture of step 2 and
    // differ by their palette alone.
    QImage light;
    QImage dark;
    for (const bool isDark : { false, true }) {
        // Applied to the application before the window exists, so that its widgets are created
        // under the right palette.
        applyTheme(*qApp, isDark);
        for (const int step : { 0, 2 }) {
            SCOPED_TRACE(step);
            BoardSettings::shared() = {};
            // Steps 0 and 2 are the two ends of the zoom. The page reads the step when it builds
            // its board, so it has to be set beforehand.
            BoardSettings::shared().zoomStep = step;
            QWidget window;
            new Scope(&window);
            Workspace::Fields fields;
            fields.controller = controller.get();
            auto *workspace = new Workspace(std::move(fields), &window);
            workspace->resize(size);
            window.resize(size);
            window.show();
            auto *page = new PanelPage(
                workspace->pageContext(), *PanelPage::openingFor(*controller, homeId));
            workspace->push(nullptr, page);
            QApplication::processEvents();
            QApplication::processEvents();
            ASSERT_TRUE(page->boardView());
            // A refresh after the theme's change shows its new content on the next turn.
            ASSERT_TRUE(test::waitUntil([&] {
                // Looked up on each turn and not kept, because a refresh may replace the content
                // between two turns.
                auto *content = page->findChild<QWidget *>(u"panelContent"_s);
                return content && content->isVisible();
            }));
            EXPECT_EQ(page->boardView()->board()->tiles().size(), 17);

            const QString theme = isDark ? u"dark"_s : u"light"_s;
            const QImage shot = window.grab().toImage();
            // The names follow the loops, as in panel-light-zoom0.png or panel-dark-zoom2.png, so
            // no picture overwrites another of the same run.
            ASSERT_TRUE(shot.save(folder.filePath(u"panel-%1-zoom%2.png"_s.arg(theme).arg(step))));
            (isDark ? dark : light) = shot;
            if (step == 0 && !isDark) {
                // Drawn for a screen of ratio 2: twice the pixels, the same logical layout.
                QImage dense(size * 2, QImage::Format_ARGB32_Premultiplied);
                // With a ratio of 2, the 2560 × 2000 pixels stand for 1280 × 1000 logical ones,
                // and the window fills the image instead of a quarter of it.
                dense.setDevicePixelRatio(2);
                // A new QImage holds arbitrary pixels until it is filled.
                dense.fill(Qt::transparent);
                window.render(&dense);
                ASSERT_TRUE(dense.save(folder.filePath(u"panel-light-zoom0-ratio2.png"_s)));
                // A part at full size, to see its edges pixel by pixel.
                ASSERT_TRUE(dense.copy(QRect(520, 480, 900, 700))
                                .save(folder.filePath(u"panel-light-zoom0-ratio2-detail.png"_s)));
                EXPECT_EQ(dense.size(), size * 2);
            }
            // Deleted by hand so that the page and its postponed deletions are finished before the
            // theme changes for the next pass.
            delete workspace;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Guards against a theme that was not applied: two equal pictures would mean that the palette
    // had no effect.
    EXPECT_NE(light, dark) << "the dark panel looks like the light one";
    applyTheme(*qApp, false);
    BoardSettings::shared() = {};
    await(controller->shutdown().result());
}

// A search outlined on the board and listed in its card, then a module's sheet over the page:
// both palettes, a wide and a narrow window.
TEST(PanelScreenshots, ASearchAndAModuleSheetInBothPalettesWideAndNarrow)
{
    const QDir folder(test::screenshotFolder());
    auto controller
        = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
    const QString homeId = controller->list(u"panel"_s).first()->text("homeId");
    // Kept as an id, since each pass builds new tiles and has to find the module's tile again.
    QString garden;
    for (const EntityPtr &module : controller->list(u"circuit"_s)) {
        if (module->text("number") == u"Q11")
            garden = module->id();
    }
    for (const bool isDark : { false, true }) {
        applyTheme(*qApp, isDark);
        // One window wide enough for a desktop layout and one as narrow as a phone.
        for (const QSize size : { QSize(1280, 1000), QSize(430, 900) }) {
            SCOPED_TRACE(size.width());
            BoardSettings::shared() = {};
            QWidget window;
            new Scope(&window);
            Workspace::Fields fields;
            fields.controller = controller.get();
            auto *workspace = new Workspace(std::move(fields), &window);
            workspace->resize(size);
            window.resize(size);
            window.show();
            // The opening is written out here, not asked of openingFor, because it carries the
            // search text with which the page must start.
            auto *page = new PanelPage(
                workspace->pageContext(), { homeId, std::nullopt, std::nullopt, u"cuisine"_s });
            workspace->push(nullptr, page);
            QApplication::processEvents();
            QApplication::processEvents();
            ASSERT_TRUE(page->searchCard());
            ASSERT_TRUE(test::waitUntil([&] {
                auto *content = page->findChild<QWidget *>(u"panelContent"_s);
                return content && content->isVisible() && page->searchCard()->isVisible();
            }));
            // Gives names such as dark-wide or light-narrow; the limit of 900 only has to fall
            // between 1280 and 430.
            const QString name = u"%1-%2"_s.arg(isDark ? u"dark"_s : u"light"_s)
                                     .arg(size.width() > 900 ? u"wide"_s : u"narrow"_s);
            ASSERT_TRUE(
                window.grab().toImage().save(folder.filePath(u"panel-search-%1.png"_s.arg(name))));

            // Q11's sheet over the page; its tile drawn found below.
            page->searchField()->setText(QString());
            QApplication::processEvents();
            auto *tile = qobject_cast<QAbstractButton *>(page->tileOf(garden));
            ASSERT_TRUE(tile);
            tile->click();
            // The sheet may be a child of the window or a window of its own, so both places are
            // searched and only a visible host counts. The wait's own result is not used: the
            // pointer left null is what reports a sheet that never came.
            PanelHost *sheet = nullptr;
            test::waitUntil([&] {
                QList<PanelHost *> hosts = window.findChildren<PanelHost *>();
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (auto *host = qobject_cast<PanelHost *>(top))
                        hosts.append(host);
                }
                for (PanelHost *host : hosts) {
                    if (host->isVisible())
                        sheet = host;
                }
                return sheet != nullptr;
            });
            ASSERT_TRUE(sheet);
            // Opening the sheet may refresh the page behind it, and the picture must not catch it
            // without its content.
            ASSERT_TRUE(test::waitUntil([&] {
                auto *content = page->findChild<QWidget *>(u"panelContent"_s);
                return content && content->isVisible();
            }));
            ASSERT_TRUE(window.grab().toImage().save(
                folder.filePath(u"panel-sheet-%1-page.png"_s.arg(name))));
            // A sheet with its own window does not appear in the picture of the page and needs a
            // second file.
            if (sheet->isWindow()) {
                ASSERT_TRUE(sheet->grab().toImage().save(
                    folder.filePath(u"panel-sheet-%1.png"_s.arg(name))));
            }
            // Closed before the views are switched, so that it does not cover them in the pictures
            // that follow.
            sheet->reject();
            QApplication::processEvents();

            // The two other views of the modules.
            for (const int view : { 1, 2 }) {
                // Segment 1 leads to roomsView and segment 2 to listView; the wait below makes
                // sure that the right one is visible before it is drawn.
                page->findChild<SegmentedSelector *>(u"viewSwitch"_s)->segment(view)->click();
                ASSERT_TRUE(test::waitUntil([&] {
                    auto *shown
                        = page->findChild<QWidget *>(view == 1 ? u"roomsView"_s : u"listView"_s);
                    return shown && shown->isVisible();
                }));
                ASSERT_TRUE(window.grab().toImage().save(folder.filePath(
                    u"panel-%1-%2.png"_s.arg(view == 1 ? u"rooms"_s : u"list"_s, name))));
            }
            delete workspace;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Both are shared with whatever test runs next in this process.
    applyTheme(*qApp, false);
    BoardSettings::shared() = {};
    await(controller->shutdown().result());
}

} // namespace
} // namespace toravel
