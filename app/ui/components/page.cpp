#include "ui/components/page.h"

#include "core/format.h"
#include "core/logging.h"
#include "data/orvo_controller.h"

#include <QMetaObject>

#include <stdexcept>

namespace toravel {

Page::Page(PageContext context, QWidget *parent)
    : QWidget(parent)
    , _context(std::move(context))
{
    if (!_context.hasController() || !_context.navigation)
        throw std::logic_error("A page needs an open account and a navigation");
    connect(&_context.controller(), &OrvoController::changed, this, &Page::requestRefresh);
}

const OrvoController &Page::controller() const
{
    return _context.controller();
}

PageContext::PageContext(OrvoController &controller)
    : _controller(&controller)
    , _alive(&controller)
{
}

const OrvoController &PageContext::controller() const
{
    if (!_alive)
        throw PageClosed();
    return *_controller;
}

QCoro::Task<> PageContext::attempting(QWidget *owner, Write write) const
{
    return components::attempt(
        owner, [context = *this, write = std::move(write)] { return context.writing(write); });
}

QCoro::Task<bool> PageContext::confirmedAttempt(
    QWidget *owner, components::Question question, Write write) const
{
    return components::confirmThen(owner, std::move(question),
        [context = *this, write = std::move(write)] { return context.writing(write); });
}

void PageContext::deferWrite(const QString &key, std::function<QCoro::Task<>()> write) const
{
    if (_alive)
        _controller->addDeferredWrite(key, std::move(write));
}

void PageContext::withdrawDeferredWrite(const QString &key) const
{
    if (_alive)
        _controller->removeDeferredWrite(key);
}

QDateTime PageContext::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QDateTime PageContext::today() const
{
    return format::today(now());
}

QDateTime Page::now() const
{
    return _context.now();
}

QDateTime Page::today() const
{
    return _context.today();
}

void Page::requestRefresh()
{
    _stale = true;
    // A covered or hidden page waits for its showEvent.
    if (_queued || !isVisible())
        return;
    _queued = true;
    QMetaObject::invokeMethod(this, &Page::flush, Qt::QueuedConnection);
}

void Page::flush()
{
    _queued = false;
    if (isVisible())
        ensureRefreshed();
}

void Page::ensureRefreshed()
{
    if (!_stale || !_context.hasController() || _context.controller().closed())
        return;
    _stale = false;
    ++_refreshes;
    // Records come from other devices unchecked: one that no rule of the page expected must
    // not take the window down. The page keeps what it could show, the log says which.
    try {
        refresh();
    } catch (const std::exception &failure) {
        const QString subject = loggedSubject();
        qCWarning(lcUi).noquote() << metaObject()->className()
                                  << (subject.isEmpty() ? QString() : u'(' + subject + u')')
                                  << "shown in part:" << failure.what();
    }
}

void Page::showEvent(QShowEvent *event)
{
    // Before the first paint, so a page never shows what it held when it was covered.
    ensureRefreshed();
    QWidget::showEvent(event);
}

void Page::attempt(Write write)
{
    run([context = _context, write = std::move(write)] { return context.writing(write); });
}

QCoro::Task<> Page::attempting(Write write)
{
    return _context.attempting(this, std::move(write));
}

QCoro::Task<bool> Page::confirmedAttempt(components::Question question, Write write)
{
    return _context.confirmedAttempt(this, std::move(question), std::move(write));
}

void Page::run(components::Action action)
{
    components::launch(this, std::move(action));
}

void openForm(QWidget *from, const PageContext &context, FormRequest request)
{
    Navigation *navigation = context.navigation;
    if (!from || !navigation)
        return;
    // The navigation is the workspace holding `from`: it is there while `from` is.
    components::launch(from,
        [from = QPointer<QWidget>(from), navigation,
            request = std::move(request)]() -> QCoro::Task<> {
            if (!from)
                co_return;
            auto opening = navigation->openForm(from, request);
            co_await opening;
        });
}

} // namespace toravel
