/*
 * Builds the parts of a record sheet's body as lists of widgets for the caller to lay out:
 * connections, project stages, documents, history and the operations of an intervention. The
 * builders that show linked records read them through the controller of the SheetContext at the
 * time of the call, so a part shows that moment and has to be built again after a change. A tap on
 * a row either closes the sheet and opens the record on the page, or opens a second sheet over the
 * first. The page is held by a QPointer and tested before use, since a tap can come after it has
 * gone.
 */
#include "ui/records/sheet_sections.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/fields.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_routing.h"
#include "ui/records/record_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// The points of plumbing fed by a breaker, like equipment.
bool fedByBreaker(const Entity &record)
{
    if (record.kind() == u"equipment")
        return true;
    // Compared with the text of the record's "point" field, so a plumbing record whose point is
    // not in this list gets no breaker row or hint of its own. Static, so the strings are built
    // once.
    static const QStringList points { u"water_heater"_s, u"pump"_s, u"treatment"_s, u"other"_s };
    return record.kind() == u"plumbing" && points.contains(record.text("point"));
}

// A row whose tap hands over a widget of the row, which stays usable while the sheet holding
// it is rebuilt.
ItemTile *tile(ItemTile::Fields fields, std::function<void(QWidget *inside)> onTap)
{
    // The tap needs the tile's address, but the tile is made from fields that already contain the
    // tap. The shared QPointer breaks the circle: the lambda takes it empty, it is filled once the
    // tile exists, and it reads null again when the tile is deleted, so a late tap does nothing.
    auto self = std::make_shared<QPointer<QWidget>>();
    // With no callback the field is left as it came, rather than wrapping an empty std::function,
    // which would throw when called.
    if (onTap) {
        fields.onTap = [self, onTap] {
            if (*self)
                onTap(*self);
        };
    }
    auto *made = new ItemTile(std::move(fields));
    *self = made;
    return made;
}

// The widget of the sheet holding `inside`: it lives as long as the sheet, unlike its body.
QWidget *sheetOf(QWidget *inside)
{
    // The walk starts at `inside` itself and stops at the nearest PanelHost. With none above,
    // `inside` is returned, and a null `inside` gives null.
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (qobject_cast<PanelHost *>(w))
            return w;
    }
    return inside;
}

// Opens the entry form for a new record of `kind` with these values on the page.
QPushButton *addButton(const SheetContext &sheet, const QString &name, QString kind, Json values)
{
    QPushButton *button = makeButton(u"Ajouter"_s, ButtonStyle::text, name);
    button->setIcon(icon(u"add"_s, currentPalette().color(currentPalette().primary)));
    // The button is also the context object of the connection, so the lambda goes with it, along
    // with the kind and the values it holds.
    QObject::connect(button, &QPushButton::clicked, button,
        [sheet, kind = std::move(kind), values = std::move(values)] {
            if (!sheet.page)
                return;
            QWidget *page = sheet.page;
            openForm(page, sheet.context, { .kind = kind, .values = values });
        });
    return button;
}

} // namespace

QWidget *sheetHeading(const QString &text, QWidget *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, gap::small, 0, 0);
    auto *label = plainLabel(text, TextStyle::titleMedium);
    // The stretch of 1 gives the label the spare width, which keeps the button at the far end.
    layout->addWidget(label, 1);
    if (button)
        layout->addWidget(button);
    return row;
}

QWidget *mutedText(const QString &text)
{
    QLabel *label = plainLabel(text, TextStyle::bodyMedium);
    label->setProperty("textStyle", u"muted"_s);
    label->setWordWrap(true);
    return label;
}

void leaveSheetFor(const SheetContext &sheet, QWidget *inside, EntityPtr record)
{
    // The close comes first, with an empty result. If the page has gone, the sheet still closes
    // and nothing is opened.
    closePanel(inside, {});
    if (sheet.page)
        openEntity(sheet.page, sheet.context, std::move(record));
}

void sheetOver(const SheetContext &sheet, QWidget *inside, EntityPtr record)
{
    // The new sheet is tied to the panel host and not to the tapped row, which a rebuild of the
    // body would delete under it.
    QWidget *over = sheetOf(inside);
    if (over)
        openSheet(PagePart(*over, sheet.context), std::move(record));
}

