#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

QT_BEGIN_NAMESPACE
class QWindow;
QT_END_NAMESPACE

namespace toravel {

// A window that opens under the pointer on a click (a row chosen in a list opening its form)
// ignores the second click of a double-click: a person who double-clicks the row meant the
// row, not whatever of the new window came to lie under the pointer. A first press in the
// window is that second click when it comes within the double-click interval and distance of
// the last press before the window showed; its release and double-click go with it.
class DoubleClickGuard : public QObject {
public:
    // Watches `window` from now on, as shown now; it goes with the window.
    explicit DoubleClickGuard(QWindow *window);

    // The window shows again (a dialog opened once more): its arrival counts from now.
    void arrived();

    // A press of the mouse as the window system stamped it.
    struct Press {
        quint64 timestamp;
        QPointF onScreen;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<Press> _before;
    bool _pressed = false;
    bool _swallowing = false;
};

} // namespace toravel
