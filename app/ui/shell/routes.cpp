#include "ui/shell/routes.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/documents/documents_tab.h"
#include "ui/house/panel_page.h"
#include "ui/records/record_routing.h"
#include "ui/records/search_page.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/placeholder_page.h"
#include "ui/shell/space.h"
#include "ui/shell/workspace.h"
#include "ui/spaces/spaces_tab.h"
#include "ui/today/today_tab.h"

#include <QPushButton>

#include <functional>

namespace toravel::routes {

using namespace Qt::StringLiterals;

namespace {

using Builder = std::function<QWidget *(const PageContext &, const QString &argument)>;

// Until their screens come, the tab roots, the spaces, the emergency sheet, the homes and the
// records show their title only.
const QHash<QString, Builder> &table()
{
    static const QHash<QString, Builder> builders {
        { Route::tab(0).name,
            [](const PageContext &context, const QString &argument) -> QWidget * {
                const int index = argument.toInt();
                if (index < 0 || index >= int(workspaceTabs().size()))
                    return nullptr;
                // The Accueil and Espaces tabs.
                if (index == 0 || index == 2) {
                    QWidget *root = index == 0 ? static_cast<QWidget *>(new TodayTab(context))
                                               : new SpacesTab(context);
                    root->setObjectName(u"tabRoot%1"_s.arg(index));
                    return root;
                }
                if (index == 3) {
                    auto *documents = new DocumentsTab(context);
                    documents->setObjectName(u"tabRoot%1"_s.arg(index));
                    return documents;
                }
                auto *page
                    = new PlaceholderPage(context, workspaceTabs().at(size_t(index)).label, true);
                page->setObjectName(u"tabRoot%1"_s.arg(index));
                return page;
            } },
        { Route::space({}).name,
            [](const PageContext &context, const QString &name) -> QWidget * {
                if (!Space::named(name))
                    return nullptr;
                return new PlaceholderPage(context, name, true);
            } },
        { Route::emergency().name,
            [](const PageContext &context, const QString &) -> QWidget * {
                return new PlaceholderPage(context, u"En cas d’urgence"_s);
            } },
        { Route::home({}).name,
            [](const PageContext &context, const QString &homeId) -> QWidget * {
                auto *page = new RecordPlaceholder(context, homeId, true);
                // Until the house page comes, its bar leads to the electrical panel.
                QPushButton *panel
                    = makeButton(u"Tableau électrique"_s, ButtonStyle::text, u"openPanel"_s, page);
                QObject::connect(panel, &QPushButton::clicked, page,
                    [navigation = context.navigation, page, homeId] {
                        navigation->push(page, Route::panel(homeId));
                    });
                page->bar()->addAction(panel);
                return page;
            } },
        // The electrical panel, reached from a home, a panel or one of its modules.
        { Route::panel({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                // An id that names nothing shows a home without panel rather than no page.
                return new PanelPage(context,
                    PanelPage::openingFor(*context.controller, id)
                        .value_or(PanelPage::Opening { id, std::nullopt, std::nullopt }));
            } },
        { Route::record({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                const EntityPtr record = context.controller->find(id);
                // The page of the record's kind where it has one.
                if (const auto route = record ? records::pageRouteOf(*record) : std::nullopt)
                    return pageFor(*route, context);
                // Vehicles have a sentence of their own.
                const bool vehicle = record && record->kind() == u"vehicle"_s;
                return new RecordPlaceholder(context, id, false,
                    vehicle ? u"Ce véhicule n’existe plus."_s : RecordPage::goneText());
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
