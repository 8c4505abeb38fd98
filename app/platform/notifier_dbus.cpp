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
#include <QFileInfo>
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
const QString shownFileName = QStringLiteral("shown-notifications.json");

const QString busService = QStringLiteral("org.freedesktop.DBus");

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

QDBusMessage busCall(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        busService, QStringLiteral("/org/freedesktop/DBus"), busService, method);
    call.setArguments(arguments);
    return call;
}

QVariant firstAnswer(const QDBusMessage &reply)
{
    return answered(reply) && !reply.arguments().isEmpty() ? reply.arguments().constFirst()
                                                           : QVariant();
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

// One of our own files, or nothing when it is absent, unreadable or damaged.
std::optional<Json> readOwnFile(const QString &path, qsizetype limit, const char *what)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotify) << "cannot read the" << what << file.errorString();
        return std::nullopt;
    }
    std::optional<Json> read = readJson(file.read(limit + 1), limit);
    if (!read || !read->is_array()) {
        qCWarning(lcNotify) << "the" << what << "is damaged; starting anew";
        return std::nullopt;
    }
    return read;
}

// A failed write costs only the catch-up after a restart: what is in memory still serves
// while the process runs.
void writeOwnFile(const QString &path, const Json &list, const char *what)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qCWarning(lcNotify) << "cannot create the directory of the" << what;
        return;
    }
    // Reminder titles are the household's own words: readable by the user only.
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (const std::optional<QString> failure = writeWholeFile(path, text, FileReaders::ownerOnly))
        qCWarning(lcNotify) << "cannot write the" << what << *failure;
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
    // What could not be closed stays noted for the next start.
    for (auto it = _shown.begin(); it != _shown.end();) {
        if (sendClose(it.key()))
            it = _shown.erase(it);
        else
            ++it;
    }
    noteShown();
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
    auto closing = closeLeftBehind();
    co_await closing;
    if (!self)
        co_return std::nullopt;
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
    _shownBy = reply.service();
    noteShown();
    co_return Delivery::Taken;
}

QCoro::Task<void> DbusNotifier::closeLeftBehind()
{
    QPointer self(this);
    QDBusPendingCall askingId = _session.asyncCall(busCall(QStringLiteral("GetId")));
    const QDBusMessage busId = co_await askingId;
    if (!self)
        co_return;
    _busId = firstAnswer(busId).toString();
    _client = _session.baseService();
    constexpr qsizetype shownLimit = 1024 * 1024;
    const std::optional<Json> noted = readOwnFile(
        QDir(_directory).filePath(shownFileName), shownLimit, "list of shown notifications");
    if (!noted || _busId.isEmpty())
        co_return;
    QDBusPendingCall askingServer
        = _session.asyncCall(busCall(QStringLiteral("GetNameOwner"), { notificationService }));
    const QDBusMessage serverOwner = co_await askingServer;
    if (!self)
        co_return;
    const QString server = firstAnswer(serverOwner).toString();
    _othersOnScreen.clear();
    for (const Json &item : *noted) {
        if (!item.is_object())
            continue;
        LeftOnScreen left { .bus = textOf(item, "bus"),
            .client = textOf(item, "client"),
            .server = textOf(item, "server"),
            .ids = {} };
        if (const auto ids = item.find("ids"); ids != item.end() && ids->is_array()) {
            for (const Json &id : *ids) {
                if (id.is_number_unsigned()
                    && id.get<std::uint64_t>() <= std::numeric_limits<uint>::max())
                    left.ids.append(id.get<uint>());
            }
        }
        // Unique names are never given twice on one bus: an instance whose name is gone has
        // ended. On another bus, or under another server, the notifications went with them.
        if (left.bus != _busId || left.client.isEmpty() || left.client == _client)
            continue;
        QDBusPendingCall asking
            = _session.asyncCall(busCall(QStringLiteral("NameHasOwner"), { left.client }));
        const QDBusMessage running = co_await asking;
        if (!self)
            co_return;
        if (!answered(running) || firstAnswer(running).toBool()) {
            _othersOnScreen.append(std::move(left));
            continue;
        }
        if (left.server.isEmpty() || left.server != server)
            continue;
        qCInfo(lcNotify) << "closing" << left.ids.size()
                         << "notifications left on screen by an instance that ended";
        for (const uint id : std::as_const(left.ids))
            sendClose(id);
    }
    noteShown();
}

void DbusNotifier::noteShown() const
{
    Json list = Json::array();
    const auto add = [&list](const LeftOnScreen &left) {
        Json item = Json::object();
        item["bus"] = left.bus.toStdString();
        item["client"] = left.client.toStdString();
        item["server"] = left.server.toStdString();
        item["ids"] = Json::array();
        for (const uint id : left.ids)
            item["ids"].push_back(id);
        list.push_back(std::move(item));
    };
    for (const LeftOnScreen &other : _othersOnScreen)
        add(other);
    if (!_shown.isEmpty())
        add({ .bus = _busId, .client = _client, .server = _shownBy, .ids = _shown.keys() });
    writeOwnFile(QDir(_directory).filePath(shownFileName), list, "list of shown notifications");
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
    noteShown();
    Q_EMIT responded(response);
}

bool DbusNotifier::sendClose(uint serverId)
{
    QDBusMessage close = notificationCall(QStringLiteral("CloseNotification"));
    close << serverId;
    if (_session.send(close))
        return true;
    qCInfo(lcNotify) << "cannot close a notification:" << _session.lastError();
    return false;
}

void DbusNotifier::onNotificationClosed(uint serverId, uint)
{
    if (_shown.remove(serverId) > 0)
        noteShown();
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
    if (!_shown.isEmpty()) {
        _shown.clear();
        noteShown();
    }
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
    // A reminder is a few hundred bytes: this holds tens of thousands of them.
    constexpr qsizetype scheduleLimit = 16 * 1024 * 1024;
    const std::optional<Json> list
        = readOwnFile(filePath(), scheduleLimit, "notification schedule");
    if (!list)
        return;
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
    writeOwnFile(filePath(), list, "notification schedule");
}

QString DbusNotifier::filePath() const
{
    return QDir(_directory).filePath(scheduleFileName);
}

} // namespace toravel
