/*
 * Runs the window of an open account: a sidebar or a bottom bar, a stack of pages for each tab,
 * and the notices, locks and handed-over items that come with it. Pages find it by walking up
 * their parents and ask it to push or pop; it works on the stack they stand in, or else on the
 * current tab's. The controller's changed signal rebuilds the stacks when the household changes,
 * and an application-wide event filter moves the idle deadline. The constructor builds the
 * widgets; start() then deals in turn with the notice, the inbox and the notified record. Work
 * that resumes later tests shown() or a QPointer first.
 */
#include "ui/shell/workspace.h"

#include "core/data_values.h"
#include "core/logging.h"
#include "data/invitations.h"
#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/messenger.h"
#include "ui/components/sync_status.h"
#include "ui/forms/capture.h"
#include "ui/forms/entity_form.h"
#include "ui/house/setup/open_setup.h"
#include "ui/house/setup/setup_page.h"
#include "ui/records/record_routing.h"
#include "ui/scope.h"
#include "ui/settings/household_section.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/navigator.h"
#include "ui/shell/routes.h"
#include "ui/shell/sidebar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Tab numbers are positions in _navigators and in the stack at once; openToday() goes to 0 and
// openAgenda() to 1.
constexpr int documentsTab = 3;
constexpr int spacesTab = 2;
// The root view's stack of full-screen pages, the workspace at its root.
const QString fullScreenName = u"fullScreen"_s;

// The entry form and the set-up wizard, built by the route table; each checks that the workspace
// and the page asking are still there after every await.
QCoro::Task<std::optional<Entity>> formOver(
    QPointer<Workspace> workspace, QPointer<QWidget> from, FormRequest request)
{
    if (!workspace || !from)
        co_return std::nullopt;
    // A false answer ends here with no entity, as does a workspace or a page that went during the
    // wait.
    auto preparing = entity_form::prepare(PagePart(*from, workspace->pageContext()), request.kind);
    if (!co_await preparing || !workspace || !from)
        co_return std::nullopt;
    // The request is moved into the route only now, after its kind was read for the preparation.
    auto *form = qobject_cast<EntityForm *>(workspace->pageFor(Route::form(std::move(request))));
    auto showing = entity_form::show(from, workspace, form);
    co_return co_await showing;
}

QCoro::Task<std::optional<QString>> wizardOver(
    QPointer<Workspace> workspace, QPointer<QWidget> from, SetupOpening opening)
{
    if (!workspace || !from)
        co_return std::nullopt;
    // Nothing is awaited before the wizard is built, so the test on entry is enough here.
    auto *wizard
        = qobject_cast<setup::SetupPage *>(workspace->pageFor(Route::setup(std::move(opening))));
    auto showing = setup::show(workspace, wizard);
    co_return co_await showing;
}

// The actions that end the bar of every tab root page: on narrow windows the compact sync
// status and the avatar that opens the settings (the sidebar carries both on wide ones).
class RootActions : public QWidget {
public:
    // Holds the search button at any width, and in _narrow the parts that only narrow windows
    // need.
    RootActions(Workspace &workspace, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(u"rootActions"_s);
        auto *row = makeRow(this);
        auto *search = makeIconButton(u"search"_s, u"Rechercher"_s, u"searchButton"_s, this);
        // Looked up at the click, from this widget, so the page lands on the stack that holds this
        // bar.
        connect(search, &QAbstractButton::clicked, this,
            [this] { Workspace::of(this).push(this, Route::search()); });
        row->addWidget(search);
        _narrow = new QWidget(this);
        auto *narrowRow = makeRow(_narrow);
        narrowRow->addWidget(new SyncStatus(workspace.controller(), workspace, false, _narrow));
        auto *avatarButton = new QToolButton(_narrow);
        avatarButton->setObjectName(u"settingsAvatar"_s);
        avatarButton->setToolTip(u"Réglages et compte"_s);
        avatarButton->setAccessibleName(u"Réglages et compte"_s);
        avatarButton->setFixedSize(44, 44);
        auto *inside = new QHBoxLayout(avatarButton);
        inside->setContentsMargins(4, 4, 4, 4);
        auto *avatar
            = new Avatar(dataText(workspace.controller().user(), "name"), 36, avatarButton);
        // The avatar covers the button; letting the mouse through leaves the click to the button
        // under it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The connection ends with the avatar, its context. The QPointer and the closed() test
        // keep the slot from reading the user of an account that is gone or closed.
        const QPointer<OrvoController> controller = &workspace.controller();
        connect(controller, &OrvoController::changed, avatar, [avatar, controller] {
            if (controller && !controller->closed())
                avatar->setName(dataText(controller->user(), "name"));
        });
        inside->addWidget(avatar);
        connect(avatarButton, &QToolButton::clicked, this,
            [this] { Workspace::of(this).openSettings(this); });
        narrowRow->addWidget(avatarButton);
        row->addWidget(_narrow);
        row->addSpacing(8);
        // Takes the present width first, then follows the changes: a page built long after the
        // last change starts right too.
        _narrow->setVisible(!workspace.wide());
        connect(&workspace, &Workspace::wideChanged, this,
            [this](bool wide) { _narrow->setVisible(!wide); });
    }

private:
    QWidget *_narrow;
};

} // namespace

