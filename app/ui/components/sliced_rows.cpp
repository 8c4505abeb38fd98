#include "ui/components/sliced_rows.h"

#include "ui/components/layouts.h"
#include "ui/components/painted.h"
#include "ui/components/slices.h"

#include <QLayout>

namespace toravel {

SlicedRows::SlicedRows(
    qsizetype count, qsizetype slice, Build build, const Shape &shape, QWidget *parent)
    : QWidget(parent)
    , _count(count)
    , _build(std::move(build))
    , _slices(new Slices(slice, this))
{
    shape(this);
    connect(_slices, &Slices::grown, this, &SlicedRows::buildMore);
    buildMore();
}

bool SlicedRows::event(QEvent *event)
{
    // A plain holder: the style sheet has nothing to say of it.
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void SlicedRows::showEvent(QShowEvent *event)
{
    // The scroll area around is known once the card stands on its page.
    _slices->follow(this);
    QWidget::showEvent(event);
}

void SlicedRows::buildMore()
{
    const qsizetype wanted = _slices->shown(_count);
    // Rows made now come after those already there, not at the end of the window's Tab chain.
    QWidget *above = nullptr;
    for (qsizetype index = _rows.size(); index-- > 0 && !above;) {
        if (const QWidgetList reached = tabReached(_rows.at(index)); !reached.isEmpty())
            above = reached.last();
    }
    while (_rows.size() < wanted) {
        QWidget *row = _build(_rows.size());
        _rows.append(row);
        layout()->addWidget(row);
        if (QWidget *last = followInTabOrder(above, row))
            above = last;
        if (isVisible())
            row->show();
    }
}

} // namespace toravel
