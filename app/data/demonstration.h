#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>

namespace toravel {

class OrvoController;

// The sample household in a vault that lives only in memory, under a key made for it and never
// kept: no server, no file, no key store. Yields the started controller; its shutdown drops
// everything. `now` (local time) dates the sample records.
QCoro::Task<std::unique_ptr<OrvoController>> openDemonstration(QDateTime now);

} // namespace toravel
