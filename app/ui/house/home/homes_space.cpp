/*
 * Shows the household's homes through a stacked layout with two faces: a list built once by the
 * constructor, and the house page of a lone home. refresh() reads the homes and picks the face,
 * and showList() rebuilds the rows whenever the list is the one shown. A row pushes its home's
 * page over the space, while a lone home's page is placed in the stack itself.
 */
#include "ui/house/home/homes_space.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/house/home/home_figures.h"
#include "ui/house/home/home_page.h"
#include "ui/house/setup/open_setup.h"

#include <QFrame>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// Leaves no side margin, so the child spans the card's full width; a child that needs one sets its
// own, as the hint in showList() does.
QFrame *card(QWidget *child)
{
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    QVBoxLayout *column = makeColumn(frame);
    column->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    column->addWidget(child);
    return frame;
}

} // namespace

HousesTab::HousesTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"housesTab"_s);
    _stack = new QStackedLayout(this);
    _list = new QWidget(this);
    _list->setObjectName(u"homesList"_s);
    QVBoxLayout *column = makeColumn(_list);
    _bar = new AppBar(u"Maisons"_s, _list);
    for (QWidget *action : navigation().rootActions())
        _bar->addAction(action);
    column->addWidget(_bar);
    _body = new PageBody(980, _list);
    column->addWidget(_body, 1);
    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter une maison"_s, _list);
    fab->setObjectName(u"addHome"_s);
    connect(fab, &QAbstractButton::clicked, this, &HousesTab::addHome);
    _stack->addWidget(_list);
}

void HousesTab::refresh()
{
    const QList<EntityPtr> homes = controller().list(u"home"_s);
    if (homes.size() == 1) {
        const QString id = homes.first()->id();
        // The page is kept while the lone home stays the same. If home A goes and only B is left,
        // the ids differ and a page for B takes its place.
        if (!_house || _house->homeId() != id) {
            // Later: the page may be the one whose action changed the homes.
            if (_house)
                _house->deleteLater();
            _house = qobject_cast<HousePage *>(
                navigation().pageFor(Route::Home { .id = id, .root = true }));
            _stack->addWidget(_house);
        }
        _stack->setCurrentWidget(_house);
        return;
    }
    if (_house)
        _house->deleteLater();
    // deleteLater() acts only once control is back in the event loop, so the pointer is cleared by
    // hand for housePage() to be null from now on.
    _house = nullptr;
    _stack->setCurrentWidget(_list);
    showList(homes);
}

void HousesTab::showList(const QList<EntityPtr> &homes)
{
    auto *content = new QWidget;
    content->setObjectName(u"homesContent"_s);
    QVBoxLayout *column = makeColumn(content, gap::medium);
    if (homes.isEmpty()) {
        auto *hint = new EmptyHint(u"Ajoutez votre maison pour y noter le tableau électrique, la "
                                   u"plomberie, les équipements et le jardin."_s,
            u"Configurer ma maison"_s, [this] { addHome(); });
        hint->setObjectName(u"noHomeHint"_s);
        hint->setContentsMargins(gap::large, 0, gap::large, 0);
        column->addWidget(card(hint));
    }
    for (const EntityPtr &home : homes) {
        // The row keeps the home's id by value, not the record, which a later refresh may replace.
        auto *row = new ItemTile({ .title = titleText(*home),
            .subtitle = house::typeAndAddress(*home),
            .domain = domainOf(u"home"),
            .onTap = [this, id = home->id()] { navigation().push(this, Route::home(id)); } });
        row->setObjectName(u"homeRow"_s);
        column->addWidget(card(row));
    }
    // The old rows go before the new ones enter the body, so two lists never stand one under the
    // other. On the first call the pointer is null and delete does nothing.
    delete _content;
    _content = content;
    _body->addWidget(content);
}

void HousesTab::addHome()
{
    run([self = QPointer<HousesTab>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        // Names neither a home nor a step, since the home is still to be created.
        auto opening = self->navigation().openSetup(self, SetupOpening {});
        co_await opening;
    });
}

} // namespace toravel
