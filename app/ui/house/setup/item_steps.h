#pragma once

#include "core/entity.h"

#include <QList>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::setup {

class ItemDrafts;
class SetupPage;

// The body of an item step ("equipment", "garden", "reminders", "vehicles", "pets"): its lines
// as cards, the records already noted, the proposals and the button adding a line.
QWidget *itemStep(SetupPage &page, const QString &key);

// The appliance ideas still worth proposing: those of the home's vocabulary that no line's
// title begins with (case and accents aside).
QStringList equipmentIdeas(SetupPage &page);
// Takes an appliance idea: the first line neither kept nor touched gets it, else a new kept
// line.
void pickEquipmentIdea(SetupPage &page, const QString &idea);

} // namespace toravel::setup