// Needs a controller in the fields. A missing `join` or `importDocument` gets a default that works
// on this workspace's page context.
Workspace::Workspace(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    if (!_fields.controller)
        throw std::logic_error("A workspace needs an open account");
    // The default ignores the controller it is handed, since pageContext() carries the workspace's
    // own.
    if (!_fields.join) {
        _fields.join = [this](QWidget *context, OrvoController &, QString given) {
            return household_section::joinHousehold(
                PagePart(*context, pageContext()), std::move(given));
        };
    }
    if (!_fields.importDocument)
        _fields.importDocument
            = [this](QWidget *context, OrvoController &, QString name, QByteArray bytes) {
                  return capture::importDocument(context, pageContext(), name, bytes);
              };
    setObjectName(u"workspace"_s);
    _idleTimer.setSingleShot(true);
    connect(&_idleTimer, &QTimer::timeout, this, [this] { lock(LockReason::idle); });
    // Keys, pointer presses and wheel turns anywhere in the application count as activity.
    qApp->installEventFilter(this);
    // Noted before the connection below, so that a first changed signal within the same household
    // rebuilds nothing.
    _shownHousehold = controller().householdId();
    connect(_fields.controller, &OrvoController::changed, this, &Workspace::householdChanged);
    // The pending operations are read just after the records: damage found in them comes then.
    connect(_fields.controller, &OrvoController::changed, this, [this] {
        // Held back until start() has dealt with the first notice itself; otherwise the two could
        // both ask for it.
        if (_started && controller().notice())
            showNotice();
    });

    auto *column = makeColumn(this);
    _row = new QHBoxLayout;
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    _wide = width() >= components::wideWidth;
    _sidebar = new Sidebar(controller(), *this, this);
    connect(_sidebar, &Sidebar::tabChosen, this, &Workspace::select);
    connect(_sidebar, &Sidebar::emergencyChosen, this, &Workspace::open);
    // Gathers the three values the sidebar marks. Each of the signals below runs it, whichever
    // value changed.
    const auto mark = [this] {
        _sidebar->setMark({ _tab, _space ? _space->name : QString(), emergencyShown() });
    };
    connect(this, &Workspace::tabChanged, _sidebar, mark);
    connect(this, &Workspace::spaceChanged, _sidebar, mark);
    connect(this, &Workspace::emergencyShownChanged, _sidebar, mark);
    _row->addWidget(_sidebar);
    _sideLine = new QWidget(this);
    _sideLine->setObjectName(u"sideLine"_s);
    _sideLine->setAttribute(Qt::WA_StyledBackground);
    _sideLine->setFixedWidth(1);
    _row->addWidget(_sideLine);
    _stack = new QStackedWidget(this);
    _row->addWidget(_stack, 1);
    column->addLayout(_row, 1);
    _bottomBar = new BottomBar(this);
    connect(_bottomBar, &BottomBar::chosen, this, &Workspace::select);
    column->addWidget(_bottomBar);
    // Needs _stack, which it fills; layOut() in turn needs the sidebar, its line and the bottom
    // bar.
    buildNavigators();
    layOut();

    // Starts the idle countdown at the opening, without waiting for a first key or click.
    activity();
    connect(&SystemBridge::instance(), &SystemBridge::changed, this, &Workspace::received);
    // Put off to the next turn of the event loop, so that the notice does not open from within the
    // constructor. With `this` as context the call is dropped if the workspace goes first.
    QTimer::singleShot(0, this, [this] { start(); });
}

