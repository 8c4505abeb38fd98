#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QString>

namespace toravel {

class PageBody;
class TileList;

namespace vehicles {

// "68 420 km", "1 200 h": a counter with the vehicle's unit; a text that is no number as it is.
QString counterText(const QString &counter, const Entity &vehicle);
// The icon of the vehicle's type: a two-wheeler, a bicycle, else a car.
QString iconOf(const Entity &vehicle);

} // namespace vehicles

// The page of the "Véhicules" space: one row per vehicle with its type, plate and counter,
// kept in place as the vehicles change.
class VehiclesTab : public Page {
    Q_OBJECT
public:
    explicit VehiclesTab(PageContext context, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    PageBody *_body;
    QWidget *_hint; // when there is no vehicle
    TileList *_list;
};

} // namespace toravel
