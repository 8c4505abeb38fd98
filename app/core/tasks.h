#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace toravel {

// What "Annuler" puts back after a task was completed or postponed: the record as it was and
// the records the operation created. Without a record it does nothing. It holds values only,
// so it stays valid after later edits; the controller runs it through `restore`.
struct Undo {
    std::optional<Entity> entity;
    QStringList created;
};

// The id of the occurrence that follows `taskId` on `date`, derived alike on every device so
// that the next occurrence is never made twice.
QString nextOccurrenceId(const QString &taskId, const QString &date);

// Marks the task done at `on` and, for a repeated task, makes (or revives) its next occurrence
// with the next person of its rotation in charge. A task already done is left alone.
QCoro::Task<Undo> complete(RecordSource &source, const Entity &entity, const QDateTime &on);
// Moves the task to the calendar day of `date`; a series keeps the day first planned.
QCoro::Task<Undo> postpone(RecordSource &source, const Entity &entity, const QDateTime &date);
// Saves the record back as it was and deletes the records the operation created.
QCoro::Task<void> restore(RecordSource &source, const Undo &undo);

} // namespace toravel
