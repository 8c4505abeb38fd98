#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace toravel::test {

// A ZIP archive read back with libzip: each entry's name and bytes, in archive order. An
// archive that does not open is a test failure and gives no entries.
std::vector<std::pair<QString, QByteArray>> unzip(const QByteArray &archive);

} // namespace toravel::test