// From here on no event may reach eventFilter(), which uses members about to be destroyed.
Workspace::~Workspace()
{
    qApp->removeEventFilter(this);
}

// Begins with the widget itself, so a workspace finds itself; a null context gives null.
Workspace *Workspace::maybeOf(const QWidget *context)
{
    for (QWidget *w = const_cast<QWidget *>(context); w; w = w->parentWidget()) {
        if (auto *workspace = qobject_cast<Workspace *>(w))
            return workspace;
    }
    return nullptr;
}

// For callers that cannot go on without a workspace: throws where maybeOf() returns null.
Workspace &Workspace::of(const QWidget *context)
{
    Workspace *workspace = maybeOf(context);
    if (!workspace)
        throw std::logic_error("No workspace above this widget");
    return *workspace;
}

bool Workspace::wide() const
{
    return _wide;
}

// Tells whether the workspace may still act, not whether it is visible. It turns false when
// retired or when the account closes, and delayed work tests it before going on.
bool Workspace::shown() const
{
    return !_retired && !controller().closed();
}

// Nothing here sets _retired back. The timer is stopped, and a lock asked for later is dropped by
// lock(), which tests shown().
void Workspace::retire()
{
    _retired = true;
    _idleTimer.stop();
}

// The idle deadline and the time away are reckoned with this, so a clock given in the fields
// governs them; the interval of _idleTimer still runs in real time.
QDateTime Workspace::now() const
{
    return _fields.now ? _fields.now() : QDateTime::currentDateTime();
}

// --- Layout --------------------------------------------------------------------------------

PageContext Workspace::pageContext()
{
    // Put together anew at each call: the delays set by setDelays() are in the contexts made
    // afterwards, while one made earlier keeps the old values.
    PageContext context(*_fields.controller);
    context.scope = Scope::maybeOf(this);
    context.navigation = this;
    context.lifecycle = _fields.lifecycle;
    context.clock = [this] { return now(); };
    context.lock = [this](LockReason reason) { lock(reason); };
    context.backgroundDelay = _fields.backgroundDelay;
    context.idleDelay = _fields.idleDelay;
    return context;
}

// Turns a missing page into an exception, so callers push the result without a null test.
QWidget *Workspace::pageFor(const Route &route)
{
    QWidget *page = routes::pageFor(route, pageContext());
    if (!page)
        throw std::logic_error(
            "No page answers the route of index " + std::to_string(route.target().index()));
    return page;
}

Navigator *Workspace::makeNavigator(int tab)
{
    // Made inside the stack, so that its page is styled once, where it will be shown. A tab's
    // root page is built the first time the tab shows: opening builds the first tab's alone.
    auto *navigator = new Navigator([this, tab] { return pageFor(Route::tab(tab)); }, _stack);
    navigator->setObjectName(u"navigator%1"_s.arg(tab));
    // Only a push or a pop of the emergency route is announced; the sidebar's slot then asks
    // emergencyShown() for the outcome.
    const auto emergency = [this](const Route &route) {
        if (route.as<Route::Emergency>())
            Q_EMIT emergencyShownChanged();
    };
    connect(navigator, &Navigator::routePushed, this, emergency);
    connect(navigator, &Navigator::routePopped, this, emergency);
    // Only this tab reports spaces, so a space route on another stack does not change the mark.
    if (tab == spacesTab) {
        connect(navigator, &Navigator::routePushed, this, &Workspace::spaceRoutePushed);
        connect(navigator, &Navigator::routePopped, this, &Workspace::spaceRoutePopped);
    }
    return navigator;
}

