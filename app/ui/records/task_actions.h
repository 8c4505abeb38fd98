#pragma once

#include "core/deadlines.h"
#include "core/entity.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

struct PageContext;

namespace records {

// The quick dates a task can be put off to, after `current` (its date, or today), by date:
// "Demain", the coming weekend, the next Monday; of two on the same day the first is kept.
QList<QPair<QString, QDate>> postponeChoices(QDate today, QDate current);

// When a deadline falls, in words: "Valable jusqu’au 5 mars · dans 3 mois", "Expiré depuis
// le 2 juin", "Avant le 1 juillet · dernier le 3 juil. 2024"…
QString deadlineWhen(const Deadline &deadline, QDate today);

// "Samedi 14 juin": a date as the postpone choices name it.
QString weekdayDate(QDate date);

// Marks the task done (and makes its next occurrence when it repeats) through attempt, then
// offers "Annuler" for a few seconds. The message area is taken first, so the offer stays
// when `context` goes meanwhile.
QCoro::Task<> completeTask(QWidget *context, const PageContext &page, Entity task);
// Asks a new date for the task (the quick choices or a date picked), moves it there through
// attempt, then offers "Annuler".
QCoro::Task<> postponeTask(QWidget *context, const PageContext &page, Entity task);

} // namespace records
} // namespace toravel
