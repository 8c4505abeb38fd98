/*
 * Takes the linked-calendar bar of the agenda page through its states: absent, then telling the
 * last synchronisation, then waiting on a request, then showing the server's error. SetUp prepares
 * the controller and its household before the workspace is built on top of them, with a clock
 * fixed at 9:00 on 10 July 2025 so that "today" in the sentence never moves. Each step changes the
 * fake server, goes through the controller or the button, lets events run, and then reads widgets
 * found by object name.
 */
#include "data/controller_fixture.h"
#include "design.h"
#include "platform/plugin_registry.h"
#include "support/fake_server.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "ui/agenda/agenda_tab.h"
#include "ui/scope.h"
#include "ui/shell/navigator.h"
#include "ui/shell/workspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

// The agenda of a signed-in account whose household has linked its Google calendar.
class AgendaGoogleTest : public test::ControllerTest {
protected:
    void SetUp() override
    {
        test::ControllerTest::SetUp();
        build(true);
        put(record("h1", "household", { { "title", "Maison Martin" } }, "u1", "household", ""));
        members({ { "h1", "u1", "admin" } });
        read();
        scope = new Scope(&window);
        scope->setPlugins(&plugins);
        Workspace::Fields fields;
        fields.controller = controller.get();
        fields.now = [] { return QDateTime(QDate(2025, 7, 10), QTime(9, 0)); };
        workspace = new Workspace(std::move(fields), &window);
        window.resize(1280, 800);
        workspace->resize(1280, 800);
        window.show();
        // The agenda must be on index 1: agenda() casts the root of navigator 1.
        workspace->select(1);
        settle();
    }

    // The workspace was given the controller as a raw pointer, so it goes before the shutdown.
    // Deleting it here also takes it off the window's children, so the window does not delete it a
    // second time.
    void TearDown() override
    {
        delete workspace;
        await(controller->shutdown().result());
    }

    // Handling one event can post others, such as a layout after a rebuild, hence several rounds.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    AgendaTab *agenda() const { return qobject_cast<AgendaTab *>(workspace->navigator(1)->root()); }

    // A missing label reads as an empty text, so a comparison fails instead of crashing.
    QString barText() const
    {
        auto *label = agenda()->findChild<QLabel *>(u"googleText"_s);
        return label ? label->text() : QString();
    }

    // Members are destroyed in reverse order: the window goes first, while the plugins whose
    // address the scope received still exist.
    PluginRegistry plugins;
    QWidget window;
    Scope *scope = nullptr;
    Workspace *workspace = nullptr;
};

TEST_F(AgendaGoogleTest, TellsTheLastSynchronisationOrTheErrorAndSynchronisesOnRequest)
{
    EXPECT_FALSE(agenda()->findChild<QWidget *>(u"googleBar"_s)) << "nothing linked";

    server->linkGoogle("u1", { "ana@example.com", true, "h1", "2025-07-10T06:00:00.000Z", {} });
    // The link is set on the server alone, and this request brings it to the controller. The stamp
    // of 06:00 UTC is expected as 08:00, which holds where local summer time is two hours ahead.
    await(controller->googleStatus());
    settle();
    EXPECT_EQ(barText(), u"Google Agenda synchronisé aujourd’hui à 08:00."_s);
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"googleText"_s)->property("textStyle"), u"muted"_s);

    // The server could not read the calendar: its sentence stands in the bar, in red.
    server->setGoogleSyncError("Le calendrier Google n’a pas pu être lu.");
    // The server holds its answer long enough for the page to show the wait.
    server->delayNext("google/sync", std::chrono::milliseconds(1000));
    person::click(agenda()->findChild<QPushButton *>(u"googleSync"_s));
    // While the server works, the button waits and cannot be pressed again.
    ASSERT_TRUE(waitUntil(
        [&] { return agenda()->findChild<QProgressBar *>(u"googleSyncing"_s) != nullptr; }));
    EXPECT_TRUE(controller->googleSyncing());
    EXPECT_FALSE(agenda()->findChild<QPushButton *>(u"googleSync"_s)->isEnabled());
    // The flag can fall before the page has caught up, so events run once more before the text is
    // read.
    ASSERT_TRUE(waitUntil([&] { return !controller->googleSyncing(); }));
    settle();
    EXPECT_EQ(barText(), u"Le calendrier Google n’a pas pu être lu."_s);
    EXPECT_EQ(agenda()->findChild<QLabel *>(u"googleText"_s)->property("textStyle"), u"danger"_s);
    EXPECT_TRUE(agenda()->findChild<QPushButton *>(u"googleSync"_s)->isEnabled());
    EXPECT_FALSE(agenda()->findChild<QProgressBar *>(u"googleSyncing"_s));

    // The pictures show the bar in its error state. They are saved, not compared: a step fails
    // only if the file cannot be written.
    for (const bool dark : { false, true }) {
        applyTheme(*qApp, dark);
        settle();
        const QString file
            = QDir(test::screenshotFolder())
                  .filePath(u"agenda-google-%1-1280x800.png"_s.arg(dark ? u"dark"_s : u"light"_s));
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
    // The theme belongs to the application, which outlives this test, so the light one is put back
    // for those that follow.
    applyTheme(*qApp, false);
}

} // namespace
} // namespace toravel
