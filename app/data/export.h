#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace toravel {

// A file name safe on common file systems for a document, made from its name and record id.
// Neither may bring a directory part into it: both lose their separators, and a cut never
// splits a character.
QString archiveFilename(const QString &name, const QString &id);

// "documents/<fileName>", numbered " (2)", " (3)"… before the extension while its lower-case
// form is in `taken`; the chosen name's lower-case form is added to `taken`.
QString uniqueDocumentEntry(const QString &fileName, QSet<QString> &taken);

// "toravel-<the local date>.zip", the name the archive is offered under.
QString exportFileName(const QDate &day);

// The moment of an export as the manifest writes it: UTC, milliseconds, "Z".
QString exportMoment(const QDateTime &moment);

// The entries, in order, as one ZIP archive in memory (names stored in UTF-8).
// Fails with a StateError when the archive cannot be made.
QByteArray encodeZip(const std::vector<std::pair<QString, QByteArray>> &entries);

} // namespace toravel
