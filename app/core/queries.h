#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace toravel {

// How the household's records point to one another, where a record is placed, and the lists
// the record pages show. "Records" are the current household's non-deleted ones, in the
// controller's order; each query is recomputed on every call.

// The records of that kind whose data "homeId" (as text) is `homeId`.
QList<EntityPtr> inHome(const RecordSource &source, const QString &kind, const QString &homeId);
// The records of that kind whose data at `key` (as text) is `id`.
QList<EntityPtr> linked(
    const RecordSource &source, const QString &kind, const QString &key, const QString &id);

// The id of the home a record belongs to: its own for a home, its "homeId", else that of the
// record it hangs on ("parentId", then "vehicleId"), following at most four links.
std::optional<QString> homeIdOf(const RecordSource &source, const Entity &record, int depth = 0);
// The record of an id, deleted or not; null when none has it.
using FindRecord = std::function<EntityPtr(const QString &id)>;
// The same, each record looked up through `find` (which may note what was looked up).
std::optional<QString> homeIdOf(const FindRecord &find, const Entity &record, int depth = 0);

// The documents attached to the record; for a person, also those it holds by first name.
QList<EntityPtr> documentsOf(const RecordSource &source, const Entity &entity);
// The interventions on the record (and, for a vehicle, under it), newest first.
QList<EntityPtr> historyOf(const RecordSource &source, const Entity &entity);
// "Maison · Voiture · Chaudière": where the record is, for subtitles; empty when nowhere.
QString placeOf(const RecordSource &source, const Entity &entity);
// The rubric a document is filed under.
QString rubricOf(const RecordSource &source, const Entity &document);
// The names proposed for a document's "holder", each folded form once.
QStringList holders(const RecordSource &source);

// Makes and selects a household "Mon foyer" when none is current.
QCoro::Task<void> ensureHousehold(RecordSource &source);

// The home's works projects: ongoing, planned, quote, idea, done; dated first, then by date.
QList<EntityPtr> projectsOf(const RecordSource &source, const QString &homeId);
// Saves the project at `stage`; "done" dates "finished" with `today` unless it has a date.
QCoro::Task<void> advanceProject(
    RecordSource &source, const Entity &project, QString stage, QDate today);

// One unstored copy of an event per occurrence from `from` to `to`, both included.
QList<EntityPtr> eventsBetween(const RecordSource &source, QDate from, QDate to);
QList<EntityPtr> eventsOn(const RecordSource &source, QDate day);

// The household's notes: pinned first, then the latest updated first.
QList<EntityPtr> notes(const RecordSource &source);

} // namespace toravel
