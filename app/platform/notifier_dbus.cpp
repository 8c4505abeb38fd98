#include "platform/notifier_dbus.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/logging.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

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

QDBusMessage notificationCall(const QString &method)
{
    return QDBusMessage::createMethodCall(
        notificationService, notificationPath, notificationInterface, method);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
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
    co_return _schedule.keys();
}

QCoro::Task<void> DbusNotifier::cancel(qint32 id)
{
    requireStarted();
    if (_schedule.remove(id) > 0) {
        keep();
        armTimer();
    }
    co_return;
}

QCoro::Task<void> DbusNotifier::schedule(ScheduledNotification notification)
{
    return doSchedule(std::move(notification));
}

QCoro::Task<void> DbusNotifier::replan()
{
    return doReplan();
}

QCoro::Task<std::optional<NotificationResponse>> DbusNotifier::doStart()
{
    QPointer self(this);
    QCoro::Task<bool> probing = serverAnswers();
    const bool answers = co_await std::move(probing);
    if (!answers)
        throw StateError(QStringLiteral(
            "Aucun service de notifications ne répond sur ce bureau : Toravel ne peut pas "
            "afficher ses rappels."));
    if (!self)
        co_return std::nullopt;

    QDBusPendingCall asking
        = _session.asyncCall(notificationCall(QStringLiteral("GetCapabilities")));
    const QDBusMessage capabilities = co_await asking;
    if (!self)
        co_return std::nullopt;
    const QStringList offered = answered(capabilities) && !capabilities.arguments().isEmpty()
        ? capabilities.arguments().constFirst().toStringList()
        : QStringList {};
    _bodyMarkup = offered.contains(QStringLiteral("body-markup"));
    _actions = offered.contains(QStringLiteral("actions"));

    if (!_started) {
        if (!_session.connect(notificationService, notificationPath, notificationInterface,
                QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)))
            || !_session.connect(notificationService, notificationPath, notificationInterface,
                QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint))))
            qCWarning(lcNotify) << "cannot listen to the notification server's signals";
        // Without a system bus (a container, a test session) the hourly wake-up and the
        // host's re-plans still catch up after a sleep.
        if (!_system.isConnected()
            || !_system.connect(login1Service, login1Path, login1Interface,
                QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool))))
            qCInfo(lcNotify) << "no sleep signal from the system bus";
    }
    _started = true;
    load();
    QCoro::Task<void> replanning = doReplan();
    co_await std::move(replanning);
    // A freedesktop server cannot launch an application from a notification.
    co_return std::nullopt;
}

QCoro::Task<void> DbusNotifier::doSchedule(ScheduledNotification notification)
{
    requireStarted();
    if (!notification.moment.isValid() || notification.moment <= _now())
        throw StateError(QStringLiteral(
            "Cette notification ne peut pas être programmée : son moment est déjà passé."));
    notification.moment = notification.moment.toUTC();
    _schedule.insert(notification.id, std::move(notification));
    keep();
    armTimer();
    co_return;
}

QCoro::Task<void> DbusNotifier::doReplan()
{
    if (!_started)
        co_return;
    // What is due leaves the schedule, on disk too, before it is shown: a crash or a second
    // re-plan while the server answers must not show it again.
    const QDateTime now = _now();
    QList<ScheduledNotification> due;
    for (auto it = _schedule.begin(); it != _schedule.end();) {
        if (it->moment <= now) {
            due.append(*it);
            it = _schedule.erase(it);
        } else {
            ++it;
        }
    }
    if (!due.isEmpty())
        keep();
    armTimer();

    std::stable_sort(
        due.begin(), due.end(), [](const auto &a, const auto &b) { return a.moment < b.moment; });
    QPointer self(this);
    try {
        for (auto &notification : due) {
            QCoro::Task<void> showing = show(std::move(notification));
            co_await std::move(showing);
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        // The timer and the sleep signal start this without awaiting it: nothing may escape.
        qCWarning(lcNotify) << "showing the due notifications failed:" << error.what();
    }
}

QCoro::Task<void> DbusNotifier::show(ScheduledNotification notification)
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
    QDBusPendingCall pending = _session.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (!answered(reply) || reply.arguments().isEmpty()) {
        qCWarning(lcNotify) << "the notification server did not show notification"
                            << notification.id << reply.errorName();
        co_return;
    }
    _shown.insert(reply.arguments().constFirst().toUInt(), notification.payload);
}

QCoro::Task<bool> DbusNotifier::serverAnswers()
{
    QDBusPendingCall pending
        = _session.asyncCall(notificationCall(QStringLiteral("GetServerInformation")));
    const QDBusMessage reply = co_await pending;
    if (!answered(reply))
        qCInfo(lcNotify) << "no notification server:" << reply.errorName();
    co_return answered(reply);
}

void DbusNotifier::onActionInvoked(uint serverId, const QString &actionKey)
{
    // The server tells every client of every notification: only ours are in the table.
    const auto found = _shown.constFind(serverId);
    if (found == _shown.constEnd())
        return;
    NotificationResponse response { .payload = *found, .action = std::nullopt };
    if (actionKey == QStringLiteral("done") || actionKey == QStringLiteral("postpone"))
        response.action = actionKey;
    else if (actionKey != QStringLiteral("default"))
        return;
    Q_EMIT responded(response);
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

void DbusNotifier::requireStarted() const
{
    if (!_started)
        throw StateError(QStringLiteral("Le service de notifications n’est pas démarré."));
}

void DbusNotifier::armTimer()
{
    if (_schedule.isEmpty()) {
        _timer.stop();
        return;
    }
    const auto earliest = std::min_element(_schedule.cbegin(), _schedule.cend(),
        [](const auto &a, const auto &b) { return a.moment < b.moment; });
    const qint64 wait
        = std::clamp<qint64>(_now().msecsTo(earliest->moment), 0, longestWait.count());
    _timer.start(std::chrono::milliseconds(wait));
}

void DbusNotifier::load()
{
    _schedule.clear();
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotify) << "cannot read the notification schedule:" << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    const Json list = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!list.is_array()) {
        qCWarning(lcNotify) << "the notification schedule is not a list; starting anew";
        return;
    }
    for (const Json &item : list) {
        if (auto notification = notificationOf(item))
            _schedule.insert(notification->id, std::move(*notification));
    }
}

void DbusNotifier::keep() const
{
    Json list = Json::array();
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
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        qCWarning(lcNotify) << "cannot write the notification schedule:" << file.errorString();
}

QString DbusNotifier::filePath() const
{
    return QDir(_directory).filePath(scheduleFileName);
}

} // namespace toravel
