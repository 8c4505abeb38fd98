/*
 * Keeps the theme choice and turns it into a light or dark answer. load() reads the stored name
 * once; from then on the choice lives in memory, and choose() replaces it, signals, then writes
 * it. The desktop's scheme is asked afresh by dark() while the choice is system, so no copy of its
 * answer can go stale here.
 */
#include "data/appearance.h"

#include "core/data_values.h"

#include <array>

namespace toravel {

namespace {
constexpr std::array modes { ThemeMode::system, ThemeMode::light, ThemeMode::dark };

ThemeMode modeOf(const Json &object)
{
    const std::optional<QString> theme = dataString(object, "theme");
    for (ThemeMode mode : modes) {
        // An absent theme is an empty optional, which equals no name, so it falls through to
        // system like an unknown name.
        if (theme == themeModeName(mode))
            return mode;
    }
    return ThemeMode::system;
}
} // namespace

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("system");
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    }
    Q_UNREACHABLE();
}

std::unique_ptr<Appearance> Appearance::load(
    const QString &directory, std::shared_ptr<ColorScheme> desktop)
{
    std::optional<SettingsFile> file
        = SettingsFile::in(directory, QStringLiteral("appearance.json"));
    const ThemeMode value = file ? modeOf(file->read()) : ThemeMode::system;
    return std::unique_ptr<Appearance>(new Appearance(std::move(file), value, std::move(desktop)));
}

Appearance::Appearance(
    std::optional<SettingsFile> file, ThemeMode value, std::shared_ptr<ColorScheme> desktop)
    : _file(std::move(file))
    , _value(value)
    , _desktop(std::move(desktop))
{
    if (_desktop) {
        connect(_desktop.get(), &ColorScheme::changed, this, [this] {
            // Under a fixed light or dark choice the desktop's change leaves dark() as it was, so
            // nothing is signalled.
            if (_value == ThemeMode::system)
                Q_EMIT changed();
        });
    }
}

bool Appearance::dark() const
{
    switch (_value) {
    case ThemeMode::system:
        return _desktop && _desktop->dark();
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    }
    Q_UNREACHABLE();
}

void Appearance::choose(ThemeMode mode)
{
    if (mode != _value) {
        _value = mode;
        Q_EMIT changed();
    }
    // Written even when the mode is unchanged, so choosing it again retries a write that failed.
    if (_file)
        _file->write(Json::object({ { "theme", themeModeName(_value).toStdString() } }));
}

} // namespace toravel
