#pragma once

// The main pages of the application over the mixed household, each opened as the user opens
// it: on its tab, above the tab's root page.

#include "mixed_household.h"

#include "data/orvo_controller.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/components/search_field.h"
#include "ui/records/search_page.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/workspace.h"

#include <functional>
#include <vector>

namespace toravel::bench {

using namespace Qt::StringLiterals;

// One main page: where it opens, how it is built, and the record whose save it follows.
struct Screen {
    const char *name; // as the closing lines print it
    const char *key; // in the benchmark's names
    int tab;
    std::function<QWidget *(const PageContext &)> build;
    Route route;
    std::function<QString(const OrvoController &)> saved;
};

inline QWidget *pageOf(const Route &route, const PageContext &context)
{
    return routes::pageFor(route, context);
}

inline std::function<QWidget *(const PageContext &)> routed(Route route)
{
    return [route](const PageContext &context) { return pageOf(route, context); };
}

inline std::function<QWidget *(const PageContext &)> agenda(CalendarView view)
{
    return [view](const PageContext &context) {
        auto *tab = static_cast<AgendaTab *>(pageOf(Route::tab(1), context));
        tab->chooseView(view);
        return tab;
    };
}

inline std::function<QString(const OrvoController &)> firstOf(const char *kind)
{
    return [kind](const OrvoController &) { return household::first(kind); };
}

// The first record of the kind dated today: what the day's views show.
inline std::function<QString(const OrvoController &)> today(const char *kind)
{
    return [kind](const OrvoController &controller) {
        const QString day = isoDate(household::now().date());
        for (const EntityPtr &record : controller.list(QString::fromLatin1(kind))) {
            if (record->text("date") == day)
                return record->id();
        }
        return household::first(kind);
    };
}

// The panel of the main home.
inline Route panelRoute()
{
    return Route::panel({ .homeId = household::mainHome(), .panelId = household::panel() });
}

inline const std::vector<Screen> &screens()
{
    static const std::vector<Screen> value {
        { "Accueil", "accueil", 0, routed(Route::tab(0)), {}, today("task") },
        { "Agenda list", "agenda_list", 1, agenda(CalendarView::list), {}, today("event") },
        { "Agenda month", "agenda_month", 1, agenda(CalendarView::month), {}, today("event") },
        { "Agenda week", "agenda_week", 1, agenda(CalendarView::week), {}, today("event") },
        { "Espaces", "espaces", 2, routed(Route::tab(2)), {}, firstOf("note") },
        { "Notes list", "notes", 2, routed(Route::space(u"Notes"_s)), Route::space(u"Notes"_s),
            firstOf("note") },
        { "Famille space", "famille", 2, routed(Route::space(u"Famille"_s)),
            Route::space(u"Famille"_s), firstOf("person") },
        { "Véhicules", "vehicules", 2, routed(Route::space(u"Véhicules"_s)),
            Route::space(u"Véhicules"_s), firstOf("vehicle") },
        { "Maison space", "maison", 2, routed(Route::space(u"Maison"_s)), Route::space(u"Maison"_s),
            [](const OrvoController &) { return household::mainHome(); } },
        { "House page", "house", 2, routed(Route::home(household::mainHome())),
            Route::home(household::mainHome()), firstOf("equipment") },
        { "Panel page", "panel", 2, routed(panelRoute()), panelRoute(), firstOf("circuit") },
        { "Équipement", "equipment", 2, routed(Route::equipment(household::mainHome())),
            Route::equipment(household::mainHome()), firstOf("equipment") },
        { "Documents", "documents", 3, routed(Route::tab(3)), {}, firstOf("document") },
        { "Search", "search", 0,
            [](const PageContext &context) {
                auto *page = static_cast<records::SearchPage *>(pageOf(Route::search(), context));
                page->field()->setText(u"cuisine"_s);
                return page;
            },
            Route::search(), firstOf("equipment") },
    };
    return value;
}

// Shows the screen's tab at its root page: a page pushed before is dropped.
inline void back(Workspace &workspace, const Screen &screen)
{
    workspace.select(screen.tab);
}

// Builds the screen's page and shows it above its tab's root page.
inline void open(Workspace &workspace, const Screen &screen)
{
    workspace.push(workspace.navigator(screen.tab)->root(), screen.build(workspace.pageContext()),
        screen.route);
}

} // namespace toravel::bench
