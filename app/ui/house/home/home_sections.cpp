/*
 * Builds the cards and lines that HousePage places in the slots of one home's dashboard. Each
 * builder takes the page and the lists it shows, makes a widget without a parent and hands it
 * back; a null result stands for a part with nothing to show. Most cards fill a
 * SectionCard::Fields (subtitle, header tap, child, buttons) and then move it into the card, so
 * the fields must be complete before that move. Taps and buttons call back into HousePage, which
 * opens the page, sheet or form. HousePage builds a card again only when its slot's key changes,
 * so whatever a card newly reads must also be in that key.
 */
#include "ui/house/home/home_sections.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/search_field.h"
#include "ui/components/section.h"
#include "ui/components/sliced_rows.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/home/home_figures.h"
#include "ui/house/home/home_page.h"
#include "ui/house/panel/panel_preview.h"
#include "ui/records/todo_tile.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel::house {

using namespace Qt::StringLiterals;

namespace {

// The rows and chips a long card builds at first, then as the page scrolls to them: more than
// a screen holds.
constexpr qsizetype rowsAtOnce = 20;
constexpr qsizetype chipsAtOnce = 24;

// The rows of a card, one under the other, flush with the card's header.
QWidget *rowsOf(const QList<QWidget *> &rows)
{
    // The holder starts without a parent and belongs to the caller; adding a row to its layout
    // gives that row the holder as parent, so deleting the holder deletes the rows too.
    auto *holder = new QWidget;
    QVBoxLayout *column = makeColumn(holder);
    for (QWidget *row : rows)
        column->addWidget(row);
    return holder;
}

// Gives a form its link to the home as a single pair: for the key "homeId" and a home whose id is
// "h1", the result is {"homeId": "h1"}.
Json homeValues(const QString &key, const Entity &home)
{
    return Json { { key.toStdString(), home.id().toStdString() } };
}

// Works out the day when called. The buttons below call it inside their click handlers, so a form
// starts on the page's day at the press, not on the day its card was built.
QString todayIso(const HousePage &page)
{
    return isoDate(page.today().date());
}

} // namespace

QWidget *typeAndAddressLine(const Entity &home)
{
    const QString text = typeAndAddress(home);
    // A home with neither type nor address gets no line at all, rather than an empty label that
    // would still take up a gap in the column.
    if (text.isEmpty())
        return nullptr;
    QLabel *line = plainLabel(text, TextStyle::bodyMedium);
    line->setObjectName(u"homePlace"_s);
    line->setProperty("textStyle", u"muted"_s);
    line->setWordWrap(true);
    return line;
}

QWidget *todoCard(HousePage &page, const QList<Todo> &here)
{
    // Null when nothing is to do, so the section and its title disappear together; the cards
    // further down stay when empty, because they carry a button to add the first record.
    if (here.isEmpty())
        return nullptr;
    auto *section = new Section(u"À faire ici"_s);
    section->setObjectName(u"todoHere"_s);
    section->setRowsFlush();
    // Every to-do received gets a row. The list is not cut here, unlike in the cards for
    // equipment, reminders, log and documents.
    for (const Todo &todo : here)
        section->addWidget(new records::TodoTile(page.context(), todo));
    return section;
}

// Shows either a hint that leads to describing a first panel, or a search field followed by one
// preview per panel. Only the second case sets a tap on the card, since there is no panel to open
// in the first.
QWidget *panelCard(HousePage &page, const HomeFigures &figures)
{
    const OrvoController &source = page.controller();
    const QList<EntityPtr> &panels = figures.panels();
    SectionCard::Fields card;
    card.domain = domainOf(u"panel");
    card.title = u"Tableau électrique"_s;
    card.subtitle = panelSubtitle(panels.size(), figures.modules());
    if (panels.isEmpty()) {
        auto *hint = new EmptyHint(
            frenchSpacing(u"Décrivez votre tableau rangée par rangée : vous retrouverez en un "
                          u"instant le disjoncteur du four ou de la chambre."_s),
            u"Décrire mon tableau"_s, [&page] { page.describePanel(); });
        hint->setObjectName(u"noPanelHint"_s);
        card.child = hint;
    } else {
        // The id is copied out of the list because the callbacks run long after this function
        // returns. The card's header and the search both open this first panel, while each preview
        // opens its own.
        const QString first = panels.first()->id();
        card.onTap = [&page, first] { page.openPanel(first); };
        // The field is also the context object of the connection below, which therefore ends with
        // it; the handler never runs on a deleted field.
        auto *search = new SearchField(frenchSpacing(u"Quel disjoncteur ? four, chambre, 20 A…"_s));
        search->setObjectName(u"panelSearch"_s);
        // Submitted as typed, even empty: the panel page opens on it.
        QObject::connect(search->edit(), &QLineEdit::returnPressed, search,
            [&page, first, search] { page.openPanel(first, search->text()); });
        QList<QWidget *> rows { search };
        for (const EntityPtr &panel : panels) {
            rows.append(new PanelPreview(
                source, *panel, [&page, id = panel->id()] { page.openPanel(id); }));
        }
        QWidget *content = rowsOf(rows);
        // Widens the gaps that rowsOf leaves between its rows, to set the search field and the
        // previews apart.
        content->layout()->setSpacing(gap::small);
        card.child = content;
    }
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"panelCard"_s);
    return made;
}

