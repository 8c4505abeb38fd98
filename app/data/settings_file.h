#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace toravel {

// The small JSON object of one device-wide setting, one file in the application-support
// directory. A missing or damaged file gives the defaults; it stays writable, so choosing the
// setting again repairs it.
class SettingsFile {
public:
    // The file `name` in `directory`; none when no directory could be found, and then the
    // setting lives only until the application closes.
    static std::optional<SettingsFile> in(const QString &directory, const QString &name);

    const QString &path() const { return _path; }

    // The stored object; an empty object when the file is missing, unreadable, not JSON or
    // not an object.
    Json read() const;

    // Writes the object without indentation, creating the directory when missing, and
    // replaces the file only once the whole text is written. Throws a StateError.
    void write(const Json &object) const;

private:
    explicit SettingsFile(QString path);

    QString _path;
};

// A flag read defensively: the stored value counts only when it is a flag that differs from
// the default (a flag defaulting to true is false only when the file says false).
bool readFlag(const Json &object, const char *key, bool defaultValue);

// A text value, none when absent or of another type.
std::optional<QString> readText(const Json &object, const char *key);

} // namespace toravel
