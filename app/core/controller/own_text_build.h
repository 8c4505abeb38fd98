#pragma once

#include "core/controller/search.h"
#include "core/entity.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace toravel {

// The own search texts of a list of records, built by whoever needs them: worker threads of a
// pool and the thread that must search now take the records in short runs, each run claimed
// once, so that no text is built twice and the thread in a hurry waits only for the runs
// others are in the middle of. The records never change; each text is written once, by the
// thread that claimed its run, and read only once every run is built.
class OwnTextBuild {
public:
    explicit OwnTextBuild(std::vector<EntityPtr> records);
    Q_DISABLE_COPY(OwnTextBuild)

    // Starts up to `workers` tasks on the pool, each building runs until none is left or the
    // build is stopped; they keep the build alive while they run.
    static void start(const std::shared_ptr<OwnTextBuild> &build, QThreadPool &pool, int workers);
    // Builds the runs no one has claimed on the calling thread, then waits for the others.
    // Never after `stop`.
    void finish();
    // True once every text is built.
    bool done() const;
    // Finished once every text is built (cancelled and finished when the build is dropped
    // unfinished): a watcher on the thread in wait is told without looking again and again.
    QFuture<void> finished() const { return _finished; }
    // The workers claim nothing more; the texts are never all built.
    void stop();

    const std::vector<EntityPtr> &records() const { return _records; }
    // By position in `records`; only once `done`.
    const std::vector<OwnSearchTextPtr> &texts() const { return _texts; }

private:
    // Claims the next run and builds it; false when every run was claimed or the build stopped.
    bool buildRun();
    qsizetype runCount() const;

    const std::vector<EntityPtr> _records;
    std::vector<OwnSearchTextPtr> _texts;
    std::atomic<qsizetype> _nextRun = 0;
    // Counted after a run's texts are written: its reader sees them once it reads the count.
    std::atomic<qsizetype> _runsBuilt = 0;
    std::atomic<bool> _stopped = false;
    QPromise<void> _promise;
    QFuture<void> _finished;
};

} // namespace toravel
