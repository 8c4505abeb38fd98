/*
 * Lays out a page's top bar as a row of back arrow, title and actions. The arrow is not made with
 * the bar: each show asks the enclosing page's navigation whether it can pop, and makes, shows or
 * hides the arrow accordingly. Since the arrow goes in at the front, positions in the row can
 * shift by one.
 */
#include "ui/components/app_bar.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Starts with the widget itself and climbs its parents; null when none is a Page.
Page *pageOf(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<Page *>(w))
            return page;
    }
    return nullptr;
}

} // namespace

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"appBar"_s);
    setFixedHeight(appBarHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
    row->setSpacing(gap::tiny);
    _title = ElidedLabel::styled(title, TextStyle::appBarTitle, 1, this);
    _title->setObjectName(u"pageTitle"_s);
    _title->setContentsMargins(gap::small, 0, 0, 0);
    row->addWidget(_title, 1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(gap::tiny);
    row->addLayout(_actions);
}

QString AppBar::title() const
{
    return _title->text();
}

void AppBar::setTitle(const QString &title)
{
    if (_title->text() != title)
        _title->setText(title);
}

void AppBar::addAction(QWidget *action)
{
    _actions->addWidget(action);
}

void AppBar::setTitleWidget(QWidget *widget)
{
    // The cast relies on the constructor's row. The title's index is looked up because it is 0
    // without the arrow and 1 with it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    const int at = row->indexOf(_title);
    _title->hide();
    // The hidden title gives up its stretch to the new widget, but keeps its text, so title()
    // still answers.
    row->setStretch(at, 0);
    row->insertWidget(at + 1, widget, 1);
}

void AppBar::showEvent(QShowEvent *event)
{
    // Known only once the page stands in its stack; the root of a tab never has one.
    const Page *page = pageOf(this);
    const bool back = page && page->navigation().canPop(page);
    if (back && !_back) {
        auto *button = makeIconButton(u"arrow_back"_s, u"Retour"_s, u"backButton"_s, this);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (Page *shown = pageOf(this))
                shown->navigation().pop(shown);
        });
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, button);
        _back = button;
    }
    // Once made, the arrow is kept and only hidden when there is nothing to go back to.
    if (_back)
        _back->setVisible(back);
    QWidget::showEvent(event);
}

} // namespace toravel