void Workspace::buildNavigators()
{
    // On a first build the entries are empty and skipped. On a rebuild the old stacks are hidden
    // at once but deleted later, since a call from one of their pages may still be running.
    for (Navigator *&navigator : _navigators) {
        if (navigator) {
            _stack->removeWidget(navigator);
            navigator->hide();
            navigator->deleteLater();
        }
    }
    for (int tab = 0; tab < int(_navigators.size()); ++tab) {
        _navigators.at(size_t(tab)) = makeNavigator(tab);
        _stack->addWidget(_navigators.at(size_t(tab)));
    }
    // _tab is kept, so a rebuild leaves the user on the same tab, at its first page.
    _navigators.at(size_t(_tab))->root();
    _stack->setCurrentIndex(_tab);
}

void Workspace::layOut()
{
    _sidebar->setVisible(_wide);
    _sideLine->setVisible(_wide);
    _bottomBar->setVisible(!_wide);
    _bottomBar->setCurrent(_tab);
}

// Acts only when the limit is crossed; a width equal to `wideWidth` counts as wide. The bars are
// switched before the signal, so its slots find them and wide() up to date.
void Workspace::followWidth(int width)
{
    const bool wide = width >= components::wideWidth;
    if (wide != _wide) {
        _wide = wide;
        layOut();
        Q_EMIT wideChanged(wide);
    }
}

bool Workspace::event(QEvent *event)
{
    // A size given while hidden is told only as the workspace shows, after its layout placed
    // the pages: taken as it is polished, before that, the first page is laid out at the width
    // it shows at, not at the whole width first and again once the sidebar takes its share.
    if (event->type() == QEvent::Polish)
        followWidth(width());
    return QWidget::event(event);
}

void Workspace::resizeEvent(QResizeEvent *event)
{
    followWidth(event->size().width());
    QWidget::resizeEvent(event);
}

// Made without a parent. A click looks for the workspace among the parents, so the widget has to
// be placed under this one before it is used.
QList<QWidget *> Workspace::rootActions()
{
    return { new RootActions(*this) };
}

// --- Tabs and stacks -----------------------------------------------------------------------

void Workspace::toBase(int tab)
{
    // Takes the tab back to its first page and scrolls to the top the areas found under it, nested
    // ones included.
    Navigator *navigator = _navigators.at(size_t(tab));
    navigator->popToRoot();
    for (QAbstractScrollArea *area : navigator->findChildren<QAbstractScrollArea *>()) {
        QScrollBar *bar = area->verticalScrollBar();
        if (bar && bar->value() != bar->minimum())
            bar->setValue(bar->minimum());
    }
    components::shownAgain().increment();
}

// Changes tab without resetting any stack; select() and the openers decide beforehand what goes
// back to its root.
void Workspace::show(int tab)
{
    _tab = tab;
    // Built before it shows, so that it is laid out with the showing.
    _navigators.at(size_t(tab))->root();
    _stack->setCurrentIndex(tab);
    _bottomBar->setCurrent(tab);
    // Sent last: the sidebar's slot reads _tab, and finds the stack and the bottom bar already
    // switched.
    Q_EMIT tabChanged(tab);
}

// Choosing the current tab again takes it back to its root and to the top. Going from tab 2 to tab
// 0 resets both, so neither keeps a page opened earlier. A number out of range is ignored.
void Workspace::select(int tab)
{
    if (tab < 0 || tab >= int(_navigators.size()))
        return;
    toBase(_tab);
    if (tab != _tab) {
        toBase(tab);
        show(tab);
    }
}

bool Workspace::emergencyShown() const
{
    // The sidebar is first built before the stacks are.
    if (!currentNavigator())
        return false;
    // The whole stack is searched, so the emergency page still counts when another page covers it.
    const QList<Route> routes = currentNavigator()->routes();
    return std::any_of(routes.cbegin(), routes.cend(),
        [](const Route &route) { return route.as<Route::Emergency>() != nullptr; });
}

