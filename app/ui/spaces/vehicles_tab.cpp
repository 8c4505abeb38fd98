/*
 * Lists the vehicles as tiles that open their pages, or invites the user to add a first one. The
 * constructor builds both the hint and the list, and each refresh reads the vehicles again, shows
 * one of the two and replaces all the rows. The texts and icons of the rows come from small
 * helpers, of which counterText also serves the vehicle's own page.
 */
#include "ui/spaces/vehicles_tab.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tile_list.h"
#include "ui/components/tiles.h"
#include "ui/records/section_rows.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace vehicles {

// Only the unit "h" gives hours; anything else, an empty unit included, gives kilometres. The unit
// is added even to an empty counter, so callers test for that first.
QString counterText(const QString &counter, const Entity &vehicle)
{
    return format::grouped(counter) + (vehicle.text("unit") == u"h" ? u" h"_s : u" km"_s);
}

// A type without an icon of its own, or no type at all, falls back to the icon of the vehicle
// domain.
QString iconOf(const Entity &vehicle)
{
    const QString type = vehicle.text("type");
    if (type == u"Moto" || type == u"Scooter")
        return u"two_wheeler"_s;
    if (type == u"Vélo")
        return u"pedal_bike"_s;
    return domainOf(u"vehicle").icon;
}

} // namespace vehicles

VehiclesTab::VehiclesTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"vehiclesTab"_s);
    auto *column = makeColumn(this);
    auto *bar = new AppBar(u"Véhicules"_s, this);
    for (QWidget *action : navigation().rootActions())
        bar->addAction(action);
    column->addWidget(bar);
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);
    auto *content = new QWidget;
    auto *rows = makeColumn(content, gap::medium);
    _hint = new QFrame(content);
    _hint->setObjectName(u"vehiclesHint"_s);
    _hint->setProperty("card", true);
    auto *inside = makeColumn(_hint);
    inside->setContentsMargins(gap::large, gap::small, gap::large, gap::small);
    inside->addWidget(new EmptyHint(
        u"Un carnet par véhicule : entretiens, contrôle "
        u"technique, assurance et factures au même endroit."_s,
        u"Ajouter un véhicule"_s,
        [this] { openForm(this, this->context(), { .kind = u"vehicle"_s }); }, _hint));
    rows->addWidget(_hint);
    // Shown by the first refresh if there is nothing to list, and not measured before.
    _hint->hide();
    _list = new TileList(content);
    _list->setObjectName(u"vehicleList"_s);
    _list->setAccessibleName(u"Véhicules"_s);
    connect(_list, &RecordList::opened, this,
        [this](const QString &id) { navigation().push(this, Route::vehicle(id)); });
    rows->addWidget(_list);
    _body->addWidget(content);
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter un véhicule"_s, this);
    fab->setObjectName(u"vehiclesFab"_s);
    connect(fab, &QAbstractButton::clicked, this,
        [this] { openForm(this, this->context(), { .kind = u"vehicle"_s }); });
}

void VehiclesTab::refresh()
{
    const QList<EntityPtr> all = controller().list(u"vehicle"_s);
    // Uses the same test as the list's visibility below, so exactly one of the two is shown.
    _hint->setVisible(all.isEmpty());
    QList<TileRow> rows;
    rows.reserve(all.size());
    for (const EntityPtr &vehicle : all) {
        QStringList parts { vehicle->text("type"), vehicle->text("registration").toUpper() };
        if (const QString counter = vehicle->text("counter"); !counter.isEmpty())
            parts.append(vehicles::counterText(counter, *vehicle));
        // An empty string equals a null QString, so this drops an absent type or registration
        // before joining. With no type and "ab-123-cd" as registration, the subtitle starts at
        // "AB-123-CD" instead of at a separator.
        parts.removeAll(QString());
        rows.append({ .id = vehicle->id(),
            .title = titleText(*vehicle),
            .subtitle = parts.join(u" · "_s),
            .domain = domainOf(u"vehicle"),
            .icon = vehicles::iconOf(*vehicle) });
    }
    _list->setRows(std::move(rows));
    _list->setVisible(!all.isEmpty());
}

} // namespace toravel
