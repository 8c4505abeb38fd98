#pragma once

#include "platform/plugin_registry.h"

#include <QMainWindow>

#include <functional>

namespace toravel {

// The one window of the application. It holds no logic: it registers the plug-ins, hands
// itself to the library's entry function and keeps its frame while the view is installed.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Registration = std::function<void(PluginRegistry &)>;
    using Entry = std::function<void(PluginRegistry &, QMainWindow &)>;

    // The defaults register the Linux plug-ins and run the library's entry function.
    explicit MainWindow(
        Registration registration = {}, Entry entry = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    const PluginRegistry &plugins() const { return _plugins; }

    // Brings the window to the front, e.g. when the application is launched a second time.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Files and invitation links dropped on the window go to the inbox, as if handed over
    // by a launch.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void restoreFrame();

    PluginRegistry _plugins;
};

} // namespace toravel
