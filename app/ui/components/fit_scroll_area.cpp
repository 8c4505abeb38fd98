#include "ui/components/fit_scroll_area.h"

#include <QEvent>
#include <QLayout>

namespace toravel {

FitScrollArea::FitScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    content->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize FitScrollArea::sizeHint() const
{
    return widget()->sizeHint();
}

int FitScrollArea::heightForWidth(int width) const
{
    return widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                         : widget()->sizeHint().height();
}

void FitScrollArea::contentChanged()
{
    for (QLayout *inner : widget()->findChildren<QLayout *>())
        inner->invalidate();
    if (QLayout *column = widget()->layout())
        column->invalidate();
    updateGeometry();
    fitBar();
}

bool FitScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // The holder asks again how tall the area wants to be.
        updateGeometry();
        fitBar();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FitScrollArea::resizeEvent(QResizeEvent *event)
{
    fitBar();
    QScrollArea::resizeEvent(event);
}

void FitScrollArea::fitBar()
{
    // Decided at the full width: a bar shown once while the area was still small would narrow
    // the content, which then wraps onto more lines and seems to need the bar for good.
    const bool fits = heightForWidth(width()) <= height();
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace toravel
