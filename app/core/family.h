#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace toravel {

// The family rules: the household's persons, first names, ages, body measures and health
// lines. Every reader is total: a value of the wrong shape reads as absent.

// One body measure of a person as read back.
struct Measure {
    QDateTime date;
    std::optional<double> height;
    QString id;
    std::optional<double> weight;
};

// A member of the household for whom no person record stands yet.
struct MemberWithoutPage {
    QString name;
    QString userId;

    friend bool operator==(const MemberWithoutPage &, const MemberWithoutPage &) = default;
};

// The name trimmed and cut at the first run of white space or commas.
QString firstName(const QString &name);

// Age in whole years at `now`; none without a readable "born".
std::optional<int> yearsOf(const Entity &person, const QDateTime &now);
// Under 18 at `now`; a person without a readable birth date is not a child.
bool isChild(const Entity &person, const QDateTime &now);

// The person's measures with a readable date, earliest first.
QList<Measure> measuresOf(const Entity &person);

// The lines of the emergency sheet about the person's health, the empty ones left out.
QStringList personEmergencyLines(const Entity &person);

// The current household's persons: dated births first, eldest first, then by title.
QList<EntityPtr> people(const RecordSource &source);

// The memberships of the household, in their order. A household the user created and the
// server has not accepted yet has none: its creator is listed as its administrator.
QList<Json> membershipsOf(const RecordSource &source, const QString &householdId);

// The members of the current household who may be put in charge and have no person record.
QList<MemberWithoutPage> membersWithoutPage(const RecordSource &source);

// Saves the person with the measure map appended to its "measures".
QCoro::Task<void> addMeasure(RecordSource &source, const Entity &person, Json measure);
// Saves the person without the measures whose "id" is `measureId`.
QCoro::Task<void> removeMeasure(RecordSource &source, const Entity &person, QString measureId);

} // namespace toravel
