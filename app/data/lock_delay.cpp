/*
 * Keeps the delay before locking, read once by load() and written back by choose(). Values from
 * the file and from callers are both checked against `choices`, so value() is one of them at all
 * times.
 */
#include "data/lock_delay.h"

#include <algorithm>
#include <stdexcept>

namespace toravel {

namespace {
constexpr std::chrono::minutes defaultDelay(5);
constexpr std::chrono::minutes shortestIdle(15);

std::chrono::minutes delayOf(const Json &object)
{
    const auto minutes = object.find("minutes");
    if (minutes == object.end() || !minutes->is_number())
        return defaultDelay;
    // A number equal in value counts: 15.0 is 15 minutes.
    const double stored = minutes->get<double>();
    // Only an exact match counts: 30 is kept, while 20 or 15.5 falls back to 5 minutes.
    const auto *found = std::find_if(LockDelay::choices.begin(), LockDelay::choices.end(),
        [stored](auto choice) { return double(choice.count()) == stored; });
    return found == LockDelay::choices.end() ? defaultDelay : *found;
}
} // namespace

std::unique_ptr<LockDelay> LockDelay::load(const QString &directory)
{
    std::optional<SettingsFile> file = SettingsFile::in(directory, QStringLiteral("lock.json"));
    const std::chrono::minutes value = file ? delayOf(file->read()) : defaultDelay;
    return std::unique_ptr<LockDelay>(new LockDelay(std::move(file), value));
}

LockDelay::LockDelay(std::optional<SettingsFile> file, std::chrono::minutes value)
    : _file(std::move(file))
    , _value(value)
{
}

std::chrono::minutes LockDelay::idle() const
{
    // A delay of 5 gives 15 minutes here; 30 stays 30.
    return std::max(_value, shortestIdle);
}

void LockDelay::choose(std::chrono::minutes delay)
{
    if (std::find(choices.begin(), choices.end(), delay) == choices.end())
        throw std::invalid_argument("delay: not one of the choices");
    if (delay != _value) {
        _value = delay;
        Q_EMIT changed();
    }
    // Written even when the delay is unchanged, so choosing the same value again retries a write
    // that failed.
    if (_file)
        _file->write(Json::object({ { "minutes", _value.count() } }));
}

} // namespace toravel
