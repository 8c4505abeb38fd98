#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;
struct PageContext;

namespace records {

// What the entry form is asked to show: the kind, the stored record edited (none for a new
// one), the values it opens with, and, when given, the save it runs in place of the
// controller's own (one date of a series saved with the series in one write).
struct FormRequest {
    QString kind;
    EntityPtr record;
    Json values = Json::object();
    std::function<QCoro::Task<void>(OrvoController &, Entity)> save;
};

// Opens the entry form over `context`; ends with the record saved, or nothing when the form
// was closed otherwise.
using FormOpener = std::function<QCoro::Task<std::optional<Entity>>(
    QWidget *context, const PageContext &page, FormRequest request)>;

// The entry form the record screens open. The application installs it once; while it is not
// installed the screens offer no "Modifier" nor "Ajouter".
FormOpener &formOpener();

} // namespace records
} // namespace toravel
