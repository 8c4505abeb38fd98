#pragma once

#include "platform/plugin_registry.h"

namespace toravel {

// Registers the Linux adapters of all eight plug-ins in the host's order. The file dialogs
// are widgets, so their adapters live here rather than in the platform layer.
void registerLinuxPlugins(PluginRegistry &registry);

} // namespace toravel
