/*
 * Keeps one shared implementation per platform port, handed in by the register methods and given
 * out by the getters. Both sides go through a template: one fills a slot and records its name, the
 * other refuses an empty slot. A port must therefore be registered before its getter is called.
 */
#include "platform/plugin_registry.h"

#include <stdexcept>

namespace toravel {

// Takes the slot by reference so that the member itself changes. Registering a port twice replaces
// the first plug-in but appends its name again.
template <class Port>
void PluginRegistry::store(
    std::shared_ptr<Port> &slot, std::shared_ptr<Port> plugin, const char *name)
{
    // Checked before anything changes: a null plug-in leaves the earlier one and the recorded
    // names as they were.
    if (!plugin)
        throw std::invalid_argument(std::string("null plug-in: ") + name);
    slot = std::move(plugin);
    _registered.append(QString::fromLatin1(name));
}

namespace {
template <class Port>
std::shared_ptr<Port> required(const std::shared_ptr<Port> &slot, const char *name)
{
    // An empty slot throws here, so callers of the getters need no null check.
    if (!slot)
        throw std::logic_error(std::string("plug-in not registered: ") + name);
    // The copy shares ownership: a caller's plug-in outlives its replacement in the slot.
    return slot;
}
} // namespace

void PluginRegistry::registerCipher(std::shared_ptr<Cipher> p)
{
    store(_cipher, std::move(p), "cipher");
}
void PluginRegistry::registerFilePicker(std::shared_ptr<FilePicker> p)
{
    store(_filePicker, std::move(p), "file picker");
}
void PluginRegistry::registerFileDialogs(std::shared_ptr<FileDialogs> p)
{
    store(_fileDialogs, std::move(p), "file dialogs");
}
void PluginRegistry::registerNotifier(std::shared_ptr<Notifier> p)
{
    store(_notifier, std::move(p), "local notifications");
}
void PluginRegistry::registerSecureStore(std::shared_ptr<SecureStore> p)
{
    store(_secureStore, std::move(p), "secure storage");
}
void PluginRegistry::registerGoogleSignIn(std::shared_ptr<GoogleSignIn> p)
{
    store(_googleSignIn, std::move(p), "Google sign-in");
}
void PluginRegistry::registerLocalAuth(std::shared_ptr<LocalAuth> p)
{
    store(_localAuth, std::move(p), "local authentication");
}
void PluginRegistry::registerUrlOpener(std::shared_ptr<UrlOpener> p)
{
    store(_urlOpener, std::move(p), "URL opening");
}

// The getters repeat the names used at registration, so an error matches what was recorded.
std::shared_ptr<Cipher> PluginRegistry::cipher() const
{
    return required(_cipher, "cipher");
}
std::shared_ptr<FilePicker> PluginRegistry::filePicker() const
{
    return required(_filePicker, "file picker");
}
std::shared_ptr<FileDialogs> PluginRegistry::fileDialogs() const
{
    return required(_fileDialogs, "file dialogs");
}
std::shared_ptr<Notifier> PluginRegistry::notifier() const
{
    return required(_notifier, "local notifications");
}
std::shared_ptr<SecureStore> PluginRegistry::secureStore() const
{
    return required(_secureStore, "secure storage");
}
std::shared_ptr<GoogleSignIn> PluginRegistry::googleSignIn() const
{
    return required(_googleSignIn, "Google sign-in");
}
std::shared_ptr<LocalAuth> PluginRegistry::localAuth() const
{
    return required(_localAuth, "local authentication");
}
std::shared_ptr<UrlOpener> PluginRegistry::urlOpener() const
{
    return required(_urlOpener, "URL opening");
}

} // namespace toravel