void Workspace::open()
{
    // Back to the root first, so that asking twice does not leave two emergency pages on the
    // stack.
    toBase(0);
    if (_tab != 0)
        show(0);
    _navigators.at(0)->push(pageFor(Route::emergency()), Route::emergency());
}

// Leaves the root, the space and, if given, the page on the spaces stack, so going back leads
// through the space. When the spaces tab is already current, its root keeps its scroll position:
// the stack is popped but not passed to toBase().
void Workspace::openSpace(const Space &space, QWidget *page)
{
    if (_tab != spacesTab)
        toBase(_tab);
    Navigator *navigator = _navigators.at(spacesTab);
    navigator->popToRoot();
    if (_tab != spacesTab)
        show(spacesTab);
    navigator->push(pageFor(Route::space(space.name)), Route::space(space.name));
    if (page)
        navigator->push(page);
}

void Workspace::openHome(const QString &homeId)
{
    const auto homes = Space::named(u"Maison"_s);
    if (!homes)
        return;
    const QList<EntityPtr> listed = controller().list(u"home"_s);
    // With a single home the space alone opens and `homeId` is not used; with none or several
    // listed, the page of that home goes on top.
    if (listed.size() == 1) {
        openSpace(*homes);
        return;
    }
    openSpace(*homes, pageFor(Route::home(homeId)));
}

void Workspace::openSettings(const QWidget *from)
{
    push(from, Route::settings());
}

void Workspace::openSpace(const QString &name)
{
    // A name that matches no space is ignored.
    if (const auto space = Space::named(name))
        openSpace(*space);
}

void Workspace::openToday()
{
    select(0);
}

void Workspace::openAgenda()
{
    select(1);
}

void Workspace::openRecord(const QString &id, const QString &query)
{
    // An id the controller does not find opens nothing.
    const EntityPtr record = controller().find(id);
    if (!record)
        return;
    // A record without a household opens where the user is, with no switch.
    if (record->householdId() && record->householdId() != controller().householdId()) {
        // The stacks are built again for that household as it becomes current, so the record
        // opens on the new current tab right away.
        controller().selectHousehold(record->householdId());
        // A household the account does not hold stays unshown, and so does its record.
        if (controller().householdId() != record->householdId() || !currentNavigator())
            return;
    }
    records::openEntity(currentNavigator()->top(), pageContext(), record, query);
}

// --- Navigation of the pages ---------------------------------------------------------------

Navigator *Workspace::fullScreen() const
{
    // The parent counts only if it is a navigator bearing the agreed object name; otherwise the
    // answer is null and pages stay within the tabs.
    auto *root = qobject_cast<Navigator *>(parentWidget());
    return root && root->objectName() == fullScreenName ? root : nullptr;
}

Navigator *Workspace::stackOf(const QWidget *from) const
{
    // The stack found above `from` is used only if it is the full-screen one or a current tab's. A
    // null widget, or one in a stack already replaced by a rebuild, falls back to the current tab.
    Navigator *navigator = from ? Navigator::of(from) : nullptr;
    const bool ours = navigator
        && (navigator == fullScreen()
            || std::find(_navigators.begin(), _navigators.end(), navigator) != _navigators.end());
    return ours ? navigator : currentNavigator();
}

void Workspace::push(const QWidget *from, QWidget *page, Route route)
{
    stackOf(from)->push(page, std::move(route));
}

void Workspace::push(const QWidget *from, const Route &route)
{
    stackOf(from)->push(pageFor(route), route);
}

bool Workspace::pop(const QWidget *from)
{
    return stackOf(from)->pop();
}

// Climbs from the widget to the page directly under the stack and looks at its place: 0 is the
// root and cannot be popped, 1 and up can. A widget outside that stack climbs to null and gives
// false, as does a null `from`.
bool Workspace::canPop(const QWidget *from) const
{
    const Navigator *navigator = stackOf(from);
    const QWidget *page = from;
    while (page && page->parentWidget() != navigator)
        page = page->parentWidget();
    return page && navigator->indexOf(const_cast<QWidget *>(page)) > 0;
}

