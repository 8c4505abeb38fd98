#pragma once

#include "core/alert.h"
#include "data/answer_queue.h"
#include "data/local_notifications.h"
#include "data/settings_file.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace toravel {

// The device-wide notification setting in "notifications.json" (on, asked, weekly, and the
// account whose alerts are scheduled), with the system's notifications and the queue of
// answers. One lives for the whole process; it notifies on every change of the value, of
// weekly, and after a permission request.
class DeviceNotifications : public QObject {
    Q_OBJECT
public:
    // Shown by the settings screen when the system refused the permission.
    static QString blockedMessage();

    // Starts the notification service (none when it cannot start), then reads the setting
    // and opens the answer queue of `directory`, the application-support directory. Never
    // fails: a damaged file gives the defaults and is repaired by the next change; an empty
    // directory gives the defaults, nothing saved and no queue.
    static QCoro::Task<std::unique_ptr<DeviceNotifications>> load(
        std::shared_ptr<Notifier> service, QString directory, LocalNotifications::Clock clock = {});
    ~DeviceNotifications() override;

    bool on() const { return _on; }
    bool asked() const { return _asked; }
    bool weekly() const { return _weekly; }
    // The last permission request was refused.
    bool denied() const { return _denied; }
    const std::optional<QString> &planned() const { return _planned; }
    // Answers received since the start; each one bumps it after it is queued.
    int answers() const { return _answers; }

    // None when the notification service did not start: then nothing is scheduled.
    LocalNotifications *local() const { return _local.get(); }
    // None when no directory could be found: then answers are only counted.
    const std::optional<AnswerQueue> &queue() const { return _queue; }

    // Schedules the alerts of the open account in place of every pending notification,
    // without weekly summaries when they are off, and none when notifications are off. Asks
    // the permission the first time. Throws a StateError when the setting cannot be saved,
    // once the alerts are handed to the service.
    QCoro::Task<void> plan(QList<Alert> alerts, QString account);

    // For an account signed out or forgotten: cancels the pending notifications when they were
    // planned for it (or for none), and drops its queued answers and those without account.
    QCoro::Task<void> clear(QString account);

    // Turns notifications on (asking the permission) or off (cancelling the pending ones),
    // then saves.
    QCoro::Task<void> choose(bool on);

    void chooseWeekly(bool weekly);

    // Queues an answer of the notification service, then bumps the answer counter.
    void receive(const NotificationAnswer &answer);

Q_SIGNALS:
    void changed();
    void answersChanged(int answers);

private:
    DeviceNotifications(std::unique_ptr<LocalNotifications> local, std::optional<SettingsFile> file,
        std::optional<AnswerQueue> queue);

    QCoro::Task<void> doPlan(QList<Alert> alerts, QString account);
    QCoro::Task<void> doClear(QString account);
    QCoro::Task<void> doChoose(bool on);
    QCoro::Task<void> ask();
    void keep();

    std::unique_ptr<LocalNotifications> _local;
    std::optional<SettingsFile> _file;
    std::optional<AnswerQueue> _queue;
    bool _on = true;
    bool _asked = false;
    bool _weekly = true;
    bool _denied = false;
    std::optional<QString> _planned;
    int _answers = 0;
};

} // namespace toravel