// The subtitle counts every point of the home, but the rows show only main valves and manifolds:
// with 12 points, of which 1 valve and 3 manifolds, the subtitle is made for 12 and the card has 4
// rows.
QWidget *plumbingCard(HousePage &page, const Entity &home, const HomeFigures &figures)
{
    const OrvoController &source = page.controller();
    SectionCard::Fields card;
    card.domain = domainOf(u"plumbing");
    card.title = u"Plomberie"_s;
    card.subtitle = plumbingSubtitle(figures.plumbing().size());
    card.onTap = [&page, id = home.id()] { page.navigation().push(&page, Route::plumbing(id)); };
    const QList<EntityPtr> valves = mainValves(figures.plumbing());
    // Knowing where to cut the water comes first: without a main valve the hint takes the whole
    // body of the card, even when the home has manifolds.
    if (valves.isEmpty()) {
        auto *hint = new EmptyHint(u"En cas de fuite, il faut savoir où couper l’eau."_s,
            u"Indiquer la vanne générale"_s, [&page, id = home.id()] {
                // The form opens already set to a main valve in working order and tied to this
                // home, so that the saved point is one the card looks for.
                page.addRecord(u"plumbing"_s,
                    Json { { "homeId", id.toStdString() }, { "point", "main_valve" },
                        { "status", "ok" } });
            });
        hint->setObjectName(u"noValveHint"_s);
        card.child = hint;
    } else {
        // The valves first, then every manifold.
        QList<EntityPtr> points = valves;
        // Taken before the manifolds are appended, as it marks where they begin. With 2 valves and
        // 3 manifolds, indexes 0 and 1 are valves, 2 to 4 manifolds.
        const qsizetype valveCount = points.size();
        points.append(manifoldsOf(source, home.id()));
        // Rows may be built after this function has returned, as the page scrolls, so the builder
        // holds its own copy of the list and of the count.
        card.child = new SlicedRows(
            points.size(), rowsAtOnce,
            [&page, points, valveCount](qsizetype index) -> QWidget * {
                // The name is a reference into the list, but the tap handlers below capture it by
                // value, so each tile keeps its own hold on the record.
                const EntityPtr &point = points.at(index);
                if (index < valveCount) {
                    return new ItemTile({ .title = u"Couper l’eau"_s,
                        .subtitle = format::joined({ titleText(*point), point->text("location") }),
                        .domain = domainOf(u"plumbing"),
                        .icon = u"water_drop"_s,
                        .onTap = [&page, point] { page.showSheet(point); } });
                }
                return new ItemTile({ .title = titleText(*point),
                    .subtitle = manifoldLine(*point),
                    .domain = domainOf(u"plumbing"),
                    .icon = u"call_split"_s,
                    .onTap = [&page, point] { page.openRecord(point); } });
            },
            [](QWidget *rows) { return makeColumn(rows); });
    }
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"plumbingCard"_s);
    return made;
}

// The subtitle is given the full count while the rows stop at listedAppliances: 7 appliances make
// a subtitle for 7 above 4 rows.
QWidget *equipmentCard(HousePage &page, const Entity &home, const QList<EntityPtr> &appliances)
{
    SectionCard::Fields card;
    card.domain = domainOf(u"equipment");
    card.title = u"Équipements"_s;
    card.subtitle = equipmentSubtitle(appliances.size());
    card.onTap = [&page, id = home.id()] { page.navigation().push(&page, Route::equipment(id)); };
    if (!appliances.isEmpty()) {
        QList<QWidget *> rows;
        // QList::first requires a count no larger than the list, hence the minimum: 2 appliances
        // ask for 2 rows, not 4.
        for (const EntityPtr &appliance :
            appliances.first(std::min(listedAppliances, appliances.size()))) {
            rows.append(new ItemTile({ .title = titleText(*appliance),
                .subtitle
                = format::joined({ appliance->text("location"), appliance->text("brand") }),
                .domain = domainOf(appliance->kind()),
                .onTap = [&page, appliance] { page.showSheet(appliance); } }));
        }
        card.child = rowsOf(rows);
    }
    card.chips = { makeButton(u"Ajouter un équipement"_s, ButtonStyle::outlined, u"addAppliance"_s,
        { u"add"_s }, [&page] { page.addEquipment(); }) };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"equipmentCard"_s);
    return made;
}

