/*
 * Builds the labels and icon names of the four tabs once, on the first call, and hands out that
 * same constant table afterwards.
 */
#include "ui/shell/workspace_tabs.h"

namespace toravel {

using namespace Qt::StringLiterals;

const std::array<TabInfo, 4> &workspaceTabs()
{
    static const std::array<TabInfo, 4> tabs { {
        { u"Accueil"_s, u"wb_sunny"_s, u"wb_sunny"_s },
        { u"Agenda"_s, u"calendar_today"_s, u"calendar_month"_s },
        { u"Espaces"_s, u"dashboard"_s, u"dashboard"_s },
        { u"Documents"_s, u"folder_open"_s, u"folder"_s },
    } };
    return tabs;
}

} // namespace toravel
