#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::records {

// What the parts of a record sheet reach: the page that opened the sheet (forms and pages
// open there), its context, and the day the sheet reads.
struct SheetContext {
    QPointer<QWidget> page;
    PageContext context;
    QDateTime today;
};

// The parts of the body of a record sheet, built anew at each change of the controller.
// `inside` in the callbacks is a widget of the sheet, which the callbacks close or open over.

// "Branchements": the breaker feeding an appliance, its place in the plumbing, its water
// supplies and, for a plumbing point, the equipment it feeds; empty when there is none to show.
QList<QWidget *> connectionsOf(const SheetContext &sheet, const Entity &record);
// "Avancement": one chip per stage, then the project's documents.
QList<QWidget *> projectDetails(const SheetContext &sheet, const Entity &project);
// The documents attached to the record under `heading` (and its `hint`, when given), with
// "Ajouter" (a document of `category`) when the entry form is there.
QList<QWidget *> documentsSection(const SheetContext &sheet, const Entity &record,
    const QString &category, const QString &heading, const QString &hint = {});
// "Historique": the interventions on the record, newest first.
QList<QWidget *> historySection(const SheetContext &sheet, const Entity &record);
// The operations of an intervention and their total.
QWidget *operationList(const Entity &intervention);

// A small heading of a sheet, with an optional button at its end.
QWidget *sheetHeading(const QString &text, QWidget *button = nullptr);
// A text in the muted colour, plain.
QWidget *mutedText(const QString &text);

// Closes the sheet holding `inside`, then opens the record as its kind decides, on the page.
void leaveSheetFor(const SheetContext &sheet, QWidget *inside, EntityPtr record);
// Opens the record's own sheet over the sheet holding `inside`.
void sheetOver(const SheetContext &sheet, QWidget *inside, EntityPtr record);

} // namespace toravel::records
