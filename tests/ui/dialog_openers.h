/*
 * Holds two tables for a test to loop over. The entries of dialogOpeners start a dialog from code,
 * as a coroutine that ends once what it opened has ended. The entries of pageDialogOpeners bring a
 * page on screen and hand back the widget to click. Several entries take the first home or task of
 * the controller, so it has to hold at least one of each, and the workspace has to be built on
 * that same household.
 */
#pragma once

// What opens each kind of dialog and sheet, for the tests that go through every one of them.

#include "support/async.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/emergency/emergency_editing.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/setup/panel_step_sheet.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/meter_dialogs.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_sheet.h"
#include "ui/records/task_actions.h"
#include "ui/settings/household_section.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/workspace.h"
#include "ui/today/quick_add.h"

#include <QList>

#include <functional>

namespace toravel::test {

using namespace Qt::StringLiterals;

// What opens each kind of dialog and sheet, as the page that offers it opens it.
struct DialogOpener {
    const char *where;
    // The page context is taken by value, so the coroutine's frame keeps its own copy while the
    // dialog is open. The workspace and the controller come as a pointer and a reference: the
    // caller has to keep both alive until the task ends. The lambdas capture nothing, as captures
    // would not be copied into that frame.
    std::function<QCoro::Task<>(Workspace *, PageContext, const OrvoController &)> opening;
};

// Needs a household with at least one record of the kind, as first() may not be called on an empty
// list.
inline EntityPtr firstOfKind(const OrvoController &controller, const QString &kind)
{
    return controller.list(kind).first();
}

// The task due first: its sheet and its postponement show its dates.
inline Entity dueTask(const OrvoController &controller)
{
    // Which task this is rests on the order in which list() gives them. It is returned as a copy,
    // independent of the list.
    return *firstOfKind(controller, u"task"_s);
}

// Being inline, the table is one object however many test files include it. Nothing opens until an
// entry is called. Each entry first starts its dialog and then awaits it in a statement of its
// own; temporaries such as the PagePart are gone by then, so an opener has to keep copies of what
// it uses after it first suspends.
inline const QList<DialogOpener> dialogOpeners {
    { "new meter",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            auto opening = meter_dialogs::createMeter(
                PagePart(*at, page), firstOfKind(controller, u"home"_s)->id());
            co_await opening;
        } },
    { "new panel",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            auto opening
                = createPanel(PagePart(*at, page), firstOfKind(controller, u"home"_s)->id());
            co_await opening;
        } },
    { "new manifold",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            auto opening = manifold::createManifold(
                PagePart(*at, page), firstOfKind(controller, u"home"_s)->id());
            co_await opening;
        } },
    { "outlet",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            // Named locals live in the coroutine's frame, so both lists last until the dialog has
            // ended.
            const QStringList places { u"Cuisine"_s };
            const QStringList appliances { u"Lave-linge"_s };
            auto opening
                = manifold::outletDialog(at, 2, Json::object(), places, std::nullopt, appliances);
            co_await opening;
        } },
    { "inlet",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            // A default inlet and an empty list are enough to open this one; nothing is read from
            // the household.
            auto opening = manifold::chooseInlet(at, ManifoldInlet {}, QList<Json> {}, u"cold"_s);
            co_await opening;
        } },
    { "confirmation",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            auto opening = components::confirm(at, u"Supprimer"_s,
                u"Cette suppression sera appliquée sur tous vos appareils."_s,
                u"Supprimer « Q6 » ?"_s, true);
            co_await opening;
        } },
    { "information",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            auto opening
                = components::inform(at, u"Export"_s, u"Le fichier est enregistré."_s, u"Fermer"_s);
            co_await opening;
        } },
    { "removal",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            // dueTask() gives a temporary that ends with this statement, before the await below.
            auto opening = records::confirmRemoval(PagePart(*at, page), dueTask(controller));
            co_await opening;
        } },
    { "one date or all",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            auto opening = records::askOnce(at, u"Modifier"_s);
            co_await opening;
        } },
    { "date",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            // Fixed dates keep the picker the same on whatever day the tests run. The second one,
            // 12 March, lies between the two others, 1 January and 31 December 2026.
            auto opening = components::pickDate(
                at, QDate(2026, 1, 1), QDate(2026, 3, 12), QDate(2026, 12, 31));
            co_await opening;
        } },
    { "time",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            auto opening = pickTime(at, QTime(9, 30));
            co_await opening;
        } },
    { "postponement",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            auto opening = records::postponeTask(PagePart(*at, page), dueTask(controller));
            co_await opening;
        } },
    { "record sheet",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            // Hands over the pointer that the list holds, where removal and postponement get a
            // copy of the task.
            auto opening
                = records::showDetails(PagePart(*at, page), firstOfKind(controller, u"task"_s));
            co_await opening;
        } },
    { "quick add",
        [](Workspace *at, PageContext page, const OrvoController &) -> QCoro::Task<> {
            auto opening = today_tab::quickAdd(at, page);
            co_await opening;
        } },
    { "emergency sheet",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            // The home is passed as a record here, while the creation dialogs above are given just
            // its id.
            auto opening = emergency::editEmergency(
                PagePart(*at, page), *firstOfKind(controller, u"home"_s));
            co_await opening;
        } },
    { "emergency contact",
        [](Workspace *at, PageContext page, const OrvoController &controller) -> QCoro::Task<> {
            auto opening = emergency::editContact(
                PagePart(*at, page), *firstOfKind(controller, u"home"_s), std::nullopt);
            co_await opening;
        } },
    { "join a household",
        [](Workspace *at, PageContext page, const OrvoController &) -> QCoro::Task<> {
            auto opening = household_section::joinHousehold(PagePart(*at, page));
            co_await opening;
        } },
    { "panel device",
        [](Workspace *at, PageContext, const OrvoController &) -> QCoro::Task<> {
            auto opening = setup::chooseDevice(at);
            co_await opening;
        } },
};

