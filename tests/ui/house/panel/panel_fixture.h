#pragma once

#include "core/data_values.h"
#include "core/documents.h"
#include "core/panel.h"
#include "core/panel_arrangement.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "platform/plugin_registry.h"
#include "support/async.h"
#include "support/fake_platform.h"
#include "support/shown_form.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/fab.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/entity_form.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_board_view.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/panel/panel_preview.h"
#include "ui/house/tap.h"
#include "ui/records/record_routing.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace toravel::panel_test {

using namespace Qt::StringLiterals;
using toravel::test::await;
using toravel::test::waitUntil;

// A window holding a workspace over the sample household, outside the demonstration so that
// the page can write.
class PanelPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoardSettings::shared() = {};
        BoardView::scrollMilliseconds = 0;
        PanelPage::revealMilliseconds = 0;
        controller = await(openSampleHousehold(QDateTime::currentDateTime(), ControllerOptions {}));
        window = std::make_unique<QWidget>();
        picker = std::make_shared<test::FakeFilePicker>();
        plugins.registerFilePicker(picker);
        (new Scope(window.get()))->setPlugins(&plugins);
        Workspace::Fields fields;
        fields.controller = controller.get();
        workspace = new Workspace(std::move(fields), window.get());
        workspace->resize(1280, 800);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        samplePanel = controller->list(u"panel"_s).first();
        homeId = samplePanel->text("homeId");
    }

    void TearDown() override
    {
        BoardSettings::shared() = {};
        BoardView::scrollMilliseconds = 350;
        PanelPage::revealMilliseconds = 350;
        delete workspace;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        await(controller->shutdown().result());
    }

    PanelPage *open(const QString &id)
    {
        workspace->push(nullptr, Route::panel(*records::panelOf(*controller->find(id))));
        QApplication::processEvents();
        return qobject_cast<PanelPage *>(workspace->currentNavigator()->top());
    }

    // Chooses the entry of the page's menu, as a person does.
    static void choose(PanelPage *page, const QString &entry)
    {
        house::test::chooseIn(page->menu(), entry);
    }

    QString lastMessage() const { return Messenger::of(workspace)->text(); }

    EntityPtr moduleNumbered(const QString &number) const
    {
        for (const EntityPtr &module : controller->list(u"circuit"_s)) {
            if (module->text("number") == number)
                return module;
        }
        return nullptr;
    }

    // The panel (a sheet or dialog) of that name open now, once it shows; null when none.
    PanelHost *openedPanel(const QString &name) const
    {
        PanelHost *found = nullptr;
        waitUntil([&] {
            QList<PanelHost *> hosts = window->findChildren<PanelHost *>();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *host = qobject_cast<PanelHost *>(top))
                    hosts.append(host);
                hosts.append(top->findChildren<PanelHost *>());
            }
            for (PanelHost *host : std::as_const(hosts)) {
                if (host->objectName() == name && host->isVisible() && !host->value())
                    found = host;
            }
            return found != nullptr;
        });
        return found;
    }

    // The entry form open now, once it shows; null when none opens.
    static EntityForm *openedForm() { return toravel::test::shownForm(); }

    // The module's sheet, opened from its tile on the board.
    PanelHost *openSheet(PanelPage *page, const QString &number)
    {
        // A person sees the board as it is once the page has caught up, then clicks.
        test::settle();
        const EntityPtr module = moduleNumbered(number);
        if (!module)
            return nullptr;
        auto *tile = qobject_cast<QAbstractButton *>(page->tileOf(module->id()));
        if (!tile)
            return nullptr;
        house::test::tap(tile);
        return openedPanel(u"moduleSheet"_s);
    }

    // The button that opens the row's menu, by the row's index on the board.
    static MenuButton *rowOpenerOf(PanelPage *page, int index)
    {
        const QList<MenuButton *> menus
            = page->boardView()->findChildren<MenuButton *>(u"rowMenu"_s);
        if (index >= menus.size())
            return nullptr;
        for (MenuButton *menu : menus) {
            if (page->boardView()->board()->row(index)->isAncestorOf(menu))
                return menu;
        }
        return nullptr;
    }
    // The row's menu entries, by the row's index on the board.
    static QMenu *rowMenuOf(PanelPage *page, int index)
    {
        MenuButton *opener = rowOpenerOf(page, index);
        return opener ? opener->itemMenu() : nullptr;
    }

    static QStringList entriesOf(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        return texts;
    }

    // Chooses the entry of the menu that `opener` opens, as a person does.
    static void choose(MenuButton *opener, const QString &entry)
    {
        ASSERT_TRUE(opener);
        house::test::chooseIn(opener, entry);
    }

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

    // Files a diagram of the home's panel, its file waiting to be sent.
    void fileDiagram(const QString &title)
    {
        const QByteArray bytes = "%PDF-1.7 schéma";
        NewEntity options;
        options.householdId = controller->householdId();
        options.visibility = u"household"_s;
        Json data = documents::documentData({ bytes, u"schema.pdf"_s });
        data["title"] = title.toStdString();
        data["category"] = "Tableau électrique";
        data["homeId"] = homeId.toStdString();
        Entity diagram = Entity::create(u"document"_s, controller->userId(), data, options);
        await(controller->saveAll(
            { diagram }, { VaultFile { diagram.id(), bytes, Json::object() } }));
    }

    // The signed-in user only reads the household from now on.
    void becomeReader()
    {
        Json memberships = Json::array();
        memberships.push_back(Json { { "householdId", controller->householdId()->toStdString() },
            { "userId", controller->userId().toStdString() }, { "role", "reader" } });
        await(controller->vault().put(
            bucket::meta, u"memberships"_s, Json { { "value", memberships } }));
        await(controller->refresh(true).result());
        ASSERT_TRUE(controller->reader());
    }

    // The panel as stored now.
    Entity storedPanel() const { return *controller->find(samplePanel->id()); }
    QStringList rowLabels() const
    {
        QStringList labels;
        for (const PanelRow &row : rowsOf(*controller, storedPanel()))
            labels.append(row.label);
        return labels;
    }
    // The marks of a row as stored now, left to right.
    QStringList marksOfRow(int index) const
    {
        const QList<PanelRow> rows = rowsOf(*controller, storedPanel());
        QStringList marks;
        for (const EntityPtr &module : rows.at(index).modules)
            marks.append(module->text("number"));
        return marks;
    }
    // Saves a change made elsewhere, as another device's sync would.
    void changeElsewhere(const QString &id, const char *key, const Json &value)
    {
        Json data = controller->find(id)->data();
        data[key] = value;
        await(controller->save(controller->find(id)->copy({ .data = data })));
    }

    std::unique_ptr<OrvoController> controller;
    std::shared_ptr<test::FakeFilePicker> picker;
    PluginRegistry plugins;
    std::unique_ptr<QWidget> window;
    QPointer<Workspace> workspace;
    EntityPtr samplePanel;
    QString homeId;
};

} // namespace toravel::panel_test
