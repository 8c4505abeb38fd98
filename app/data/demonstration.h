#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>

namespace toravel {

class OrvoController;
struct ControllerOptions;

// The sample household in a vault that lives only in memory, under a key made for it and never
// kept: no server, no file, no key store. Yields the started controller; its shutdown drops
// everything. `now` (local time) dates the sample records.
QCoro::Task<std::unique_ptr<OrvoController>> openDemonstration(QDateTime now);

// The same sample household under other options: the demonstration is this with `demo` set.
// Outside the demonstration it serves the screens' tests as an account without a server.
QCoro::Task<std::unique_ptr<OrvoController>> openSampleHousehold(
    QDateTime now, ControllerOptions options);

} // namespace toravel
