#include "ui/shell/toravel_app.h"

#include "core/controller/held_records.h"
#include "core/logging.h"
#include "core/reminders.h"
#include "data/accounts.h"
#include "data/answer_queue.h"
#include "data/appearance.h"
#include "data/color_scheme.h"
#include "data/device_keys.h"
#include "data/notification_answer.h"
#include "data/notifications.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "platform/plugin_registry.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/input_policy.h"
#include "ui/components/layouts.h"
#include "ui/components/worker.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Failures of background notification work are not the user's business.
QCoro::Task<void> quietly(QCoro::Task<void> task, const char *what)
{
    try {
        co_await task;
    } catch (const std::exception &failure) {
        qCWarning(lcNotify) << what << failure.what();
    }
}

} // namespace

QCoro::Task<DeviceSettings> loadDeviceSettings(
    QString directory, std::shared_ptr<Notifier> notifier, std::shared_ptr<ColorScheme> desktop)
{
    DeviceSettings settings;
    settings.appearance = Appearance::load(directory, std::move(desktop));
    auto loading = DeviceNotifications::load(std::move(notifier), directory);
    settings.notifications = co_await loading;
    settings.lockDelay = LockDelay::load(directory);
    co_return settings;
}

std::chrono::milliseconds ToravelApp::planDelay = std::chrono::seconds(2);

ToravelApp::ToravelApp(PluginRegistry &plugins, QWidget *parent)
    : QWidget(parent)
    , _keys(std::make_unique<SystemDeviceKeys>(*plugins.secureStore(), *plugins.localAuth()))
    , _accounts(std::make_unique<Accounts>(*_keys))
    , _services(WelcomeServices::of(
          *_accounts, QStringLiteral(TORAVEL_SERVER_ORIGIN), plugins.urlOpener()))
{
    setUp();
}

ToravelApp::ToravelApp(WelcomeServices services, QWidget *parent)
    : QWidget(parent)
    , _services(std::move(services))
{
    setUp();
}

void ToravelApp::setUp()
{
    setObjectName(u"rootView"_s);
    _layout = makeColumn(this);
    _planTimer.setSingleShot(true);
    _planTimer.setInterval(planDelay);
    connect(&_planTimer, &QTimer::timeout, this, &ToravelApp::plan);
    if (auto *scope = Scope::maybeOf(this); scope && scope->notifications()) {
        connect(scope->notifications(), &DeviceNotifications::changed, this, &ToravelApp::replan);
        connect(scope->notifications(), &DeviceNotifications::answersChanged, this,
            &ToravelApp::answer);
    }
    // Answers given while the application was away wait in the queue until it is back.
    _lifecycle = AppLifecycle::of(this);
    if (!_lifecycle)
        _lifecycle = new AppLifecycle(window());
    connect(_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        if (state == AppLifecycle::State::resumed)
            answer();
    });
    open(nullptr);
}

ToravelApp::~ToravelApp()
{
    // The pages hold the controller: they go before it.
    delete _frame;
}

Navigator *ToravelApp::fullScreen() const
{
    return qobject_cast<Navigator *>(_frame.data());
}

Opening ToravelApp::openingAfter(LockReason reason)
{
    switch (reason) {
    case LockReason::returned:
        return Opening::lastAccount;
    case LockReason::signIn:
        return Opening::google;
    case LockReason::manual:
    case LockReason::idle:
        break;
    }
    return Opening::none;
}

void ToravelApp::open(std::unique_ptr<OrvoController> controller)
{
    _controller = std::move(controller);
    // What was planned for the account before is of no use to the next one.
    _alertPlan = std::make_shared<AlertPlan>();
    if (_controller) {
        connect(_controller.get(), &OrvoController::changed, this, &ToravelApp::replan);
        show(makeWorkspace());
    } else {
        auto *welcome = new WelcomeScreen(_services, _opening);
        connect(welcome, &WelcomeScreen::opened, this,
            [this](OrvoController *opened) { open(std::unique_ptr<OrvoController>(opened)); });
        show(welcome);
    }
    replan();
    answer();
}

Workspace *ToravelApp::makeWorkspace()
{
    const Scope *scope = Scope::maybeOf(this);
    const LockDelay *delay = scope ? scope->lockDelay() : nullptr;
    Workspace::Fields fields;
    fields.controller = _controller.get();
    fields.lifecycle = _lifecycle;
    // The lock catches its own failures; nothing waits for it.
    fields.lock = [this](LockReason reason) { lock(reason); };
    if (delay) {
        fields.backgroundDelay = delay->value();
        fields.idleDelay = delay->idle();
    }
    fields.notified = [this] { return _notified; };
    fields.clearNotified = [this] { _notified.reset(); };
    auto *workspace = new Workspace(std::move(fields));
    if (delay) {
        connect(delay, &LockDelay::changed, workspace,
            [workspace, delay] { workspace->setDelays(delay->value(), delay->idle()); });
    }
    connect(this, &ToravelApp::notifiedChanged, workspace, &Workspace::notifiedChanged);
    connect(_lifecycle, &AppLifecycle::stateChanged, workspace, &Workspace::lifecycleChanged);
    return workspace;
}

void ToravelApp::show(QWidget *page)
{
    if (auto *workspace = qobject_cast<Workspace *>(_page.data()))
        workspace->retire();
    if (_frame) {
        // The old page may be handling the click that brought us here.
        _frame->hide();
        _frame->deleteLater();
    }
    _page = page;
    _frame = page;
    if (qobject_cast<Workspace *>(page)) {
        auto *stack = new Navigator(page);
        stack->setObjectName(QStringLiteral("fullScreen"));
        _frame = stack;
    }
    _layout->addWidget(_frame);
    // The keyboard was on the screen that went: it starts again on this one.
    input::focusFirstIn(_frame);
}

