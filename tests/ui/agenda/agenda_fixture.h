#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/agenda/month_grid.h"
#include "ui/agenda/time_grid.h"
#include "ui/components/dialogs.h"
#include "ui/components/panel.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/scope.h"
#include "ui/shell/app_lifecycle.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>

#include <memory>

namespace toravel::agenda::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::waitUntil;

// A Thursday morning in July.
inline const QDateTime fixedNow { QDate(2025, 7, 10), QTime(9, 0) };

// A window holding a workspace over the sample household (outside the demonstration), on a
// clock the test sets, with the Agenda tab shown.
class AgendaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControllerOptions options;
        controller = await(openSampleHousehold(fixedNow, options));
        window = std::make_unique<QWidget>();
        auto *scope = new Scope(window.get());
        scope->setPlugins(&plugins);
        new AppLifecycle(window.get());
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [this] { return now; };
        workspace = new Workspace(std::move(fields), window.get());
        resize(QSize(1280, 800));
        window->show();
        workspace->select(1);
        settle();
    }

    void TearDown() override
    {
        DialogService::clearAnswers();
        for (PanelHost *host : window->findChildren<PanelHost *>())
            host->reject();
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

    AgendaTab *agenda() const { return qobject_cast<AgendaTab *>(workspace->navigator(1)->root()); }

    // Saves a new record of the current household, visible to the household.
    EntityPtr saved(const QString &kind, Json data)
    {
        NewEntity options;
        options.householdId = controller->householdId();
        options.visibility = u"household"_s;
        Entity made = Entity::create(kind, controller->userId(), std::move(data), options);
        const QString id = made.id();
        await(controller->save(std::move(made)));
        settle();
        return controller->find(id);
    }

    // Saves a document of the household that expires on `expires`.
    EntityPtr savedDocument(const QString &title, const QString &expires)
    {
        const QByteArray bytes = "%PDF-1.4 " + title.toUtf8();
        return saved(u"document"_s,
            { { "title", title.toStdString() }, { "category", "Identité" },
                { "expires", expires.toStdString() }, { "name", "scan.pdf" },
                { "mime", "application/pdf" }, { "size", bytes.size() },
                { "sha256",
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
    }

    // Makes the user a reader of the current household.
    void becomeReader()
    {
        Json memberships = Json::array();
        memberships.push_back(Json { { "householdId", controller->householdId()->toStdString() },
            { "userId", controller->userId().toStdString() }, { "role", "reader" } });
        await(controller->vault().put(
            bucket::meta, u"memberships"_s, Json { { "value", memberships } }));
        await(controller->refresh(true).result());
        settle();
    }

    // Lets the pages catch up with a change.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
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

    QDateTime now = fixedNow;
    std::unique_ptr<OrvoController> controller;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    QPointer<Workspace> workspace;
};

} // namespace toravel::agenda::test
