#include "ui/house/home/home_page.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/emergency_banner.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/page_body.h"
#include "ui/forms/entity_form.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/home/home_sections.h"
#include "ui/house/home/setup_reminder.h"
#include "ui/house/panel/create_panel.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/setup/open_setup.h"
#include "ui/house/water/meter_pages.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_routing.h"
#include "ui/records/record_sheet.h"
#include "ui/spaces/expenses_card.h"
#include "ui/spaces/upkeep_section.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

HousePage::HousePage(PageContext context, QString homeId, bool root, QWidget *parent)
    : RecordPage(std::move(context), std::move(homeId), u"Cette maison n’existe plus."_s, parent)
    , _root(root)
{
    setObjectName(u"housePage"_s);
    if (_root) {
        for (QWidget *action : navigation().rootActions())
            bar()->addAction(action);
    }
    _menu = new MenuButton(u"more_vert"_s, u"Plus d’actions"_s, this);
    _menu->setObjectName(u"homeMenu"_s);
    bar()->addAction(_menu);
    QVBoxLayout *column = makeColumn(content());
    _body = new PageBody(980, content());
    column->addWidget(_body);
}

void HousePage::changeEvent(QEvent *event)
{
    // The previews and badges read their colours from the palette in force.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    RecordPage::changeEvent(event);
}

void HousePage::refreshGone()
{
    bar()->setTitle({});
    _menu->hide();
    if (_content)
        delete _content;
}

void HousePage::replaceContent(QWidget *content)
{
    _body->replace(_content, content);
}

void HousePage::refreshRecord(const Entity &home)
{
    bar()->setTitle(titleText(home));
    _menu->show();
    fillMenu(home);

    auto *content = new QWidget(_body->contentParent());
    content->setObjectName(u"homeContent"_s);
    QVBoxLayout *column = makeColumn(content, gap::large);
    if (!_upkeep)
        _upkeep = new UpkeepSection(context(), home.id());
    if (!_expenses)
        _expenses = new ExpensesCard(context(), home.id());
    _upkeep->refresh();
    _expenses->refresh();
    // In the page's order; the pieces still to come keep their place in it.
    const QList<QWidget *> parts {
        house::setupReminder(*this, home),
        house::typeAndAddressLine(home),
        EmergencyBanner::opening(*this, home.id(), false),
        house::todoCard(*this, home),
        house::panelCard(*this, home),
        house::plumbingCard(*this, home),
        house::equipmentCard(*this, home),
        house::gardenCard(*this, home),
        _upkeep.data(),
        projectsSection(*this, home.id()),
        metersSection(part(), home, now()),
        house::remindersCard(*this, home),
        house::logCard(*this, home),
        _expenses.data(),
        house::documentsCard(*this, home),
    };
    for (QWidget *part : parts) {
        if (part)
            column->addWidget(part);
    }
    replaceContent(content);
}

void HousePage::fillMenu(const Entity &home)
{
    _menu->itemMenu()->clear();
    _menu->addItem(u"Modifier la maison"_s, [this] {
        if (const EntityPtr home = record())
            openForm(this, context(), { .kind = u"home"_s, .entity = home });
    });
    _menu->addItem(u"Assistant de configuration"_s, [this] { startSetup(recordId()); });
    _menu->addItem(u"Ajouter une autre maison"_s, [this] { startSetup(std::nullopt); });
    _menu->addDanger(u"Supprimer la maison"_s, [this, home] {
        run([self = QPointer<HousePage>(this), home]() -> QCoro::Task<> {
            if (!self)
                co_return;
            auto removing = self->removeHome(home);
            co_await removing;
        });
    });
}

void HousePage::startSetup(std::optional<QString> homeId)
{
    run([self = QPointer<HousePage>(this), homeId]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto opening = self->navigation().openSetup(self, SetupOpening { homeId });
        co_await opening;
    });
}

QCoro::Task<> HousePage::removeHome(Entity home)
{
    auto asking = records::confirmRemoval(part(), home);
    auto confirmed = guarded(this, std::move(asking));
    const bool removed = co_await confirmed;
    // The homes space rebuilds itself around its root page; a page pushed over it goes once
    // the home has gone indeed.
    const EntityPtr now = controller().find(recordId());
    if (removed && !_root && (!now || now->deleted()))
        navigation().pop(this);
}

void HousePage::openPanel(std::optional<QString> panelId, std::optional<QString> query)
{
    navigation().push(this,
        Route::panel(
            { .homeId = recordId(), .panelId = std::move(panelId), .query = std::move(query) }));
}

void HousePage::describePanel()
{
    run([self = QPointer<HousePage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto creating = guarded(self.data(), createPanel(self, self->context(), self->recordId()));
        const std::optional<Entity> made = co_await creating;
        if (made)
            self->openPanel(made->id());
    });
}

void HousePage::addRecord(const QString &kind, Json values)
{
    openForm(this, context(), { .kind = kind, .values = std::move(values) });
}

void HousePage::openRecord(const EntityPtr &record)
{
    records::openEntity(this, context(), record);
}

void HousePage::showSheet(const EntityPtr &record)
{
    run([self = QPointer<HousePage>(this), record]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto showing = records::showDetails(self, self->context(), record);
        co_await showing;
    });
}

void HousePage::addEquipment()
{
    run([self = QPointer<HousePage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto adding = self->navigation().openSetup(self, setup::equipmentOf(self->recordId()));
        co_await adding;
    });
}

} // namespace toravel
