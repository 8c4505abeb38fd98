// Dialogs and panels as a window manager shows them: windows of the program's own drawing
// (no frame, title or buttons of the manager's), over the main window and where the program
// put them, answering the real pointer as a person uses it.

#include "support/window_manager/managed_workspace.h"

#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/shell/workspace.h"

#include <QDialog>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;
using test::x11::placeText;

// A window of the program's, as it opens: the widgets a person aims at in it.
struct OpenedWindow {
    QPointer<QDialog> dialog;
    QWidget *header = nullptr;
    QWidget *close = nullptr;
};

class DialogWindows : public test::ManagedWorkspaceTest {
protected:
    DialogWindows()
        : ManagedWorkspaceTest(QDateTime(QDate(2026, 3, 12), QTime(9, 30)))
    {
    }

    // "Ajouter" on the Accueil, clicked with the pointer: the chooser of what to add.
    OpenedWindow openChooser()
    {
        workspace->select(0);
        settle();
        auto *add = workspace->currentNavigator()->top()->findChild<ExtendedFab *>();
        hand.clickOn(add);
        QDialog *panel = shownDialog(u"quickAddPanel"_s);
        if (!panel)
            return {};
        return { panel, panel->findChild<QWidget *>(u"panelTitle"_s),
            panel->findChild<QWidget *>(u"panelClose"_s) };
    }

    // A new reminder's form, a dialog on a wide window.
    OpenedWindow openForm()
    {
        components::launch(workspace, [this]() -> QCoro::Task<> {
            auto opening = workspace->openForm(workspace, FormRequest { .kind = u"task"_s });
            co_await opening;
        });
        QDialog *dialog = shownDialog(u"entityFormDialog"_s);
        if (!dialog)
            return {};
        return { dialog, dialog->findChild<QWidget *>(u"formTitle"_s),
            dialog->findChild<QWidget *>(u"formClose"_s) };
    }

    // The dialog stands where the program put it: centred on the window.
    void expectPlacedByTheProgram(QDialog &dialog)
    {
        expectKnownPlace(dialog);
        const QRect place = server->placeOf(dialog);
        const QPoint offCentre = place.center() - server->placeOf(*window).center();
        EXPECT_LE(std::abs(offCentre.x()), 48)
            << placeText(place) << " is not centred on the window";
        EXPECT_LE(std::abs(offCentre.y()), 48)
            << placeText(place) << " is not centred on the window";
    }

    // What a window opener gives, named for the failures.
    struct Opener {
        const char *what;
        OpenedWindow (DialogWindows::*open)();
    };
    static constexpr Opener openers[]
        = { { "panel", &DialogWindows::openChooser }, { "dialog", &DialogWindows::openForm } };
};

TEST_F(DialogWindows, OpenOverTheMainWindowWithTheirOwnFrameAndCloseFromTheirOwnButton)
{
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.what);
        const OpenedWindow opened = (this->*opener.open)();
        ASSERT_TRUE(opened.dialog) << "it did not open";
        expectOwnWindowOverTheMain(*opened.dialog);
        expectPlacedByTheProgram(*opened.dialog);
        hand.clickOn(opened.close);
        EXPECT_TRUE(waitUntil([&] { return !opened.dialog || !opened.dialog->isVisible(); }));
    }
}

// A click on the header, quick or with the hand slipping a little, and the pointer going on
// elsewhere: the window stays where it is (or follows the slip), takes the next click, and
// nothing holds the pointer meanwhile.
TEST_F(DialogWindows, StayInPlaceAfterAQuickClickOrAShortDragOnTheirHeader)
{
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.what);
        const OpenedWindow opened = (this->*opener.open)();
        ASSERT_TRUE(opened.dialog) << "it did not open";
        expectPlacedByTheProgram(*opened.dialog);
        const QRect placed = server->placeOf(*opened.dialog);
        const QPoint header(16, opened.header->height() / 2);

        hand.clickOn(opened.header, header);
        hand.moveTo(server->placeOf(*window).bottomLeft() + QPoint(40, -40));
        EXPECT_FALSE(server->pointerHeldElsewhere()) << "a click left the window in a move";
        EXPECT_EQ(placeText(server->placeOf(*opened.dialog)), placeText(placed));

        const QPoint slip(24, 12);
        // Away from the click: not the second half of a double-click.
        hand.drag(opened.header, slip, header);
        hand.moveTo(server->placeOf(*window).bottomLeft() + QPoint(40, -40));
        EXPECT_FALSE(server->pointerHeldElsewhere()) << "a drag left the window in a move";
        EXPECT_TRUE(waitUntil([&] {
            return server->placeOf(*opened.dialog) == placed.translated(slip);
        })) << placeText(server->placeOf(*opened.dialog))
            << " after a drag by 24,12 from " << placeText(placed);
        EXPECT_TRUE(server->screen().contains(server->placeOf(*opened.dialog)));
        expectKnownPlace(*opened.dialog);

        hand.clickOn(opened.close);
        EXPECT_TRUE(waitUntil([&] { return !opened.dialog || !opened.dialog->isVisible(); }))
            << "the close button did not take the click";
    }
}

} // namespace
} // namespace toravel
