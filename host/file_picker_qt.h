#pragma once

#include "platform/file_picker.h"

namespace toravel {

// The open and save dialogs, Qt's own.
class QtFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(
        QStringList extensions, qint64 maxBytes) override;
    QCoro::Task<std::optional<QString>> saveFileName(QString proposedName) override;

    // For tests: the next pickFile or saveFileName takes this path instead of showing its
    // dialog; an empty path stands for the user cancelling. Used once.
    static void setNextFileName(const QString &path);
    static void setNextSaveName(const QString &path);

    // The file at path as pickFile gives it: bytes read only when it holds at most maxBytes.
    // Throws a StateError with a French sentence when it cannot be read.
    static PickedFile readPicked(const QString &path, qint64 maxBytes);

    // The name filter of the open dialog for these extensions (without dot).
    static QString nameFilter(const QStringList &extensions);

    // A proposed name reduced to a file name: a separator or a control character would make
    // the dialog take it for a path.
    static QString fileNameOnly(const QString &proposedName);
};

} // namespace toravel
