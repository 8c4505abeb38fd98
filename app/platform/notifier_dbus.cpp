#include "platform/notifier_dbus.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/logging.h"
#include "platform/whole_file.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace toravel {

namespace {

const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationInterface = QStringLiteral("org.freedesktop.Notifications");

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Interface = QStringLiteral("org.freedesktop.login1.Manager");

const QString appId = QStringLiteral(TORAVEL_APP_ID);
const QString scheduleFileName = QStringLiteral("scheduled-notifications.json");

// A QTimer counts in int milliseconds (about 24 days) and on a monotonic clock that stops
// while the machine sleeps; waking up at least this often bounds how late a notification
// can be when no sleep signal reaches us.
constexpr std::chrono::milliseconds longestWait = std::chrono::hours(1);

// How soon a notification that found no server is tried again. A server that starts takes
// its name on the bus and is seen at once; this covers one the bus starts only on demand.
constexpr std::chrono::milliseconds retryWait = std::chrono::minutes(1);

QDBusMessage notificationCall(const QString &method)
{
    return QDBusMessage::createMethodCall(
        notificationService, notificationPath, notificationInterface, method);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The errors of the bus itself: no server took the call, so nothing was shown. Any other
// error is the server's own answer about this notification.
bool noServer(const QDBusMessage &reply)
{
    static const QStringList busErrors {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.NoNetwork"),
    };
    if (reply.type() != QDBusMessage::ErrorMessage)
        return reply.type() != QDBusMessage::ReplyMessage;
    return busErrors.contains(reply.errorName())
        || reply.errorName().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

bool earlier(const ScheduledNotification &a, const ScheduledNotification &b)
{
    return a.moment < b.moment;
}

QString textOf(const Json &item, const char *key)
{
    const auto found = item.find(key);
    if (found == item.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

// A reader of our own file that still never trusts it: an entry of the wrong shape is dropped.
std::optional<ScheduledNotification> notificationOf(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto id = item.find("id");
    if (id == item.end() || !id->is_number_integer())
        return std::nullopt;
    const auto number = id->get<std::int64_t>();
    if (number < 0 || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(textOf(item, "moment"), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return ScheduledNotification {
        .id = static_cast<qint32>(number),
        .moment = moment.toUTC(),
        .title = textOf(item, "title"),
        .body = textOf(item, "body"),
        .category = textOf(item, "category"),
        .payload = textOf(item, "payload"),
    };
}

Json jsonOf(const ScheduledNotification &notification)
{
    Json item = Json::object();
    item["id"] = notification.id;
    item["moment"] = notification.moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
    item["title"] = notification.title.toStdString();
    item["body"] = notification.body.toStdString();
    item["category"] = notification.category.toStdString();
    item["payload"] = notification.payload.toStdString();
    return item;
}

} // namespace

DbusNotifier::DbusNotifier(QString directory, QObject *parent)
    : DbusNotifier(std::move(directory), QDBusConnection::sessionBus(),
        QDBusConnection::systemBus(), &QDateTime::currentDateTimeUtc, parent)
{
}

DbusNotifier::DbusNotifier(
    QString directory, QDBusConnection session, QDBusConnection system, Clock now, QObject *parent)
    : Notifier(parent)
    , _directory(std::move(directory))
    , _session(std::move(session))
    , _system(std::move(system))
    , _now(now ? std::move(now) : Clock(&QDateTime::currentDateTimeUtc))
{
    // A coarse timer may be off by 5 % of its interval: minutes on a wait of an hour.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { replan(); });
}

DbusNotifier::~DbusNotifier()
{
    if (!_started)
        return;
    // Once this process is gone the server would send a click on a notification's buttons to
    // no one: close what is still shown. What stays owed is shown again by the next catch-up.
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
        sendClose(it.key());
    _session.disconnect(notificationService, notificationPath, notificationInterface,
        QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    _session.disconnect(notificationService, notificationPath, notificationInterface,
        QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
    if (_system.isConnected())
        _system.disconnect(login1Service, login1Path, login1Interface,
            QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

QCoro::Task<std::optional<NotificationResponse>> DbusNotifier::start()
{
    return doStart();
}

QCoro::Task<bool> DbusNotifier::allow()
{
    // No desktop asks a permission for notifications: the service answering is the grant.
    return serverAnswers();
}

QCoro::Task<QList<qint32>> DbusNotifier::pending()
{
    requireStarted();
    // What is due already belongs to the server: a new plan must not cancel it.
    settleDue();
    armTimer();
    co_return _schedule.keys();
}

QCoro::Task<void> DbusNotifier::cancel(qint32 id)
{
    requireStarted();
    settleDue();
    if (_schedule.remove(id) > 0)
        keep();
    armTimer();
    co_return;
}

QCoro::Task<void> DbusNotifier::schedule(ScheduledNotification notification)
{
    requireStarted();
    if (!notification.moment.isValid() || notification.moment <= _now())
        throw StateError(QStringLiteral(
            "Cette notification ne peut pas être programmée : son moment est déjà passé."));
    // A due notification under the same id is an earlier occurrence, owed still.
    settleDue();
    notification.moment = notification.moment.toUTC();
    _schedule.insert(notification.id, std::move(notification));
    keep();
    armTimer();
    co_return;
}

QCoro::Task<void> DbusNotifier::replan()
{
    return doReplan();
}

QCoro::Task<std::optional<NotificationResponse>> DbusNotifier::doStart()
{
    QPointer self(this);
    auto asking = serverAnswers();
    if (!co_await asking)
        throw StateError(QStringLiteral(
            "Aucun service de notifications ne répond sur ce bureau : Toravel ne peut pas "
            "afficher ses rappels."));
    if (!self)
        co_return std::nullopt;

    QDBusPendingCall calling
        = _session.asyncCall(notificationCall(QStringLiteral("GetCapabilities")));
    const QDBusMessage capabilities = co_await calling;
    if (!self)
        co_return std::nullopt;
    const QStringList offered = answered(capabilities) && !capabilities.arguments().isEmpty()
        ? capabilities.arguments().constFirst().toStringList()
        : QStringList {};
    _bodyMarkup = offered.contains(QStringLiteral("body-markup"));
    _actions = offered.contains(QStringLiteral("actions"));

    if (!_started) {
        // A server sends a notification's signals to its sender only; listening by the
        // server's name also hears a server that still sends them to everyone.
        if (!_session.connect(notificationService, notificationPath, notificationInterface,
                QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)))
            || !_session.connect(notificationService, notificationPath, notificationInterface,
                QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint))))
            qCWarning(lcNotify) << "cannot listen to the notification server's signals";
        _serverWatcher = new QDBusServiceWatcher(
            notificationService, _session, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(_serverWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                onServerChanged(newOwner);
            });
        // Without a system bus (a container, a test session) the hourly wake-up and the
        // host's re-plans still catch up after a sleep.
        if (!_system.isConnected()
            || !_system.connect(login1Service, login1Path, login1Interface,
                QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool))))
            qCInfo(lcNotify) << "no sleep signal from the system bus";
    }
    _started = true;
    _serverMissing = false;
    load();
    auto delivering = doReplan();
    co_await delivering;
    // A freedesktop server cannot launch an application from a notification.
    co_return std::nullopt;
}

QCoro::Task<void> DbusNotifier::doReplan()
{
    if (!_started)
        co_return;
    // The timer, the sleep signal, the server's arrival and the host may all ask at once; one
    // delivery runs at a time, and a request during it becomes a further pass, so no
    // notification is sent twice. The request ends with that pass.
    if (_delivering) {
        _deliverAgain = true;
        auto finished = qCoro(this, &DbusNotifier::deliveryFinished);
        co_await finished;
        co_return;
    }
    _delivering = true;
    QPointer self(this);
    do {
        _deliverAgain = false;
        settleDue();
        while (!_due.isEmpty()) {
            const ScheduledNotification next = _due.constFirst();
            auto showing = show(next);
            const Delivery delivery = co_await showing;
            if (!self)
                co_return;
            _serverMissing = delivery == Delivery::NoServer;
            if (_serverMissing)
                break;
            // Taken, or refused by a server that answered: either way it is never sent again.
            forget(next);
            keep();
        }
        armTimer();
    } while (_deliverAgain);
    _delivering = false;
    Q_EMIT deliveryFinished();
}

QCoro::Task<DbusNotifier::Delivery> DbusNotifier::show(ScheduledNotification notification)
{
    QStringList actions { QStringLiteral("default"), QStringLiteral("Ouvrir") };
    if (notification.category == QStringLiteral("reminder") && _actions)
        actions << QStringLiteral("done") << QStringLiteral("Fait") << QStringLiteral("postpone")
                << QStringLiteral("Reporter à demain");
    const QVariantMap hints { { QStringLiteral("desktop-entry"), appId } };
    // A server that renders markup would take the user's text for it.
    const QString body = _bodyMarkup ? notification.body.toHtmlEscaped() : notification.body;

    QDBusMessage call = notificationCall(QStringLiteral("Notify"));
    call.setArguments(
        { QStringLiteral("Toravel"), 0u, appId, notification.title, body, actions, hints, -1 });
    QPointer self(this);
    QDBusPendingCall calling = _session.asyncCall(call);
    const QDBusMessage reply = co_await calling;
    if (!self)
        co_return Delivery::NoServer;
    if (noServer(reply)) {
        qCInfo(lcNotify) << "no notification server took notification" << notification.id
                         << reply.errorName() << "; it waits for one";
        co_return Delivery::NoServer;
    }
    if (!answered(reply)) {
        qCWarning(lcNotify) << "the notification server refused notification" << notification.id
                            << reply.errorName() << reply.errorMessage();
        co_return Delivery::Refused;
    }
    if (reply.arguments().isEmpty()) {
        qCWarning(lcNotify) << "the notification server gave no id for notification"
                            << notification.id << "; its answers cannot reach us";
        co_return Delivery::Taken;
    }
    _shown.insert(reply.arguments().constFirst().toUInt(), notification.payload);
    co_return Delivery::Taken;
}

QCoro::Task<bool> DbusNotifier::serverAnswers()
{
    QDBusPendingCall calling
        = _session.asyncCall(notificationCall(QStringLiteral("GetServerInformation")));
    const QDBusMessage reply = co_await calling;
    if (!answered(reply))
        qCInfo(lcNotify) << "no notification server:" << reply.errorName();
    co_return answered(reply);
}

void DbusNotifier::onActionInvoked(uint serverId, const QString &actionKey)
{
    // Ids are the server's: only those in the table are notifications of ours still open.
    const auto found = _shown.constFind(serverId);
    if (found == _shown.constEnd())
        return;
    NotificationResponse response { .payload = *found, .action = std::nullopt };
    if (actionKey == QStringLiteral("done") || actionKey == QStringLiteral("postpone"))
        response.action = actionKey;
    else if (actionKey != QStringLiteral("default"))
        return;
    // Some servers leave an answered notification on screen, its buttons still live: close it,
    // and let no later click answer it again.
    _shown.erase(found);
    sendClose(serverId);
    Q_EMIT responded(response);
}

void DbusNotifier::sendClose(uint serverId)
{
    QDBusMessage close = notificationCall(QStringLiteral("CloseNotification"));
    close << serverId;
    if (!_session.send(close))
        qCInfo(lcNotify) << "cannot close a notification:" << _session.lastError();
}

void DbusNotifier::onNotificationClosed(uint serverId, uint)
{
    _shown.remove(serverId);
}

void DbusNotifier::onPrepareForSleep(bool sleeping)
{
    // The timer's clock stood still while the machine slept.
    if (!sleeping)
        replan();
}

void DbusNotifier::onServerChanged(const QString &newOwner)
{
    // The notifications of a server that left went with it, and a new one numbers its own
    // from the start again.
    _shown.clear();
    if (newOwner.isEmpty())
        return;
    _serverMissing = false;
    replan();
}

void DbusNotifier::requireStarted() const
{
    if (!_started)
        throw StateError(QStringLiteral("Le service de notifications n’est pas démarré."));
}

void DbusNotifier::settleDue()
{
    const QDateTime now = _now();
    bool moved = false;
    for (auto it = _schedule.begin(); it != _schedule.end();) {
        if (it->moment <= now) {
            _due.append(*it);
            it = _schedule.erase(it);
            moved = true;
        } else {
            ++it;
        }
    }
    if (!moved)
        return;
    std::stable_sort(_due.begin(), _due.end(), earlier);
    keep();
}

void DbusNotifier::forget(const ScheduledNotification &delivered)
{
    const auto found = std::find_if(_due.cbegin(), _due.cend(), [&](const auto &notification) {
        return notification.id == delivered.id && notification.moment == delivered.moment;
    });
    if (found != _due.cend())
        _due.erase(found);
}

void DbusNotifier::armTimer()
{
    std::optional<qint64> wait;
    if (!_due.isEmpty())
        wait = _serverMissing ? qint64(retryWait.count()) : 0;
    if (!_schedule.isEmpty()) {
        const auto next = std::min_element(_schedule.cbegin(), _schedule.cend(), earlier);
        const qint64 untilNext
            = std::clamp<qint64>(_now().msecsTo(next->moment), 0, longestWait.count());
        wait = std::min(wait.value_or(untilNext), untilNext);
    }
    if (wait)
        _timer.start(std::chrono::milliseconds(*wait));
    else
        _timer.stop();
}

void DbusNotifier::load()
{
    _schedule.clear();
    _due.clear();
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotify) << "cannot read the notification schedule:" << file.errorString();
        return;
    }
    // A reminder is a few hundred bytes: this holds tens of thousands of them.
    constexpr qsizetype scheduleLimit = 16 * 1024 * 1024;
    const std::optional<Json> list = readJson(file.read(scheduleLimit + 1), scheduleLimit);
    if (!list || !list->is_array()) {
        qCWarning(lcNotify) << "the notification schedule is damaged; starting anew";
        return;
    }
    // What is past is owed, even under the id of one still to come.
    const QDateTime now = _now();
    for (const Json &item : *list) {
        if (auto notification = notificationOf(item)) {
            if (notification->moment <= now)
                _due.append(std::move(*notification));
            else
                _schedule.insert(notification->id, std::move(*notification));
        }
    }
    std::stable_sort(_due.begin(), _due.end(), earlier);
}

void DbusNotifier::keep() const
{
    Json list = Json::array();
    for (const auto &notification : _due)
        list.push_back(jsonOf(notification));
    for (const auto &notification : _schedule)
        list.push_back(jsonOf(notification));
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);

    // A failed write costs only the catch-up after a restart: the schedule in memory still
    // shows everything while the process runs.
    if (!QDir().mkpath(_directory)) {
        qCWarning(lcNotify) << "cannot create the directory of the notification schedule";
        return;
    }
    // Reminder titles are the household's own words: readable by the user only.
    if (const std::optional<QString> failure
        = writeWholeFile(filePath(), text, FileReaders::ownerOnly))
        qCWarning(lcNotify) << "cannot write the notification schedule:" << *failure;
}

QString DbusNotifier::filePath() const
{
    return QDir(_directory).filePath(scheduleFileName);
}

} // namespace toravel
