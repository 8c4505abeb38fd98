/*
 * Shows the appliances of one home under a search field, or a hint when there are none to show.
 * Typing asks for a refresh, which groups the controller's records again by the search text and
 * fills either the list or the hint. A click on a row leads to the record's sheet and the button
 * to the set-up wizard; neither changes the list, whose rows are set in refresh.
 */
#include "ui/house/equipment/equipment_page.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/equipment/appliances.h"
#include "ui/house/equipment/equipment_list.h"
#include "ui/house/setup/open_setup.h"
#include "ui/records/record_sheet.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace toravel {

using namespace Qt::StringLiterals;

EquipmentPage::EquipmentPage(PageContext context, QString homeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _homeId(std::move(homeId))
{
    setObjectName(u"equipmentPage"_s);
    QVBoxLayout *column = makeColumn(this);
    column->addWidget(new AppBar(u"Équipements"_s, this));
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);
    // Kept across refreshes, so that typing keeps its focus.
    _search = new SearchField(u"Chercher : marque, référence, pièce…"_s);
    _search->setObjectName(u"equipmentSearch"_s);
    _body->addWidget(_search);
    _hint = new RebuiltColumn(0);
    _body->addWidget(_hint);
    _list = new EquipmentList(controller());
    _body->addWidget(_list);
    connect(_list, &EquipmentList::opened, this, &EquipmentPage::showAppliance);
    connect(_search, &SearchField::textChanged, this, [this] { requestRefresh(); });

    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter un équipement"_s, this);
    fab->setObjectName(u"equipmentFab"_s);
    connect(fab, &QAbstractButton::clicked, this, [this] { addEquipment(); });
}

void EquipmentPage::refresh()
{
    const OrvoController &source = controller();
    const QList<equipment::Group> groups = equipment::groupsOf(source, _homeId, _search->text());
    // Set even when there are no groups, so that the hidden list does not keep the rows of the
    // search before.
    _list->setGroups(groups, today().date());
    _list->setVisible(!groups.isEmpty());
    _hint->setVisible(groups.isEmpty());
    _hint->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        if (!groups.isEmpty())
            return;
        // The invitation to add appliances needs an empty field. Once something is typed, a home
        // without appliances gets the same text as a search that matches nothing, since the groups
        // are empty in both cases.
        auto *hint = new EmptyHint(
            frenchSpacing(_search->text().isEmpty()
                    ? u"Notez vos appareils : marque, référence, garantie… Utile pour commander "
                      u"une "
                      u"pièce ou appeler un dépanneur. Le chauffe-eau, une pompe ou un adoucisseur "
                      u"décrits dans la plomberie apparaissent ici aussi."_s
                    : u"Aucun équipement ne correspond."_s),
            {}, {}, &parent);
        hint->setObjectName(u"equipmentHint"_s);
        column.addWidget(hint);
    });
}

void EquipmentPage::showAppliance(const QString &id)
{
    // The id may name a record that is gone, or one still held but marked as deleted; in both
    // cases no sheet opens.
    const EntityPtr appliance = controller().find(id);
    if (!appliance || appliance->deleted())
        return;
    records::openSheet(part(), appliance);
}

void EquipmentPage::addEquipment()
{
    // The page is held by a QPointer because it may be destroyed before the coroutine starts. The
    // task is kept in a local so that it lives through the wait, and the page is not used after
    // it.
    run([self = QPointer<EquipmentPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto adding = self->navigation().openSetup(self, setup::equipmentOf(self->_homeId));
        co_await adding;
    });
}

} // namespace toravel
