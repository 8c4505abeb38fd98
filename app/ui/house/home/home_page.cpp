#include "ui/house/home/home_page.h"

#include "core/data_values.h"
#include "core/meters.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/emergency_banner.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/page_body.h"
#include "ui/components/section_column.h"
#include "ui/forms/entity_form.h"
#include "ui/house/equipment/projects_page.h"
#include "ui/house/home/home_figures.h"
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

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// The parts of a home's content, top to bottom.
enum class HomeSlot {
    setup,
    place,
    emergency,
    todo,
    panel,
    plumbing,
    equipment,
    garden,
    upkeep,
    projects,
    meters,
    reminders,
    log,
    expenses,
    documents,
};

SectionKey keyOf(const house::SetupProgress &progress)
{
    SectionKey key;
    key.add(qint64(progress.shown)).add(qint64(progress.fresh));
    for (const house::FollowedStep &step : progress.remaining)
        key.add(step.key);
    return key;
}

// A to-do's row reads its record, its day and what it is about.
SectionKey keyOf(const QList<Todo> &todos)
{
    SectionKey key;
    for (const Todo &todo : todos) {
        key.add(todo.entity()).add(isoDate(todo.date())).add(todo.title());
        key.add(todo.care().value_or(QString()));
    }
    return key;
}

} // namespace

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
    // A timer rather than a posted call: the turn after the page is painted.
    _rest.setSingleShot(true);
    _rest.setInterval(0);
    connect(&_rest, &QTimer::timeout, this, &HousePage::placeRest);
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
    _sections.reset();
    _later.clear();
    _rest.stop();
}

void HousePage::replaceContent(QWidget *content)
{
    _body->replace(_content, content);
}

void HousePage::placeRest()
{
    for (Later &later : std::exchange(_later, {})) {
        if (later.update)
            later.update();
        _sections->place(later.slot, later.key(), later.build);
    }
}

