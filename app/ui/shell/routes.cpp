#include "ui/shell/routes.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/components/app_bar.h"
#include "ui/documents/documents_tab.h"
#include "ui/emergency/emergency_page.h"
#include "ui/house/equipment/equipment_page.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/garden/garden_page.h"
#include "ui/house/garden/plant_page.h"
#include "ui/house/home/home_page.h"
#include "ui/house/home/homes_space.h"
#include "ui/house/panel/panel_page.h"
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

#include <functional>

namespace toravel::routes {

using namespace Qt::StringLiterals;

namespace {

using Builder = std::function<QWidget *(const PageContext &, const QString &argument)>;

const QHash<QString, Builder> &table()
{
    static const QHash<QString, Builder> builders {
        { Route::tab(0).name,
            [](const PageContext &context, const QString &argument) -> QWidget * {
                const int index = argument.toInt();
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
                root->setObjectName(u"tabRoot%1"_s.arg(index));
                return root;
            } },
        { Route::space({}).name,
            [](const PageContext &context, const QString &name) -> QWidget * {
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
            } },
        { Route::emergency().name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                return new EmergencyPage(
                    context, homeId.isEmpty() ? std::nullopt : std::optional<QString>(homeId));
            } },
        // A home's page pushed above another page.
        { Route::home({}).name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                return new HousePage(context, homeId, false);
            } },
        // The electrical panel, reached from a home, a panel or one of its modules.
        { Route::panel({}).name,
            [](const PageContext &context, const QString &argument) -> QWidget * {
                const qsizetype cut = argument.indexOf(u'\n');
                const QString id = argument.left(cut);
                // An id that names nothing shows a home without panel rather than no page.
                PanelPage::Opening opening = PanelPage::openingFor(context.controller(), id)
                                                 .value_or(PanelPage::Opening { id, std::nullopt,
                                                     std::nullopt, std::nullopt });
                if (cut >= 0)
                    opening.query = argument.mid(cut + 1);
                return new PanelPage(context, std::move(opening));
            } },
        // The water side of a home, and its meters.
        { Route::plumbing({}).name,
            [](const PageContext &context, const QString &argument) -> QWidget * {
                const QString id = argument.section(u'\n', 0, 0);
                const QString query = argument.section(u'\n', 1);
                return new PlumbingPage(context,
                    PlumbingPage::openingFor(context.controller(), id, query)
                        .value_or(PlumbingPage::Opening { id, query, std::nullopt }));
            } },
        { Route::meter({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                return new MeterPage(context, id);
            } },
        // A home's equipment, works and garden, and one plant.
        { Route::equipment({}).name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                return new EquipmentPage(context, homeId);
            } },
        { Route::projects({}).name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                return new ProjectsPage(context, homeId);
            } },
        { Route::garden({}).name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                return new GardenPage(context, homeId);
            } },
        { Route::plant({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                return new PlantPage(context, id);
            } },
        { Route::record({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                const EntityPtr record = context.controller().find(id);
                // The page of the record's kind where it has one.
                if (const auto route = record ? records::pageRouteOf(*record) : std::nullopt)
                    return pageFor(*route, context);
                // Vehicles have a sentence of their own.
                const bool vehicle = record && record->kind() == u"vehicle"_s;
                return new RecordPlaceholder(context, id, false,
                    vehicle ? u"Ce véhicule n’existe plus."_s : RecordPage::goneText());
            } },
        // The notes: one editor for a stored note and for a new one.
        { Route::note({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                return new NotePage(context, id);
            } },
        { Route::newNote({}).name,
            [](const PageContext &context, const QString &mode) -> QWidget * {
                return new NotePage(context, std::nullopt, mode);
            } },
        // Spending by year, of the household (no argument) or of one record.
        { Route::expenses({}).name,
            [](const PageContext &context, const QString &placeId) -> QWidget * {
                return new ExpensesPage(
                    context, placeId.isEmpty() ? std::nullopt : std::optional<QString>(placeId));
            } },
        // The pages of persons, pets and vehicles.
        { Route::member({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                return new MemberPage(context, id);
            } },
        { Route::vehicle({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                return new VehiclePage(context, id);
            } },
        // The records on screen.
        { Route::search().name,
            [](const PageContext &context, const QString &) -> QWidget * {
                return new records::SearchPage(context);
            } },
        { Route::settings().name,
            [](const PageContext &context, const QString &) -> QWidget * {
                return new SettingsPage(context);
            } },
    };
    return builders;
}

} // namespace

QWidget *pageFor(const Route &route, const PageContext &context)
{
    const auto builder = table().constFind(route.name);
    return builder == table().constEnd() ? nullptr : (*builder)(context, route.argument);
}

} // namespace toravel::routes