// Unlike the lists of rows, the plants are not cut to a maximum: each one has its chip, and
// SlicedRows spreads their building over the scrolling.
QWidget *gardenCard(HousePage &page, const Entity &home, const QList<EntityPtr> &plants)
{
    SectionCard::Fields card;
    card.domain = domainOf(u"plant");
    card.title = u"Jardin"_s;
    card.subtitle = gardenSubtitle(plants.size());
    card.onTap = [&page, id = home.id()] { page.navigation().push(&page, Route::garden(id)); };
    if (!plants.isEmpty()) {
        auto *chips = new SlicedRows(
            plants.size(), chipsAtOnce,
            [&page, plants](qsizetype index) -> QWidget * {
                const EntityPtr &plant = plants.at(index);
                auto *chip = new Chip(titleText(*plant), false);
                chip->setObjectName(u"plantChip"_s);
                chip->setIcon(icon(u"local_florist"));
                QObject::connect(
                    chip, &QPushButton::clicked, chip, [&page, plant] { page.openRecord(plant); });
                return chip;
            },
            [](QWidget *rows) {
                // A flow layout instead of the column used for plumbing rows, so that chips sit
                // side by side and wrap to the card's width.
                auto *flow = new FlowLayout(rows, gap::small, gap::small);
                flow->setContentsMargins(0, 0, 0, 0);
                return flow;
            });
        chips->setObjectName(u"plantChips"_s);
        card.child = chips;
    }
    // The values are worked out now and kept by the button, which needs nothing from the home
    // reference once the card is built.
    card.chips = { makeButton(u"Ajouter une plante"_s, ButtonStyle::outlined, u"addPlant"_s,
        { u"add"_s },
        [&page, values = homeValues(u"homeId"_s, home)] { page.addRecord(u"plant"_s, values); }) };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"gardenCard"_s);
    return made;
}

QWidget *remindersCard(HousePage &page, const Entity &home, const QList<EntityPtr> &reminders)
{
    SectionCard::Fields card;
    card.domain = domainOf(u"task");
    card.title = u"Rappels d’entretien"_s;
    card.subtitle = remindersSubtitle(reminders.size());
    if (!reminders.isEmpty()) {
        QList<QWidget *> rows;
        for (const EntityPtr &task : reminders.first(std::min(listedReminders, reminders.size())))
            rows.append(new records::TodoTile(page.context(), Todo::ofTask(task)));
        card.child = rowsOf(rows);
    }
    card.chips = { makeButton(u"Ajouter un rappel"_s, ButtonStyle::outlined, u"addReminder"_s,
        { u"add"_s }, [&page, id = home.id()] {
            // Only the home and the day are filled in; the date is a starting value, read at the
            // press.
            page.addRecord(u"task"_s,
                Json { { "homeId", id.toStdString() }, { "date", todayIso(page).toStdString() } });
        }) };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"remindersCard"_s);
    return made;
}

// Rows keep the order of the list received and stop at listedLog; the subtitle still counts every
// intervention.
QWidget *logCard(HousePage &page, const Entity &home, const QList<EntityPtr> &log)
{
    SectionCard::Fields card;
    card.domain = domainOf(u"home");
    card.title = u"Carnet d’entretien"_s;
    card.subtitle = frenchSpacing(logSubtitle(log.size()));
    if (!log.isEmpty()) {
        QList<QWidget *> rows;
        for (const EntityPtr &intervention : log.first(std::min(listedLog, log.size()))) {
            rows.append(new ItemTile({ .title = titleText(*intervention),
                .subtitle = logLine(*intervention),
                .domain = domainOf(u"home"),
                .icon = u"build"_s,
                .onTap = [&page, intervention] { page.showSheet(intervention); } }));
        }
        card.child = rowsOf(rows);
    }
    card.chips = { makeButton(u"Noter une intervention"_s, ButtonStyle::outlined,
        u"addIntervention"_s, { u"build"_s }, [&page, id = home.id()] {
            // An intervention is tied to the home through "parentId", where plants, tasks, points
            // and documents use "homeId".
            page.addRecord(u"intervention"_s,
                Json {
                    { "parentId", id.toStdString() }, { "date", todayIso(page).toStdString() } });
        }) };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"logCard"_s);
    return made;
}

// Tapping a row opens the document's sheet. The card itself has no tap, as with the reminders and
// the log: these have no page of their own to push from here.
QWidget *documentsCard(HousePage &page, const Entity &home, const QList<EntityPtr> &documents)
{
    SectionCard::Fields card;
    card.domain = domainOf(u"document");
    card.title = u"Documents"_s;
    card.subtitle = documentsSubtitle(documents.size());
    if (!documents.isEmpty()) {
        QList<QWidget *> rows;
        for (const EntityPtr &document :
            documents.first(std::min(listedDocuments, documents.size()))) {
            rows.append(new ItemTile({ .title = titleText(*document),
                .subtitle = format::joined({ document->text("category"), document->text("year") }),
                .domain = domainOf(u"document"),
                .onTap = [&page, document] { page.showSheet(document); } }));
        }
        card.child = rowsOf(rows);
    }
    card.chips = { makeButton(u"Importer un document"_s, ButtonStyle::outlined, u"importDocument"_s,
        { u"upload"_s }, [&page, id = home.id()] {
            // The category is filled in beforehand with the French word for a house, a stored
            // value and not just a label, so changing it changes what new documents contain.
            page.addRecord(
                u"document"_s, Json { { "homeId", id.toStdString() }, { "category", "Maison" } });
        }) };
    auto *made = new SectionCard(std::move(card));
    made->setObjectName(u"documentsCard"_s);
    return made;
}

} // namespace toravel::house
