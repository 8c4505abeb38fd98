#pragma once

#include <QString>

#include <array>

namespace toravel {

// The tabs of an open account, in order.
struct TabInfo {
    QString label;
    QString icon; // outlined
    QString selectedIcon; // filled
};
const std::array<TabInfo, 4> &workspaceTabs();

} // namespace toravel