// With no full-screen stack above the workspace, the page opens on the current tab, with its bars
// still around it.
void Workspace::pushFullScreen(QWidget *page, Route route)
{
    if (Navigator *root = fullScreen())
        root->push(page, std::move(route));
    else
        currentNavigator()->push(page, std::move(route));
}

QCoro::Task<std::optional<Entity>> Workspace::openForm(QWidget *from, FormRequest request)
{
    // The two raw pointers become QPointers as the call is made, so the coroutine sees either
    // widget go.
    return formOver(this, from, std::move(request));
}

QCoro::Task<std::optional<QString>> Workspace::openSetup(QWidget *from, SetupOpening opening)
{
    return wizardOver(this, from, std::move(opening));
}

// --- Space mark ----------------------------------------------------------------------------

void Workspace::spaceRoutePushed(const Route &route)
{
    // Only a space route moves the mark; a record opened over a space leaves the space marked.
    if (const auto *space = route.as<Route::Space>())
        spaceReported(space->name);
}

void Workspace::spaceRoutePopped(const Route &route)
{
    if (route.as<Route::Space>())
        spaceReported({});
}

void Workspace::spaceReported(const QString &name)
{
    // After the current frame, so the mark never changes while the sidebar is being built.
    QTimer::singleShot(0, this, [this, name] {
        if (!shown())
            return;
        const QString current = _space ? _space->name : QString();
        // An unchanged mark sends no signal. No space and an empty name compare as equal, so
        // clearing a mark that is not there is silent. When a pop and a push come together, their
        // reports run in the order they were sent.
        if (current == name && (_space.has_value() || name.isEmpty()))
            return;
        _space = Space::named(name);
        Q_EMIT spaceChanged();
    });
}

// --- Household -----------------------------------------------------------------------------

void Workspace::householdChanged()
{
    // The controller's changed signal also covers other news, such as the user's name, so the
    // household is compared before anything is rebuilt.
    if (!shown())
        return;
    const auto household = controller().householdId();
    if (household == _shownHousehold)
        return;
    // Stored before the rebuild: a further changed signal sent while the pages are built finds
    // nothing new.
    _shownHousehold = household;
    // Every page shown belonged to the other household.
    buildNavigators();
    // The new stacks start at their roots, so no space is open. A report still waiting from the
    // old stacks is compared with this empty mark.
    _space.reset();
    Q_EMIT spaceChanged();
}

// --- Locking -------------------------------------------------------------------------------

void Workspace::lock(LockReason reason)
{
    // Only passes the request on: without a lock function in the fields, or once the workspace is
    // no longer shown, nothing happens.
    if (shown() && _fields.lock)
        _fields.lock(reason);
}

// A countdown already running keeps its deadline until the next activity(); the background delay
// is read when the user comes back.
void Workspace::setDelays(std::chrono::milliseconds background, std::chrono::milliseconds idle)
{
    _fields.backgroundDelay = background;
    _fields.idleDelay = idle;
}

void Workspace::activity()
{
    // Stopped before the tests, so a demonstration or a closed account is left with no timer
    // running.
    _idleTimer.stop();
    if (controller().demo() || !shown())
        return;
    // The timer does not count while the computer sleeps, and sleeping hides no window: the
    // first touch after waking past the deadline locks.
    if (_idleDeadline && now() >= *_idleDeadline) {
        lock(LockReason::idle);
        return;
    }
    // Deadline and timer are set together. With a delay of five minutes, a key at 10:00 gives
    // 10:05 and another at 10:04 moves it to 10:09. If the computer then sleeps until 11:00, the
    // first touch finds 10:09 past and locks.
    _idleDeadline = now().addMSecs(_fields.idleDelay.count());
    _idleTimer.start(_fields.idleDelay);
}

