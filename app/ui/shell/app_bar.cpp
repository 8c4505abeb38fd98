/*
 * Lays out the bar at the top of a page, and a bare page made of that bar alone. The bar does not
 * store whether it can go back: each time it is shown it finds the navigator above it and its
 * page's place in that stack. The back arrow looks the navigator up again at the click and pops
 * the page on top.
 */
#include "ui/shell/app_bar.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/shell/navigator.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"appBar"_s);
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(4);
    auto *back = makeIconButton(u"arrow_back"_s, u"Retour"_s, u"backButton"_s, this);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto *navigator = Navigator::of(this))
            navigator->pop();
    });
    _back = back;
    // Hidden until showEvent has found a page below this one.
    _back->hide();
    row->addWidget(_back);
    _title = plainLabel(title, TextStyle::appBarTitle, this);
    _title->setObjectName(u"pageTitle"_s);
    _title->setContentsMargins(8, 0, 0, 0);
    row->addWidget(_title, 1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(4);
    row->addLayout(_actions);
}

QString AppBar::title() const
{
    return _title->text();
}

void AppBar::addAction(QWidget *action)
{
    _actions->addWidget(action);
}

void AppBar::showEvent(QShowEvent *event)
{
    // Known only once the page stands in its stack.
    const Navigator *navigator = Navigator::of(this);
    const QWidget *page = this;
    // Climbs from the bar to the widget that is a direct child of the navigator, which is the page
    // the stack knows. At index 0 it is the root and the arrow stays hidden; from index 1 on it
    // shows.
    while (navigator && page && page->parentWidget() != navigator)
        page = page->parentWidget();
    _back->setVisible(navigator && page && navigator->indexOf(page) > 0);
    QWidget::showEvent(event);
}

TitlePage::TitlePage(const QString &title, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new AppBar(title, this);
    for (QWidget *action : actions)
        _bar->addAction(action);
    column->addWidget(_bar);
    // Fills the height below the bar and so keeps it at the top.
    column->addStretch();
}

} // namespace toravel
