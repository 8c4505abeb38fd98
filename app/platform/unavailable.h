/*
 * Gives each of the eight interfaces the registry takes a replacement that needs nothing from the
 * desktop. Registering one fills its slot, so the library can ask for the plug-in as usual and
 * learns of the absence from the answer to its call. The registry's header brings in all eight
 * interfaces.
 */
#pragma once

#include "platform/plugin_registry.h"

namespace toravel {

// Stand-ins for a facility this desktop lacks. Each behaves as the absence the application
// already handles: nothing to pick, no notification service, no key store, no local
// authentication, nothing to open URLs.

class UnavailableCipher final : public Cipher {
public:
    // All three throw, so no caller can take unsealed data or an empty buffer for a result.
    QByteArray seal(QByteArrayView, QByteArrayView, QByteArrayView, QByteArrayView) const override;
    QByteArray open(QByteArrayView, QByteArrayView, QByteArrayView, QByteArrayView) const override;
    QByteArray randomBytes(qsizetype) const override;
};

class UnavailableFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList, qint64) override;
    QCoro::Task<std::optional<QString>> saveFileName(QString) override;
};

class UnavailableFileDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override;
};

class UnavailableNotifier final : public Notifier {
    Q_OBJECT
public:
    using Notifier::Notifier;
    // start and schedule fail through their task, while allow, pending and cancel complete
    // normally.
    QCoro::Task<std::optional<NotificationResponse>> start() override;
    QCoro::Task<bool> allow() override;
    QCoro::Task<QList<qint32>> pending() override;
    QCoro::Task<void> cancel(qint32) override;
    QCoro::Task<void> schedule(ScheduledNotification) override;
};

class UnavailableSecureStore final : public SecureStore {
public:
    // Throws SecureStoreUnavailable, as write and remove do, rather than answering that the item
    // is absent.
    QCoro::Task<std::optional<QString>> read(QString) override;
    QCoro::Task<void> write(QString, QString) override;
    QCoro::Task<void> remove(QString) override;
};

class UnavailableGoogleSignIn final : public GoogleSignIn {
public:
    // Just this answer is overridden; the rest stays as GoogleSignIn defines it.
    bool available() const override { return false; }
};

class UnavailableLocalAuth final : public LocalAuth {
public:
    QCoro::Task<bool> supported() override;
    QCoro::Task<AuthOutcome> authenticate(QString) override;
};

class UnavailableUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(QUrl) override;
};

} // namespace toravel
