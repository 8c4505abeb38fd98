/*
 * Keeps the system's pending notifications in step with a list of alerts and passes the user's
 * answers to one listener. start() readies the service, and replace() clears and reschedules, one
 * call at a time under _replacing. Answers from the launch and from the service both go through
 * received() and publish(), and wait in _waiting until listen() supplies a listener.
 */
#include "data/local_notifications.h"

#include "core/logging.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QScopeGuard>

#include <exception>
#include <utility>

namespace toravel {

qint32 notificationId(QStringView key)
{
    // Unsigned, because the multiplication relies on wrapping at 32 bits. An empty key skips the
    // loop and gives 0x011C9DC5 once the top bit is cleared.
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : key) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return qint32(hash & 0x7FFFFFFFu);
}

QString notificationPayload(const QString &key, const std::optional<QString> &account)
{
    Json payload = Json::object();
    payload["key"] = key.toStdString();
    if (account)
        payload["account"] = account->toStdString();
    return QString::fromStdString(payload.dump());
}

LocalNotifications::LocalNotifications(std::shared_ptr<Notifier> service, Clock clock)
    : _service(std::move(service))
    , _clock(std::move(clock))
{
    // Connected before the service is started, so a response that arrives during the start is not
    // missed.
    connect(_service.get(), &Notifier::responded, this, &LocalNotifications::received);
}

QCoro::Task<std::unique_ptr<LocalNotifications>> LocalNotifications::start(
    std::shared_ptr<Notifier> service, Clock clock)
{
    if (!service)
        co_return std::unique_ptr<LocalNotifications>();
    std::unique_ptr<LocalNotifications> local(
        new LocalNotifications(std::move(service), std::move(clock)));
    try {
        auto starting = local->_service->start();
        const std::optional<NotificationResponse> launch = co_await std::move(starting);
        // No listener can be set yet, so this answer waits in _waiting.
        if (launch)
            local->received(*launch);
    } catch (const std::exception &failure) {
        qCWarning(lcNotify) << "local notifications unavailable:" << failure.what();
        co_return std::unique_ptr<LocalNotifications>();
    }
    co_return local;
}

QCoro::Task<bool> LocalNotifications::allow()
{
    // The service outlives this wrapper's callers; keep it alive across the wait all the same.
    std::shared_ptr<Notifier> service = _service;
    try {
        QCoro::Task<bool> allowing = service->allow();
        co_return co_await std::move(allowing);
    } catch (const std::exception &failure) {
        qCWarning(lcNotify) << "permission request failed:" << failure.what();
        co_return false;
    }
}

QCoro::Task<void> LocalNotifications::replace(QList<Alert> alerts, std::optional<QString> account)
{
    return doReplace(std::move(alerts), std::move(account));
}

QCoro::Task<void> LocalNotifications::doReplace(QList<Alert> alerts, std::optional<QString> account)
{
    // Becomes null if this object is destroyed during a wait; members may be touched after a wait
    // only once it has been checked.
    QPointer<LocalNotifications> self(this);
    // A loop, not a single test: the signal can wake several waiting calls, and the first to
    // resume sets _replacing again.
    while (_replacing) {
        auto finished = qCoro(this, &LocalNotifications::replaceFinished);
        co_await std::move(finished);
        if (!self)
            co_return;
    }
    _replacing = true;
    // Runs on every way out, including an exception while listing or cancelling, so the calls
    // still waiting are not blocked for good.
    const auto release = qScopeGuard([self] {
        if (self) {
            self->_replacing = false;
            Q_EMIT self->replaceFinished();
        }
    });
    std::shared_ptr<Notifier> service = _service;
    auto listing = service->pending();
    const QList<qint32> pending = co_await std::move(listing);
    for (const qint32 id : pending) {
        QCoro::Task<void> cancelling = service->cancel(id);
        co_await std::move(cancelling);
    }
    // Needed for now(), which reads a member. The loop below uses only locals, so it can finish
    // even if this object goes away meanwhile.
    if (!self)
        co_return;
    // One reading serves the whole list. An alert due exactly at this moment counts as passed: at
    // 09:00:00, one for 09:00:00 is skipped and one for 09:01:00 is scheduled.
    const QDateTime now = self->now();
    for (const Alert &alert : alerts) {
        ScheduledNotification notification;
        notification.id = notificationId(alert.key());
        notification.moment = alert.when().toUTC();
        notification.title = alert.title();
        notification.body = alert.body();
        if (alert.answerable())
            notification.category = QStringLiteral("reminder");
        notification.payload = notificationPayload(alert.key(), account);
        // The service refuses a moment that has passed; such an alert has nothing to show.
        if (notification.moment <= now)
            continue;
        // Caught for each alert, so one refusal does not stop the alerts after it.
        try {
            QCoro::Task<void> scheduling = service->schedule(std::move(notification));
            co_await std::move(scheduling);
        } catch (const std::exception &failure) {
            qCDebug(lcNotify) << "one alert not scheduled:" << failure.what();
        }
    }
}

void LocalNotifications::listen(Listener listener)
{
    // Stored before the replay, or publish() would put each answer back in _waiting. An empty
    // listener does just that, so the answers are kept.
    _listener = std::move(listener);
    const QList<NotificationAnswer> waiting = std::exchange(_waiting, {});
    for (const NotificationAnswer &answer : waiting)
        publish(answer);
}

void LocalNotifications::received(const NotificationResponse &response)
{
    if (std::optional<NotificationAnswer> answer = answerOf(response, now()))
        publish(*answer);
    else
        qCWarning(lcNotify) << "notification answer without a readable payload";
}

void LocalNotifications::publish(const NotificationAnswer &answer)
{
    if (_listener)
        _listener(answer);
    else
        _waiting.append(answer);
}

QDateTime LocalNotifications::now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

} // namespace toravel
