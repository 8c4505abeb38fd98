#pragma once

// An open account as the user sees it: its workspace in a window of 1280 × 800, offscreen,
// painted into the window's backing store as a screen would show it.

#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "ui/scope.h"
#include "ui/shell/workspace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace toravel::bench {

// The events waiting delivered (the layouts, the refreshes asked for), then the window painted
// whole into its backing store. What a page builds on the turns after is not waited for.
inline void paintNow(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    window.repaint();
}

class WorkspaceWindow {
public:
    // Shown at once, unpainted; `now` is the wall clock when empty.
    explicit WorkspaceWindow(OrvoController &controller, std::function<QDateTime()> now = {})
        : _window(std::make_unique<QWidget>())
    {
        (new Scope(_window.get()))->setPlugins(&_plugins);
        Workspace::Fields fields;
        fields.controller = &controller;
        fields.now = std::move(now);
        _workspace = new Workspace(std::move(fields), _window.get());
        _window->resize(1280, 800);
        _workspace->resize(1280, 800);
        _window->show();
    }

    ~WorkspaceWindow()
    {
        delete _workspace;
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WorkspaceWindow(const WorkspaceWindow &) = delete;
    WorkspaceWindow &operator=(const WorkspaceWindow &) = delete;

    Workspace &workspace() const { return *_workspace; }

    void paint() { paintNow(*_window); }

    // A few turns of the event loop, and the pages dropped meanwhile deleted.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    PluginRegistry _plugins;
    std::unique_ptr<QWidget> _window;
    Workspace *_workspace = nullptr;
};

} // namespace toravel::bench
