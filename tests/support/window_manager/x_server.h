#pragma once

#include <QPoint>
#include <QRect>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <string>

struct xcb_connection_t;
class QWidget;

namespace toravel::test::x11 {

// The X server the application draws on, through a connection of the test's own: where the
// window manager really put a window (which the application may believe otherwise), and a
// real pointer, whose presses reach the window manager as a person's do. Qt's own test mouse
// goes to the application alone, which no window manager ever sees.
class Server {
public:
    // Connects to the display the application uses; throws when there is none.
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Waits until a window manager manages the screen: it names itself on the root window
    // once it has taken the screen over.
    bool waitForWindowManager(std::chrono::milliseconds limit);

    // The part of `window` the application draws, on screen, as the server has it.
    QRect placeOf(const QWidget &window);
    // The outermost window holding it below the root: the window manager's frame, when it
    // gives one, else the window itself.
    QRect framedPlaceOf(const QWidget &window);
    // The window `window` is transient for, as the window manager reads it (0 for none).
    std::uint32_t transientFor(const QWidget &window);
    // Whether something (a window manager moving a window) holds the pointer for itself.
    bool pointerHeldElsewhere();
    QRect screen() const;

    // The real pointer, moved and pressed as a person's hand does.
    void movePointer(QPoint onScreen);
    void pressButton();
    void releaseButton();

    // Waits until the server has handled every request the application has sent so far
    // (a move started, a window shown): what the window manager does next, it does after
    // those.
    static void syncApplication();

private:
    xcb_connection_t *_connection = nullptr;
    std::uint32_t _root = 0;
    QRect _screen;
};

// A place as failures show it: "x,y w×h".
std::string placeText(QRect place);

} // namespace toravel::test::x11