// What a person clicks on a page to open a sheet that only the page offers.
struct PageDialogOpener {
    const char *where;
    // The widget belongs to the workspace and is not for the caller to delete. It can be null, or
    // not yet visible, when the wait inside ran out, so it has to be checked before a click.
    // Entries whose route needs no home ignore the id.
    std::function<QWidget *(Workspace &, const QString &homeId)> shownOpener;
};

// The floating button of the page on top, once the page shows.
inline QWidget *floatingButtonOf(Workspace &workspace, const Route &route)
{
    // The tab is chosen before the push, so that currentNavigator() below is the one the page is
    // expected in.
    workspace.select(0);
    workspace.push(nullptr, route);
    QWidget *button = nullptr;
    // The result of the wait is dropped: after a timeout the button keeps what the last turn
    // found. The search starts again from the top page on each turn, as the button may come later
    // than the page.
    waitUntil([&] {
        button = workspace.currentNavigator()->top()->findChild<ExtendedFab *>();
        return button && button->isVisible();
    });
    return button;
}

inline const QList<PageDialogOpener> pageDialogOpeners {
    { "agenda's addition",
        [](Workspace &workspace, const QString &) -> QWidget * {
            // Nothing is pushed here: the button belongs to the page that the tab itself shows.
            workspace.select(1);
            QWidget *button = nullptr;
            waitUntil([&] {
                button = workspace.findChild<QWidget *>(u"agendaAdd"_s);
                return button && button->isVisible();
            });
            return button;
        } },
    { "plumbing's addition",
        [](Workspace &workspace, const QString &home) {
            return floatingButtonOf(workspace, Route::plumbing(home));
        } },
    { "panel's row chooser",
        [](Workspace &workspace, const QString &home) {
            // The same route as the module sheet below, with another widget to click: the page's
            // floating button instead of a drawn module.
            return floatingButtonOf(workspace, Route::panel({ .homeId = home }));
        } },
    { "module sheet",
        [](Workspace &workspace, const QString &home) -> QWidget * {
            workspace.select(0);
            workspace.push(nullptr, Route::panel({ .homeId = home }));
            QWidget *tile = nullptr;
            waitUntil([&] {
                // Read again on each turn, since the tiles may be drawn after the page is pushed.
                // The empty case is set apart because first() needs at least one tile.
                const auto tiles = workspace.currentNavigator()
                                       ->top()
                                       ->findChildren<panel_drawing::ModuleTile *>();
                tile = tiles.isEmpty() ? nullptr : tiles.first();
                return tile && tile->isVisible();
            });
            return tile;
        } },
    { "note sharing",
        [](Workspace &workspace, const QString &) -> QWidget * {
            workspace.select(0);
            workspace.push(nullptr, Route::newNote(u"text"_s));
            QWidget *button = nullptr;
            waitUntil([&] {
                button = workspace.currentNavigator()->top()->findChild<QWidget *>(u"noteShare"_s);
                // This button has to be enabled as well: a click on a disabled one does nothing,
                // and the sheet would not open.
                return button && button->isVisible() && button->isEnabled();
            });
            return button;
        } },
    { "account deletion",
        [](Workspace &workspace, const QString &) -> QWidget * {
            workspace.select(0);
            workspace.push(nullptr, Route::settings());
            QWidget *button = nullptr;
            waitUntil([&] {
                button = workspace.findChild<QWidget *>(u"deleteAccountButton"_s);
                // isVisible() is also true for a widget scrolled out of sight, so a caller may
                // have to scroll to the button before clicking it.
                return button && button->isVisible();
            });
            return button;
        } },
};

} // namespace toravel::test