void Workspace::lifecycleChanged(AppLifecycle::State state)
{
    if (!shown())
        return;
    if (state == AppLifecycle::State::hidden) {
        // A second report of being hidden keeps the first time, so the absence counts from its
        // start.
        if (!_awaySince)
            _awaySince = now();
        controller().inBackground(true);
        return;
    }
    // Reading the start of the absence also empties it, so the same absence is not counted again
    // at the next report.
    const auto away = std::exchange(_awaySince, std::nullopt);
    // Reaching the delay is enough: with one of 60 seconds, 59 away resumes and 60 locks. A
    // demonstration does not lock.
    if (!controller().demo() && away
        && std::chrono::milliseconds(away->msecsTo(now())) >= _fields.backgroundDelay) {
        lock(LockReason::returned);
        return;
    }
    // An absence shorter than the background delay may still have passed the idle deadline, which
    // activity() checks.
    activity();
    controller().inBackground(false);
}

bool Workspace::eventFilter(QObject *watched, QEvent *event)
{
    // The back key or button closes what is in front: a full-screen page, else the tab's top.
    const auto back = [this] {
        Navigator *root = fullScreen();
        return (root && root->canPop()) ? root->pop() : currentNavigator()->pop();
    };
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Counted before the key is looked at, so a key that goes back is activity too.
        activity();
        const auto *key = static_cast<QKeyEvent *>(event);
        // Alt has to be the only modifier held with the left arrow.
        const bool backKey = key->key() == Qt::Key_Back
            || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
        // An application-wide filter also sees events sent to objects that are not widgets, which
        // the cast below would not allow. The key is left alone during a modal dialog or in
        // another window. It is swallowed only if a page closed; at the root it goes on to its
        // widget.
        if (backKey && watched->isWidgetType() && !QApplication::activeModalWidget()
            && static_cast<QWidget *>(watched)->window() == window() && back())
            return true;
        break;
    }
    case QEvent::MouseButtonPress: {
        activity();
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The mouse's back button follows the same conditions as the back key.
        if (mouse->button() == Qt::BackButton && watched->isWidgetType()
            && !QApplication::activeModalWidget()
            && static_cast<QWidget *>(watched)->window() == window() && back())
            return true;
        break;
    }
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        activity();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Notice, notification, inbox -----------------------------------------------------------

QWidget *Workspace::messageContext() const
{
    // Messages attach to the current stack, or to the workspace itself when there is none.
    QWidget *navigator = currentNavigator();
    return navigator ? navigator : const_cast<Workspace *>(this);
}

// The first tasks of a new workspace, one after the other: the notice, the inbox, then the record
// of a clicked notification.
QCoro::Task<void> Workspace::start()
{
    QPointer<Workspace> self(this);
    auto notice = showNotice();
    co_await notice;
    if (!self)
        co_return;
    // From now on a notice that comes with a change is shown by the slot connected in the
    // constructor.
    _started = true;
    // What was handed over is dealt with before the clicked record opens over it.
    if (!_draining && shown() && !SystemBridge::inbox().isEmpty()) {
        auto draining = drain();
        co_await draining;
        if (!self)
            co_return;
    }
    handleNotified();
}

QCoro::Task<void> Workspace::showNotice()
{
    // A copy, so the text outlives the clearing below and stays valid during the wait.
    const std::optional<QString> notice = controller().notice();
    if (!notice || !shown())
        co_return;
    // Cleared first: a workspace built again for the same account does not show it twice.
    controller().clearNotice();
    auto shownNotice = components::inform(messageContext(), u"À savoir"_s, *notice, u"Compris"_s);
    co_await shownNotice;
}

void Workspace::notifiedChanged()
{
    handleNotified();
}

void Workspace::handleNotified()
{
    // Left for a later call if the stacks are not there yet; the record is then not cleared
    // either.
    if (!_fields.notified || !currentNavigator() || !shown())
        return;
    const EntityPtr record = _fields.notified();
    if (!record)
        return;
    // Cleared before it is opened, so that another call does not open the same record again; the
    // pointer already taken keeps it usable.
    if (_fields.clearNotified)
        _fields.clearNotified();
    // A household has no page to open: it becomes the current one and the first tab shows.
    if (record->kind() == u"household"_s) {
        if (controller().householdId() != record->id())
            controller().selectHousehold(record->id());
        select(0);
        return;
    }
    openRecord(record->id());
}

