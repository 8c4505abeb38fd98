#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace toravel {

// Whether the application is in front or away. A desktop has no such lifecycle: the main
// window minimised or hidden counts as away, shown again as back in front. A mere loss of
// focus keeps the application in front, as the user still sees it.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { resumed, hidden };

    // Follows `window` (installs itself as its event filter); a child of it.
    explicit AppLifecycle(QWidget *window);

    // The lifecycle of the window above `widget`; null when that window has none.
    static AppLifecycle *of(const QWidget *widget);

    State state() const { return _state; }
    // Changes the state and tells it, once per change. Tests drive it directly.
    void setState(State state);

Q_SIGNALS:
    void stateChanged(toravel::AppLifecycle::State state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QWidget> _window;
    State _state = State::resumed;
};

} // namespace toravel
