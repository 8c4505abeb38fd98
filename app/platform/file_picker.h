#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace toravel {

struct PickedFile {
    QString name; // file name without folder
    qint64 size = 0; // bytes
    QByteArray bytes;
};

// The open and save dialogs the application shows to import a document or to save a file.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // A file chosen among the given extensions (without dot, e.g. "pdf"), read whole; absent
    // when the user cancels. maxBytes bounds what is read: a larger file is returned with its
    // size and no bytes, so the caller can refuse it without loading it.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions, qint64 maxBytes)
        = 0;

    // The path the user chose to save a file proposed under name; absent when cancelled.
    // The caller writes the bytes there.
    virtual QCoro::Task<std::optional<QString>> saveFileName(QString proposedName) = 0;
};

} // namespace toravel
