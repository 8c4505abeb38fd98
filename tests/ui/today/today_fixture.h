#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "ui/components/dialogs.h"
#include "ui/components/panel.h"
#include "ui/scope.h"
#include "ui/shell/app_lifecycle.h"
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

// A window holding a workspace over the sample household (outside the demonstration), on a
// clock the test sets, with the window's lifecycle the test drives.
class TodayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControllerOptions options;
        controller = await(openSampleHousehold(fixedNow, options));
        window = std::make_unique<QWidget>();
        auto *scope = new Scope(window.get());
        scope->setPlugins(&plugins);
        lifecycle = new AppLifecycle(window.get());
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [this] { return now; };
        workspace = new Workspace(std::move(fields), window.get());
        resize(QSize(1280, 800));
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        DialogService::clearAnswers();
        for (PanelHost *host : window->findChildren<PanelHost *>())
            host->reject();
        QApplication::processEvents();
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(controller->shutdown().result());
    }

    void resize(QSize size)
    {
        window->resize(size);
        workspace->resize(size);
        QApplication::processEvents();
    }

    // The roots of the tabs now (those of a household left go a moment later).
    TodayTab *today() const { return qobject_cast<TodayTab *>(workspace->navigator(0)->root()); }
    SpacesTab *spaces() const { return qobject_cast<SpacesTab *>(workspace->navigator(2)->root()); }

    // Saves a new record of the current household, visible to the household.
    EntityPtr saved(const QString &kind, Json data)
    {
        NewEntity options;
        options.householdId = controller->householdId();
        options.visibility = u"household"_s;
        Entity made = Entity::create(kind, controller->userId(), std::move(data), options);
        const QString id = made.id();
        await(controller->save(std::move(made)));
        return controller->find(id);
    }

    // Lets the pages catch up with a change.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QDateTime now = fixedNow;
    std::unique_ptr<OrvoController> controller;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    AppLifecycle *lifecycle = nullptr;
    QPointer<Workspace> workspace;
};

} // namespace toravel::today_tab::test
