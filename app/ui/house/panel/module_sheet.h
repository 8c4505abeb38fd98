#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QString>

// The sheet of one module of a panel, shown over the panel page (PanelPage::showModule):
// what it feeds, its facts, the modules it protects, where it sits on the board with the
// moves, and the actions. The texts it words from the records alone are here, for tests.
namespace toravel::module_sheet {

// "Q3 · Four", the empty parts left out.
QString titleOf(const Entity &module);
// Whether the module's device can feed something (a breaker, a socket…); not a module
// without device.
bool feeds(const Entity &module);
// "Rangée 2, position 3 sur 7", or "Pas encore placé dans une rangée." without a place.
QString placeText(const QString &rowLabel, qsizetype index, qsizetype count);
inline constexpr QStringView unplacedText = u"Pas encore placé dans une rangée.";
// The modules of the household that name this one as their protector, in list order.
QList<EntityPtr> protectedBy(const RecordSource &source, const Entity &module);

} // namespace toravel::module_sheet
