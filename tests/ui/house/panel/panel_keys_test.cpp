// The arrows on a panel's board go from module to module as the eye does: along the rail,
// then to the row above or below.

#include "panel_fixture.h"

#include "support/person.h"
#include "ui/house/panel/panel_drawing.h"

namespace toravel {
namespace {

namespace person = test::person;
using panel_drawing::ModuleTile;
using panel_drawing::PanelBoard;
using test::waitUntil;

// Tiles on different rows need a common origin before their positions can be compared, so the
// centre is mapped to the board that holds them. A tile outside a board gives the point (0, 0).
QPointF boardCentreOf(const QWidget *tile)
{
    const QWidget *board = tile->parentWidget();
    while (board && !qobject_cast<const PanelBoard *>(board))
        board = board->parentWidget();
    return board ? QPointF(tile->mapTo(board, tile->rect().center())) : QPointF();
}

// Null when nothing has the focus or when it lies on another kind of widget.
ModuleTile *focusedTile()
{
    return qobject_cast<ModuleTile *>(person::focused());
}

TEST_F(PanelPageTest, TheArrowsMoveFromModuleToModuleOnTheBoard)
{
    open(samplePanel->id());
    window->activateWindow();
    // Key presses need a focused widget to go to, and activating a window may take effect later,
    // so the test waits for it.
    ASSERT_TRUE(waitUntil([] { return person::focused() != nullptr; }));
    // The bound ends the loop when Tab only circles through other controls; the check below then
    // reports it.
    for (int presses = 0; presses < 200 && !focusedTile(); ++presses)
        person::press(Qt::Key_Tab);
    ModuleTile *first = focusedTile();
    ASSERT_TRUE(first) << "Tab never reaches a module";
    const QPointF start = boardCentreOf(first);

    struct Move {
        Qt::Key key;
        const char *way;
        std::function<bool(QPointF from, QPointF to)> holds;
    };
    // Each move is undone by the next, Right by Left and Down by Up, which the last check relies
    // on. The first module reached therefore needs a neighbour to its right and a row below.
    const QList<Move> moves {
        { Qt::Key_Right, "to the right on its rail",
            [](QPointF from, QPointF to) {
                // Less than one pixel of difference in height counts as the same rail.
                return to.x() > from.x() && qAbs(to.y() - from.y()) < 1;
            } },
        { Qt::Key_Left, "back to the left",
            [](QPointF from, QPointF to) {
                return to.x() < from.x() && qAbs(to.y() - from.y()) < 1;
            } },
        { Qt::Key_Down, "to the row below",
            [](QPointF from, QPointF to) { return to.y() > from.y(); } },
        { Qt::Key_Up, "to the row above",
            [](QPointF from, QPointF to) { return to.y() < from.y(); } },
    };
    for (const Move &move : moves) {
        // Measured again before each press, since every move starts from where the last one ended.
        const QPointF from = boardCentreOf(focusedTile());
        person::press(move.key);
        ModuleTile *now = focusedTile();
        ASSERT_TRUE(now) << "the arrow left the board going " << move.way;
        EXPECT_TRUE(move.holds(from, boardCentreOf(now))) << "the arrow does not go " << move.way;
    }
    EXPECT_EQ(boardCentreOf(focusedTile()), start) << "there and back lands where it started";
}

} // namespace
} // namespace toravel
