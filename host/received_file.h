#pragma once

#include "data/invitations.h"

#include <QString>

namespace toravel {

// A local file as an item of the inbox: its name without the directory, the type its content
// begins as, and its bytes; or the reason it was not read: tooLarge (the bytes are then never
// read) or unreadable.
Received receivedFile(const QString &path);

} // namespace toravel
