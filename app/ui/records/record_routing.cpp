/*
 * Chooses where a record opens: through the navigation for another household, on a page of its
 * own, or in the sheet. openEntity() tries these in that order, with pageRouteOf() deciding
 * whether the kind has a page and panelOf() supplying the details for panels and modules.
 */
#include "ui/records/record_routing.h"

#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/page.h"
#include "ui/records/record_sheet.h"

namespace toravel::records {

using namespace Qt::StringLiterals;

std::optional<Route::Panel> panelOf(const Entity &record, const QString &query)
{
    // Turns an empty text into an absent field, so a route does not carry an empty id or search.
    const auto some
        = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    if (record.kind() == u"home")
        return Route::Panel { .homeId = record.id(), .query = some(query) };
    if (record.kind() == u"panel")
        return Route::Panel { .homeId = record.text("homeId"), .panelId = record.id() };
    // A module without a "panelId" still gets a route, with its home and its own id but no panel.
    if (record.kind() == u"circuit") {
        return Route::Panel { .homeId = record.text("homeId"),
            .panelId = some(record.text("panelId")),
            .moduleId = record.id(),
            .query = some(query) };
    }
    return std::nullopt;
}

// The last branch dereferences panelOf() without a test, which holds because panelOf() has a
// branch for both "panel" and "circuit". Keep the two in step.
std::optional<Route> pageRouteOf(const Entity &record, const QString &query)
{
    // The kinds whose page exists; every other kind opens the sheet until its page comes.
    if (record.kind() == u"home")
        return Route::home(record.id());
    if (record.kind() == u"note")
        return Route::note(record.id());
    if (record.kind() == u"person" || record.kind() == u"pet")
        return Route::member(record.id());
    if (record.kind() == u"vehicle")
        return Route::vehicle(record.id());
    if (record.kind() == u"plumbing")
        return Route::plumbing(record.id(), query);
    if (record.kind() == u"meter")
        return Route::meter(record.id());
    if (record.kind() == u"plant")
        return Route::plant(record.id());
    // A panel, or a module on the page of its panel with its sheet open and the search that
    // found it.
    if (record.kind() == u"panel" || record.kind() == u"circuit")
        return Route::panel(*panelOf(record, query));
    return std::nullopt;
}

void openEntity(QWidget *from, const PageContext &page, EntityPtr record, QString query)
{
    // With no record, controller or navigation the call does nothing and reports nothing.
    if (!record || !page.hasController() || !page.navigation)
        return;
    // Settled before the page is chosen, since a page or sheet opened here would work with the
    // current household's controller. A record without a household counts as belonging to the
    // current one.
    const std::optional<QString> household = record->householdId();
    if (household && household != page.controller().householdId()) {
        page.navigation->openRecord(record->id(), query);
        return;
    }
    if (const std::optional<Route> route = pageRouteOf(*record, query)) {
        page.navigation->push(from, *route);
        return;
    }
    // The sheet needs a widget to open over, so without one nothing opens.
    if (from)
        openSheet(PagePart(*from, page), record);
}

} // namespace toravel::records
