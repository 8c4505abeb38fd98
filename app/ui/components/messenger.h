#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace toravel {

// The short message at the bottom of a window: one at a time, above every page, going away
// by itself. A new message replaces the one shown at once.
class Messenger : public QFrame {
    Q_OBJECT
public:
    // How long a message without action stays. Tests shorten it.
    static std::chrono::milliseconds standardDuration;

    // The messenger of `window`, created on first use.
    static Messenger *install(QWidget *window);
    // The messenger of the nearest window above `context` that has one; null when none does.
    static Messenger *of(const QWidget *context);

    // Shows `text` for the standard time.
    void show(const QString &text);
    // Shows `text` with one action button; the message goes away after `duration`, or at once
    // when the action is used, and then `onAction` runs.
    void showWithAction(const QString &text, const QString &actionLabel,
        std::function<void()> onAction, std::chrono::milliseconds duration);
    // Hides the message shown, at once; its action can no longer be used.
    void hideCurrent();

    bool isShowing() const { return !isHidden(); }
    QString text() const;
    QString actionLabel() const;
    // How long the message shown stays in all.
    std::chrono::milliseconds duration() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Messenger(QWidget *window);
    void present(const QString &text, std::chrono::milliseconds duration);
    void place();
    void act();

    QLabel *_text;
    QPushButton *_action;
    QTimer _timer;
    std::function<void()> _onAction;
};

// Shows `text` in the message area of the window of `context` (nothing when it has none).
void toast(const QWidget *context, const QString &text);

} // namespace toravel
