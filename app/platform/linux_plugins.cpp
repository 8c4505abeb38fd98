/*
 * Fills a registry with one new Unavailable object for each of eight ports, from the cipher to the
 * URL opener; this function puts neither OpenSslCipher nor PolkitLocalAuth into it.
 */
#include "platform/plugin_registry.h"
#include "platform/unavailable.h"

namespace toravel {

void registerLinuxPlugins(PluginRegistry &registry)
{
    registry.registerCipher(std::make_shared<UnavailableCipher>());
    registry.registerFilePicker(std::make_shared<UnavailableFilePicker>());
    registry.registerFileDialogs(std::make_shared<UnavailableFileDialogs>());
    registry.registerNotifier(std::make_shared<UnavailableNotifier>());
    registry.registerSecureStore(std::make_shared<UnavailableSecureStore>());
    registry.registerGoogleSignIn(std::make_shared<UnavailableGoogleSignIn>());
    registry.registerLocalAuth(std::make_shared<UnavailableLocalAuth>());
    registry.registerUrlOpener(std::make_shared<UnavailableUrlOpener>());
}

} // namespace toravel
