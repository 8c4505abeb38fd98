#include "data/orvo_controller.h"

#include "core/tasks.h"

namespace toravel {

// The rules live with the tasks; the controller is the record source they read and write.

QCoro::Task<Undo> OrvoController::complete(Entity entity, QDateTime on)
{
    return toravel::complete(*this, entity, on);
}

QCoro::Task<Undo> OrvoController::postpone(Entity entity, QDateTime date)
{
    return toravel::postpone(*this, entity, date);
}

QCoro::Task<void> OrvoController::restore(Undo undo)
{
    return toravel::restore(*this, undo);
}

} // namespace toravel
