#include "ui/components/painted.h"

#include <QEvent>
#include <QWidget>

namespace toravel {

bool polishWithoutStyleSheet(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return false;
    widget->setAttribute(Qt::WA_WState_Polished);
    return true;
}

bool Box::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

} // namespace toravel