QList<QWidget *> connectionsOf(const SheetContext &sheet, const Entity &record)
{
    const OrvoController &controller = sheet.context.controller();
    const bool byBreaker = fedByBreaker(record);
    // Pairs of reference and label. A supply that supplyLabel cannot name is left out, so it gets
    // no row below.
    QList<QPair<QString, QString>> supplies;
    for (const QString &reference : suppliesOf(record)) {
        if (const std::optional<QString> label = supplyLabel(controller, reference))
            supplies.append({ reference, *label });
    }
    const QList<EntityPtr> fed
        = record.kind() == u"plumbing" ? fedBy(controller, record.id()) : QList<EntityPtr>();
    // The section exists for a record that takes a breaker, even with none filled in, or for one
    // that feeds equipment. Supplies do not count in this test.
    if (!byBreaker && fed.isEmpty())
        return {};

    QList<QWidget *> parts { sheetHeading(u"Branchements"_s) };
    const EntityPtr breaker
        = record.text("circuitId").isEmpty() ? nullptr : controller.find(record.text("circuitId"));
    // A breaker that is found but marked deleted counts as not filled in, and the hint below may
    // take its place.
    if (breaker && !breaker->deleted()) {
        // The panel may not be found; the breaker keeps its row, with an empty text in place of
        // the panel's title.
        const EntityPtr panel = controller.find(breaker->text("panelId"));
        parts.append(tile({ .title = u"Disjoncteur "_s + fields::moduleName(*breaker),
                              .subtitle = format::joined({ panel ? titleText(*panel) : QString(),
                                  rowLabelOf(controller, *breaker) }),
                              .domain = domainOf(u"circuit") },
            [sheet, breaker](QWidget *inside) { leaveSheetFor(sheet, inside, breaker); }));
    } else if (byBreaker) {
        // Shown just to records that take a breaker: a plumbing point listed for what it feeds has
        // none to choose.
        parts.append(mutedText(u"Disjoncteur non renseigné : « Modifier » pour le choisir."_s));
    }
    if (record.kind() == u"plumbing" && isAppliance(record)) {
        // The record came by reference, while the tap runs later and needs a shared pointer, so it
        // is looked up again by its id.
        const EntityPtr self = controller.find(record.id());
        parts.append(tile({ .title = u"Voir dans la plomberie"_s,
                              .subtitle = record.text("location"),
                              .domain = domainOf(u"plumbing") },
            [sheet, self](QWidget *inside) {
                if (self)
                    leaveSheetFor(sheet, inside, self);
            }));
    }
    for (const auto &[reference, label] : supplies) {
        // The id of the source is taken out of the reference. When no record answers, the row
        // keeps its label, with no subtitle and a tap that does nothing.
        const EntityPtr source = controller.find(supplyRecordId(reference));
        parts.append(tile({ .title = label,
                              .subtitle = source ? source->text("location") : QString(),
                              .domain = domainOf(u"plumbing") },
            [sheet, source](QWidget *inside) {
                if (source)
                    leaveSheetFor(sheet, inside, source);
            }));
    }
    for (const EntityPtr &equipment : fed) {
        // Equipment opens over this sheet, which stays underneath, whereas the breaker and the
        // supplies above close it and go to the page.
        parts.append(
            tile({ .title = titleText(*equipment),
                     .subtitle = format::joined({ u"Branché ici"_s, equipment->text("location") }),
                     .domain = domainOf(u"equipment") },
                [sheet, equipment](QWidget *inside) { sheetOver(sheet, inside, equipment); }));
    }
    return parts;
}

QList<QWidget *> projectDetails(const SheetContext &sheet, const Entity &project)
{
    const OrvoController &controller = sheet.context.controller();
    auto *label = plainLabel(u"Avancement"_s, TextStyle::bodySmall);
    auto *chips = new QWidget;
    chips->setObjectName(u"projectStages"_s);
    auto *flow = new FlowLayout(chips, gap::small, gap::small);
    const QString current = project.text("stage");
    const bool editable = controller.editable(project);
    for (const Labelled &stage : stageLabels()) {
        auto *chip = new Chip(stage.label, true);
        chip->setObjectName(u"stage-"_s + stage.key);
        chip->setChecked(stage.key == current);
        // The current stage cannot be chosen again, and a project that is not editable shows its
        // stages with none to tap. A stage text matching no key leaves the chips unchecked.
        chip->setEnabled(editable && stage.key != current);
        // Captures the id and not the project: the entity to change is asked from the controller
        // when the attempt runs, not taken from the one the chips were built with.
        QObject::connect(
            chip, &QPushButton::clicked, chip, [sheet, id = project.id(), key = stage.key, chip] {
                // Comes from the lambda's copy of the sheet context, so a sheet left open past
                // midnight still passes the day it was built with.
                const QDate today = sheet.today.date();
                PagePart(*chip, sheet.context)
                    .attempt([id, key, today](OrvoController &controller) {
                        return advanceProject(
                            controller, storedForChange(controller, id), key, today);
                    });
            });
        flow->addWidget(chip);
    }
    QList<QWidget *> parts { label, chips };
    parts += documentsSection(
        sheet, project, u"Travaux"_s, u"Travaux"_s, u"Devis, factures et photos"_s);
    return parts;
}

