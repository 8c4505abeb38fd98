#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QDate>
#include <QList>
#include <QString>

namespace toravel {

class EquipmentList;
class OrvoController;
class PageBody;
class RebuiltColumn;
class RecordSource;
class SearchField;

namespace equipment {

// The appliances of one room, by title.
struct Group {
    QString room;
    QList<EntityPtr> appliances;
};

// The home's appliances whose search text holds every word of `search` (folded, any order),
// grouped by room ("Autres" for none); rooms and titles in plain code-unit order.
QList<Group> groupsOf(const OrvoController &source, const QString &homeId, const QString &search);
// What the row says under the title: the plumbing point it is, make, model, reference, the
// breaker that feeds it and its water supplies.
QString subtitleOf(const RecordSource &source, const Entity &appliance);
// Whether the warranty ends from today on and within 60 days (that day excluded).
bool warrantyEndsSoon(const Entity &appliance, QDate today);

} // namespace equipment

// The appliances of one home, by room, searchable, each with what identifies it and a warning
// when its warranty ends soon. New appliances come through the set-up wizard's equipment step.
class EquipmentPage : public Page {
    Q_OBJECT
public:
    EquipmentPage(PageContext context, QString homeId, QWidget *parent = nullptr);

    const QString &homeId() const { return _homeId; }
    SearchField *search() const { return _search; }
    EquipmentList *list() const { return _list; }
    // The appliance's sheet, where it is read and edited.
    void showAppliance(const QString &id);

protected:
    void refresh() override;

private:
    void addEquipment();

    QString _homeId;
    PageBody *_body;
    SearchField *_search;
    RebuiltColumn *_hint;
    EquipmentList *_list;
};

} // namespace toravel
