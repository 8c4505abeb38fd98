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
// "Relevé · <title>", then the reading appended to the meter as it is stored by then.
QCoro::Task<> addReading(QWidget *context, PageContext page, Entity meter);
// The task form pre-filled with the monthly reading task.
QCoro::Task<> remindReadings(QWidget *context, PageContext page, QString homeId);

} // namespace toravel::meter_dialogs
