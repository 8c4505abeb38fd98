#include "ui/house/panel/panel_page.h"

#include "core/documents.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "design.h"
#include "support/async.h"
#include "support/looks.h"
#include "support/person.h"
#include "support/person_menus.h"
#include "support/screenshots.h"
#include "ui/components/choices.h"
#include "ui/components/menu_button.h"
#include "ui/components/page_body.h"
#include "ui/components/panel.h"
#include "ui/components/search_field.h"
#include "ui/house/panel/panel_board_view.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
    QImage light;
    QImage dark;
    for (const bool isDark : { false, true }) {
        applyTheme(*qApp, isDark);
        for (const int step : { 0, 2 }) {
            SCOPED_TRACE(step);
            BoardSettings::shared() = {};
            BoardSettings::shared().zoomStep = step;
            QWidget window;
            new Scope(&window);
            Workspace::Fields fields;
            fields.controller = controller.get();
            auto *workspace = new Workspace(std::move(fields), &window);
            workspace->resize(size);
            window.resize(size);
            window.show();
            workspace->push(nullptr, Route::panel({ .homeId = homeId }));
            auto *page = qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
            QApplication::processEvents();
            QApplication::processEvents();
            ASSERT_TRUE(page->boardView());
            // A refresh after the theme's change shows its new content on the next turn.
            ASSERT_TRUE(test::waitUntil([&] {
                auto *content = page->findChild<QWidget *>(u"panelContent"_s);
                return content && content->isVisible();
            }));
            EXPECT_EQ(page->boardView()->board()->tiles().size(), 17);

            const QString theme = isDark ? u"dark"_s : u"light"_s;
            const QImage shot = window.grab().toImage();
            ASSERT_TRUE(shot.save(folder.filePath(u"panel-%1-zoom%2.png"_s.arg(theme).arg(step))));
            (isDark ? dark : light) = shot;
            if (step == 0 && !isDark) {
                // Drawn for a screen of ratio 2: twice the pixels, the same logical layout.
                QImage dense(size * 2, QImage::Format_ARGB32_Premultiplied);
                dense.setDevicePixelRatio(2);
                dense.fill(Qt::transparent);
                window.render(&dense);
                ASSERT_TRUE(dense.save(folder.filePath(u"panel-light-zoom0-ratio2.png"_s)));
                // A part at full size, to see its edges pixel by pixel.
                ASSERT_TRUE(dense.copy(QRect(520, 480, 900, 700))
                                .save(folder.filePath(u"panel-light-zoom0-ratio2-detail.png"_s)));
                EXPECT_EQ(dense.size(), size * 2);
            }
            delete workspace;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_NE(light, dark) << "the dark panel looks like the light one";
    applyTheme(*qApp, false);
    BoardSettings::shared() = {};
    await(controller->shutdown().result());
}

// A search outlined on the board and listed in its card, then a module's sheet over the page:
// both palettes, a wide and a narrow window.
// The page as a person goes through it, narrow and wide, in both palettes: a search outlined
// on the board and listed in its card, a module's sheet over the page, the two other views, the
// photos of the panel at the foot of the page, and the dialog of a new panel. Each picture is
// "panel-<what>-<light|dark>-<width>x<height>.png".
TEST(PanelScreenshots, ThePageItsSheetViewsPhotosAndNewPanelInEveryLook)
{
    auto controller
        = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
    const QString homeId = controller->list(u"panel"_s).first()->text("homeId");
    QString garden;
    for (const EntityPtr &module : controller->list(u"circuit"_s)) {
        if (module->text("number") == u"Q11")
            garden = module->id();
    }
    // A photo of the panel, its file waiting to be sent.
    const QByteArray bytes = "%PDF-1.7 tableau";
    Json photo = documents::documentData({ bytes, u"tableau.pdf"_s });
    photo["title"] = "Tableau ouvert";
    photo["category"] = "Tableau électrique";
    photo["homeId"] = homeId.toStdString();
    NewEntity options;
    options.householdId = controller->householdId();
    options.visibility = u"household"_s;
    const Entity document
        = Entity::create(u"document"_s, controller->userId(), std::move(photo), options);
    await(
        controller->saveAll({ document }, { VaultFile { document.id(), bytes, Json::object() } }));

    for (const bool isDark : { false, true }) {
        applyTheme(*qApp, isDark);
        for (const QSize size : test::lookSizes()) {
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
            // Nothing runs past the right edge of the window.
            auto *content = page->findChild<QWidget *>(u"panelContent"_s);
            EXPECT_LE(content->mapTo(&window, QPoint(content->width(), 0)).x(), size.width());
            // Every module drawn with its marks as they are, no change of them under way.
            const auto boardSettled = [&] {
                const QList<panel_drawing::ModuleTile *> tiles
                    = page->boardView()->board()->tiles();
                return std::none_of(tiles.begin(), tiles.end(),
                    [](const panel_drawing::ModuleTile *each) { return each->animating(); });
            };
            const auto shoot = [&](const QString &what) {
                EXPECT_FALSE(test::shoot(&window, u"panel-"_s + what, isDark).isEmpty());
            };
            shoot(u"search"_s);

            // Q11's sheet over the page; its tile drawn found below.
            test::person::click(page->searchField()->clearButton());
            QApplication::processEvents();
            auto *tile = qobject_cast<QAbstractButton *>(page->tileOf(garden));
            ASSERT_TRUE(tile);
            test::person::scrollTo(tile);
            test::person::click(tile);
            PanelHost *sheet = nullptr;
            test::waitUntil([&] {
                QList<PanelHost *> hosts = window.findChildren<PanelHost *>();
                for (PanelHost *host : hosts) {
                    if (host->isVisible())
                        sheet = host;
                }
                return sheet != nullptr;
            });
            ASSERT_TRUE(sheet);
            // The board marks the module found in place: pictured once that is drawn.
            ASSERT_TRUE(test::waitUntil([&] {
                const auto *shown = qobject_cast<panel_drawing::ModuleTile *>(page->tileOf(garden));
                return shown && shown->found() && boardSettled();
            }));
            shoot(u"sheet"_s);
            test::person::click(sheet->findChild<QAbstractButton *>(u"panelClose"_s));
            ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));

            // The photos of the panel, at the foot of the page, once the page is drawn again
            // without the module found.
            QWidget *add = nullptr;
            ASSERT_TRUE(test::waitUntil([&] {
                auto *shown = qobject_cast<panel_drawing::ModuleTile *>(page->tileOf(garden));
                add = page->findChild<QWidget *>(u"addPanelDocument"_s);
                return !page->refreshPending() && shown && !shown->found() && add
                    && add->isVisible() && boardSettled();
            }));
            test::person::scrollTo(add);
            // To the page's end, clear of the floating button.
            for (int turn = 0; turn < 10; ++turn)
                test::person::wheel(page->findChild<PageBody *>()->viewport(), -1, QPoint(8, 8));
            shoot(u"photos"_s);

            // The two other views of the modules.
            for (const int view : { 1, 2 }) {
                test::person::scrollTo(page->findChild<SegmentedSelector *>(u"viewSwitch"_s));
                test::person::click(
                    page->findChild<SegmentedSelector *>(u"viewSwitch"_s)->segment(view));
                ASSERT_TRUE(test::waitUntil([&] {
                    auto *shown
                        = page->findChild<QWidget *>(view == 1 ? u"roomsView"_s : u"listView"_s);
                    return shown && shown->isVisible();
                }));
                shoot(view == 1 ? u"rooms"_s : u"list"_s);
            }

            // A new panel: its dialog over the page.
            test::person::choose(page->menu(), u"Ajouter un autre tableau"_s);
            QDialog *dialog = test::person::shownDialog();
            ASSERT_TRUE(dialog);
            shoot(u"new-panel"_s);
            test::person::click(test::person::buttonReading(dialog, u"Annuler"_s));
            ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));

            delete workspace;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    applyTheme(*qApp, false);
    BoardSettings::shared() = {};
    await(controller->shutdown().result());
}

} // namespace
} // namespace toravel
