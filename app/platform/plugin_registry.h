#pragma once

#include "platform/cipher.h"
#include "platform/file_dialogs.h"
#include "platform/file_picker.h"
#include "platform/google_sign_in.h"
#include "platform/local_auth.h"
#include "platform/notifier.h"
#include "platform/secure_store.h"
#include "platform/url_opener.h"

#include <QStringList>

#include <memory>

namespace toravel {

// The native plug-ins the host hands to the application library. The host registers all
// eight, in a fixed order, before the library's entry function runs; the library asks for
// the one it needs. A plug-in that was never registered is a programming error.
class PluginRegistry {
public:
    PluginRegistry() = default;
    Q_DISABLE_COPY_MOVE(PluginRegistry)

    void registerCipher(std::shared_ptr<Cipher> plugin);
    void registerFilePicker(std::shared_ptr<FilePicker> plugin);
    void registerFileDialogs(std::shared_ptr<FileDialogs> plugin);
    void registerNotifier(std::shared_ptr<Notifier> plugin);
    void registerSecureStore(std::shared_ptr<SecureStore> plugin);
    void registerGoogleSignIn(std::shared_ptr<GoogleSignIn> plugin);
    void registerLocalAuth(std::shared_ptr<LocalAuth> plugin);
    void registerUrlOpener(std::shared_ptr<UrlOpener> plugin);

    std::shared_ptr<Cipher> cipher() const;
    std::shared_ptr<FilePicker> filePicker() const;
    std::shared_ptr<FileDialogs> fileDialogs() const;
    std::shared_ptr<Notifier> notifier() const;
    std::shared_ptr<SecureStore> secureStore() const;
    std::shared_ptr<GoogleSignIn> googleSignIn() const;
    std::shared_ptr<LocalAuth> localAuth() const;
    std::shared_ptr<UrlOpener> urlOpener() const;

    // Names of the plug-ins in the order they were registered.
    QStringList registered() const { return _registered; }

private:
    template <class Port>
    void store(std::shared_ptr<Port> &slot, std::shared_ptr<Port> plugin, const char *name);

    std::shared_ptr<Cipher> _cipher;
    std::shared_ptr<FilePicker> _filePicker;
    std::shared_ptr<FileDialogs> _fileDialogs;
    std::shared_ptr<Notifier> _notifier;
    std::shared_ptr<SecureStore> _secureStore;
    std::shared_ptr<GoogleSignIn> _googleSignIn;
    std::shared_ptr<LocalAuth> _localAuth;
    std::shared_ptr<UrlOpener> _urlOpener;
    QStringList _registered;
};

} // namespace toravel
