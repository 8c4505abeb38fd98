/*
 * Turns a plain description of rows, buttons and texts into one SectionCard, stacking the rows in
 * a single child widget because the card takes one child.
 */
#include "ui/spaces/section_rows.h"

#include "ui/components/layouts.h"

#include <QVBoxLayout>

namespace toravel::spaces {

SectionCard *rowsCard(RowsCard fields, QWidget *parent)
{
    SectionCard::Fields card;
    card.domain = fields.domain;
    card.title = fields.title;
    card.subtitle = fields.subtitle;
    // Without rows the child stays unset, so the card holds no empty column between its header and
    // its buttons.
    if (!fields.rows.isEmpty()) {
        auto *rows = new QWidget;
        auto *column = makeColumn(rows);
        for (QWidget *row : fields.rows)
            column->addWidget(row);
        card.child = rows;
    }
    card.chips = fields.actions;
    auto *section = new SectionCard(std::move(card), parent);
    if (!fields.objectName.isEmpty())
        section->setObjectName(fields.objectName);
    return section;
}

} // namespace toravel::spaces
