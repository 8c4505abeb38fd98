#pragma once

#include "data/settings_file.h"

#include <QObject>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace toravel {

// Why the workspace locks; the root view decides from it what the welcome screen does next.
enum class LockReason {
    idle, // no activity for the idle delay while the application is in front
    manual, // the user locked it, or a settings action (signing out) needed it
    returned, // the application came back after at least the lock delay in the background
    signIn, // locked to sign in with Google again
};

// How long the application may stay in the background before it locks; the same for every
// account of the device, kept in "lock.json" as {"minutes": n}.
class LockDelay : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<std::chrono::minutes, 4> choices { std::chrono::minutes(5),
        std::chrono::minutes(15), std::chrono::minutes(30), std::chrono::minutes(60) };

    // Reads "lock.json" of `directory` (the application-support directory). Anything but a
    // choice gives 5 minutes; an empty directory keeps the delay for this run only.
    static std::unique_ptr<LockDelay> load(const QString &directory);

    std::chrono::minutes value() const { return _value; }

    // The inactivity after which the application locks while in front: the delay, at least
    // 15 minutes.
    std::chrono::minutes idle() const;

    // Sets the delay, then writes it; a failed write throws after the value has changed, so the
    // choice holds until the application closes. Throws std::invalid_argument for a delay
    // that is not one of the choices, and then nothing changes.
    void choose(std::chrono::minutes delay);

Q_SIGNALS:
    void changed();

private:
    LockDelay(std::optional<SettingsFile> file, std::chrono::minutes value);

    std::optional<SettingsFile> _file;
    std::chrono::minutes _value;
};

} // namespace toravel
