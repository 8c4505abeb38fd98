/*
 * Cuts a list of records into runs that pool workers and the calling thread build together. Each
 * thread loops over buildRun, which claims a run number from an atomic counter, fills that run's
 * slots and counts it as built. The thread that counts the last run wakes the waiters and finishes
 * the promise.
 */
#include "core/controller/own_text_build.h"

#include <algorithm>

namespace toravel {

namespace {

// Short enough that the thread in a hurry rarely waits long for a run another has claimed,
// long enough that claiming costs nothing beside building.
constexpr qsizetype runLength = 32;

} // namespace

OwnTextBuild::OwnTextBuild(std::vector<EntityPtr> records)
    : _records(std::move(records))
    , _texts(_records.size())
    , _finished(_promise.future())
{
    _promise.start();
    // Without records no run would ever be counted last, so the promise is finished here.
    if (runCount() == 0)
        _promise.finish();
}

void OwnTextBuild::start(const std::shared_ptr<OwnTextBuild> &build, QThreadPool &pool, int workers)
{
    const qsizetype tasks = std::min<qsizetype>(workers, build->runCount());
    for (qsizetype i = 0; i < tasks; ++i) {
        pool.start([build] {
            while (build->buildRun()) { }
        });
    }
}

qsizetype OwnTextBuild::runCount() const
{
    // Rounds up: 33 records make 2 runs, the second holding one record.
    return (qsizetype(_records.size()) + runLength - 1) / runLength;
}

bool OwnTextBuild::buildRun()
{
    // Looked at only between runs, so a run already claimed is still built whole.
    if (_stopped.load(std::memory_order_relaxed))
        return false;
    // Relaxed is enough to hand out distinct numbers; the counter may end beyond runCount.
    const qsizetype run = _nextRun.fetch_add(1, std::memory_order_relaxed);
    if (run >= runCount())
        return false;
    const qsizetype end = std::min(qsizetype(_records.size()), (run + 1) * runLength);
    for (qsizetype i = run * runLength; i < end; ++i)
        _texts[std::size_t(i)] = ownSearchText(*_records[std::size_t(i)]);
    if (_runsBuilt.fetch_add(1, std::memory_order_release) + 1 == runCount()) {
        _runsBuilt.notify_all();
        _promise.finish();
    }
    return true;
}

void OwnTextBuild::finish()
{
    while (buildRun()) { }
    const qsizetype runs = runCount();
    // Only the last run notifies, but a wait may return on a lower count, hence the loop.
    for (qsizetype built = _runsBuilt.load(std::memory_order_acquire); built < runs;
         built = _runsBuilt.load(std::memory_order_acquire))
        _runsBuilt.wait(built, std::memory_order_acquire);
}

bool OwnTextBuild::done() const
{
    return _runsBuilt.load(std::memory_order_acquire) == runCount();
}

void OwnTextBuild::stop()
{
    _stopped.store(true, std::memory_order_relaxed);
}

} // namespace toravel
