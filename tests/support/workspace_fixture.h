#pragma once

#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/left_open.h"
#include "support/looks.h"
#include "support/shown_form.h"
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
#include <optional>

namespace toravel::test {

// A window holding a workspace over the sample household (outside the demonstration unless
// `options` say otherwise), on a clock the test sets (`now`), with the window's lifecycle the
// test drives and a file picker it scripts.
class WorkspaceTest : public ::testing::Test {
protected:
    explicit WorkspaceTest(QDateTime start, ControllerOptions options = {})
        : now(std::move(start))
        , _options(std::move(options))
    {
    }

    void SetUp() override
    {
        controller = await(openSampleHousehold(now, _options));
        plugins.registerFilePicker(picker);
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

    // Saves a new record of the current household (or of `household`), visible to the
    // household, and lets the pages catch up.
    EntityPtr saved(const QString &kind, Json data, std::optional<QString> household = {})
    {
        NewEntity options;
        options.householdId = household ? household : controller->householdId();
        options.visibility = QStringLiteral("household");
        Entity made = Entity::create(kind, controller->userId(), std::move(data), options);
        const QString id = made.id();
        await(controller->save(std::move(made)));
        settle();
        return controller->find(id);
    }

    // The signed-in user only reads the household from now on.
    void becomeReader()
    {
        Json memberships = Json::array();
        memberships.push_back(Json { { "householdId", controller->householdId()->toStdString() },
            { "userId", controller->userId().toStdString() }, { "role", "reader" } });
        await(controller->vault().put(
            bucket::meta, QStringLiteral("memberships"), Json { { "value", memberships } }));
        await(controller->refresh(true).result());
        settle();
        ASSERT_TRUE(controller->reader());
    }

    // Lets the pages catch up with a change.
    static void settle() { toravel::test::settle(); }

    // A picture of the window as a person sees it once the pages have caught up, written as
    // "<name>-<look>-<width>x<height>.png".
    void shoot(const QString &name, bool dark)
    {
        settle();
        EXPECT_FALSE(toravel::test::shoot(window.get(), name, dark).isEmpty())
            << name.toStdString();
    }

    // Runs `body` in each look, light and dark, the window at each of `sizes`.
    template <typename Body> void inEveryLook(Body body, const QList<QSize> &sizes = lookSizes())
    {
        forEachLook(
            [&](const Look &look) {
                resize(look.size);
                body(look.dark);
            },
            sizes);
    }

    // The entry form open now, once it shows and has settled; null when none opens.
    static EntityForm *openedForm()
    {
        EntityForm *form = shownForm();
        settle();
        return form;
    }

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
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    AppLifecycle *lifecycle = nullptr;
    QPointer<Workspace> workspace;

private:
    ControllerOptions _options;
};

} // namespace toravel::test
