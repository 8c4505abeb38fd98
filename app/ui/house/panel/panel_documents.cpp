/*
 * Builds the card that lists a home's panel documents. panelDocumentsOf filters the source;
 * panelDocuments turns the result into tiles, an optional add button and the card around them. The
 * list is read once, when the card is built, so a later change to the documents needs a new card.
 */
#include "ui/house/panel/panel_documents.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"
#include "ui/records/record_actions.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

QList<EntityPtr> panelDocumentsOf(const RecordSource &source, const QString &homeId)
{
    QList<EntityPtr> documents;
    for (const EntityPtr &document : source.list(u"document"_s)) {
        // Both tests are exact: the category must be this French text, accents and capitals
        // included.
        if (document->text("homeId") == homeId
            && document->text("category") == u"Tableau électrique")
            documents.append(document);
    }
    return documents;
}

// The card is returned without a parent, so the caller must place it or delete it.
QWidget *panelDocuments(const OrvoController &controller, PanelDocumentsFields fields)
{
    const QList<EntityPtr> documents = panelDocumentsOf(controller, fields.homeId);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const EntityPtr &document : documents) {
        ItemTile::Fields tile;
        tile.title = titleText(*document);
        tile.subtitle = records::documentState(controller, *document);
        tile.domain = domainOf(u"document");
        // The lambda holds its own EntityPtr and not a reference to the loop variable, which is
        // gone before a tap comes. Without onOpen a tap does nothing.
        tile.onTap = [onOpen = fields.onOpen, document] {
            if (onOpen)
                onOpen(*document);
        };
        column->addWidget(new ItemTile(std::move(tile), list));
    }
    if (fields.onAdd) {
        QPushButton *add = makeButton(
            u"Ajouter une photo ou un PDF"_s, ButtonStyle::text, u"addPanelDocument"_s, list);
        add->setIcon(icon(u"camera_alt"_s, currentPalette().color(currentPalette().primary)));
        QObject::connect(add, &QPushButton::clicked, add, [onAdd = fields.onAdd] { onAdd(); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    SectionCard::Fields card;
    card.domain = domainOf(u"document");
    card.title = u"Photos et schémas du tableau"_s;
    if (documents.isEmpty())
        card.subtitle = u"Une photo du tableau ouvert aide à tout retrouver."_s;
    card.child = list;
    auto *widget = new SectionCard(std::move(card));
    widget->setObjectName(u"panelDocuments"_s);
    return widget;
}

} // namespace toravel
