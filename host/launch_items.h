#pragma once

#include "data/invitations.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace toravel {

// What a launch hands to the application, in a form that means the same in any process:
// each local file (a path, relative to workingDirectory or not, or a file URL) becomes the
// file URL of its absolute path, an invitation link or code is kept as given; any other text
// without a scheme is taken for a path (a missing file or a folder then reads as unreadable,
// so the user is told), and the rest (switches: the application takes none; links of other
// kinds) is dropped.
// Text dropped on the window is no path: `textNamesFiles` is false for it.
QStringList launchItems(
    const QStringList &arguments, const QString &workingDirectory, bool textNamesFiles = true);

// One item of `launchItems` as the inbox holds it: the file read, or the invitation with the
// whole text as its token. Nothing for a text that is neither.
std::optional<Received> receivedItem(const QString &item);

// Puts the items into the system inbox, in order.
void handOver(const QStringList &items);

} // namespace toravel
