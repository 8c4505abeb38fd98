#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;
class PagePart;
struct PageContext;

namespace records {

// The sentence of an action on a record that no longer exists.
QString goneText();

// The record as it is now: the stored one with the same id (deleted ones included), else the
// record itself; for a series of events opened on one of its dates, that date's occurrence of
// the stored series.
EntityPtr nowOf(const RecordSource &source, const EntityPtr &given);

// The stored record an action is about to change; the action fails with goneText() when the
// record was removed meanwhile (by another device) or never stored.
Entity storedForChange(const RecordSource &source, const QString &id);

// The event's data without the keys of its series: one date on its own.
Json alone(const Entity &event);
// The stored series of the occurrence with the occurrence's date added to its skipped dates;
// fails with goneText() when the series was removed meanwhile.
Entity skipping(const RecordSource &source, const Entity &occurrence);

// The dialog results of the question below (QDialog::Rejected for "Annuler").
inline constexpr int onceAllDates = 2;
inline constexpr int onceThisDate = 3;

// Asks whether to change one date of a repeated event or the whole series: true for
// "Cette fois-ci", false for "Toutes les fois", nothing for "Annuler" or a dismissed dialog.
// `verb` is "Supprimer" or "Modifier".
QCoro::Task<std::optional<bool>> askOnce(QWidget *context, QString verb);

// Asks to remove the record (counting what goes with it), then removes it through attempt.
// False when not confirmed or `from` went; true once the removal ran, failed or not.
QCoro::Task<bool> confirmRemoval(PagePart from, Entity record);

// Where a document's file stands, as the sheet and the document rows say it.
QString documentState(const OrvoController &controller, const Entity &document);

// A name that may be proposed to the save dialog for a file named by another member: the bare
// file name, without folders, "..", control characters or leading dots; "document" when
// nothing is left.
QString safeFileName(const QString &name);

// Saves a copy of the document's file where the user chooses; "Copie enregistrée." once
// written. A cancelled dialog says nothing; a failed write throws its sentence.
QCoro::Task<> saveCopy(PagePart from, Entity document);

} // namespace records
} // namespace toravel
