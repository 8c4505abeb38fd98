#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTimer>

#include <functional>

namespace toravel {

// Local notifications on a freedesktop desktop. The notification server shows a notification
// now and never holds a future one, so the schedule is ours: kept in a file of the given
// directory, shown by a timer while the process runs, and caught up once at start and on
// resume from sleep for what fell due while nothing was watching. What falls due while no
// server answers stays in the file until one takes it: when a server appears on the bus, at
// the next try, or at the next start.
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

Q_SIGNALS:
    // A delivery of what is due ended; the re-plans that came during it end with it.
    void deliveryFinished();

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);
    void onPrepareForSleep(bool sleeping);

private:
    // What became of one Notify call.
    enum class Delivery { Taken, Refused, NoServer };

    // The notifications one instance left on screen: the server's ids, valid only on that
    // session bus and while the same server runs.
    struct LeftOnScreen {
        QString bus; // the id of the session bus
        QString client; // the instance's unique name on that bus
        QString server; // the unique name of the server that showed them
        QList<uint> ids;
    };

    QCoro::Task<std::optional<NotificationResponse>> doStart();
    QCoro::Task<void> doReplan();
    QCoro::Task<Delivery> show(ScheduledNotification notification);
    QCoro::Task<bool> serverAnswers();
    QCoro::Task<void> closeLeftBehind();
    void noteShown() const;
    void requireStarted() const;
    void settleDue();
    bool sendClose(uint serverId);
    void forget(const ScheduledNotification &delivered);
    void armTimer();
    void onServerChanged(const QString &newOwner);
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
    QMap<qint32, ScheduledNotification> _schedule; // not due yet, by our id
    QList<ScheduledNotification> _due; // due and not yet taken by a server, oldest first
    bool _serverMissing = false; // the last delivery found no server: retry later, not at once
    bool _delivering = false;
    bool _deliverAgain = false;
    QHash<uint, QString> _shown; // server id -> our payload, until answered or closed
    QString _busId;
    QString _client; // our unique name on the bus, taken at start: the bus may be gone at the end
    QString _shownBy; // the unique name of the server that showed what `_shown` holds
    QList<LeftOnScreen> _othersOnScreen; // of instances still running beside this one
    QTimer _timer;
    QDBusServiceWatcher *_serverWatcher = nullptr;
};

} // namespace toravel
