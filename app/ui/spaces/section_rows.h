#pragma once

#include "ui/components/tiles.h"

#include <QList>

namespace toravel::spaces {

// A section card of a record page: its header, then its rows, then its buttons at the foot.
// The card takes the rows and the buttons over.
struct RowsCard {
    Domain domain = domainOf(u"");
    QString title;
    QString subtitle;
    QList<QWidget *> rows;
    QList<QWidget *> actions;
    QString objectName;
};
SectionCard *rowsCard(RowsCard fields, QWidget *parent = nullptr);

} // namespace toravel::spaces
