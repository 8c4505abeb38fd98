#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::records {

// The record sheet: a panel over `from`'s widget showing the record's kind, facts, the parts its
// kind has (connections, stages, operations, documents, history) and what the user may do with it.
// It follows the controller while open, so a change made meanwhile (here, in a form, by another
// device) shows at once; actions on a record removed meanwhile do nothing but say so. `from` is the
// page that opened it: forms and pages opened from the sheet open there. Ends when the sheet
// closes.
QCoro::Task<> showDetails(PagePart from, EntityPtr given);

// Opens the record's sheet over `from` without waiting: the way a row or a link of a page shows
// its record; nothing opens once `from` has gone.
void openSheet(PagePart from, EntityPtr record);

} // namespace toravel::records
