#pragma once

// In-memory stand-ins for the platform ports. Each keeps the port's contract (what it
// yields, when it throws) and records what it was asked, so a test can script the desktop
// and then check what the application did with it. There is no fake cipher: tests use the
// real one.

#include "platform/file_dialogs.h"
#include "platform/file_picker.h"
#include "platform/google_sign_in.h"
#include "platform/local_auth.h"
#include "platform/notifier.h"
#include "platform/secure_store.h"
#include "platform/url_opener.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace toravel::test {

class FakeSecureStore final : public SecureStore {
public:
    enum class Failure {
        Unavailable, // SecureStoreUnavailable
        Denied, // SecureStoreDenied
        Other, // a plain StateError
    };

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

    // After `after` calls that work, the next `count` calls (of any kind) fail this way and
    // change nothing; then the store works again.
    void failNext(Failure failure, int count = 1, int after = 0);

    // The stored items, to seed or to inspect.
    QMap<QString, QString> &items() { return _items; }
    const QMap<QString, QString> &items() const { return _items; }

    int reads() const { return _reads; }
    int writes() const { return _writes; }
    int removes() const { return _removes; }
    // Every call, whether it failed or not.
    int calls() const { return _reads + _writes + _removes; }

private:
    void maybeFail();

    QMap<QString, QString> _items;
    std::optional<Failure> _failure;
    int _failures = 0;
    int _untilFailure = 0;
    int _reads = 0;
    int _writes = 0;
    int _removes = 0;
};

class FakeLocalAuth final : public LocalAuth {
public:
    QCoro::Task<bool> supported() override;
    QCoro::Task<AuthOutcome> authenticate(QString reason) override;

    void setSupported(bool supported) { _supported = supported; }
    // What every authentication answers (Succeeded at first).
    void setOutcome(AuthOutcome outcome) { _outcome = outcome; }
    // authenticate throws this instead: a failure that does not come from local
    // authentication itself.
    void failWith(std::exception_ptr failure) { _failure = std::move(failure); }

    int supportedCalls() const { return _supportedCalls; }
    int authenticateCalls() const { return _reasons.size(); }
    // The reasons shown, one per authentication.
    const QStringList &reasons() const { return _reasons; }

private:
    bool _supported = true;
    AuthOutcome _outcome = AuthOutcome::Succeeded;
    std::exception_ptr _failure;
    int _supportedCalls = 0;
    QStringList _reasons;
};

class FakeFilePicker final : public FilePicker {
public:
    // The next pickFile yields this file (absent: the user cancels), read as the real picker
    // reads it: a file larger than the limit comes with its size and no bytes. Without a
    // scripted file, pickFile is cancelled.
    void setNextFile(std::optional<PickedFile> file) { _nextFile = std::move(file); }
    // The next saveFileName yields this path (absent: cancelled). Without one, cancelled.
    void setNextSavePath(std::optional<QString> path) { _nextSavePath = std::move(path); }

    QCoro::Task<std::optional<PickedFile>> pickFile(
        QStringList extensions, qint64 maxBytes) override;
    QCoro::Task<std::optional<QString>> saveFileName(QString proposedName) override;

    // What each dialog was opened with.
    const QList<QStringList> &pickedExtensions() const { return _extensions; }
    const QList<qint64> &pickedLimits() const { return _limits; }
    const QStringList &proposedNames() const { return _proposedNames; }

private:
    std::optional<PickedFile> _nextFile;
    std::optional<QString> _nextSavePath;
    QList<QStringList> _extensions;
    QList<qint64> _limits;
    QStringList _proposedNames;
};

class FakeFileDialogs final : public FileDialogs {
public:
    // The next chooseFolder yields this folder (absent: cancelled). Without one, cancelled.
    void setNextFolder(std::optional<QString> folder) { _nextFolder = std::move(folder); }

    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;

    const QStringList &titles() const { return _titles; }

private:
    std::optional<QString> _nextFolder;
    QStringList _titles;
};

class FakeUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl url) override;

    // The answer for every scheme (true at first), and for one scheme ("tel") apart.
    void setAnswer(bool opened) { _answer = opened; }
    void setAnswer(const QString &scheme, bool opened) { _schemeAnswers.insert(scheme, opened); }

    // Every address the application asked to open, opened or not.
    const QList<QUrl> &requested() const { return _requested; }

    // Plays what the opened application does next (a browser loading the page), called for
    // each address that opens, before open yields.
    void setOnOpen(std::function<void(const QUrl &)> onOpen) { _onOpen = std::move(onOpen); }

private:
    std::function<void(const QUrl &)> _onOpen;
    bool _answer = true;
    QHash<QString, bool> _schemeAnswers;
    QList<QUrl> _requested;
};

class FakeGoogleSignIn final : public GoogleSignIn {
public:
    bool available() const override { return _available; }
    void setAvailable(bool available) { _available = available; }

private:
    bool _available = false;
};

class FakeNotifier final : public Notifier {
    Q_OBJECT
public:
    using Notifier::Notifier;

    QCoro::Task<std::optional<NotificationResponse>> start() override;
    QCoro::Task<bool> allow() override;
    QCoro::Task<QList<qint32>> pending() override;
    QCoro::Task<void> cancel(qint32 id) override;
    QCoro::Task<void> schedule(ScheduledNotification notification) override;

    // The answer that launched the application, handed out by the next start.
    void setLaunchResponse(std::optional<NotificationResponse> response)
    {
        _launch = std::move(response);
    }
    // start throws a StateError with this text, as a missing notification service does.
    void setStartFailure(std::optional<QString> message) { _startFailure = std::move(message); }
    void setAllowed(bool allowed) { _allowed = allowed; }
    // allow throws a StateError with this text, as when the permission request gets no answer.
    void setAllowFailure(std::optional<QString> message) { _allowFailure = std::move(message); }
    // schedule refuses this id with a StateError, as the desktop may refuse one notification.
    void refuse(qint32 id) { _refused.insert(id); }
    // From now on schedule waits until release() before it does anything, so a test can act
    // while a plan is half done.
    void hold() { _holding = true; }
    void release();
    // The present moment: schedule then refuses a moment not after it. Unset, every moment
    // is accepted.
    void setNow(std::optional<QDateTime> now) { _now = std::move(now); }

    // The user answers a notification: emits responded.
    void respond(const QString &payload, std::optional<QString> action = std::nullopt);

    // Scheduled and neither cancelled nor replaced, in the order they were scheduled.
    const QList<ScheduledNotification> &scheduled() const { return _scheduled; }
    const QList<qint32> &cancelled() const { return _cancelled; }
    int starts() const { return _starts; }
    int allowCalls() const { return _allowCalls; }
    // Every replacement of the planned notifications starts by asking what is pending.
    int pendingCalls() const { return _pendingCalls; }

private:
    std::optional<NotificationResponse> _launch;
    std::optional<QString> _startFailure;
    std::optional<QString> _allowFailure;
    QSet<qint32> _refused;
    bool _holding = false;
    std::optional<QDateTime> _now;
    bool _allowed = true;
    QList<ScheduledNotification> _scheduled;
    QList<qint32> _cancelled;
    int _starts = 0;
    int _allowCalls = 0;
    int _pendingCalls = 0;

Q_SIGNALS:
    void released();
};

} // namespace toravel::test
