#pragma once

#include "core/entity.h"
#include "ui/house/home/home_figures.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class HousePage;

// The cards of the house page, each made from what the page read of the records at its
// refresh. Their rows and buttons act through the page. A card with nothing to show is null.
namespace house {

QWidget *typeAndAddressLine(const Entity &home);
QWidget *todoCard(HousePage &page, const QList<Todo> &here);
QWidget *panelCard(HousePage &page, const HomeFigures &figures);
QWidget *plumbingCard(HousePage &page, const Entity &home, const HomeFigures &figures);
QWidget *equipmentCard(HousePage &page, const Entity &home, const QList<EntityPtr> &appliances);
QWidget *gardenCard(HousePage &page, const Entity &home, const QList<EntityPtr> &plants);
QWidget *remindersCard(HousePage &page, const Entity &home, const QList<EntityPtr> &reminders);
QWidget *logCard(HousePage &page, const Entity &home, const QList<EntityPtr> &log);
QWidget *documentsCard(HousePage &page, const Entity &home, const QList<EntityPtr> &documents);

} // namespace house
} // namespace toravel
