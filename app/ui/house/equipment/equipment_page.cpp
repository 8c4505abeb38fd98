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

namespace equipment {

namespace {

// A warranty is worth a warning this many days ahead.
constexpr int warrantyNotice = 60;

QStringList wordsOf(const QString &search)
{
    // Unicode white space: a pasted no-break space separates words too.
    static const QRegularExpression spaces(
        u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return fold(search).split(spaces, Qt::SkipEmptyParts);
}

// The live record an id names; null for a missing or deleted one.
EntityPtr live(const RecordSource &source, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    EntityPtr record = source.find(id);
    return record && !record->deleted() ? record : nullptr;
}

QString pointPart(const Entity &appliance)
{
    if (appliance.kind() != u"plumbing")
        return {};
    const QString label = plumbingPoints().label(appliance.text("point"));
    if (label.isEmpty() || fold(titleText(appliance)) == fold(label))
        return u"Plomberie"_s;
    return label + u" · plomberie"_s;
}

QString breakerPart(const RecordSource &source, const Entity &appliance)
{
    const EntityPtr module = live(source, appliance.text("circuitId"));
    if (!module)
        return {};
    const QString number = module->text("number");
    return u"disjoncteur "_s + (number.isEmpty() ? titleText(*module) : number);
}

QStringList supplyParts(const RecordSource &source, const Entity &appliance)
{
    QStringList parts;
    for (const QString &reference : suppliesOf(appliance)) {
        const EntityPtr origin = live(source, reference.section(u'/', 0, 0));
        if (!origin)
            continue;
        const QString water = waterLabels().label(origin->text("water"));
        parts.append((water.isEmpty() ? titleText(*origin) : water).toLower());
    }
    return parts;
}

} // namespace

QList<Group> groupsOf(const OrvoController &source, const QString &homeId, const QString &search)
{
    const QStringList words = wordsOf(search);
    // Plain code-unit order of the rooms as written: std::map over QString's operator<.
    std::map<QString, QList<EntityPtr>> rooms;
    for (const EntityPtr &appliance : appliancesIn(source, homeId)) {
        const QString text = source.searchable(appliance);
        const bool shown = std::all_of(
            words.begin(), words.end(), [&](const QString &word) { return text.contains(word); });
        if (!shown)
            continue;
        const QString room = appliance->text("location");
        rooms[room.isEmpty() ? u"Autres"_s : room].append(appliance);
    }
    QList<Group> groups;
    for (auto &[room, appliances] : rooms) {
        std::stable_sort(appliances.begin(), appliances.end(),
            [](const EntityPtr &a, const EntityPtr &b) { return titleText(*a) < titleText(*b); });
        groups.append(Group { room, appliances });
    }
    return groups;
}

QString subtitleOf(const RecordSource &source, const Entity &appliance)
{
    QStringList parts { pointPart(appliance), appliance.text("brand"), appliance.text("model"),
        appliance.text("reference"), breakerPart(source, appliance) };
    parts.append(supplyParts(source, appliance));
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

bool warrantyEndsSoon(const Entity &appliance, QDate today)
{
    const std::optional<QDateTime> end = isoMoment(appliance.text("warranty"));
    if (!end)
        return false;
    const QDate day = end->date();
    return day >= today && day < today.addDays(warrantyNotice);
}

} // namespace equipment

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
    _list->setGroups(groups, today().date());
    _list->setVisible(!groups.isEmpty());
    _hint->setVisible(groups.isEmpty());
    _hint->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        if (!groups.isEmpty())
            return;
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
    const EntityPtr appliance = controller().find(id);
    if (!appliance || appliance->deleted())
        return;
    run([self = QPointer<EquipmentPage>(this), appliance]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto showing = records::showDetails(self, self->context(), appliance);
        co_await showing;
    });
}

void EquipmentPage::addEquipment()
{
    run([self = QPointer<EquipmentPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto adding = self->navigation().openSetup(self, setup::equipmentOf(self->_homeId));
        co_await adding;
    });
}

} // namespace toravel
