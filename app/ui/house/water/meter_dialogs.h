#pragma once

#include "core/entity.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QString>

// The dialogs around a home's meters: a new meter, a new reading, and the monthly reading task
// opened in the task form. Each saves once its dialog has closed, only while the widget that
// opened it is still there. Run them inside the page's attempt.
namespace toravel::meter_dialogs {

// "Nouveau compteur", then the meter saved in the home.
QCoro::Task<> createMeter(QWidget *context, PageContext page, QString homeId);
// "Relevé · <title>" of the meter as stored now, then the reading appended to the meter as it
// is stored by then; fails with the sentence of a record gone when the meter was removed.
QCoro::Task<> addReading(QWidget *context, PageContext page, QString meterId);
// The task form pre-filled with the monthly reading task.
QCoro::Task<> remindReadings(QWidget *context, PageContext page, QString homeId);

} // namespace toravel::meter_dialogs