QList<QWidget *> documentsSection(const SheetContext &sheet, const Entity &record,
    const QString &category, const QString &heading, const QString &hint)
{
    const OrvoController &controller = sheet.context.controller();
    // What the entry form starts with: parentId ties the new document to this record. The home is
    // added below only when the record has one, so that no empty homeId is passed.
    Json values { { "parentId", record.id().toStdString() },
        { "category", category.toStdString() } };
    if (const QString home = record.text("homeId"); !home.isEmpty())
        values["homeId"] = home.toStdString();
    QList<QWidget *> parts { sheetHeading(
        heading, addButton(sheet, u"addDocument"_s, u"document"_s, std::move(values))) };
    if (!hint.isEmpty()) {
        QWidget *under = mutedText(hint);
        under->setObjectName(u"documentsHint"_s);
        parts.append(under);
    }
    const QList<EntityPtr> documents = documentsOf(controller, record);
    // The heading and its button are returned even with nothing to list, so the first document can
    // be added from here.
    if (documents.isEmpty()) {
        parts.append(mutedText(u"Aucun document."_s));
        return parts;
    }
    for (const EntityPtr &document : documents) {
        parts.append(tile({ .title = titleText(*document),
                              .subtitle = format::joined({ document->text("category"),
                                  documentState(controller, *document) }),
                              .domain = domainOf(u"document") },
            [sheet, document](QWidget *inside) { sheetOver(sheet, inside, document); }));
    }
    return parts;
}

QList<QWidget *> historySection(const SheetContext &sheet, const Entity &record)
{
    const OrvoController &controller = sheet.context.controller();
    // A new intervention starts with this record as its parent and the sheet's day as its date.
    const Json values { { "parentId", record.id().toStdString() },
        { "date", isoDate(sheet.today).toStdString() } };
    QList<QWidget *> parts { sheetHeading(
        u"Historique"_s, addButton(sheet, u"addIntervention"_s, u"intervention"_s, values)) };
    const QList<EntityPtr> history = historyOf(controller, record);
    if (history.isEmpty()) {
        parts.append(mutedText(u"Aucune intervention notée."_s));
        return parts;
    }
    for (const EntityPtr &intervention : history) {
        const QString date = intervention->text("date");
        // A date that can be read, such as 2024-07-03, is written as day, short month and year.
        // One that cannot is shown as it is stored instead of being dropped.
        const std::optional<QDateTime> day = isoMoment(date);
        const QString amount = intervention->text("amount");
        // The row takes the domain of the record whose history this is, not one of its own, and
        // the same icon for each intervention.
        parts.append(tile(
            { .title = titleText(*intervention),
                .subtitle = format::joined({
                    day ? format::locale().toString(day->date(), u"d MMM yyyy"_s) : date,
                    intervention->text("garage"),
                    amount.isEmpty() ? QString() : format::amount(amount),
                }),
                .domain = domainOf(record.kind()),
                .icon = u"build"_s },
            [sheet, intervention](QWidget *inside) { sheetOver(sheet, inside, intervention); }));
    }
    return parts;
}

QWidget *operationList(const Entity &intervention)
{
    auto *list = new QWidget;
    list->setObjectName(u"operations"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::small);
    const QList<Json> items = dataMaps(intervention.data(), "items");
    column->addWidget(sheetHeading(format::counted(items.size(), u"opération"_s, u"opérations"_s)));
    // Serves both the operations and the total: an operation has a check glyph and body text, the
    // total has no glyph and the title style. An empty amount adds nothing at the end of the line.
    const auto line = [&](const QString &label, const QString &amount, bool total) {
        // Made without a parent; the widgets put in it become children of `list` when addLayout
        // takes the row in.
        auto *row = new QHBoxLayout;
        if (!total)
            row->addWidget(new Glyph(u"check"_s, &Palette::primary, 20));
        QLabel *text = plainLabel(label, total ? TextStyle::titleMedium : TextStyle::bodyMedium);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        if (!amount.isEmpty())
            row->addWidget(plainLabel(format::amount(amount), TextStyle::labelLarge));
        column->addLayout(row);
    };
    for (const Json &item : items)
        line(dataText(item, "label"), dataText(item, "amount"), false);
    // The total is the amount stored on the intervention, not a sum of the lines: operations of 40
    // and 60 with a stored amount of 90 show 90. With no amount there is neither divider nor
    // total.
    if (const QString total = intervention.text("amount"); !total.isEmpty()) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(u"operationsDivider"_s);
        column->addWidget(divider);
        line(u"Total"_s, total, true);
    }
    return list;
}

} // namespace toravel::records
