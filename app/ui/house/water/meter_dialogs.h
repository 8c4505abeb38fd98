#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QString>

// The dialogs around a home's meters: a new meter, a new reading, and the monthly reading task
// opened in the task form. Each saves once its dialog has closed, through the attempt of the
// page or section that opened it, and only while that is still there.
namespace toravel::meter_dialogs {

// "Nouveau compteur", then the meter saved in the home.
QCoro::Task<> createMeter(PagePart from, QString homeId);
// "Relevé · <title>" of the meter as stored now, then the reading appended to the meter as it
// is stored by then; fails with the sentence of a record gone when the meter was removed.
QCoro::Task<> addReading(PagePart from, QString meterId);
// The task form pre-filled with the monthly reading task.
QCoro::Task<> remindReadings(PagePart from, QString homeId);

} // namespace toravel::meter_dialogs
