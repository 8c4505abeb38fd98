#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace toravel {

// One notification to show at an absolute moment.
struct ScheduledNotification {
    qint32 id = 0; // our numeric id, 0 to 2^31-1
    QDateTime moment; // in UTC
    QString title;
    QString body;
    QString category; // "reminder" carries the actions "done" and "postpone"; empty: none
    QString payload; // opaque text handed back with the answer
};

// The user's response to a notification: a click (no action) or one of the category's actions.
struct NotificationResponse {
    QString payload;
    std::optional<QString> action; // "done", "postpone"; absent for a click
};

// Local notifications with an action category. The service itself never holds a future
// notification on some desktops, so scheduling at a moment is part of the port's contract.
//
// A notification is pending until its moment, then it is the service's to show: once due it
// leaves `pending` and `cancel` no longer reaches it, so a new plan (which cancels what is
// pending and schedules anew) never withdraws a notification already shown or owed, and one
// due while nothing could show it is shown later rather than lost. Each notification answers
// once: the first response closes it and any later one is ignored.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Readies the service with the "reminder" category (actions "done" "Fait" and
    // "postpone" "Reporter à demain"). Throws when the service cannot start. Yields the
    // response of a notification that launched the application, if any.
    virtual QCoro::Task<std::optional<NotificationResponse>> start() = 0;

    // Asks the permission to show alerts; true when granted.
    virtual QCoro::Task<bool> allow() = 0;

    // The ids of the notifications whose moment has not come yet.
    virtual QCoro::Task<QList<qint32>> pending() = 0;

    // Cancels a pending notification; an unknown id, or one already due, is no failure and
    // changes nothing.
    virtual QCoro::Task<void> cancel(qint32 id) = 0;

    // Schedules one notification; throws when the moment is not in the future.
    virtual QCoro::Task<void> schedule(ScheduledNotification notification) = 0;

Q_SIGNALS:
    // The first response to each notification received while the application runs.
    void responded(const toravel::NotificationResponse &response);
};

} // namespace toravel
