#include "ui/components/rebuilt_column.h"

#include "ui/components/layouts.h"

#include <QApplication>
#include <QVBoxLayout>

namespace toravel {

RebuiltColumn::RebuiltColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , _spacing(spacing)
{
    makeColumn(this);
}

void RebuiltColumn::rebuild(const Builder &build)
{
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && _rows && _rows->isAncestorOf(focus))
        focused = focus->objectName();
    auto *rows = new QWidget(this);
    auto *column = makeColumn(rows, _spacing);
    build(*rows, *column);
    if (_rows) {
        // The old rows may be emitting the click that led here: they leave the page now and are
        // deleted on a later turn.
        _rows->hide();
        layout()->removeWidget(_rows);
        _rows->setParent(nullptr);
        _rows->deleteLater();
    }
    _rows = rows;
    layout()->addWidget(rows);
    if (!focused.isEmpty()) {
        if (auto *again = rows->findChild<QWidget *>(focused))
            again->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace toravel
