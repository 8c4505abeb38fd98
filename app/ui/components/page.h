#pragma once

#include "data/lock_delay.h"
#include "ui/components/components.h"
#include "ui/components/navigation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <type_traits>

namespace toravel {

class AppLifecycle;
class OrvoController;
class Scope;

// What a page is built from: the open account, the device settings and plug-ins, the way to
// other pages and the clock. The workspace makes it; a page hands it on to the pages it opens.
// It gives the account out for reading; a write gets it writable only through a PagePart.
struct PageContext {
    // A write, handed the controller that reading code never gets as writable.
    using Write = std::function<QCoro::Task<>(OrvoController &)>;

    PageContext() = default;
    explicit PageContext(OrvoController &controller);

    // Whether the account is still there to read (it goes when the account closes).
    bool hasController() const { return bool(_alive); }
    const OrvoController &controller() const;

    // Has the controller run `write` with its deferred writes (before it syncs or closes),
    // under `key`, until withdrawn: an editor's own pending save.
    void deferWrite(const QString &key, std::function<QCoro::Task<>()> write) const;
    void withdrawDeferredWrite(const QString &key) const;

    Scope *scope = nullptr; // none when a test builds a page outside a window with one
    Navigation *navigation = nullptr;
    // Whether the application is in front: the window's, none when it follows none (a test).
    QPointer<AppLifecycle> lifecycle;
    std::function<QDateTime()> clock; // the wall clock when empty
    // Asks the root view to lock the account (the settings' "Verrouiller").
    std::function<void(LockReason)> lock;
    // When the workspace locks: after this long in the background, or without use in front.
    std::chrono::milliseconds backgroundDelay = std::chrono::minutes(5);
    std::chrono::milliseconds idleDelay = std::chrono::minutes(15);

    // The clock's time, or the wall clock's without one.
    QDateTime now() const;
    // Local midnight of now: the "today" of every rule a page shows.
    QDateTime today() const;

private:
    friend class PagePart;

    // Runs `write` with the controller and hands back what it gives, its failure passed on.
    // Once the account has closed, or when not `wanted`, a write without result does nothing
    // and one with a result throws PageClosed.
    template <typename W>
    std::invoke_result_t<W, OrvoController &> writing(W write, bool wanted = true) const;

    OrvoController *_controller = nullptr;
    QPointer<const QObject> _alive; // the controller, while it lives
};

template <typename W>
std::invoke_result_t<W, OrvoController &> PageContext::writing(W write, bool wanted) const
{
    // Read before the first await: the context may be a copy that goes meanwhile.
    OrvoController *controller = wanted && _alive ? _controller : nullptr;
    using Result = typename std::invoke_result_t<W, OrvoController &>::value_type;
    if constexpr (std::is_void_v<Result>) {
        if (!controller)
            co_return;
        auto written = write(*controller);
        co_await written;
    } else {
        if (!controller)
            throw PageClosed();
        auto written = write(*controller);
        co_return co_await written;
    }
}

// A page, or a part of one, as what it opens holds it (a dialog and the write that follows,
// a tile's action): dialogs stand over its widget, read through its context, and write
// through its attempt, whose failure becomes the window's message unless the widget has gone.
// Pages and sections write through theirs; a helper they open takes it by value and keeps it
// across its awaits: once the widget has gone, its writes are dropped and its confirmations
// answer no.
class PagePart {
public:
    using Write = PageContext::Write;

    PagePart(QWidget &widget, PageContext context);

    // The widget, null once it has gone.
    QWidget *widget() const { return _widget; }
    const PageContext &context() const { return _context; }

    // Runs `write` with the controller without waiting.
    void attempt(Write write) const;
    // The same, awaited.
    QCoro::Task<> attempting(Write write) const;
    // The same once the user has confirmed `question` over the widget: false when not
    // confirmed or when the widget went meanwhile, true once `write` ran, even when it failed.
    QCoro::Task<bool> confirmedAttempt(components::Question question, Write write) const;
    // Starts a coroutine without waiting: its failure is shown as attempt's is; nothing starts
    // once the widget has gone.
    void run(components::Action action) const;
    // The inline form of attempting, for what shows its failures inside itself (the entry
    // form, the wizard, the note editor, the Google card) or needs what the write gives back:
    // runs `write` with the controller at once and hands back what it gives, its failure
    // passed on to the caller. Once the widget has gone or the account has closed, a write
    // without result does nothing and one with a result throws PageClosed.
    template <typename W> std::invoke_result_t<W, OrvoController &> attemptingInline(W write) const
    {
        return _context.writing(std::move(write), bool(_widget));
    }

private:
    components::Action writingAction(Write write) const;

