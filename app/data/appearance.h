#pragma once

#include "data/color_scheme.h"
#include "data/settings_file.h"

#include <QObject>

#include <memory>
#include <optional>

namespace toravel {

// The theme the user chose: follow the desktop, or always light, or always dark.
enum class ThemeMode { system, light, dark };

// "system", "light", "dark": the names stored in "appearance.json".
QString themeModeName(ThemeMode mode);

// Whether the application shows its light or dark palette; the same for every account of the
// device, kept in "appearance.json" as {"theme": name}.
class Appearance : public QObject {
    Q_OBJECT
public:
    // Reads "appearance.json" of `directory` (the application-support directory); anything
    // but an exact name gives system, an empty directory keeps the choice for this run only.
    // `desktop` tells the desktop's preference for system; without it, system is light.
    static std::unique_ptr<Appearance> load(
        const QString &directory, std::shared_ptr<ColorScheme> desktop = nullptr);

    ThemeMode value() const { return _value; }

    // The palette to show now: dark when chosen, or when following a desktop that prefers it.
    bool dark() const;

    // Sets the choice, then writes it; a failed write throws after the value has changed.
    void choose(ThemeMode mode);

Q_SIGNALS:
    // The choice changed, or the desktop's preference changed while it is followed.
    void changed();

private:
    Appearance(
        std::optional<SettingsFile> file, ThemeMode value, std::shared_ptr<ColorScheme> desktop);

    std::optional<SettingsFile> _file;
    ThemeMode _value;
    std::shared_ptr<ColorScheme> _desktop;
};

} // namespace toravel
