/*
 * Talks to the X server over a connection of its own: it reads windows' places and properties,
 * fakes pointer input through the XTEST extension and waits until a window manager is at work. A
 * question is sent and its reply awaited in one go; without a reply, a place is empty, a property
 * reads 0 and the pointer counts as held. Pointer input awaits no reply, so it is flushed
 * explicitly or it would stay in the connection's buffer. The root window and screen size are read
 * once on connecting, and the other calls build on them. syncApplication() alone uses the
 * application's connection.
 */
#include "support/window_manager/x_server.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace toravel::test::x11 {

namespace {

// A reply of xcb's, freed as xcb asks.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// `Reply` keeps a plain function pointer as its deleter, so it must be given with each reply. A
// null reply may be held too: nothing is freed for it.
template <typename T> Reply<T> held(T *reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t atomNamed(xcb_connection_t *connection, std::string_view name)
{
    // The 0 has the server create the atom when nobody has used the name yet, so it can be looked
    // up before a window manager starts.
    auto reply = held(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first value of a property holding windows, 0 when it is not set.
std::uint32_t windowProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name)
{
    // Asks for a single 32-bit unit of type WINDOW; a property of another type comes back without
    // a value and so reads as 0.
    auto reply = held(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
}

QRect placeOnScreen(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window)
{
    auto geometry
        = held(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry's own x and y are relative to the parent, which may be a frame. Translating the
    // window's (0, 0) to the root gives its place on screen instead.
    auto corner = held(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !corner)
        return {};
    return QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
}

xcb_window_t nativeOf(const QWidget &window)
{
    // A child widget stands for the window it lies in. winId() creates the native window when
    // there is none yet.
    return xcb_window_t(window.window()->winId());
}

} // namespace

Server::Server()
{
    int screenNumber = 0;
    _connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns a connection even when it fails, and that one must be released too.
    // The destructor does not run after a throw here, so it is done by hand.
    if (xcb_connection_has_error(_connection)) {
        xcb_disconnect(_connection);
        throw std::runtime_error("no X display to test on (DISPLAY)");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(_connection));
    // The screens can only be walked in order: display ":0.1" gives number 1, hence one step from
    // the first.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    _root = screens.data->root;
    _screen = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
}

Server::~Server()
{
    xcb_disconnect(_connection);
}

namespace {

// Waits for the next event that `matches`, or until `deadline` (which only ends a hang).
bool awaitEvent(xcb_connection_t *connection,
    const std::function<bool(const xcb_generic_event_t &)> &matches,
    std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The queue is emptied before sleeping: xcb may already have read events off the socket,
        // and poll() would not wake for those.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool found = matches(*event);
            std::free(event);
            if (found)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection))
            return false;
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&descriptor, 1, int(left.count()));
    }
}

std::uint8_t kindOf(const xcb_generic_event_t &event)
{
    // The top bit marks events that a client sent with SendEvent; without it both sorts compare
    // equal.
    return event.response_type & 0x7f;
}

} // namespace

