#include "main.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>
#include <QWidget>

namespace toravel {

bool loadQtTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    const bool loaded = translator->load(QLocale(QLocale::French, QLocale::France),
                                         QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}

void start(PluginRegistry &plugins, QMainWindow &window)
{
    Q_UNUSED(plugins);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (auto *application = QCoreApplication::instance())
        loadQtTranslations(*application);
    // Until the root view exists the window holds an empty view.
    auto *root = new QWidget(&window);
    root->setObjectName(QStringLiteral("rootView"));
    window.setCentralWidget(root);
}

} // namespace toravel