    QPointer<QWidget> _widget;
    PageContext _context;
};

// Coroutines here follow two rules, both checked over the sources by a test.
//
// Every co_await operand is a plain name, because g++ 12 destroys a temporary made inside a
// co_await expression twice. Build the task into a named local first
// (`auto saving = guarded(this, controller.save(record)); co_await saving;`), never
// `co_await f(Type{...})` nor `co_await [&] {...}()`.
//
// A capturing coroutine lambda is handed, as it is made, to what keeps it until its task ends:
// attempt, attempting, attemptingInline, run, launch, or a std::function kept by its owner. Its
// captures live in the lambda object, not in the coroutine's frame; a lambda kept in a local
// that goes first, or called where it is made, leaves the suspended task reading freed
// captures. Where no such keeper fits, pass the values as parameters of a named coroutine.

// The one way a page awaits: runs `task` to its end, then checks the page; when the page has
// gone meanwhile, throws PageClosed instead of handing back what nobody may use.
template <typename T> QCoro::Task<T> guarded(QPointer<const QObject> page, QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await task;
        if (!page)
            throw PageClosed();
    } else {
        T value = co_await task;
        if (!page)
            throw PageClosed();
        co_return value;
    }
}

// Opens the entry form over `from`'s page without waiting for it (what a button does); a
// failure to open shows as attempt's does.
void openForm(QWidget *from, const PageContext &context, FormRequest request);

// The base of every page. A page reads the controller through const access and the core's
// queries, and writes only inside attempt(). It refreshes in place when the controller
// changes: at most once per turn of the event loop, and only while it is shown; a page
// covered in its stack or in a hidden window catches up when it is shown again.
class Page : public QWidget {
    Q_OBJECT
public:
    using Write = PageContext::Write;

    explicit Page(PageContext context, QWidget *parent = nullptr);

    const PageContext &context() const { return _part.context(); }
    // The page as the helpers it opens take it.
    const PagePart &part() const { return _part; }
    const OrvoController &controller() const;
    Navigation &navigation() const { return *context().navigation; }
    QDateTime now() const;
    // Local midnight of now: the "today" of every rule a page shows.
    QDateTime today() const;

    // How many times the page has refreshed; a page refreshes once before it is first shown.
    int refreshes() const { return _refreshes; }
    bool refreshPending() const { return _stale; }
    // Refreshes now when a refresh is due, shown or not (a page grabbed before being shown).
    void ensureRefreshed();

protected:
    // Brings the widgets in line with the controller, in place: a field being typed in keeps
    // its focus. Never called once the account is closed. A failure leaves the page as far as
    // it got and is logged, never passed on.
    virtual void refresh() = 0;
    // What the log names when a refresh fails: the record shown, when the page has one.
    virtual QString loggedSubject() const { return {}; }
    // Asks for a refresh on the next turn of the event loop (a change of the page's own
    // state); several asks make one refresh.
    void requestRefresh();

    // Runs `write` with the controller; its failure becomes the window's message unless the
    // page has gone.
    void attempt(Write write);
    // The same, awaited by a coroutine of the page.
    QCoro::Task<> attempting(Write write);
    // The same once the user has confirmed `question`: false when not confirmed or when the
    // page went meanwhile, true once `write` ran, even when it failed.
    QCoro::Task<bool> confirmedAttempt(components::Question question, Write write);
    // Starts a coroutine of the page without waiting: its failure is shown as attempt's is,
    // and it ends quietly when the page goes (guarded).
    void run(components::Action action);

    void showEvent(QShowEvent *event) override;

private:
    void flush();

    PagePart _part;
    int _refreshes = 0;
    bool _stale = true;
    bool _queued = false;
};

} // namespace toravel
