/*
 * Turns a route into a new page that shows it. pageFor visits the route's target, and the builder
 * for that kind of target makes the widget. Tabs, spaces and records pass through a helper,
 * because the page also depends on an index, a name or the record found. A record whose kind has
 * its own page goes back through pageFor with that page's route. No page is given a parent here,
 * so the caller has to place it in a stack or own it.
 */
#include "ui/shell/routes.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/components/app_bar.h"
#include "ui/documents/documents_tab.h"
#include "ui/emergency/emergency_page.h"
#include "ui/forms/entity_form.h"
#include "ui/house/equipment/equipment_page.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/garden/garden_page.h"
#include "ui/house/garden/plant_page.h"
#include "ui/house/home/home_page.h"
#include "ui/house/home/homes_space.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/setup/setup_page.h"
#include "ui/house/water/meter_pages.h"
#include "ui/house/water/plumbing_page.h"
#include "ui/notes/note_page.h"
#include "ui/notes/notes_tab.h"
#include "ui/records/record_routing.h"
#include "ui/records/search_page.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/placeholder_page.h"
#include "ui/shell/workspace.h"
#include "ui/spaces/expenses_page.h"
#include "ui/spaces/family_tab.h"
#include "ui/spaces/member_page.h"
#include "ui/spaces/space.h"
#include "ui/spaces/spaces_tab.h"
#include "ui/spaces/vehicle_page.h"
#include "ui/spaces/vehicles_tab.h"
#include "ui/today/today_tab.h"

#include <variant>

