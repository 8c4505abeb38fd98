#pragma once

#include "ui/components/navigation.h"

#include <QList>
#include <QStackedWidget>
#include <QString>

namespace toravel {

// One stack of pages: the first is the root and stays; pages pushed above it are shown in
// turn and deleted when popped. Every page keeps its state (scroll positions included) while
// it is covered.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using Route = toravel::Route;

    explicit Navigator(QWidget *root, QWidget *parent = nullptr);

    // The navigator holding `widget` (or `widget` itself); null when there is none.
    static Navigator *of(const QWidget *widget);

    // Shows `page` above the current one; the navigator owns it.
    void push(QWidget *page, Route route = {});
    // Drops the page on top; false at the root, which always stays.
    bool pop();
    void popToRoot();
    bool canPop() const { return count() > 1; }

    QWidget *root() const { return widget(0); }
    QWidget *top() const { return widget(count() - 1); }
    QList<Route> routes() const { return _routes; }

Q_SIGNALS:
    void routePushed(const toravel::Route &route);
    void routePopped(const toravel::Route &route);

private:
    QList<Route> _routes;
};

} // namespace toravel
