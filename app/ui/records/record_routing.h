#pragma once

#include "core/entity.h"
#include "ui/components/navigation.h"

#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

struct PageContext;

namespace records {

// The panel page showing a record: a home's first panel, a panel, or the panel holding a module
// (with the module found), with the search that found it. None for a record of another kind.
std::optional<Route::Panel> panelOf(const Entity &record, const QString &query = {});

// The route of the page of the record's kind; none for the kinds shown in the record sheet.
// `query` is the search text that led to the record, for the pages that reveal it.
std::optional<Route> pageRouteOf(const Entity &record, const QString &query = {});

// The one road to a record (a search hit, a to-do, a notification, a link): a record of
// another household is handed to the navigation, which makes that household current first;
// otherwise the record's page is pushed above `from`, or its sheet opens over `from`.
// Returns at once.
void openEntity(QWidget *from, const PageContext &page, EntityPtr record, QString query = {});

} // namespace records
} // namespace toravel
