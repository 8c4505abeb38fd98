#pragma once

#include "support/window_manager/hand.h"
#include "support/window_manager/x_server.h"
#include "support/workspace_fixture.h"

#include <QDialog>
#include <QScreen>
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

    // The dialog windows shown now (named `name`, when given).
    static QList<QDialog *> dialogsShown(const QString &name = {})
    {
        QList<QDialog *> shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            if (dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
                shown.append(dialog);
        }
        return shown;
    }

    // The dialog window shown (named `name`, when given), once the window manager has mapped
    // it; null when none shows.
    static QDialog *shownDialog(const QString &name = {})
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            for (QDialog *dialog : dialogsShown(name)) {
                if (dialog->windowHandle() && dialog->windowHandle()->isExposed())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    // The program knows where the dialog stands: drop-downs and further dialogs open there.
    void expectKnownPlace(QDialog &dialog)
    {
        EXPECT_TRUE(waitUntil([&] {
            return server->placeOf(dialog).topLeft() == dialog.geometry().topLeft();
        })) << "the program believes the dialog at "
            << x11::placeText(dialog.geometry()) << ", the screen shows it at "
            << x11::placeText(server->placeOf(dialog));
    }

    // A window of the program's own drawing over the main window, on its screen.
    void expectOwnWindowOverTheMain(QDialog &dialog)
    {
        expectKnownPlace(dialog);
        const QRect place = server->placeOf(dialog);
        EXPECT_EQ(x11::placeText(server->framedPlaceOf(dialog)), x11::placeText(place))
            << "the window manager framed the dialog";
        EXPECT_EQ(server->transientFor(dialog), std::uint32_t(window->winId()));
        EXPECT_TRUE(window->screen()->geometry().contains(place))
            << x11::placeText(place) << " leaves the main window's screen";
    }

    // One connection for the whole run: the server's answers are the same for every test.
    static inline x11::Server *server = nullptr;
    x11::Hand hand { *server };
};

} // namespace toravel::test
