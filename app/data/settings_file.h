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

} // namespace toravel
