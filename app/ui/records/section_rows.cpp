/*
 * Builds the cards and rows that record pages are made of. rowsCard() is the common frame, which
 * documentsCard() fills with one tile per document and an import button. Rows open their record
 * through openSheet(), and the callbacks hold the page by a guarded pointer, so a tap after the
 * page has gone does nothing. Texts are computed when a widget is built, so showing a changed
 * record means building it again.
 */
#include "ui/records/section_rows.h"

#include "core/data_values.h"
#include "core/queries.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/records/record_facts.h"
#include "ui/records/record_sheet.h"
#include "ui/records/upkeep_due.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel::records {

using namespace Qt::StringLiterals;

SectionCard *rowsCard(RowsCard fields, QWidget *parent)
{
    SectionCard::Fields card;
    card.domain = fields.domain;
    card.title = fields.title;
    card.subtitle = fields.subtitle;
    // Without rows the card gets no child at all, rather than an empty widget.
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

QPushButton *addButton(const QString &text, const QString &objectName,
    std::function<void()> onClick, const QString &iconName)
{
    // The icon's colour is read from the palette now, when the button is made.
    return makeButton(text, ButtonStyle::text, objectName,
        { iconName, currentPalette().color(currentPalette().primary) }, std::move(onClick));
}

QWidget *historyRow(
    Page *page, const Entity &intervention, const QString &iconName, QStringList parts)
{
    parts.removeAll(QString());
    ItemTile::Fields fields;
    fields.title = titleText(intervention);
    // The operations line is added without a separator, so it must bring its own. Parts "2024", ""
    // and "Garage" give "2024 · Garage", followed directly by that line.
    fields.subtitle = parts.join(u" · "_s) + records::operationsLine(intervention);
    fields.domain = domainOf(intervention.kind());
    fields.icon = iconName;
    // The row keeps its own copy of the intervention, because the reference may not outlive this
    // call; the sheet is therefore opened with the record as it was when the row was built.
    fields.onTap = [page = QPointer<Page>(page), record = std::make_shared<Entity>(intervention)] {
        if (page)
            records::openSheet(page->part(), record);
    };
    auto *tile = new ItemTile(std::move(fields));
    tile->setObjectName(u"historyRow"_s);
    return tile;
}

QFrame *factsCard(
    const RecordSource &source, const Entity &record, const QDateTime &today, QWidget *parent)
{
    auto *facts = new QFrame(parent);
    facts->setObjectName(u"factsCard"_s);
    facts->setProperty("card", true);
    auto *inside = makeColumn(facts);
    inside->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    inside->addWidget(new InfoGrid(records::factsOf(source, record, today), facts));
    return facts;
}

QList<EntityPtr> openReminders(const RecordSource &source, const QString &key, const QString &id)
{
    QList<EntityPtr> tasks;
    for (const EntityPtr &task : linked(source, u"task"_s, key, id)) {
        if (!dataFlag(task->data(), "done"))
            tasks.append(task);
    }
    // Dates are compared as text, which follows the calendar only when they are written year
    // first. An empty date sorts before the others: "2025-03-01", "", "2025-01-10" become "",
    // "2025-01-10", "2025-03-01". The stable sort keeps reminders of the same date in the order
    // they were found.
    std::stable_sort(tasks.begin(), tasks.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->text("date") < b->text("date"); });
    return tasks;
}

SectionCard *documentsCard(Page *page, const QList<EntityPtr> &documents,
    const QString &emptySubtitle, Json values, QWidget *parent)
{
    RowsCard card;
    card.domain = domainOf(u"document");
    card.title = u"Documents"_s;
    card.objectName = u"documentsCard"_s;
    // The empty subtitle shows only when there are no documents, while the import button is there
    // in both cases.
    if (documents.isEmpty())
        card.subtitle = emptySubtitle;
    for (const EntityPtr &document : documents) {
        QStringList parts { document->text("category"), document->text("year") };
        parts.removeAll(QString());
        ItemTile::Fields fields;
        fields.title = titleText(*document);
        fields.subtitle = parts.join(u" · "_s);
        fields.domain = domainOf(u"document");
        // Capturing the shared pointer keeps the document alive as long as its row.
        fields.onTap = [page = QPointer<Page>(page), document] {
            if (page)
                records::openSheet(page->part(), document);
        };
        auto *tile = new ItemTile(std::move(fields));
        tile->setObjectName(u"documentRow"_s);
        card.rows.append(tile);
    }
    // The context and `values` are copied into the callback, so the form opens with those of the
    // moment the card was built.
    const PageContext context = page->context();
    card.actions.append(addButton(
        u"Importer un document"_s, u"importDocument"_s,
        [page = QPointer<Page>(page), context, values] {
            if (page)
                toravel::openForm(page, context, { .kind = u"document"_s, .values = values });
        },
        u"upload"_s));
    return rowsCard(std::move(card), parent);
}

} // namespace toravel::records
