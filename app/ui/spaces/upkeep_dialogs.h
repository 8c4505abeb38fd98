#pragma once

#include "core/assignees.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::upkeep {

// The words of an owner's upkeep list, which depend on its kind: a vehicle's and a home's
// upkeep, a person's or a pet's care.
struct OwnerTexts {
    QString title; // "Entretiens à faire"
    QString emptySubtitle; // the invitation when nothing is listed
    QString placeholder; // of the field "Quoi ? *"
    QString newTitle; // of the dialog of a new item
    QString hint; // under the items
};
OwnerTexts textsFor(const Entity &owner);
// The health book (a person's or a pet's) rather than the logbook.
bool isHealth(const Entity &owner);
bool isVehicle(const Entity &owner);

// The twelve first things usually done for this owner.
QStringList suggestionsFor(const Entity &owner, const QDateTime &today);

// What the dialog answered: the three texts (what, counter, note), the date and the person in
// charge.
struct ItemAnswer {
    QString label;
    QString counter;
    QString note;
    std::optional<QString> date; // ISO
    std::optional<Assignee> assignee;
};
// The item the answer makes, kept keys of `edited` included; its "label" is empty when the
// answer names nothing to do.
Json itemOf(const std::optional<Json> &edited, const ItemAnswer &answer);
// The items with `item` in place of the one of the same id, or appended.
QList<Json> withItem(QList<Json> items, const Json &item);

// Adds an item to the owner's list (no `item`) or edits `item`, through a small dialog; the
// owner is read again when saving, so nothing changed meanwhile is lost.
QCoro::Task<> editUpkeep(PagePart from, EntityPtr owner, std::optional<Json> item = std::nullopt);

} // namespace toravel::upkeep
