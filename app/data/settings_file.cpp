/*
 * Keeps one JSON object per file and treats the two directions differently: a file that cannot be
 * opened or parsed is logged and read as an empty object, while a failed write is logged and
 * thrown.
 */
#include "data/settings_file.h"

#include "core/errors.h"
#include "core/logging.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace toravel {

namespace {

// A setting is a few keys: a larger file is not one of ours.
constexpr qsizetype settingLimit = 64 * 1024;

} // namespace

std::optional<SettingsFile> SettingsFile::in(const QString &directory, const QString &name)
{
    if (directory.isEmpty())
        return std::nullopt;
    return SettingsFile(QDir(directory).filePath(name));
}

SettingsFile::SettingsFile(QString path)
    : _path(std::move(path))
{
}

Json SettingsFile::read() const
{
    QFile file(_path);
    // A missing file is the normal state before the first write, so it is not logged.
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "setting unreadable, defaults used:" << _path
                              << file.errorString();
        return Json::object();
    }
    // One byte past the limit is asked for, so a file of exactly 65536 bytes and a longer one give
    // different sizes, and a huge file is never loaded whole.
    std::optional<Json> object = readJson(file.read(settingLimit + 1), settingLimit);
    if (!object || !object->is_object()) {
        qCWarning(lcPlatform) << "setting damaged, defaults used:" << _path;
        return Json::object();
    }
    return std::move(*object);
}

void SettingsFile::write(const Json &object) const
{
    const QString directory = QFileInfo(_path).absolutePath();
    const std::string text = object.dump();
    std::optional<QString> failure;
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(directory))
        failure = QStringLiteral("no directory");
    else
        failure = writeWholeFile(_path, text);
    if (failure) {
        qCWarning(lcPlatform) << "setting not saved:" << _path << *failure;
        throw StateError(QStringLiteral("Ce réglage n’a pas pu être enregistré sur cet appareil."));
    }
}

} // namespace toravel
