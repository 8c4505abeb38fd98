#pragma once

#include "core/entity.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class HousePage;

// The cards of the house page, each made again from the records at every refresh. Their
// rows and buttons act through the page. A card with nothing to show is null.
namespace house {

QWidget *typeAndAddressLine(const Entity &home);
QWidget *todoCard(HousePage &page, const Entity &home);
QWidget *panelCard(HousePage &page, const Entity &home);
QWidget *plumbingCard(HousePage &page, const Entity &home);
QWidget *equipmentCard(HousePage &page, const Entity &home);
QWidget *gardenCard(HousePage &page, const Entity &home);
QWidget *remindersCard(HousePage &page, const Entity &home);
QWidget *logCard(HousePage &page, const Entity &home);
QWidget *documentsCard(HousePage &page, const Entity &home);

} // namespace house
} // namespace toravel