bool Server::waitForWindowManager(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The manager names itself on the root window as it takes the screen over.
    const xcb_atom_t check = atomNamed(_connection, "_NET_SUPPORTING_WM_CHECK");
    // Watched before it is read, so that a change in between is not missed.
    const std::uint32_t watchProperties = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &watchProperties);
    // Reading the property waits for a reply, which also sends out the request to watch made just
    // before.
    const bool named = windowProperty(_connection, _root, check) != 0
        || awaitEvent(
            _connection,
            [&](const xcb_generic_event_t &event) {
                // The notice may be about some other property of the root, so the check is read
                // afresh each time.
                return kindOf(event) == XCB_PROPERTY_NOTIFY
                    && windowProperty(_connection, _root, check) != 0;
            },
            deadline);
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &none);
    if (!named)
        return false;
    // Named is not yet at work: what reaches the manager while it still sets itself up may
    // wait unhandled until something else wakes it. Asked the frame it would give a window of
    // the test's own, it answers from its running loop alone; the question is asked again
    // until it does, each time waking it.
    const xcb_window_t probe = xcb_generate_id(_connection);
    // The probe is never mapped, so nothing shows on screen. It watches its own properties because
    // the manager answers by setting one on it.
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, probe, _root, 0, 0, 16, 16, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &watchProperties);
    const xcb_atom_t extents = atomNamed(_connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atomNamed(_connection, "_NET_REQUEST_FRAME_EXTENTS");
    bool running = false;
    while (!running && std::chrono::steady_clock::now() < deadline) {
        // Client messages for a window manager go to the root with these two masks, which select
        // the client that manages the root's children.
        xcb_send_event(_connection, 0, _root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&request));
        xcb_flush(_connection);
        // One round lasts at most 100 ms, so a limit of 30 s allows about 300 requests. The
        // deadline cuts the last round short.
        running = awaitEvent(
            _connection,
            [&](const xcb_generic_event_t &event) {
                return kindOf(event) == XCB_PROPERTY_NOTIFY
                    && reinterpret_cast<const xcb_property_notify_event_t &>(event).atom == extents;
            },
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
    }
    xcb_destroy_window(_connection, probe);
    xcb_flush(_connection);
    return running;
}

QRect Server::placeOf(const QWidget &window)
{
    return placeOnScreen(_connection, _root, nativeOf(window));
}

QRect Server::framedPlaceOf(const QWidget &window)
{
    xcb_window_t outermost = nativeOf(window);
    // Climbs towards the root: a window in a holder in a frame takes two steps, one directly below
    // the root takes none. If a query fails, the last window reached is used.
    for (;;) {
        auto tree = held(
            xcb_query_tree_reply(_connection, xcb_query_tree(_connection, outermost), nullptr));
        if (!tree || tree->parent == _root || tree->parent == XCB_WINDOW_NONE)
            break;
        outermost = tree->parent;
    }
    return placeOnScreen(_connection, _root, outermost);
}

std::uint32_t Server::transientFor(const QWidget &window)
{
    return windowProperty(_connection, nativeOf(window), XCB_ATOM_WM_TRANSIENT_FOR);
}

bool Server::pointerHeldElsewhere()
{
    // A grab is tried because it succeeds only when no other client holds the pointer. It is given
    // back at once, and flushed, so that the test does not keep the pointer from the application.
    auto grab = held(xcb_grab_pointer_reply(_connection,
        xcb_grab_pointer(_connection, 0, _root, XCB_EVENT_MASK_NO_EVENT, XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr));
    const bool elsewhere = !grab || grab->status != XCB_GRAB_STATUS_SUCCESS;
    if (!elsewhere)
        xcb_ungrab_pointer(_connection, XCB_CURRENT_TIME);
    xcb_flush(_connection);
    return elsewhere;
}

QRect Server::screen() const
{
    return _screen;
}

void Server::movePointer(QPoint onScreen)
{
    // The 0 after the event kind makes the coordinates absolute on the root, not a step from where
    // the pointer is.
    xcb_test_fake_input(_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, _root,
        std::int16_t(onScreen.x()), std::int16_t(onScreen.y()), 0);
    xcb_flush(_connection);
}

void Server::pressButton()
{
    // The press lands wherever the pointer stands, so movePointer() has to come first.
    xcb_test_fake_input(
        _connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(_connection);
}

void Server::releaseButton()
{
    xcb_test_fake_input(
        _connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(_connection);
}

void Server::syncApplication()
{
    auto *application = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!application)
        throw std::runtime_error("the application does not draw on an X display");
    xcb_connection_t *connection = application->connection();
    // The server handles one connection's requests in order, so a reply to this one shows that the
    // earlier ones are done. The focus itself is of no interest and is freed unread; asking on the
    // test's own connection would prove nothing about the application's requests.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::string placeText(QRect place)
{
    return QStringLiteral("%1,%2 %3×%4")
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .toStdString();
}

} // namespace toravel::test::x11