void HousePage::refreshRecord(const Entity &home)
{
    bar()->setTitle(titleText(home));
    _menu->show();
    fillMenu(home);

    const OrvoController &records = controller();
    const Palette &palette = currentPalette();
    const QDateTime today = this->today();
    // Another home, theme, day or role: every part is built anew. Otherwise a part is built
    // again only when what it shows changed, so that a save elsewhere leaves the others as
    // they stand.
    const SectionKey shown = SectionKey()
                                 .add(home.id())
                                 .add(&palette)
                                 .add(isoDate(today.date()))
                                 .add(records.roleIn(records.householdId()).value_or(QString()))
                                 .add(qint64(records.reader()));
    QWidget *fresh = nullptr;
    if (!_sections || !_sections->content() || shown != _shown) {
        fresh = new QWidget(_body->contentParent());
        fresh->setObjectName(u"homeContent"_s);
        makeColumn(fresh, gap::large);
        _sections = std::make_unique<SectionColumn>(fresh);
        _shown = shown;
        // These keep what the person chose in them: taken over by the new content before the
        // old one goes, also when they are placed in it on a later turn.
        for (QWidget *kept :
            { static_cast<QWidget *>(_upkeep), static_cast<QWidget *>(_expenses) }) {
            if (kept)
                kept->setParent(fresh);
        }
    }
    if (!_upkeep)
        _upkeep = new UpkeepSection(context(), home.id());
    if (!_expenses)
        _expenses = new ExpensesCard(context(), home.id());

    // Held by every card, also those placed on a later turn.
    const EntityPtr held = record();
    // Read as the cards ask: a card below the window reads what it shows, and works out what
    // it was built from, on the turn it is placed.
    const auto figures = std::make_shared<const house::HomeFigures>(records, held, today);
    // The cards a window shows are placed now; those below it on the turn after the page is
    // painted, where they are whole before anyone scrolls to them.
    _later.clear();
    _rest.stop();
    const int width = _body->columnWidth();
    const int fold = _body->verticalScrollBar()->value() + window()->height();
    int top = 0;
    const auto place = [&](HomeSlot slot, std::function<SectionKey()> key,
                           std::function<QWidget *()> build, std::function<void()> update = {}) {
        if (top > fold) {
            _later.push_back({ int(slot), std::move(key), std::move(build), std::move(update) });
            return;
        }
        if (update)
            update();
        _sections->place(int(slot), key(), build);
        if (QWidget *shown = _sections->at(int(slot)))
            top += heightAt(*shown, width) + gap::large;
    };
    // The sections kept across refreshes: refreshed when they are placed, now or later.
    const auto placeKept = [&](HomeSlot slot, auto &section) {
        place(
            slot, [] { return SectionKey(); }, [&section] { return section.data(); },
            [&section] {
                if (section)
                    section->refresh();
            });
    };
    const house::SetupProgress progress = house::setupProgress(records, home);
    place(
        HomeSlot::setup, [progress] { return keyOf(progress); },
        [this, held, progress] { return house::setupReminder(*this, held->id(), progress); });
    place(
        HomeSlot::place, [held] { return SectionKey().add(house::typeAndAddress(*held)); },
        [held] { return house::typeAndAddressLine(*held); });
    place(
        HomeSlot::emergency, [] { return SectionKey(); },
        [this, held] { return EmergencyBanner::opening(*this, held->id(), false); });
    // A to-do's row also names who is in charge, and tells an upkeep line by the counter its
    // interventions reached.
    place(
        HomeSlot::todo,
        [this, figures] {
            return keyOf(figures->todos())
                .add(controller().list(u"person"_s))
                .add(controller().list(u"intervention"_s));
        },
        [this, figures] { return house::todoCard(*this, figures->todos()); });
    // A preview shows every module filed on its panel, wherever the module says it is.
    place(
        HomeSlot::panel,
        [this, figures] {
            return SectionKey()
                .add(figures->panels())
                .add(figures->modules())
                .add(controller().list(u"circuit"_s));
        },
        [this, figures] { return house::panelCard(*this, *figures); });
    place(
        HomeSlot::plumbing, [figures] { return SectionKey().add(figures->plumbing()); },
        [this, held, figures] { return house::plumbingCard(*this, *held, *figures); });
    place(
        HomeSlot::equipment, [figures] { return SectionKey().add(figures->appliances()); },
        [this, held, figures] {
            return house::equipmentCard(*this, *held, figures->appliances());
        });
    place(
        HomeSlot::garden, [figures] { return SectionKey().add(figures->plants()); },
        [this, held, figures] { return house::gardenCard(*this, *held, figures->plants()); });
    placeKept(HomeSlot::upkeep, _upkeep);
    place(
        HomeSlot::projects,
        [this, held] { return SectionKey().add(projectsOf(controller(), held->id())); },
        [this, held] { return projectsSection(*this, held->id()); });
    // The card lists the meters and offers the task that reminds to read them.
    place(
        HomeSlot::meters,
        [this, held, figures] {
            return SectionKey().add(metersOf(controller(), held->id())).add(figures->tasks());
        },
        [this, held] { return metersSection(part(), *held, now()); });
    place(
        HomeSlot::reminders,
        [this, figures] {
            return SectionKey().add(figures->reminders()).add(controller().list(u"person"_s));
        },
        [this, held, figures] { return house::remindersCard(*this, *held, figures->reminders()); });
    place(
        HomeSlot::log, [figures] { return SectionKey().add(figures->log()); },
        [this, held, figures] { return house::logCard(*this, *held, figures->log()); });
    placeKept(HomeSlot::expenses, _expenses);
    place(
        HomeSlot::documents, [figures] { return SectionKey().add(figures->documents()); },
        [this, held, figures] { return house::documentsCard(*this, *held, figures->documents()); });
    if (!_later.empty())
        _rest.start();
    if (fresh)
        replaceContent(fresh);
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
        auto creating = guarded(self.data(), createPanel(self->part(), self->recordId()));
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
    records::openSheet(part(), record);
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
