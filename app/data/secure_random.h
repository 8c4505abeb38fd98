#pragma once

#include <QByteArray>
#include <QString>

namespace toravel {

// Bytes from the operating system's secure random source. Fails with a StateError when the
// source cannot give them, never with weaker bytes.
QByteArray secureRandomBytes(qsizetype count);

// Overwrites the bytes of a secret before they are released, when this copy owns them. A copy
// still shared with someone else is only let go: its owner wipes it.
void wipe(QByteArray &bytes);
void wipe(QString &text);

} // namespace toravel
