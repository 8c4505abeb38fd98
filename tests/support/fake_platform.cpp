/*
 * Scripted, in-memory answers for the platform ports, so that a test decides what the desktop does
 * and reads back what it was asked. A test sets answers or failures, runs the application code,
 * then looks at the recorded calls. Call counters rise before a failure is thrown, so failed calls
 * count too. Scripted files, paths, folders and the launch response are handed out once through
 * std::exchange, while settings such as the outcome of an authentication stay until changed.
 * FakeNotifier can also hold schedule calls on its released signal until the test lets them go.
 */
#include "support/fake_platform.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace toravel::test {

// --- FakeSecureStore

void FakeSecureStore::failNext(Failure failure, int count, int after)
{
    _failure = failure;
    _failures = count;
    _untilFailure = after;
}

// Called by read, write and remove before they touch the items, so a failing call changes nothing.
// With failNext(Denied, 2, 1) the first call takes _untilFailure from 1 to 0 and works, the next
// two throw and bring _failures to 0, and the fourth works again.
void FakeSecureStore::maybeFail()
{
    if (_failures <= 0 || !_failure)
        return;
    if (_untilFailure > 0) {
        --_untilFailure;
        return;
    }
    --_failures;
    switch (*_failure) {
    case Failure::Unavailable:
        throw SecureStoreUnavailable();
    case Failure::Denied:
        throw SecureStoreDenied();
    case Failure::Other:
        break;
    }
    throw StateError(QStringLiteral("Le trousseau de clés a échoué."));
}

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString name)
{
    ++_reads;
    maybeFail();
    const auto found = _items.constFind(name);
    if (found == _items.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> FakeSecureStore::write(QString name, QString secret)
{
    ++_writes;
    maybeFail();
    _items.insert(name, secret);
    co_return;
}

QCoro::Task<void> FakeSecureStore::remove(QString name)
{
    ++_removes;
    maybeFail();
    _items.remove(name);
    co_return;
}

// --- FakeLocalAuth

QCoro::Task<bool> FakeLocalAuth::supported()
{
    ++_supportedCalls;
    co_return _supported;
}

QCoro::Task<AuthOutcome> FakeLocalAuth::authenticate(QString reason)
{
    _reasons.append(reason);
    if (_failure)
        std::rethrow_exception(_failure);
    co_return _outcome;
}

// --- FakeFilePicker

QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickFile(
    QStringList extensions, qint64 maxBytes)
{
    _extensions.append(extensions);
    _limits.append(maxBytes);
    std::optional<PickedFile> file = std::exchange(_nextFile, std::nullopt);
    if (file) {
        // The size is raised to at least the number of bytes, so a test can declare a large file
        // without filling it: a size of 5000 with no bytes and a limit of 1000 comes back as 5000
        // and empty.
        file->size = std::max<qint64>(file->size, file->bytes.size());
        if (file->size > maxBytes)
            file->bytes.clear();
    }
    co_return file;
}

QCoro::Task<std::optional<QString>> FakeFilePicker::saveFileName(QString proposedName)
{
    _proposedNames.append(proposedName);
    co_return std::exchange(_nextSavePath, std::nullopt);
}

// --- FakeFileDialogs

QCoro::Task<std::optional<QString>> FakeFileDialogs::chooseFolder(QString title)
{
    _titles.append(title);
    co_return std::exchange(_nextFolder, std::nullopt);
}

// --- FakeUrlOpener

QCoro::Task<bool> FakeUrlOpener::open(QUrl url)
{
    _requested.append(url);
    // An answer set for the scheme wins over the general one.
    const bool opened = _schemeAnswers.value(url.scheme(), _answer);
    if (opened && _onOpen)
        _onOpen(url);
    co_return opened;
}

// --- FakeNotifier

QCoro::Task<std::optional<NotificationResponse>> FakeNotifier::start()
{
    ++_starts;
    if (_startFailure)
        throw StateError(*_startFailure);
    co_return std::exchange(_launch, std::nullopt);
}

QCoro::Task<bool> FakeNotifier::allow()
{
    ++_allowCalls;
    if (_allowFailure)
        throw StateError(*_allowFailure);
    co_return _allowed;
}

QCoro::Task<QList<qint32>> FakeNotifier::pending()
{
    ++_pendingCalls;
    QList<qint32> ids;
    for (const ScheduledNotification &notification : std::as_const(_scheduled))
        ids.append(notification.id);
    co_return ids;
}

QCoro::Task<void> FakeNotifier::cancel(qint32 id)
{
    _cancelled.append(id);
    _scheduled.removeIf([id](const ScheduledNotification &n) { return n.id == id; });
    co_return;
}

QCoro::Task<void> FakeNotifier::schedule(ScheduledNotification notification)
{
    if (_holding) {
        auto released = qCoro(this, &FakeNotifier::released);
        co_await std::move(released);
    }
    if (_refused.contains(notification.id))
        throw StateError(QStringLiteral("La notification a été refusée."));
    // A moment equal to now is refused too. The check comes before the removal, so a refused
    // notification leaves an earlier one with the same id in place.
    if (_now && notification.moment <= *_now)
        throw StateError(QStringLiteral("Le moment de la notification est déjà passé."));
    // Scheduling an id again replaces the notification, as the desktop does.
    const qint32 id = notification.id;
    _scheduled.removeIf([id](const ScheduledNotification &n) { return n.id == id; });
    _scheduled.append(std::move(notification));
    co_return;
}

void FakeNotifier::release()
{
    // Cleared before the signal, so schedule calls made by resumed code do not wait again.
    _holding = false;
    Q_EMIT released();
}

void FakeNotifier::respond(const QString &payload, std::optional<QString> action)
{
    Q_EMIT responded(NotificationResponse { payload, std::move(action) });
}

} // namespace toravel::test
