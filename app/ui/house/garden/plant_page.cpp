/*
 * Shows one plant and offers to edit it, remove it or note a care. RecordPage supplies the record:
 * refreshRecord() rebuilds the cards while the plant exists, and refreshGone() strips the bar once
 * it does not. The constructor makes only the lasting parts, namely the bar's actions, the body
 * and the button, while everything drawn from the record is recreated at each refresh. Edits go
 * through forms, and the page itself writes no field.
 */
#include "ui/house/garden/plant_page.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/queries.h"
#include "core/record_reading.h"
#include "core/todos.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/tiles.h"
#include "ui/house/garden/garden_care.h"
#include "ui/records/record_facts.h"
#include "ui/records/record_sheet.h"
#include "ui/records/section_rows.h"
#include "ui/records/todo_tile.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace garden {

// Compares ids and not pointers, so a to-do matches even when it holds another instance of the
// same plant.
QList<Todo> dueCaresOf(const RecordSource &source, const Entity &plant, const QDateTime &today)
{
    QList<Todo> due;
    for (const Todo &todo : todos(source, today)) {
        if (todo.care() && todo.entity()->id() == plant.id())
            due.append(todo);
    }
    return due;
}

} // namespace garden

namespace {

// Unlike a bare frame, this one already has its padded column, so callers add their content
// through layout(). Placing the card in the page is left to them.
QFrame *card(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setProperty("card", true);
    QVBoxLayout *inside = makeColumn(frame, gap::small);
    inside->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    return frame;
}

// The months of each care, one line and one strip of twelve months per care.
QWidget *calendarLines(const Entity &plant, int currentMonth)
{
    auto *holder = new QWidget;
    holder->setObjectName(u"careLines"_s);
    QVBoxLayout *column = makeColumn(holder, gap::tiny);
    // The fallback below is dereferenced unchecked, which holds only as long as careColor's table
    // has "prune". Removing or renaming that entry would make this undefined behaviour, even for
    // plants that are never pruned.
    const Palette &palette = currentPalette();
    // An action outside the table is drawn in the pruning colour.
    const QColor fallback = *garden::careColorIn(u"prune"_s, palette);
    for (const auto &[action, months] : reading::careOf(plant)) {
        QLabel *line = plainLabel(
            garden::careName(action) + u" · "_s + monthRange(months), TextStyle::labelLarge);
        line->setObjectName(u"careLine"_s);
        line->setWordWrap(true);
        column->addWidget(line);
        // The calendar stores months as qint64 and the strip takes a list of int, hence the copy.
        QList<int> shown;
        for (const qint64 month : months)
            shown.append(int(month));
        // The colour is settled here, when the strip is made, so a strip already on screen keeps
        // it until the next refresh.
        auto *strip = new MonthStrip(
            shown, garden::careColorIn(action, palette).value_or(fallback), currentMonth);
        strip->setObjectName(u"careStrip"_s);
        column->addWidget(strip);
        // The column already leaves gap::tiny between widgets. Adding only the difference brings
        // the space after a strip to gap::medium, so each strip stays closer to its own line than
        // to the next care.
        column->addSpacing(gap::medium - gap::tiny);
    }
    return holder;
}

} // namespace

PlantPage::PlantPage(PageContext context, QString plantId, QWidget *parent)
    : RecordPage(std::move(context), std::move(plantId), u"Cette plante n’existe plus."_s, parent)
{
    setObjectName(u"plantPage"_s);
    // Always offered: the controller answers a reader with its own refusal.
    QAbstractButton *edit = makeIconButton(u"edit"_s, u"Modifier"_s, u"plantEdit"_s, this);
    QAbstractButton *remove = makeIconButton(u"delete"_s, u"Supprimer"_s, u"plantRemove"_s, this);
    // Kept so that refreshGone() can hide the buttons and refreshRecord() can show them again.
    _actions = { edit, remove };
    bar()->addAction(edit);
    bar()->addAction(remove);
    connect(edit, &QAbstractButton::clicked, this, [this] { editPlant(); });
    connect(remove, &QAbstractButton::clicked, this, [this] { removeRecord(); });

    // The column hangs on content() and not on the page, whose bar belongs to RecordPage.
    QVBoxLayout *column = makeColumn(content());
    _body = new PageBody(980, content());
    column->addWidget(_body);
    _parts = new RebuiltColumn(gap::large);
    _body->addWidget(_parts);
    auto *fab = new ExtendedFab(u"note_add"_s, u"Noter un soin"_s, content());
    fab->setObjectName(u"plantFab"_s);
    connect(fab, &QAbstractButton::clicked, this, [this] { noteCare(); });
}

void PlantPage::changeEvent(QEvent *event)
{
    // The care strips take their colours from the palette in force.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    RecordPage::changeEvent(event);
}

// Does nothing when there is no record to edit. Passing the entity opens the form on the existing
// plant, where GardenPage::addPlant passes starting values for a new one. The hint of an empty
// calendar leads here too.
void PlantPage::editPlant()
{
    if (const EntityPtr shown = record())
        openForm(this, context(), { .kind = u"plant"_s, .entity = shown });
}

