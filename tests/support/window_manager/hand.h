#pragma once

#include <QPoint>

class QWidget;

namespace toravel::test::x11 {

class Server;

// A person's hand on the real pointer: where it aims follows from where the server shows the
// window, and the window manager sees the presses as it sees a person's. Each action fails
// (person::Unreachable) where a person could not click, and ends once the application has had
// the release and the server what the application sent on it.
class Hand {
public:
    explicit Hand(Server &server);

    // A quick click: the release follows the press at once, as a person's often does.
    void clickOn(QWidget *target, QPoint at = {});
    // A quick click wherever the pointer is then, on whatever lies there.
    void clickAt(QPoint onScreen);
    // Presses on `target`, moves by `by` in a few small steps, and lets go.
    void drag(QWidget *target, QPoint by, QPoint at = {});
    // Moves the pointer away without a click, as a hand going to the next thing does.
    void moveTo(QPoint onScreen);

    // Where `at` in `target` (its middle when null) shows on screen.
    QPoint onScreen(const QWidget *target, QPoint at = {}) const;

private:
    void releaseSeen(int releasesBefore);

    Server &_server;
};

} // namespace toravel::test::x11
