#pragma once

#include "platform/plugin_registry.h"

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QCoreApplication;
class QMainWindow;
QT_END_NAMESPACE

namespace toravel {

// The library's one entry function: the host calls it once, with every plug-in registered,
// and the library installs its view as the window's central widget.
Q_DECL_EXPORT void start(PluginRegistry &plugins, QMainWindow &window);

// Loads Qt's own French translations (standard buttons read "Annuler"). True when found.
Q_DECL_EXPORT bool loadQtTranslations(QCoreApplication &application);

} // namespace toravel