// Needs only the page's id, not the loaded record. "parentId" is the link that hangs the new
// intervention on this plant, and the date is a starting value in ISO form.
void PlantPage::noteCare()
{
    openForm(this, context(),
        { .kind = u"intervention"_s,
            .values = Json { { "parentId", recordId().toStdString() },
                { "date", isoDate(today().date()).toStdString() } } });
}

void PlantPage::refreshGone()
{
    bar()->setTitle({});
    // std::as_const keeps the loop from detaching the list, which a range-for over a non-const Qt
    // container may do.
    for (QWidget *action : std::as_const(_actions))
        action->hide();
}

void PlantPage::refreshRecord(const Entity &plant)
{
    const OrvoController &source = controller();
    const QDateTime now = today();
    bar()->setTitle(titleText(plant));
    // Undoes refreshGone(): a plant that comes back after having been missing must get its buttons
    // back.
    for (QWidget *action : std::as_const(_actions))
        action->show();
    records::Facts facts;
    // The plant's home is where the page was opened from.
    for (const auto &fact : records::factsOf(source, plant, now)) {
        // The fact is recognised by its displayed label, so this test has to change along with the
        // wording factsOf uses, or the home would show up again.
        if (fact.first != u"Maison")
            facts.append(fact);
    }
    // All is read before the rebuild. The lambda below holds these lists and `plant` by reference,
    // so it must run before this method returns.
    const QList<Todo> due = garden::dueCaresOf(source, plant, now);
    const QList<EntityPtr> history = historyOf(source, plant);

    _parts->rebuild([&](QWidget &parent, QVBoxLayout &column) {
        if (!facts.isEmpty()) {
            QFrame *factsCard = card(&parent, u"plantFacts"_s);
            factsCard->layout()->addWidget(new InfoGrid(facts, factsCard));
            column.addWidget(factsCard);
        }
        if (!due.isEmpty()) {
            // Made by hand and not with card(), whose wide padding would inset the tiles: here the
            // rows reach both sides and only a tiny space is left above and below.
            auto *dueCard = new QFrame(&parent);
            dueCard->setObjectName(u"plantDue"_s);
            dueCard->setProperty("card", true);
            QVBoxLayout *rows = makeColumn(dueCard);
            rows->setContentsMargins(0, gap::tiny, 0, gap::tiny);
            for (const Todo &todo : due)
                rows->addWidget(new records::TodoTile(context(), todo));
            column.addWidget(dueCard);
        }

        SectionCard::Fields calendar;
        calendar.domain = domainOf(u"plant");
        calendar.title = u"Calendrier d’entretien"_s;
        // This card is there in both cases: without any care it holds a hint that opens the
        // plant's form, otherwise the strips. The hint's callback captures only `this`, so it
        // stays valid after the rebuild.
        if (reading::careOf(plant).empty()) {
            calendar.subtitle = u"Aucun soin programmé"_s;
            auto *hint = new EmptyHint(
                u"Choisissez les mois de taille, d’arrosage… pour recevoir un rappel."_s,
                u"Définir le calendrier"_s, [this] { editPlant(); });
            hint->setObjectName(u"noCareHint"_s);
            calendar.child = hint;
        } else {
            calendar.child = calendarLines(plant, now.date().month());
        }
        auto *calendarCard = new SectionCard(std::move(calendar), &parent);
        calendarCard->setObjectName(u"careCalendarCard"_s);
        column.addWidget(calendarCard);

        // Notes are the only text here the user can select, with mouse or keyboard, to copy a
        // passage.
        if (const QString notes = plant.text("notes"); !notes.isEmpty()) {
            QFrame *notesCard = card(&parent, u"plantNotes"_s);
            QLabel *text = plainLabel(notes, TextStyle::bodyMedium, notesCard);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            notesCard->layout()->addWidget(text);
            column.addWidget(notesCard);
        }

        // The history card is also added when empty, with a subtitle saying so. Rows are collected
        // in the struct first and the card is built from them at the end.
        records::RowsCard log;
        log.domain = domainOf(u"plant");
        log.title = u"Historique"_s;
        log.objectName = u"plantHistory"_s;
        if (history.isEmpty())
            log.subtitle = u"Aucun soin noté pour l’instant"_s;
        for (const EntityPtr &care : history) {
            // The empty parts go before joining: a care with a date but no "garage" shows the date
            // alone, with no dangling separator.
            QStringList parts { format::shortDate(care->text("date")), care->text("garage") };
            parts.removeAll(QString());
            // `care` is captured by value because the loop's reference ends long before a tap. The
            // sheet therefore opens on the record as it was at this refresh.
            auto *row = new ItemTile({ .title = titleText(*care),
                .subtitle = parts.join(u" · "_s),
                .domain = domainOf(u"plant"),
                .icon = u"check"_s,
                .onTap = [this, care] { records::openSheet(part(), care); } });
            row->setObjectName(u"careRecord"_s);
            row->setProperty("recordId", care->id());
            log.rows.append(row);
        }
        // `log` is moved from here, so any further field or row has to be set above.
        column.addWidget(records::rowsCard(std::move(log), &parent));
    });
}

} // namespace toravel
