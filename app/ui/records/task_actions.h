#pragma once

#include "core/deadlines.h"
#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace toravel {

class Messenger;

namespace records {

// The quick dates a task can be put off to, after `current` (its date, or today), by date:
// "Demain", the coming weekend, the next Monday; of two on the same day the first is kept.
QList<QPair<QString, QDate>> postponeChoices(QDate today, QDate current);

// When a deadline falls, in words: "Valable jusqu’au 5 mars · dans 3 mois", "Expiré depuis
// le 2 juin", "Avant le 1 juillet · dernier le 3 juil. 2024"…
QString deadlineWhen(const Deadline &deadline, QDate today);

// "Samedi 14 juin": a date as the postpone choices name it.
QString weekdayDate(QDate date);

// Marks the task done (and makes its next occurrence when it repeats) through `from`'s
// attempt, stamped with the page's time, then offers "Annuler" for a few seconds. The message
// area is taken first, so the offer stays when `from` goes meanwhile.
QCoro::Task<> completeTask(PagePart from, Entity task);
// Asks a new date for the task (the quick choices or a date picked), moves it there through
// `from`'s attempt, then offers "Annuler".
QCoro::Task<> postponeTask(PagePart from, Entity task);

// Shows `text` in the message area with "Annuler", which runs `undo` through the message
// area itself: the offer and its undo outlive the row or the sheet that made the change.
void offerUndo(
    Messenger *messenger, const PageContext &page, QString text, PageContext::Write undo);

} // namespace records
} // namespace toravel