QCoro::Task<void> ToravelApp::lock(LockReason reason)
{
    return doLock(reason);
}

QCoro::Task<void> ToravelApp::doLock(LockReason reason)
{
    if (!_controller || (_controller->demo() && reason != LockReason::manual))
        co_return;
    QPointer<ToravelApp> self(this);
    QPointer<OrvoController> captured = _controller.get();
    try {
        auto flushing = captured->flush();
        co_await flushing;
    } catch (const std::exception &failure) {
        qCWarning(lcUi) << "deferred write skipped at lock:" << failure.what();
    }
    // A second lock that started meanwhile has already done the rest.
    if (!self || !captured || _controller.get() != captured)
        co_return;
    disconnect(captured, nullptr, this, nullptr);
    _planTimer.stop();
    auto *scope = Scope::maybeOf(this);
    if (captured->signedOut() && scope && scope->notifications())
        quietly(scope->notifications()->clear(captured->userId()), "notifications not cleared:");
    std::unique_ptr<OrvoController> dropped = std::move(_controller);
    _opening = openingAfter(reason);
    open(nullptr);
    try {
        auto closing = dropped->shutdown().result();
        co_await closing;
    } catch (const std::exception &failure) {
        // The welcome screen already shows; the account's own log tells more.
        qCWarning(lcUi) << "account not closed cleanly:" << failure.what();
    }
    // After the workspace that pointed at it, which was deleted on an earlier turn.
    dropped.release()->deleteLater();
}

void ToravelApp::replan()
{
    _planTimer.stop();
    auto *scope = Scope::maybeOf(this);
    if (!_controller || _controller->demo() || !scope || !scope->notifications()
        || !scope->notifications()->local())
        return;
    _planFor = _controller.get();
    _planTimer.start();
}

void ToravelApp::plan()
{
    // One plan at a time: a plan asked for meanwhile follows the one under way.
    if (_planning) {
        _planAgain = true;
        return;
    }
    doPlan();
}

QCoro::Task<void> ToravelApp::doPlan()
{
    QPointer<ToravelApp> self(this);
    _planning = true;
    do {
        _planAgain = false;
        QPointer<OrvoController> account = _planFor;
        if (!account || account != _controller.get() || account->closed())
            continue;
        // The records as they stand now, planned on a worker thread while the window goes on;
        // the households whose records did not change keep what was planned for them.
        auto held = std::make_shared<HeldRecords>(*account);
        const std::shared_ptr<AlertPlan> keeper = _alertPlan;
        const QDateTime now = QDateTime::currentDateTime();
        std::optional<QList<Alert>> alerts;
        try {
            auto planning
                = onWorker<QList<Alert>>([held, keeper, now] { return keeper->plan(*held, now); });
            alerts = co_await planning;
        } catch (const std::exception &failure) {
            qCWarning(lcNotify) << "notifications not planned:" << failure.what();
        }
        if (!self)
            co_return;
        // The account may have closed or given way to another meanwhile.
        auto *scope = Scope::maybeOf(this);
        if (!alerts || !account || account != _controller.get() || account->closed() || !scope
            || !scope->notifications())
            continue;
        QCoro::Task<void> handing = quietly(
            scope->notifications()->plan(*alerts, account->userId()), "notifications not planned:");
        co_await handing;
        if (!self)
            co_return;
    } while (_planAgain);
    _planning = false;
}

} // namespace toravel

namespace toravel {

namespace {

AlertAction actionOf(Answer answer)
{
    switch (answer) {
    case Answer::done:
        return AlertAction::done;
    case Answer::postpone:
        return AlertAction::postpone;
    case Answer::open:
        break;
    }
    return AlertAction::open;
}

} // namespace

void ToravelApp::setNotified(EntityPtr record)
{
    if (_notified == record)
        return;
    _notified = std::move(record);
    Q_EMIT notifiedChanged();
}

void ToravelApp::answer()
{
    // Every failure is caught inside; the task runs on unawaited.
    applyAnswers();
}

QCoro::Task<void> ToravelApp::applyAnswers()
{
    auto *scope = Scope::maybeOf(this);
    if (!_controller || _controller->demo() || !scope || !scope->notifications()
        || !scope->notifications()->queue())
        co_return;
    if (_answering) {
        // The running flight makes one more pass.
        _answerAgain = true;
        co_return;
    }
    _answering = true;
    QPointer<ToravelApp> self(this);
    QPointer<OrvoController> captured = _controller.get();
    const AnswerQueue queue = *scope->notifications()->queue();
    const QString account = captured->userId();
    do {
        _answerAgain = false;
        QList<NotificationAnswer> taken;
        try {
            taken = queue.take(account);
            QList<AlertAnswer> answers;
            for (const auto &given : std::as_const(taken))
                answers.append({ given.key, actionOf(given.answer), given.at, given.account });
            auto answering = toravel::answer(*captured, answers);
            const QList<EntityPtr> opened = co_await answering;
            if (!self)
                co_return;
            if (captured && _controller.get() == captured && !opened.isEmpty())
                setNotified(opened.last());
        } catch (const std::exception &failure) {
            // Applying an answer twice does no harm: a "Fait" that could not be saved (the
            // account closing, say) is kept for the next pass rather than lost.
            try {
                if (!taken.isEmpty())
                    queue.putBack(taken);
            } catch (const std::exception &lost) {
                qCWarning(lcNotify) << "answers not put back:" << lost.what();
            }
            qCWarning(lcNotify) << "answers not applied:" << failure.what();
            break;
        }
    } while (_answerAgain && captured && _controller.get() == captured);
    if (self)
        _answering = false;
}

} // namespace toravel
