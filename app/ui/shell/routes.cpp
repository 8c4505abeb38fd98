#include "ui/shell/routes.h"

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "ui/documents/documents_tab.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/placeholder_page.h"
#include "ui/shell/space.h"
#include "ui/shell/workspace.h"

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
                // --- Documents tab (the fourth) ---
                if (index == 3) {
                    auto *documents = new DocumentsTab(context);
                    documents->setObjectName(u"tabRoot%1"_s.arg(index));
                    return documents;
                }
                // ---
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
                return new RecordPlaceholder(context, homeId, true);
            } },
        { Route::record({}).name,
            [](const PageContext &context, const QString &id) -> QWidget * {
                // Vehicles have a sentence of their own.
                const EntityPtr record = context.controller->find(id);
                const bool vehicle = record && record->kind() == u"vehicle"_s;
                return new RecordPlaceholder(context, id, false,
                    vehicle ? u"Ce véhicule n’existe plus."_s : RecordPage::goneText());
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
