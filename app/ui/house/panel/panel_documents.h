#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

// The card of the home's photos and diagrams of its panel: the household's documents of the
// home filed under "Tableau électrique", each with the state of its file on this device. `onAdd`
// ends the card with the button that adds one; without it the card only lists them.
struct PanelDocumentsFields {
    QString homeId;
    std::function<void(const Entity &)> onOpen;
    std::function<void()> onAdd;
};
// The documents the card lists, in the source's order.
QList<EntityPtr> panelDocumentsOf(const RecordSource &source, const QString &homeId);
QWidget *panelDocuments(const OrvoController &controller, PanelDocumentsFields fields);

} // namespace toravel
