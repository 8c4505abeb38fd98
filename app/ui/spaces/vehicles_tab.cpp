#include "ui/spaces/vehicles_tab.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/spaces/section_rows.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace vehicles {

QString counterText(const QString &counter, const Entity &vehicle)
{
    return format::grouped(counter) + (vehicle.text("unit") == u"h" ? u" h"_s : u" km"_s);
}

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
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter un véhicule"_s, this);
    fab->setObjectName(u"vehiclesFab"_s);
    connect(fab, &QAbstractButton::clicked, this,
        [this] { spaces::openForm(this, this->context(), u"vehicle"_s, Json::object()); });
}

void VehiclesTab::refresh()
{
    auto *content = new QWidget;
    auto *column = makeColumn(content, gap::medium);
    const QList<EntityPtr> all = controller().list(u"vehicle"_s);
    if (all.isEmpty()) {
        auto *hint = new QFrame(content);
        hint->setObjectName(u"vehiclesHint"_s);
        hint->setProperty("card", true);
        auto *inside = makeColumn(hint);
        inside->setContentsMargins(gap::large, gap::small, gap::large, gap::small);
        inside->addWidget(new EmptyHint(
            u"Un carnet par véhicule : entretiens, contrôle "
            u"technique, assurance et factures au même endroit."_s,
            u"Ajouter un véhicule"_s,
            [this] { spaces::openForm(this, context(), u"vehicle"_s, Json::object()); }, hint));
        column->addWidget(hint);
    }
    for (const EntityPtr &vehicle : all) {
        QStringList parts { vehicle->text("type"), vehicle->text("registration").toUpper() };
        if (const QString counter = vehicle->text("counter"); !counter.isEmpty())
            parts.append(vehicles::counterText(counter, *vehicle));
        parts.removeAll(QString());
        ItemTile::Fields fields;
        fields.title = titleText(*vehicle);
        fields.subtitle = parts.join(u" · "_s);
        fields.domain = domainOf(u"vehicle");
        fields.icon = vehicles::iconOf(*vehicle);
        fields.onTap = [this, id = vehicle->id()] { navigation().push(this, Route::vehicle(id)); };
        auto *tile = new ItemTile(std::move(fields));
        tile->setObjectName(u"vehicleRow"_s);
        auto *card = new QFrame;
        card->setProperty("card", true);
        auto *inside = makeColumn(card);
        inside->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
        inside->addWidget(tile);
        column->addWidget(card);
    }
    delete _content;
    _content = content;
    _body->addWidget(_content);
}

} // namespace toravel
