#pragma once

#include "ui/components/navigation.h"

#include <QList>
#include <QStackedWidget>
#include <QString>

#include <functional>

namespace toravel {

// One stack of pages: the first is the root and stays; pages pushed above it are shown in
// turn and deleted when popped. Every page keeps its state (scroll positions included) while
// it is covered.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using Route = toravel::Route;
    using RootMaker = std::function<QWidget *()>;

    explicit Navigator(QWidget *root, QWidget *parent = nullptr);
    // The root is built the first time the stack needs it: shown, asked for its root or top,
    // or given a page to push. A stack the user never opens costs nothing.
    explicit Navigator(RootMaker makeRoot, QWidget *parent = nullptr);

    // The navigator holding `widget` (or `widget` itself); null when there is none.
    static Navigator *of(const QWidget *widget);

    // Shows `page` above the current one; the navigator owns it.
    void push(QWidget *page, Route route = {});
    // Drops the page on top; false at the root, which always stays.
    bool pop();
    void popToRoot();
    bool canPop() const { return count() > 1; }

    // Each builds the root when it is still to be built.
    QWidget *root();
    QWidget *top();
    bool rootBuilt() const { return !_makeRoot; }
    // The routes of the pages, the root's first, whether it is built or not.
    QList<Route> routes() const { return _routes; }

Q_SIGNALS:
    void routePushed(const toravel::Route &route);
    void routePopped(const toravel::Route &route);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRoot();

    RootMaker _makeRoot;
    QList<Route> _routes;
};

} // namespace toravel
