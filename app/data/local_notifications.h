#pragma once

#include "core/alert.h"
#include "data/notification_answer.h"
#include "platform/notifier.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace toravel {

// The id of the notification of an alert: 32-bit FNV-1a over the key's UTF-16 code units
// (each unit XORed in whole), top bit cleared. Stable across plans, so planning again with the
// same keys keeps the same ids.
qint32 notificationId(QStringView key);

// The text handed back with an answer: the compact JSON {"key", "account" when given}.
QString notificationPayload(const QString &key, const std::optional<QString> &account);

// The system's local notifications for reminders: ids, payload and the "reminder" category
// of task alerts, scheduling at absolute moments, and the answers received.
class LocalNotifications : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Listener = std::function<void(const NotificationAnswer &)>;

    // Readies the service without asking any permission, and publishes the answer of a
    // notification that launched the application. None when the service cannot start.
    // `clock` gives the local time (the current time when empty).
    static QCoro::Task<std::unique_ptr<LocalNotifications>> start(
        std::shared_ptr<Notifier> service, Clock clock = {});

    // Asks the permission to show alerts; false when refused or when the service fails.
    QCoro::Task<bool> allow();

    // Cancels every pending notification, then schedules one per alert, in order. Alerts
    // whose moment has passed, and any the service refuses, are skipped. Notifications
    // already due stay, shown or still to be shown: a plan changes only what is to come.
    // Replacements run one after the other in call order, so a later one (turning
    // notifications off) is never undone by an earlier one still scheduling.
    QCoro::Task<void> replace(QList<Alert> alerts, std::optional<QString> account);

    // The one listener of the answers; those received before it are handed to it at once, in
    // the order they came.
    void listen(Listener listener);

Q_SIGNALS:
    // A replacement ended; the next one waiting may start.
    void replaceFinished();

private:
    LocalNotifications(std::shared_ptr<Notifier> service, Clock clock);

    QCoro::Task<void> doReplace(QList<Alert> alerts, std::optional<QString> account);
    void received(const NotificationResponse &response);
    void publish(const NotificationAnswer &answer);
    QDateTime now() const;

    std::shared_ptr<Notifier> _service;
    Clock _clock;
    Listener _listener;
    QList<NotificationAnswer> _waiting;
    bool _replacing = false;
};

} // namespace toravel
