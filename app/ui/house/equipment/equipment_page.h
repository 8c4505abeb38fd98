#pragma once

#include "ui/components/page.h"

#include <QDate>
#include <QList>
#include <QString>

namespace toravel {

class EquipmentList;
class OrvoController;
class PageBody;
class RebuiltColumn;
class SearchField;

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
