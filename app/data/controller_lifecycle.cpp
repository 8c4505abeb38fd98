#include "data/orvo_controller.h"

#include <QTimer>

#include "core/logging.h"
#include "core/meters.h"
#include "data/api.h"
#include "data/sync_engine.h"

#include <QPointer>

#include <chrono>

namespace toravel {

namespace {

constexpr std::chrono::seconds syncInterval { 20 };

} // namespace

QCoro::Task<void> OrvoController::start()
{
    const QPointer<OrvoController> self(this);
    // An account that worked offline holds as many pending operations as records: the records
    // show first, the operations (the sync status's count) come with the read right after.
    _operationsLater = true;
    QCoro::Task<void> reading = refresh(true).result();
    co_await std::move(reading);
    if (!self || self->_closed)
        co_return;
    // A zero delay runs once the events waiting (the first repaint) are handled.
    QTimer::singleShot(0, self, [self] {
        if (self && !self->_closed)
            self->refresh(true);
    });
    if (!self->_sync)
        co_return;
    // Left running: the screens already have every record, the server's news comes after.
    self->_opening();
    self->_every20Seconds();
}

QCoro::Task<std::unique_ptr<OrvoController>> OrvoController::started(
    std::unique_ptr<OrvoController> controller,
    std::function<QCoro::Task<void>(OrvoController &)> prepare)
{
    std::exception_ptr failure;
    try {
        if (prepare) {
            QCoro::Task<void> preparing = prepare(*controller);
            co_await std::move(preparing);
        }
        QCoro::Task<void> starting = controller->start();
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return controller;
    // The next opening of the same file waits for this closing.
    try {
        QCoro::Task<void> closing = controller->shutdown().result();
        co_await std::move(closing);
    } catch (const std::exception &error) {
        qCWarning(lcVault) << "Closing after a failed opening:" << error.what();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> OrvoController::_opening()
{
    const QPointer<OrvoController> self(this);
    try {
        QCoro::Task<void> passing = _passAndUpgrade();
        co_await std::move(passing);
        if (!self || self->_closed || !self->_api->token() || self->_sync->error())
            co_return;
        // Through the controller, so that the screens show the calendar being read and its
        // status, and a pass brings home what the server imported.
        QCoro::Task<Json> calendar = self->syncGoogle();
        co_await calendar;
    } catch (const std::exception &error) {
        // Started without waiting: what failed shows in the sync state, never here.
        qCInfo(lcSync) << "Opening pass:" << error.what();
    }
}

void OrvoController::_every20Seconds()
{
    cancelTimer();
    _timer = new QTimer(this);
    _timer->setInterval(syncInterval);
    connect(_timer, &QTimer::timeout, this, [this] { _tick(); });
    _timer->start();
}

void OrvoController::cancelTimer()
{
    if (!_timer)
        return;
    _timer->stop();
    _timer->deleteLater();
    _timer = nullptr;
}

QCoro::Task<void> OrvoController::_tick()
{
    try {
        QCoro::Task<void> passing = _passAndUpgrade();
        co_await std::move(passing);
    } catch (const std::exception &error) {
        qCInfo(lcSync) << "Timed pass:" << error.what();
    }
}

QCoro::Task<void> OrvoController::_passAndUpgrade()
{
    const QPointer<OrvoController> self(this);
    // Joins the pass under way, if any.
    QCoro::Task<void> pass = _sync->run().result();
    co_await std::move(pass);
    if (!self)
        co_return;
    QCoro::Task<void> upgrading = self->_upgrade();
    co_await std::move(upgrading);
}

QCoro::Task<void> OrvoController::_upgrade()
{
    if (_upgraded || _closed || !_sync || _sync->error())
        co_return;
    const QPointer<OrvoController> self(this);
    try {
        QCoro::Task<void> merging = mergeWaterMeterPoints(*this);
        co_await std::move(merging);
        if (self)
            self->_upgraded = true;
    } catch (const std::exception &error) {
        // Tried again after the next pass.
        qCInfo(lcSync) << "Upgrade of older records put off:" << error.what();
    }
}

void OrvoController::inBackground(bool paused)
{
    if (!_sync || _closed)
        return;
    if (paused) {
        cancelTimer();
        flush();
    } else if (!_timer) {
        startPass();
        _every20Seconds();
    }
}

QCoro::Task<void> OrvoController::flush()
{
    const QPointer<OrvoController> self(this);
    // A copy: writes remove themselves, and those added meanwhile wait for the next flush.
    const std::vector<std::pair<QString, DeferredWrite>> writes = _deferred;
    for (const auto &[key, write] : writes) {
        if (!self)
            co_return;
        try {
            QCoro::Task<void> writing = write();
            co_await std::move(writing);
        } catch (const std::exception &error) {
            qCWarning(lcVault) << "Deferred write" << key << "failed:" << error.what();
        }
    }
}

SharedResult<void> OrvoController::shutdown()
{
    if (!_closing)
        _closing = SharedResult<void>::of(_shutdown());
    return *_closing;
}

QCoro::Task<void> OrvoController::_shutdown()
{
    const QPointer<OrvoController> self(this);
    QCoro::Task<void> flushing = flush();
    co_await std::move(flushing);
    if (!self)
        co_return;
    // A read finishing from now on assigns nothing.
    _closed = true;
    cancelTimer();
    // Requests under way are aborted first: locking never waits on a slow or dripping server.
    // An operation cut short stays pending in the vault and leaves with a later pass.
    if (_api)
        _api->close();
    if (_sync) {
        QCoro::Task<void> stopping = _sync->stop();
        co_await std::move(stopping);
        if (!self)
            co_return;
    }
    QCoro::Task<void> closing = _vault->close();
    co_await std::move(closing);
}

} // namespace toravel
