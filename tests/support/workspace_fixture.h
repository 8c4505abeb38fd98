#pragma once

#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/left_open.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/dialogs.h"
#include "ui/components/panel.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <memory>

namespace toravel::test {

// A window holding a workspace over the sample household (outside the demonstration), on a
// clock the test sets (`now`), with the window's lifecycle the test drives.
class WorkspaceTest : public ::testing::Test {
protected:
    explicit WorkspaceTest(QDateTime start)
        : now(std::move(start))
    {
    }

    void SetUp() override
    {
        ControllerOptions options;
        controller = await(openSampleHousehold(now, options));
        window = std::make_unique<QWidget>();
        auto *scope = new Scope(window.get());
        scope->setPlugins(&plugins);
        lifecycle = new AppLifecycle(window.get());
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [this] { return now; };
        fields.lifecycle = lifecycle;
        workspace = new Workspace(std::move(fields), window.get());
        resize(QSize(1280, 800));
        window->show();
        settle();
    }

    void TearDown() override
    {
        toravel::test::rejectDialogsLeftOpen(window.get());
        for (EntityForm *form : openForms())
            form->requestLeave();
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
        settle();
    }

    // Saves a new record of the current household, visible to the household, and lets the
    // pages catch up.
    EntityPtr saved(const QString &kind, Json data)
    {
        NewEntity options;
        options.householdId = controller->householdId();
        options.visibility = QStringLiteral("household");
        Entity made = Entity::create(kind, controller->userId(), std::move(data), options);
        const QString id = made.id();
        await(controller->save(std::move(made)));
        settle();
        return controller->find(id);
    }

    // Lets the pages catch up with a change.
    static void settle() { toravel::test::settle(); }

    // The entry forms open now.
    QList<EntityForm *> openForms() const
    {
        QList<EntityForm *> forms = window->findChildren<EntityForm *>();
        for (QWidget *top : QApplication::topLevelWidgets())
            forms.append(top->findChildren<EntityForm *>());
        forms.removeIf([](EntityForm *form) { return form->isClosed(); });
        return forms;
    }

    QDateTime now;
    std::unique_ptr<OrvoController> controller;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    AppLifecycle *lifecycle = nullptr;
    QPointer<Workspace> workspace;
};

} // namespace toravel::test
