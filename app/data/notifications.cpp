/*
 * Keeps the saved setting, the scheduled alerts and the queued answers in step. load builds the
 * object from the file; plan, clear and choose then change the fields, pass the result to the
 * service and save through keep. A failed save is held until the remaining steps have run, then
 * rethrown. The object can be destroyed while a coroutine is suspended, so each one checks a
 * QPointer before touching members after an await.
 */
#include "data/notifications.h"

#include "core/data_values.h"
#include "core/logging.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace toravel {

namespace {
// Runs a step and keeps its failure for later, so the steps after it still run.
template <typename Step> void noting(std::exception_ptr &failure, Step step)
{
    try {
        step();
    } catch (...) {
        // Only the first failure is kept; the caller rethrows it once its last step is done.
        if (!failure)
            failure = std::current_exception();
    }
}
} // namespace

QString DeviceNotifications::blockedMessage()
{
    return QStringLiteral(
        "L’appareil bloque les notifications de Toravel : autorisez-les dans ses réglages.");
}

QCoro::Task<std::unique_ptr<DeviceNotifications>> DeviceNotifications::load(
    std::shared_ptr<Notifier> service, QString directory, LocalNotifications::Clock clock)
{
    auto starting = LocalNotifications::start(std::move(service), std::move(clock));
    std::unique_ptr<LocalNotifications> local = co_await std::move(starting);
    std::optional<SettingsFile> file
        = SettingsFile::in(directory, QStringLiteral("notifications.json"));
    // With no file, the empty object makes every field below take its default.
    const Json stored = file ? file->read() : Json::object();
    std::unique_ptr<DeviceNotifications> notifications(
        new DeviceNotifications(std::move(local), std::move(file), AnswerQueue::of(directory)));
    notifications->_on = dataFlag(stored, "on", true);
    notifications->_asked = dataFlag(stored, "asked", false);
    notifications->_weekly = dataFlag(stored, "weekly", true);
    notifications->_planned = dataString(stored, "planned");
    if (notifications->_local) {
        // Stays valid after the return: moving the unique_ptr does not move the object.
        DeviceNotifications *receiver = notifications.get();
        // The wrapper is owned by the setting, so the listener never outlives it.
        notifications->_local->listen(
            [receiver](const NotificationAnswer &answer) { receiver->receive(answer); });
    }
    co_return notifications;
}

DeviceNotifications::DeviceNotifications(std::unique_ptr<LocalNotifications> local,
    std::optional<SettingsFile> file, std::optional<AnswerQueue> queue)
    : _local(std::move(local))
    , _file(std::move(file))
    , _queue(std::move(queue))
{
}

DeviceNotifications::~DeviceNotifications()
{
    // Members go in reverse order, so _queue is destroyed before _local. Dropping the listener
    // first keeps an answer from reaching receive in between.
    if (_local)
        _local->listen({});
}

QCoro::Task<void> DeviceNotifications::plan(QList<Alert> alerts, QString account)
{
    return doPlan(std::move(alerts), std::move(account));
}

QCoro::Task<void> DeviceNotifications::doPlan(QList<Alert> alerts, QString account)
{
    if (!_local)
        co_return;
    QPointer<DeviceNotifications> self(this);
    // Planning again for the same account leaves this false, so the file is not rewritten each
    // time. No planned account differs from any account.
    bool changedPlan = _planned != account;
    if (_on && !_asked) {
        QCoro::Task<void> asking = ask();
        co_await std::move(asking);
        if (!self)
            co_return;
        // ask has set _asked, which must be saved even when the account is the same, or the next
        // start would ask again.
        changedPlan = true;
    }
    _planned = account;
    std::exception_ptr failure;
    if (changedPlan)
        noting(failure, [this] { keep(); });
    QList<Alert> scheduled;
    // Read after the permission request, so a choice made meanwhile counts. When off, the list
    // stays empty and replace cancels what is pending.
    if (_on) {
        for (const Alert &alert : alerts) {
            if (_weekly || !alert.key().startsWith(u"week:"))
                scheduled.append(alert);
        }
    }
    QCoro::Task<void> replacing = _local->replace(std::move(scheduled), std::move(account));
    co_await std::move(replacing);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DeviceNotifications::clear(QString account)
{
    return doClear(std::move(account));
}

QCoro::Task<void> DeviceNotifications::doClear(QString account)
{
    QPointer<DeviceNotifications> self(this);
    std::exception_ptr failure;
    // With "a" planned, clearing "b" leaves the schedule and the file alone, yet still drops the
    // queued answers of "b" below.
    if (!_planned || *_planned == account) {
        if (_local) {
            QCoro::Task<void> replacing = _local->replace({}, std::nullopt);
            co_await std::move(replacing);
            if (!self)
                co_return;
        }
        // Forgotten only after the cancellation: if that throws, _planned stays as it was and a
        // later clear for the account tries again.
        _planned.reset();
        noting(failure, [this] { keep(); });
    }
    if (_queue)
        noting(failure, [this, &account] { _queue->clear(account); });
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DeviceNotifications::choose(bool on)
{
    return doChoose(on);
}

QCoro::Task<void> DeviceNotifications::doChoose(bool on)
{
    QPointer<DeviceNotifications> self(this);
    if (on != _on) {
        _on = on;
        Q_EMIT changed();
    }
    // Unlike doPlan, this asks even when _asked is set, so turning notifications on again
    // refreshes _denied. Nothing is scheduled here; that waits for the next plan.
    if (on) {
        QCoro::Task<void> asking = ask();
        co_await std::move(asking);
        if (!self)
            co_return;
    }
    std::exception_ptr failure;
    // A failed save must not stop the cancellation below.
    noting(failure, [this] { keep(); });
    if (!on && _local) {
        QCoro::Task<void> replacing = _local->replace({}, std::nullopt);
        co_await std::move(replacing);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DeviceNotifications::chooseWeekly(bool weekly)
{
    // Pending notifications stay as they are; the new value filters alerts at the next plan.
    _weekly = weekly;
    Q_EMIT changed();
    keep();
}

void DeviceNotifications::receive(const NotificationAnswer &answer)
{
    if (_queue) {
        try {
            _queue->add(answer);
        } catch (const std::exception &failure) {
            // Counted all the same, as when there is no queue at all.
            qCWarning(lcNotify) << "answer not queued:" << failure.what();
        }
    }
    ++_answers;
    Q_EMIT answersChanged(_answers);
}

QCoro::Task<void> DeviceNotifications::ask()
{
    QPointer<DeviceNotifications> self(this);
    // Without the service there is nothing to refuse.
    bool granted = true;
    if (_local) {
        QCoro::Task<bool> allowing = _local->allow();
        granted = co_await std::move(allowing);
    }
    if (!self)
        co_return;
    _denied = !granted;
    // Not saved here: doPlan and doChoose both call keep afterwards.
    _asked = true;
    Q_EMIT changed();
}

void DeviceNotifications::keep()
{
    if (!_file)
        return;
    // The whole object is written each time. _denied is left out, so it is false after a load
    // until a request is refused.
    Json object = Json::object();
    object["on"] = _on;
    object["asked"] = _asked;
    object["weekly"] = _weekly;
    if (_planned)
        object["planned"] = _planned->toStdString();
    _file->write(object);
}

} // namespace toravel