namespace toravel::routes {

using namespace Qt::StringLiterals;

namespace {

// Joins several lambdas into one object that std::visit can call. The using line brings all their
// call operators into one overload set, and the argument's type picks among them. A target kind
// that no builder accepts fails to compile, so a new kind of route needs its builder here.
template <typename... Builders> struct Table : Builders... {
    using Builders::operator()...;
};

// Null for an index outside 0 to 3. The order of the cases must follow that of the tabs, since the
// index is all that links them.
QWidget *tabRoot(const PageContext &context, int index)
{
    QWidget *root = nullptr;
    switch (index) {
    case 0:
        root = new TodayTab(context);
        break;
    case 1:
        root = new AgendaTab(context);
        break;
    case 2:
        root = new SpacesTab(context);
        break;
    case 3:
        root = new DocumentsTab(context);
        break;
    default:
        return nullptr;
    }
    // Set here for all tabs alike, by index: the third tab's root is "tabRoot2".
    root->setObjectName(u"tabRoot%1"_s.arg(index));
    return root;
}

// Null both for a name that Space does not know and for a known space that has no page below. A
// new space therefore needs its own test here as well.
QWidget *spacePage(const PageContext &context, const QString &name)
{
    if (!Space::named(name))
        return nullptr;
    // The homes space.
    if (name == u"Maison")
        return new HousesTab(context);
    if (name == u"Notes"_s)
        return new NotesTab(context);
    if (name == u"Famille")
        return new FamilyTab(context);
    if (name == u"Véhicules")
        return new VehiclesTab(context);
    return nullptr;
}

// A route from pageRouteOf goes back to pageFor, so it must not be a Route::Record for the same
// id: that would lead here again without end.
QWidget *recordPage(const PageContext &context, const QString &id)
{
    // The result may be null, so it is tested before its kind is read. An id that finds nothing
    // still gets a page, the placeholder with the general sentence.
    const EntityPtr record = context.controller().find(id);
    // The page of the record's kind where it has one.
    if (const auto route = record ? records::pageRouteOf(*record) : std::nullopt)
        return pageFor(*route, context);
    // Vehicles have a sentence of their own.
    const bool vehicle = record && record->kind() == u"vehicle"_s;
    // The sentence is chosen now, while the record can be read, and kept by the page for later.
    // The false says that this is not a root page, so its bar gets no workspace actions.
    return new RecordPlaceholder(
        context, id, false, vehicle ? u"Ce véhicule n’existe plus."_s : RecordPage::goneText());
}

} // namespace

// Null when the route has no target, or names a tab or a space without a page, so callers must
// test the result.
QWidget *pageFor(const Route &route, const PageContext &context)
{
    const auto &c = context;
    // All builders must return the same type for std::visit. Those that create a page directly
    // state QWidget *, since they would otherwise return their own page class; the ones that call
    // a helper already have it. Capturing the context by reference is enough, as the visit ends
    // before this function returns.
    return std::visit(
        Table {
            [](std::monostate) -> QWidget * { return nullptr; },
            [&c](const Route::Tab &tab) { return tabRoot(c, tab.index); },
            [&c](const Route::Space &space) { return spacePage(c, space.name); },
            [&c](const Route::Settings &) -> QWidget * { return new SettingsPage(c); },
            // The records on screen.
            [&c](const Route::Search &) -> QWidget * { return new records::SearchPage(c); },
            [&c](const Route::Emergency &sheet) -> QWidget * {
                return new EmergencyPage(c, sheet.homeId);
            },
            [&c](const Route::Home &home) -> QWidget * {
                // Passes on whether the home stands as a root page, which only the route knows.
                return new HousePage(c, home.id, home.root);
            },
            [&c](const Route::Record &record) { return recordPage(c, record.id); },
            // The electrical panel, reached from a home, a panel or one of its modules.
            [&c](const Route::Panel &panel) -> QWidget * {
                return new PanelPage(c,
                    PanelPage::Opening {
                        panel.homeId, panel.panelId, panel.moduleId, panel.query });
            },
            // The water side of a home, and its meters.
            [&c](const Route::Plumbing &water) -> QWidget * {
                // openingFor works out from the controller's records what to open. When it gives
                // nothing, the page opens on the route's own id and query, with the last field
                // empty.
                return new PlumbingPage(c,
                    PlumbingPage::openingFor(c.controller(), water.id, water.query)
                        .value_or(PlumbingPage::Opening { water.id, water.query, std::nullopt }));
            },
            [&c](const Route::Meters &meters) -> QWidget * {
                return new MetersPage(c, meters.homeId);
            },
            [&c](const Route::Meter &meter) -> QWidget * { return new MeterPage(c, meter.id); },
            // A home's equipment, works and garden, and one plant.
            [&c](const Route::Equipment &home) -> QWidget * {
                return new EquipmentPage(c, home.homeId);
            },
            [&c](const Route::Projects &home) -> QWidget * {
                return new ProjectsPage(c, home.homeId);
            },
            [&c](const Route::Garden &home) -> QWidget * { return new GardenPage(c, home.homeId); },
            [&c](const Route::Plant &plant) -> QWidget * { return new PlantPage(c, plant.id); },
            // The notes: one editor for a stored note and for a new one.
            [&c](const Route::Note &note) -> QWidget * { return new NotePage(c, note.id); },
            [&c](const Route::NewNote &note) -> QWidget * {
                // No id makes it a new note, and the mode from the route goes with it; a stored
                // note is opened by its id alone.
                return new NotePage(c, std::nullopt, note.mode);
            },
            // Spending by year, of the household or of one record.
            [&c](const Route::Expenses &spending) -> QWidget * {
                return new ExpensesPage(c, spending.placeId);
            },
            // The pages of persons, pets and vehicles.
            [&c](const Route::Member &member) -> QWidget * { return new MemberPage(c, member.id); },
            [&c](const Route::Vehicle &vehicle) -> QWidget * {
                return new VehiclePage(c, vehicle.id);
            },
            [&c](const Route::Rubric &rubric) -> QWidget * {
                return new RubricPage(c, rubric.name);
            },
            // The entry form and the set-up wizard, which their opener shows and awaits.
            [&c](const FormRequest &request) -> QWidget * { return new EntityForm(c, request); },
            [&c](const SetupOpening &opening) -> QWidget * {
                return new setup::SetupPage(c, opening);
            },
        },
        route.target());
}

} // namespace toravel::routes
