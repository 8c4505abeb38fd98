#pragma once

#include "data/invitations.h"

#include <QString>

namespace toravel {

// The largest document handed over to the application, in bytes (25 MiB).
inline constexpr qint64 receivedFileLimit = 25 * 1024 * 1024;

// A local file as an item of the inbox: its name without the directory, its type from the
// content and the name, and its bytes; or the reason it was not read: "tooLarge" (the bytes
// are then never read) or "unreadable".
Received receivedFile(const QString &path);

} // namespace toravel
