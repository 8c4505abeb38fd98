#include "linux_plugins.h"

#include "file_dialogs_qt.h"
#include "file_picker_qt.h"
#include "platform/cipher_openssl.h"
#include "platform/local_auth_polkit.h"
#include "platform/notifier_dbus.h"
#include "platform/secure_store_keychain.h"
#include "platform/unavailable.h"
#include "platform/url_opener_desktop.h"

#include <QStandardPaths>

namespace toravel {

void registerLinuxPlugins(PluginRegistry &registry)
{
    registry.registerCipher(std::make_shared<OpenSslCipher>());
    registry.registerFilePicker(std::make_shared<QtFilePicker>());
    registry.registerFileDialogs(std::make_shared<QtFileDialogs>());
    // The schedule of future notifications lives beside the device settings.
    registry.registerNotifier(std::make_shared<DbusNotifier>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    registry.registerSecureStore(std::make_shared<KeychainSecureStore>());
    // Sign-in runs in the browser; the native one is registered only to keep the set whole.
    registry.registerGoogleSignIn(std::make_shared<UnavailableGoogleSignIn>());
    registry.registerLocalAuth(std::make_shared<PolkitLocalAuth>());
    registry.registerUrlOpener(std::make_shared<DesktopUrlOpener>());
}

} // namespace toravel
