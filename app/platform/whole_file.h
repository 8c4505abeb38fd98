#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace toravel {

// Who may read a file written by `writeWholeFile`.
enum class FileReaders {
    // As the system decides for a new file, or as the file replaced allowed.
    usual,
    // The user alone, also when the file replaces one others could read: personal data in
    // the clear.
    ownerOnly,
};

// Replaces the file at `path` with `bytes`, whole or not at all: the bytes go to a temporary
// file beside it, every write and the flush to disk are checked, and only then does the new
// file take the old one's place. Nothing when the file is on disk as given; otherwise the
// system's reason (for the log, not for the user), and whatever was at `path` is left as it was.
[[nodiscard]] std::optional<QString> writeWholeFile(
    const QString &path, QByteArrayView bytes, FileReaders readers = FileReaders::usual);

} // namespace toravel
