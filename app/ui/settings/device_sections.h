#pragma once

#include "ui/components/section.h"

#include <QPointer>

#include <chrono>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class Appearance;
class ChoiceChips;
class DeviceNotifications;
class LockDelay;

// "5 minutes" or "1 heure"; the short form "5 min" or "1 h". Whole minutes, truncated.
QString lockDelayLabel(std::chrono::minutes duration, bool shortForm = false);

// The theme of this device: automatic, light or dark. Each section follows its setting
// while it is shown, and reports a failed change as a message of the window.
class AppearanceSection : public Section {
    Q_OBJECT
public:
    explicit AppearanceSection(Appearance &appearance, QWidget *parent = nullptr);

private:
    void follow();

    QPointer<Appearance> _appearance;
    ChoiceChips *_chips;
};

// Whether this device notifies, and the weekly summary.
class NotificationsSection : public Section {
    Q_OBJECT
public:
    explicit NotificationsSection(DeviceNotifications &notifications, QWidget *parent = nullptr);

private:
    void follow();

    QPointer<DeviceNotifications> _notifications;
    SwitchRow *_on;
    SwitchRow *_weekly;
    QLabel *_note;
};

// How long the application may stay in the background before it locks.
class LockDelayChoice : public QWidget {
    Q_OBJECT
public:
    explicit LockDelayChoice(LockDelay &delay, QWidget *parent = nullptr);

private:
    void follow();

    QPointer<LockDelay> _delay;
    ChoiceChips *_chips;
};

} // namespace toravel
