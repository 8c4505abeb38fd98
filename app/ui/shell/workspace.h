#pragma once

#include "core/entity.h"
#include "data/lock_delay.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/navigation.h"
#include "ui/components/page.h"
#include "ui/spaces/space.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QStackedWidget;
class QHBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class BottomBar;
class Navigator;
class OrvoController;
class Sidebar;
struct Received;

// The shell of an open account: four tabs, each with its own stack of pages kept alive while
// another shows; the sidebar on wide windows, a bottom bar on narrow ones. It locks after
// inactivity and on a late return, shows the account's opening notice once, opens the record
// of a clicked notification and takes what the system hands over (files, invitation links).
// It is the navigation of every page it shows; the pages never see it otherwise.
class Workspace : public QWidget, public Navigation {
    Q_OBJECT
public:
    using Lock = std::function<void(LockReason)>;
    using Clock = std::function<QDateTime()>;

    struct Fields {
        OrvoController *controller = nullptr;
        Lock lock;
        std::chrono::milliseconds backgroundDelay = std::chrono::minutes(5);
        std::chrono::milliseconds idleDelay = std::chrono::minutes(15);
        // The record to open because the user clicked its notification; read, then cleared.
        std::function<EntityPtr()> notified;
        std::function<void()> clearNotified;
        Clock now; // the wall clock when empty
        // The window's lifecycle, which the pages follow; none for a workspace without one.
        AppLifecycle *lifecycle = nullptr;
        // Joins the household of an invitation handed over by the system, given as it came
        // (the join dialog when empty).
        std::function<QCoro::Task<void>(QWidget *context, OrvoController &, QString given)> join;
        // Asks how to keep a document handed over by the system, then saves it (the document
        // import when empty).
        std::function<QCoro::Task<void>(
            QWidget *context, OrvoController &, QString name, QByteArray bytes)>
            importDocument;
    };

    explicit Workspace(Fields fields, QWidget *parent = nullptr);
    ~Workspace() override;

    // The workspace above `context`; its absence is a programming error (std::logic_error).
    // Pages do not call it: they have their context.
    static Workspace &of(const QWidget *context);
    static Workspace *maybeOf(const QWidget *context);

    // What the pages of this workspace are built from.
    PageContext pageContext();

    OrvoController &controller() const { return *_fields.controller; }
    int tab() const { return _tab; }
    const std::optional<Space> &space() const { return _space; }
    // The current tab shows the emergency page, or a page opened from it.
    bool emergencyShown() const;
    Navigator *navigator(int tab) const { return _navigators.at(tab); }
    Navigator *currentNavigator() const { return _navigators.at(_tab); }
    bool wide() const;

    // Brings the current tab back to its root page and top; shows `tab`, brought back too.
    void select(int tab);
    // The emergency page on the Accueil tab.
    void open();
    // The space's page alone on the Espaces tab, then `page` above it when given.
    void openSpace(const Space &space, QWidget *page = nullptr);
    // The home's page: the Maison space, and the home's own page above it unless it is the
    // household's only home.
    void openHome(const QString &homeId) override;
    // The settings page on the stack of `from`'s page, or on the current tab.
    void openSettings(const QWidget *from = nullptr) override;
    // The controls that end the app bar of every tab root page: on narrow windows, the
    // compact sync status and the avatar that opens the settings; always a gap of 8 last.
    QList<QWidget *> rootActions() override;

    // --- Navigation of the pages ---
    // Shows `page` above `from`'s page; the stack owns it.
    void push(const QWidget *from, QWidget *page, Route route = {});
    void push(const QWidget *from, const Route &route) override;
    // Throws when no page answers the route.
    QWidget *pageFor(const Route &route) override;
    bool pop(const QWidget *from) override;
    bool canPop(const QWidget *from) const override;
    void openRecord(const QString &id, const QString &query = {}) override;
    void openSpace(const QString &name) override;
    void openToday() override;
    void openAgenda() override;
    // On the root view's stack, above this workspace; on the current tab when the workspace
    // stands alone (a test).
    void pushFullScreen(QWidget *page, Route route = {}) override;
    QCoro::Task<std::optional<Entity>> openForm(QWidget *from, FormRequest request) override;
    QCoro::Task<std::optional<QString>> openSetup(QWidget *from, SetupOpening opening) override;
    // The stack of pages above the workspace, when the root view gives one.
    Navigator *fullScreen() const;

    // The delays of the lock, changed in the settings; the running idle timer keeps its
    // duration until the next activity.
    void setDelays(std::chrono::milliseconds background, std::chrono::milliseconds idle);
    // Restarts the idle timer (every key press, pointer press or wheel turn anywhere).
    void activity();
    // The application went away or came back.
    void lifecycleChanged(AppLifecycle::State state);
    // Runs again what a clicked notification asks, once the record is set.
    void notifiedChanged();
    bool idleTimerActive() const { return _idleTimer.isActive(); }
    std::chrono::milliseconds idleInterval() const { return _idleTimer.intervalAsDuration(); }
    // Asks the root view to lock, unless this workspace is already being dropped.
    void lock(LockReason reason);
    // Called by the root view as it drops the workspace: nothing more starts from here.
    void retire();
    bool shown() const;

Q_SIGNALS:
    void tabChanged(int tab);
    void spaceChanged();
    void emergencyShownChanged();
    void wideChanged(bool wide);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Navigator *makeNavigator(int tab);
    Navigator *stackOf(const QWidget *from) const;
    void buildNavigators();
    void layOut();
    // Shows the sidebar or the bottom bar as the width asks.
    void followWidth(int width);
    void toBase(int tab);
    void show(int tab);
    void householdChanged();
    void spaceRoutePushed(const Route &route);
    void spaceRoutePopped(const Route &route);
    void spaceReported(const QString &name);
    QWidget *messageContext() const;
    QCoro::Task<void> showNotice();
    void handleNotified();
    void received();
    QCoro::Task<void> drain();
    QCoro::Task<void> start();
    QCoro::Task<void> invitation(QString text);
    QCoro::Task<void> document(Received item);
    QDateTime now() const;

    Fields _fields;
    std::array<Navigator *, 4> _navigators {};
    QStackedWidget *_stack = nullptr;
    QHBoxLayout *_row = nullptr;
    Sidebar *_sidebar = nullptr;
    QWidget *_sideLine = nullptr;
    BottomBar *_bottomBar = nullptr;
    std::optional<QString> _shownHousehold;
    int _tab = 0;
    std::optional<Space> _space;
    std::optional<QDateTime> _awaySince;
    // When the idle lock falls due by the wall clock.
    std::optional<QDateTime> _idleDeadline;
    QTimer _idleTimer;
    bool _draining = false;
    // Set once the opening's notice had its turn; a notice found later shows as it comes.
    bool _started = false;
    bool _retired = false;
    bool _wide = false;
};

} // namespace toravel
