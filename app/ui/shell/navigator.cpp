/*
 * Keeps a stack of pages and, beside it, the list of their routes, one for each page and in the
 * same order. A root given as a maker has its route from the start but is built only on first
 * need. Pushing and popping change both lists before the signal goes out, so a listener sees the
 * new state.
 */
#include "ui/shell/navigator.h"

#include "ui/shell/freed_memory.h"

#include <utility>

namespace toravel {

Navigator::Navigator(QWidget *root, QWidget *parent)
    : QStackedWidget(parent)
{
    addWidget(root);
    _routes.append(Route());
}

Navigator::Navigator(RootMaker makeRoot, QWidget *parent)
    : QStackedWidget(parent)
    , _makeRoot(std::move(makeRoot))
{
    _routes.append(Route());
}

void Navigator::buildRoot()
{
    if (!_makeRoot)
        return;
    // Taken first: the page being built may ask for its stack.
    const RootMaker make = std::exchange(_makeRoot, nullptr);
    // Goes in at index 0, the place that canPop and the back arrow take for the root.
    insertWidget(0, make());
}

QWidget *Navigator::root()
{
    buildRoot();
    return widget(0);
}

QWidget *Navigator::top()
{
    buildRoot();
    return widget(count() - 1);
}

void Navigator::showEvent(QShowEvent *event)
{
    buildRoot();
    QStackedWidget::showEvent(event);
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}

void Navigator::push(QWidget *page, Route route)
{
    // The root must be in first, or the pushed page would land at index 0 and could not be popped.
    buildRoot();
    addWidget(page);
    _routes.append(std::move(route));
    setCurrentWidget(page);
    Q_EMIT routePushed(_routes.last());
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    QWidget *page = top();
    const Route route = _routes.takeLast();
    removeWidget(page);
    // After the removal the last index is the page just uncovered: of three pages two remain, and
    // index 1 is shown.
    setCurrentIndex(count() - 1);
    // The page may be handling the click that popped it.
    page->hide();
    // Waits for the page's destruction, as its memory is not free before that.
    connect(page, &QObject::destroyed, &returnFreedMemorySoon);
    page->deleteLater();
    Q_EMIT routePopped(route);
    return true;
}

void Navigator::popToRoot()
{
    while (pop()) { }
}

} // namespace toravel
