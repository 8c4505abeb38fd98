#include "ui/components/page.h"

#include "core/format.h"
#include "core/logging.h"
#include "data/orvo_controller.h"

#include <QMetaObject>

#include <stdexcept>

namespace toravel {

Page::Page(PageContext context, QWidget *parent)
    : QWidget(parent)
    , _part(*this, std::move(context))
{
    if (!this->context().hasController() || !this->context().navigation)
        throw std::logic_error("A page needs an open account and a navigation");
    connect(&this->context().controller(), &OrvoController::changed, this, &Page::requestRefresh);
}

const OrvoController &Page::controller() const
{
    return context().controller();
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

PagePart::PagePart(QWidget &widget, PageContext context)
    : _widget(&widget)
    , _context(std::move(context))
{
}

components::Action PagePart::writingAction(Write write) const
{
    return [widget = _widget, context = _context, write = std::move(write)]() -> QCoro::Task<> {
        // Asked for by what has gone since: nobody is left to want it.
        if (!widget)
            co_return;
        auto written = context.writing(write);
        co_await written;
    };
}

void PagePart::attempt(Write write) const
{
    run(writingAction(std::move(write)));
}

QCoro::Task<> PagePart::attempting(Write write) const
{
    return components::attempt(_widget, writingAction(std::move(write)));
}

QCoro::Task<bool> PagePart::confirmedAttempt(components::Question question, Write write) const
{
    return components::confirmThen(_widget, std::move(question), writingAction(std::move(write)));
}

void PagePart::run(components::Action action) const
{
    if (_widget)
        components::launch(_widget, std::move(action));
}

QDateTime Page::now() const
{
    return context().now();
}

QDateTime Page::today() const
{
    return context().today();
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
    if (!_stale || !context().hasController() || context().controller().closed())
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
    _part.attempt(std::move(write));
}

QCoro::Task<> Page::attempting(Write write)
{
    return _part.attempting(std::move(write));
}

QCoro::Task<bool> Page::confirmedAttempt(components::Question question, Write write)
{
    return _part.confirmedAttempt(std::move(question), std::move(write));
}

void Page::run(components::Action action)
{
    _part.run(std::move(action));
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
