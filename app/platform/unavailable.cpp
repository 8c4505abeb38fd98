/*
 * Answers plug-in calls without reaching any desktop facility, in one of two ways. The cipher, the
 * key store, and the notifier's start and schedule throw a StateError; the remaining calls finish
 * at once with an empty or false result, or with none. No call reads or keeps state, so they may
 * come in any order.
 */
#include "platform/unavailable.h"

namespace toravel {

namespace {
// Being noreturn, it lets the cipher methods end without a return value. They are plain functions,
// so the exception leaves the call itself.
[[noreturn]] void noCipher()
{
    throw StateError(QStringLiteral("Le chiffrement n’est pas disponible sur cet appareil."));
}
} // namespace

QByteArray UnavailableCipher::seal(
    QByteArrayView, QByteArrayView, QByteArrayView, QByteArrayView) const
{
    noCipher();
}
QByteArray UnavailableCipher::open(
    QByteArrayView, QByteArrayView, QByteArrayView, QByteArrayView) const
{
    noCipher();
}
QByteArray UnavailableCipher::randomBytes(qsizetype) const
{
    noCipher();
}

QCoro::Task<std::optional<PickedFile>> UnavailableFilePicker::pickFile(QStringList, qint64)
{
    co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> UnavailableFilePicker::saveFileName(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UnavailableFileDialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<NotificationResponse>> UnavailableNotifier::start()
{
    throw StateError(QStringLiteral("Les notifications ne sont pas disponibles sur cet appareil."));
    // Not reached, but a co_return makes this function a coroutine: the exception then travels in
    // the task and is rethrown where it is awaited.
    co_return std::nullopt;
}
QCoro::Task<bool> UnavailableNotifier::allow()
{
    co_return false;
}
QCoro::Task<QList<qint32>> UnavailableNotifier::pending()
{
    // Since schedule fails, nothing can be pending and cancel has nothing to undo.
    co_return {};
}
QCoro::Task<void> UnavailableNotifier::cancel(qint32)
{
    co_return;
}
QCoro::Task<void> UnavailableNotifier::schedule(ScheduledNotification)
{
    throw StateError(QStringLiteral("Les notifications ne sont pas disponibles sur cet appareil."));
    co_return;
}

QCoro::Task<std::optional<QString>> UnavailableSecureStore::read(QString)
{
    // An empty result would mean that no item of that name exists, and the key would pass for
    // lost.
    throw SecureStoreUnavailable();
    co_return std::nullopt;
}
QCoro::Task<void> UnavailableSecureStore::write(QString, QString)
{
    throw SecureStoreUnavailable();
    co_return;
}
QCoro::Task<void> UnavailableSecureStore::remove(QString)
{
    throw SecureStoreUnavailable();
    co_return;
}

QCoro::Task<bool> UnavailableLocalAuth::supported()
{
    co_return false;
}
QCoro::Task<AuthOutcome> UnavailableLocalAuth::authenticate(QString)
{
    co_return AuthOutcome::NoPasswordSet;
}

QCoro::Task<bool> UnavailableUrlOpener::open(QUrl)
{
    co_return false;
}

} // namespace toravel
