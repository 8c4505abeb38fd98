#pragma once

#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/shown_form.h"
#include "ui/components/dialogs.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace toravel::test {

// A window of the given size holding a workspace over the sample household (an account
// without a server, where every record may be written), a file picker the test scripts, and a
// way to open the entry form and reach it while it is open.
class FormFixture : public ::testing::Test {
protected:
    void openWindow(QSize size)
    {
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
        window = std::make_unique<QWidget>();
        auto *scope = new Scope(window.get());
        plugins.registerFilePicker(picker);
        scope->setPlugins(&plugins);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Workspace::Fields fields;
        fields.controller = controller.get();
        workspace = new Workspace(std::move(fields), window.get());
        layout->addWidget(workspace);
        window->resize(size);
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        opening.reset();
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (controller)
            await(controller->shutdown().result());
    }

    // Opens the form over the workspace and gives it once it shows.
    EntityForm *startForm(FormRequest request)
    {
        opening.emplace(workspace->openForm(workspace, std::move(request)));
        return openedForm();
    }

    // The entry form open now, once it shows; null when none opens.
    EntityForm *openedForm()
    {
        EntityForm *form = toravel::test::shownForm();
        QApplication::processEvents();
        return form;
    }

    // What the form closed with.
    std::optional<Entity> outcome()
    {
        std::optional<Entity> result = await(std::move(*opening));
        opening.reset();
        return result;
    }

    EntityPtr newest(const QString &kind) const
    {
        EntityPtr found;
        for (const EntityPtr &record : controller->list(kind)) {
            if (!found || record->updatedAt() > found->updatedAt())
                found = record;
        }
        return found;
    }

    bool pending(const QString &id) const
    {
        for (const auto &operation : controller->operations()) {
            if (operation->value("id", std::string()) == id.toStdString())
                return true;
        }
        return false;
    }

    std::unique_ptr<OrvoController> controller;
    std::unique_ptr<QWidget> window;
    PluginRegistry plugins;
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    QPointer<Workspace> workspace;
    std::optional<QCoro::Task<std::optional<Entity>>> opening;
};

} // namespace toravel::test
