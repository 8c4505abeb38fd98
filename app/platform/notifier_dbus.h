#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QMap>
#include <QTimer>

#include <functional>

namespace toravel {

// Local notifications on a freedesktop desktop. The notification server shows a notification
// now and never holds a future one, so the schedule is ours: kept in a file of the given
// directory, shown by a timer while the process runs, and caught up once at start and on
// resume from sleep for what fell due while nothing was watching.
class DbusNotifier final : public Notifier {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The schedule lives in "scheduled-notifications.json" of directory. The session bus
    // carries the notification server; the system bus, when it answers, tells of sleep.
    explicit DbusNotifier(QString directory, QObject *parent = nullptr);
    DbusNotifier(QString directory, QDBusConnection session, QDBusConnection system, Clock now,
        QObject *parent = nullptr);
    ~DbusNotifier() override;
    Q_DISABLE_COPY_MOVE(DbusNotifier)

    QCoro::Task<std::optional<NotificationResponse>> start() override;
    QCoro::Task<bool> allow() override;
    QCoro::Task<QList<qint32>> pending() override;
    QCoro::Task<void> cancel(qint32 id) override;
    QCoro::Task<void> schedule(ScheduledNotification notification) override;

    // Shows, once, every notification whose moment has passed, then arms the timer for the
    // next one. The host calls it when the clock may have jumped (unlock); it never throws.
    QCoro::Task<void> replan();

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);
    void onPrepareForSleep(bool sleeping);

private:
    QCoro::Task<std::optional<NotificationResponse>> doStart();
    QCoro::Task<void> doSchedule(ScheduledNotification notification);
    QCoro::Task<void> doReplan();
    QCoro::Task<void> show(ScheduledNotification notification);
    QCoro::Task<bool> serverAnswers();
    void requireStarted() const;
    void armTimer();
    void load();
    void keep() const;
    QString filePath() const;

    QString _directory;
    QDBusConnection _session;
    QDBusConnection _system;
    Clock _now;
    bool _started = false;
    bool _bodyMarkup = false;
    bool _actions = false;
    QMap<qint32, ScheduledNotification> _schedule;
    QHash<uint, QString> _shown; // server id -> our payload, until the server closes it
    QTimer _timer;
};

} // namespace toravel
