#include "ui/shell/navigator.h"

#include "ui/shell/freed_memory.h"

namespace toravel {

Navigator::Navigator(QWidget *root, QWidget *parent)
    : QStackedWidget(parent)
{
    addWidget(root);
    _routes.append(Route());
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
    setCurrentIndex(count() - 1);
    // The page may be handling the click that popped it.
    page->hide();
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
