/*
 * Shows one short message over the bottom of a window, as a child frame placed by hand rather than
 * by a layout. Both ways of showing end in present, which sets the text, restarts the timer, then
 * places and raises the frame; the timer and the action button both lead to hideCurrent. An event
 * filter on the window moves the frame on resize and raises it above children added meanwhile.
 */
#include "ui/components/messenger.h"

#include "design.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace toravel {

using namespace std::chrono_literals;

std::chrono::milliseconds Messenger::standardDuration = 4s;

namespace {
constexpr int maxWidth = 600;
constexpr int margin = 16;
} // namespace

Messenger::Messenger(QWidget *window)
    : QFrame(window)
    , _text(new QLabel(this))
    , _action(new QPushButton(this))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_StyledBackground);
    _text->setObjectName(QStringLiteral("toastText"));
    // Failure sentences may carry a server's words: never rendered as markup.
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setFont(textFont(TextStyle::bodyMedium));
    _action->setObjectName(QStringLiteral("toastAction"));
    _action->setProperty("variant", QStringLiteral("text"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(_text, 1);
    row->addWidget(_action);
    _action->hide();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &Messenger::hideCurrent);
    connect(_action, &QPushButton::clicked, this, &Messenger::act);
    window->installEventFilter(this);
    hide();
}

Messenger *Messenger::install(QWidget *window)
{
    if (auto *existing = window->findChild<Messenger *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Messenger(window);
}

Messenger *Messenger::of(const QWidget *context)
{
    // Direct children only at each step up, so a messenger deep in a neighbouring branch is not
    // taken for this context's own.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *found = w->findChild<Messenger *>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

void Messenger::show(const QString &text)
{
    _onAction = nullptr;
    _action->hide();
    present(text, standardDuration);
}

void Messenger::showWithAction(const QString &text, const QString &actionLabel,
    std::function<void()> onAction, std::chrono::milliseconds duration)
{
    _onAction = std::move(onAction);
    _action->setText(actionLabel);
    _action->show();
    present(text, duration);
}

void Messenger::hideCurrent()
{
    _timer.stop();
    _onAction = nullptr;
    hide();
}

QString Messenger::text() const
{
    return _text->text();
}

QString Messenger::actionLabel() const
{
    // isVisibleTo leaves aside whether the messenger itself is shown: the label can still be read
    // once the message has gone.
    return _action->isVisibleTo(this) ? _action->text() : QString();
}

std::chrono::milliseconds Messenger::duration() const
{
    return std::chrono::milliseconds(_timer.interval());
}

void Messenger::present(const QString &text, std::chrono::milliseconds duration)
{
    _text->setText(text);
    _timer.start(duration);
    place();
    // Qualified because show(text) hides the inherited show().
    QFrame::show();
    raise();
}

void Messenger::place()
{
    const QWidget *window = parentWidget();
    // A window 1000 wide gives min(600, 968) = 600, at x = 200; one 400 wide gives 368, at x = 16.
    const int width = std::min(maxWidth, window->width() - 2 * margin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - margin, width, height);
}

void Messenger::act()
{
    // Taken before hiding, which forgets it.
    std::function<void()> onAction = std::move(_onAction);
    hideCurrent();
    // Run last and from the local copy, so the action may show a message of its own without this
    // one's hiding taking it away.
    if (onAction)
        onAction();
}

bool Messenger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !isHidden())
        raise();
    return QFrame::eventFilter(watched, event);
}

void toast(const QWidget *context, const QString &text)
{
    if (Messenger *messenger = Messenger::of(context))
        messenger->show(text);
}

} // namespace toravel
