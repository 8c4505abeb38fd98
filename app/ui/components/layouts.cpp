#include "ui/components/layouts.h"

#include <QApplication>
#include <QWidget>

namespace toravel {

namespace {

template <typename Layout> Layout *flush(QWidget *parent, int spacing)
{
    auto *layout = new Layout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout *makeColumn(QWidget *parent, int spacing)
{
    return flush<QVBoxLayout>(parent, spacing);
}

QHBoxLayout *makeRow(QWidget *parent, int spacing)
{
    return flush<QHBoxLayout>(parent, spacing);
}

void replaceInPlace(QBoxLayout &line, QWidget *current, QWidget *fresh)
{
    QString focused;
    if (QWidget *focus = QApplication::focusWidget();
        focus && current && current->isAncestorOf(focus))
        focused = focus->objectName();
    if (current) {
        // The layout hands back the old part's item, which is ours to delete.
        delete line.replaceWidget(current, fresh);
        // The old part may be emitting the click that led here: it leaves the page now and is
        // deleted on a later turn.
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    } else {
        line.addWidget(fresh);
    }
    if (!focused.isEmpty()) {
        if (auto *again = fresh->findChild<QWidget *>(focused))
            again->setFocus(Qt::OtherFocusReason);
    }
}

int heightAt(const QWidget &widget, int width)
{
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

QWidgetList tabReached(QWidget *widget)
{
    QWidgetList reached;
    for (QWidget *next = widget; next == widget || widget->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            reached.append(next);
        if (next->nextInFocusChain() == widget)
            break;
    }
    return reached;
}

QWidget *followInTabOrder(QWidget *above, QWidget *fresh)
{
    if (!above)
        return nullptr;
    for (QWidget *next : tabReached(fresh)) {
        QWidget::setTabOrder(above, next);
        above = next;
    }
    return above;
}

} // namespace toravel