void Workspace::received()
{
    // A second signal during a drain starts nothing; the running drain looks at the inbox again
    // when it ends and picks up what came meanwhile.
    if (_draining || !shown() || SystemBridge::inbox().isEmpty())
        return;
    drain();
}

QCoro::Task<void> Workspace::drain()
{
    QPointer<Workspace> self(this);
    // Set before the first await, so a signal that arrives during it finds the drain under way.
    _draining = true;
    // The list belongs to the coroutine's frame, so `item` stays valid across the awaits even as
    // new items reach the inbox.
    const QList<Received> taken = SystemBridge::takeAll();
    for (const Received &item : taken) {
        try {
            if (item.token) {
                auto task = invitation(*item.token);
                co_await task;
            } else {
                auto task = document(item);
                co_await task;
            }
        } catch (...) {
            // Each item stands alone: one that failed does not drop those handed over with it.
            if (self)
                toast(messageContext(), components::failureText(std::current_exception()));
        }
        if (!self)
            co_return;
        if (!shown()) {
            _draining = false;
            co_return;
        }
    }
    // Reset before received() is called, which does nothing while it is set.
    _draining = false;
    if (!SystemBridge::inbox().isEmpty())
        received();
}

QCoro::Task<void> Workspace::invitation(QString text)
{
    // Only checks that a token can be read from the text; the text itself is what goes to `join`.
    if (!invitationToken(text)) {
        toast(messageContext(), u"Ce lien d’invitation est incomplet."_s);
        co_return;
    }
    if (controller().demo()) {
        toast(messageContext(),
            u"Quittez la démonstration et connectez-vous pour rejoindre ce foyer."_s);
        co_return;
    }
    if (!_fields.join)
        co_return;
    // The workspace outlives the stacks, which joining rebuilds with the new household.
    auto joining = _fields.join(this, controller(), text);
    co_await joining;
}

QCoro::Task<void> Workspace::document(Received item)
{
    const std::optional<documents::DocumentType> type = documents::typeOfMime(item.mimeType);
    // The first cause that fits gives the message: a file too large, then an unknown type without
    // any error, then the rest as unreadable. So a known type whose bytes are missing is told as
    // unreadable.
    if (item.error || !item.bytes || !type) {
        QString message;
        if (item.error == documents::Refusal::tooLarge)
            message = u"« %1 » dépasse 25 Mo\u00a0: il n’a pas été importé."_s.arg(item.name);
        else if (!item.error && !type)
            message = u"« %1 » n’est ni un PDF ni une image\u00a0: il n’a pas été importé."_s.arg(
                item.name);
        else
            message = u"« %1 » n’a pas pu être lu."_s.arg(item.name);
        toast(messageContext(), message);
        co_return;
    }
    // Tested before the tab changes, so a reader stays where they were and sees only the message.
    if (controller().reader()) {
        toast(messageContext(),
            u"Vous avez accès à ce foyer en lecture seule\u00a0: « %1 » n’a pas été importé."_s.arg(
                item.name));
        co_return;
    }
    // The type was found from the MIME type, so a name handed over without its extension can still
    // be completed.
    const QString name = documents::nameWithExtension(item.name, *type);
    // Only the Documents stack goes back to its root; unlike with select(), the tab being left
    // keeps its pages.
    _navigators.at(documentsTab)->popToRoot();
    if (_tab != documentsTab)
        show(documentsTab);
    QPointer<Workspace> self(this);
    // The Documents tab shows before the form opens over it.
    auto nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await nextTurn;
    // Even a wait of zero lets other events run, which may close the account or destroy the
    // workspace.
    if (!self || !shown() || !_fields.importDocument)
        co_return;
    // The workspace outlives the stacks, which a household made for the document rebuilds.
    auto importing = _fields.importDocument(this, controller(), name, *item.bytes);
    co_await importing;
}

} // namespace toravel
