#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/workspace_fixture.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/dialogs.h"
#include "ui/components/panel.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"
#include "ui/spaces/spaces_tab.h"
#include "ui/today/today_tab.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace toravel::today_tab::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::waitUntil;

// A Thursday morning, the 10th of a month of 31 days.
inline const QDateTime fixedNow { QDate(2025, 7, 10), QTime(9, 0) };

// The workspace over the sample household on a clock the test sets.
class TodayTest : public toravel::test::WorkspaceTest {
protected:
    TodayTest()
        : WorkspaceTest(fixedNow)
    {
    }

    // The roots of the tabs now (those of a household left go a moment later).
    TodayTab *today() const { return qobject_cast<TodayTab *>(workspace->navigator(0)->root()); }
    SpacesTab *spaces() const { return qobject_cast<SpacesTab *>(workspace->navigator(2)->root()); }

    // 120 tasks of the household due on the clock's day: more than a screen shows.
    void saveManyTasksDue()
    {
        QList<Entity> tasks;
        NewEntity options;
        options.householdId = controller->householdId();
        options.visibility = u"household"_s;
        for (int index = 0; index < 120; ++index) {
            tasks.append(Entity::create(u"task"_s, controller->userId(),
                { { "title", u"Tâche %1"_s.arg(index, 3, 10, QChar(u'0')).toStdString() },
                    { "date", "2025-07-10" } },
                options));
        }
        await(controller->saveAll(tasks));
    }
};

} // namespace toravel::today_tab::test
