#pragma once

#include "support/window_manager/hand.h"
#include "support/window_manager/x_server.h"
#include "support/workspace_fixture.h"

#include <QTest>

#include <chrono>
#include <memory>

namespace toravel::test {

// The workspace's window on a display that a real window manager manages: framed, placed and
// brought to the front by the manager, clicked with the real pointer.
class ManagedWorkspaceTest : public WorkspaceTest {
protected:
    using WorkspaceTest::WorkspaceTest;

    static void SetUpTestSuite()
    {
        if (!server)
            server = new x11::Server;
        ASSERT_TRUE(server->waitForWindowManager(std::chrono::seconds(30)))
            << "no window manager runs on the display";
    }

    void SetUp() override
    {
        WorkspaceTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
        settle();
    }

    // One connection for the whole run: the server's answers are the same for every test.
    static inline x11::Server *server = nullptr;
    x11::Hand hand { *server };
};

} // namespace toravel::test
