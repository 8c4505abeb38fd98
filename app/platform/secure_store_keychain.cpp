#include "platform/secure_store_keychain.h"

#include "core/logging.h"

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QPointer>

namespace toravel {

namespace {

using Attributes = QMap<QString, QString>;

// The operation a failure is reported for, in the words of its French sentence.
enum class Operation { Read, Write, Remove };

[[noreturn]] void fail(KeychainOutcome outcome, Operation operation, const QString &detail)
{
    // The backend's text names the service and the failure, never the secret.
    qCWarning(lcPlatform) << "key store failure:" << static_cast<int>(outcome) << detail;
    switch (outcome) {
    case KeychainOutcome::Unavailable:
        throw SecureStoreUnavailable();
    case KeychainOutcome::Denied:
        throw SecureStoreDenied();
    default:
        break;
    }
    switch (operation) {
    case Operation::Read:
        throw StateError(QStringLiteral("Le trousseau de clés n’a pas pu lire la clé de Toravel."));
    case Operation::Write:
        throw StateError(
            QStringLiteral("Le trousseau de clés n’a pas pu enregistrer la clé de Toravel."));
    case Operation::Remove:
        break;
    }
    throw StateError(QStringLiteral("Le trousseau de clés n’a pas pu effacer la clé de Toravel."));
}

void prepare(QKeychain::Job &job, const QString &name)
{
    job.setKey(name);
    // A secret that the store cannot take must never land in a settings file instead.
    job.setInsecureFallback(false);
    // The job deletes itself once finished, so a caller that gives up waiting never frees it
    // under the backend's feet.
    job.setAutoDelete(true);
}

// What a job left once finished, copied out before it deletes itself.
struct Finished {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

QCoro::Task<Finished> run(QKeychain::Job *job)
{
    QPointer<QKeychain::Job> alive(job);
    job->start();
    auto ended = qCoro(job, &QKeychain::Job::finished);
    co_await std::move(ended);
    Finished finished;
    if (!alive) {
        finished.errorString = QStringLiteral("job destroyed before it finished");
        co_return finished;
    }
    finished.error = job->error();
    finished.errorString = job->errorString();
    if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        finished.text = reading->textData();
    co_return finished;
}

} // namespace

KeychainOutcome keychainOutcome(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainOutcome::Done;
    case QKeychain::EntryNotFound:
        return KeychainOutcome::NoItem;
    case QKeychain::AccessDeniedByUser:
        return KeychainOutcome::Denied;
    // What the Linux backends call AccessDenied is a store they could not get into: a locked
    // collection (Secret Service) or a wallet that was not opened (KWallet).
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // The Secret Service backend reports a daemon that is absent from the bus, or a bus that
    // cannot be reached, as OtherError. Calling that a failure of the store rather than a
    // missing item keeps the key that may well be there.
    case QKeychain::OtherError:
        return KeychainOutcome::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
        return KeychainOutcome::Failed;
    }
    return KeychainOutcome::Failed;
}

QString KeychainSecureStore::defaultService()
{
    return QStringLiteral("Toravel");
}

KeychainSecureStore::KeychainSecureStore(QString service)
    : _service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString name)
{
    const QString service = _service;
    auto *job = new QKeychain::ReadPasswordJob(service);
    prepare(*job, name);
    QCoro::Task<Finished> running = run(job);
    const Finished finished = co_await std::move(running);
    const KeychainOutcome outcome = keychainOutcome(finished.error);
    if (outcome == KeychainOutcome::Done)
        co_return finished.text;
    if (outcome != KeychainOutcome::NoItem)
        fail(outcome, Operation::Read, finished.errorString);
    // A locked collection whose unlock prompt was dismissed answers "not found" through the
    // Secret Service backend. Taking that for a missing key would make the caller give up the
    // data the key protects, so ask the service whether a locked item holds that name.
    QCoro::Task<bool> searching = lockedItemExists(service, name);
    const bool locked = co_await std::move(searching);
    if (locked)
        throw SecureStoreUnavailable();
    co_return std::nullopt;
}

QCoro::Task<void> KeychainSecureStore::write(QString name, QString secret)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    prepare(*job, name);
    job->setTextData(secret);
    QCoro::Task<Finished> running = run(job);
    const Finished finished = co_await std::move(running);
    const KeychainOutcome outcome = keychainOutcome(finished.error);
    if (outcome != KeychainOutcome::Done)
        fail(outcome, Operation::Write, finished.errorString);
}

QCoro::Task<void> KeychainSecureStore::remove(QString name)
{
    const QString service = _service;
    auto *job = new QKeychain::DeletePasswordJob(service);
    prepare(*job, name);
    QCoro::Task<Finished> running = run(job);
    const Finished finished = co_await std::move(running);
    const KeychainOutcome outcome = keychainOutcome(finished.error);
    if (outcome != KeychainOutcome::Done && outcome != KeychainOutcome::NoItem)
        fail(outcome, Operation::Remove, finished.errorString);
    // The Secret Service backend reports success for an item it could not reach in a locked
    // collection; the key is then still there.
    QCoro::Task<bool> searching = lockedItemExists(service, name);
    const bool locked = co_await std::move(searching);
    if (locked)
        throw SecureStoreUnavailable();
}

QCoro::Task<bool> KeychainSecureStore::lockedItemExists(QString service, QString name)
{
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered)

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // Only a service that is already running matters: the backend started it if it could.
    search.setAutoStartService(false);
    // The attributes under which QtKeychain files an item: its key and its service.
    const Attributes attributes { { QStringLiteral("user"), name },
        { QStringLiteral("server"), service } };
    search << QVariant::fromValue(attributes);
    QDBusPendingCall pending = bus.asyncCall(search);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        co_return false;
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    co_return !locked.isEmpty();
}

} // namespace toravel
