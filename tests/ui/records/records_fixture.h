#pragma once

#include "core/data_values.h"
#include "core/entity.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/left_open.h"
#include "support/looks.h"
#include "ui/components/dialogs.h"
#include "ui/components/messenger.h"
#include "ui/components/panel.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <functional>
#include <memory>

namespace toravel::records::test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::FakeFilePicker;
using toravel::test::waitUntil;

// A Friday morning: the day every screen of these tests reads.
inline const QDateTime fixedNow { QDate(2025, 6, 13), QTime(10, 0) };

// A window holding a workspace over the sample household (outside the demonstration), at a
// fixed moment the test may move on (`clock`), with a file picker the test scripts.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControllerOptions options;
        controller = await(openSampleHousehold(fixedNow, options));
        picker = std::make_shared<FakeFilePicker>();
        plugins.registerFilePicker(picker);
        window = std::make_unique<QWidget>();
        auto *scope = new Scope(window.get());
        scope->setPlugins(&plugins);
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [this] { return clock; };
        workspace = new Workspace(std::move(fields), window.get());
        resize(QSize(1280, 800));
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        toravel::test::rejectDialogsLeftOpen(window.get());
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

    EntityPtr titled(const QString &title) const
    {
        for (const EntityPtr &record : controller->entities()) {
            if (!record->deleted() && titleText(*record) == title)
                return record;
        }
        ADD_FAILURE() << "no record titled " << title.toStdString();
        return nullptr;
    }

    // Saves a new record of the current household, visible to the household.
    EntityPtr saved(const QString &kind, Json data, std::optional<QString> household = {})
    {
        NewEntity options;
        options.householdId = household ? household : controller->householdId();
        options.visibility = u"household"_s;
        Entity made = Entity::create(kind, controller->userId(), std::move(data), options);
        const QString id = made.id();
        await(controller->save(std::move(made)));
        return controller->find(id);
    }

    // The stored record changed as another device would have changed it, unchecked: a newer
    // revision, written straight into the vault as the sync's merge does, then read.
    void arrive(
        const Entity &record, const std::function<void(Json &data)> &change, bool deleted = false)
    {
        Json form = record.toJson();
        form["revision"] = record.revision() + 1;
        form["deleted"] = deleted;
        change(form["data"]);
        await(controller->vault().put(u"records"_s, record.id(), form));
        await(controller->refresh(true).result());
        QApplication::processEvents();
    }

    QWidget *page() const { return workspace->currentNavigator()->top(); }
    PageContext context() const { return workspace->pageContext(); }

    // The record sheet shown, once it is.
    PanelHost *sheet() const
    {
        PanelHost *found = nullptr;
        waitUntil([&] {
            found = window->findChild<PanelHost *>(u"recordSheet"_s);
            return found && found->isVisible();
        });
        return found;
    }
    bool sheetClosed() const
    {
        return waitUntil([&] {
            const auto hosts = window->findChildren<PanelHost *>(u"recordSheet"_s);
            return std::none_of(
                hosts.begin(), hosts.end(), [](PanelHost *h) { return h->isVisible(); });
        });
    }
    static QString sheetTitle(PanelHost *host)
    {
        return host->findChild<QLabel *>(u"panelTitle"_s)->text();
    }
    // A picture of the window as a person sees it, named after the look.
    void shoot(const QString &name, bool dark)
    {
        EXPECT_FALSE(toravel::test::shoot(window.get(), name, dark).isEmpty())
            << name.toStdString();
    }

    // Runs `body` narrow and wide, light and dark, from the Accueil tab each time.
    template <typename Body> void inEveryLook(Body body)
    {
        toravel::test::forEachLook([&](const toravel::test::Look &look) {
            resize(look.size);
            body(look.dark);
            workspace->select(0);
            QApplication::processEvents();
        });
    }

    QString message() const
    {
        Messenger *messenger = Messenger::of(window.get());
        return messenger && messenger->isShowing() ? messenger->text() : QString();
    }

    QDateTime clock = fixedNow;
    std::unique_ptr<OrvoController> controller;
    std::shared_ptr<FakeFilePicker> picker;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    QPointer<Workspace> workspace;
};

} // namespace toravel::records::test
