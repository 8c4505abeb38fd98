#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace toravel {

// One person who can be in charge: a household member (with the user id) or a person known
// only by name.
struct Assignee {
    QString name;
    std::optional<QString> id;

    // A map whose "name" is a text, non-empty once trimmed; "id" counts only when it is a text.
    static std::optional<Assignee> fromJson(const Json &value);
    Json toJson() const;
    // The same person: the ids decide when both have one, else the folded names.
    bool same(const Assignee &other) const;
    // The name alone, or "name (id)".
    QString toString() const;

    friend bool operator==(const Assignee &, const Assignee &) = default;
};

// True when data "repeat" is a text other than "" and "none". Only then does a rotation count.
bool repeating(const Json &data);
// "d’Élise", "de Paul": the French "of" before a name.
QString ofName(const QString &name);

// The household's members who can be put in charge, the signed-in user first.
QList<Assignee> members(const RecordSource &source, const std::optional<QString> &householdId);
// The user id of the member in charge of the data map, which belongs to `entity`.
std::optional<QString> assignedIn(
    const RecordSource &source, const Json &data, const Entity &entity);
// The name in charge of the data map, none when the member named has left or may not edit.
std::optional<QString> inChargeOf(
    const RecordSource &source, const Json &data, const Entity &entity);
std::optional<QString> inCharge(const RecordSource &source, const Entity &entity);
// Whether the data map concerns the signed-in user; an item nobody is in charge of is everyone's.
bool isMine(const RecordSource &source, const Json &data, const Entity &entity);
// The record's rotation, in turn order; empty unless the record repeats.
QList<Assignee> turnOf(const Entity &entity);
// Whose turn comes after the present one, skipping members who left or became readers.
std::optional<Assignee> nextInTurn(const RecordSource &source, const Entity &entity);
// "Tout le foyer", the name in charge, or "B, puis C, puis A, à tour de rôle".
std::optional<QString> assigneeSummary(const RecordSource &source, const Entity &entity);
// The members, then the persons of the current household not already among them.
QList<Assignee> assigneeChoices(
    const RecordSource &source, const std::optional<QString> &householdId);

} // namespace toravel
