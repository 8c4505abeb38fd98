/*
 * Builds the body of one list step of the wizard from a static table that gives each step its
 * texts, cells and proposals. A step key selects the table entry and the page's `ItemDrafts`; the
 * lines of that list become cards, and clicks on chips or buttons change the list, then ask the
 * page to redraw. Drafts are edited in memory here and no record is written. The appliance
 * proposals differ from the others: they come from the home's vocabulary, shrink as titles are
 * typed, and may fill a blank line instead of adding one.
 */
#include "ui/house/setup/item_steps.h"

#include "core/queries.h"
#include "data/orvo_controller.h"
#include "ui/components/layouts.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/fields.h"
#include "ui/house/setup/drafts.h"
#include "ui/house/setup/setup_controls.h"
#include "ui/house/setup/setup_page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace toravel::setup {

using namespace Qt::StringLiterals;

namespace {

struct Cell {
    QString key;
    int width;
    QString label;
};

// `key` finds the page's list and `kind` the stored records, and the two can differ: "garden"
// holds "plant" records and "reminders" holds "task" records.
struct ItemStep {
    QString key;
    QString kind;
    QString intro;
    QString addLabel;
    QList<Cell> cells;
    // The garden lists "care" here without giving it a cell, because `lineCard` draws that field
    // itself below the cells.
    QStringList shown;
    QStringList hidden;
    QString ideasLabel;
    QStringList ideas; // fixed proposals; the appliances' come from the home
    QString ideaKey; // the field a fixed proposal fills
    // When false, as for pets, a line added from "Chien" is written only once the user changes
    // something in it; a line from "Voiture" is kept and written as it stands.
    bool ideaKept = true;
};

// The list is built once and lives until the program ends, so callbacks may hold references to its
// steps after the function that made them has returned.
const QList<ItemStep> &itemSteps()
{
    static const QList<ItemStep> list {
        { u"equipment"_s, u"equipment"_s,
            u"Notez vos appareils : la marque et le modèle servent à commander une pièce ou à "
            u"appeler un dépanneur. « Plus de détails » : référence, numéro de série, garantie, "
            u"disjoncteur qui l’alimente et arrivée d’eau."_s,
            u"Ajouter un équipement"_s,
            { { u"title"_s, 200, u"Nom"_s }, { u"location"_s, 160, {} }, { u"brand"_s, 160, {} },
                { u"model"_s, 200, {} } },
            { u"title"_s, u"location"_s, u"brand"_s, u"model"_s }, {}, u"Ajout rapide"_s, {}, {} },
        { u"garden"_s, u"plant"_s,
            u"Pour chaque plante, touchez les mois de taille ou d’arrosage : un rappel "
            u"apparaîtra sur l’accueil pendant ces mois. Les autres soins (engrais, traitement…) "
            u"sont dans « Plus de détails »."_s,
            u"Ajouter une plante"_s,
            { { u"title"_s, 220, u"Plante"_s }, { u"location"_s, 220, {} } },
            { u"title"_s, u"location"_s, u"care"_s }, {}, {}, {}, {} },
        { u"reminders"_s, u"task"_s,
            u"Les entretiens à ne pas oublier. Choisissez la prochaine date et la fréquence : "
            u"l’accueil vous le rappellera, puis programmera la suivante."_s,
            u"Ajouter un rappel"_s,
            { { u"title"_s, 260, {} }, { u"date"_s, 210, {} }, { u"repeat"_s, 190, {} } },
            { u"title"_s, u"date"_s, u"repeat"_s }, { u"target"_s }, u"Idées"_s,
            { u"Entretien de la chaudière"_s, u"Ramonage"_s, u"Tester les détecteurs de fumée"_s,
                u"Nettoyer les filtres de la VMC"_s, u"Purger les radiateurs"_s,
                u"Détartrer le chauffe-eau"_s, u"Relever les compteurs"_s,
                u"Nettoyer les gouttières"_s },
            u"title"_s },
        { u"vehicles"_s, u"vehicle"_s,
            u"Voiture, moto, vélo… Chaque véhicule a son carnet : entretiens à faire, contrôle "
            u"technique, assurance et factures. Ils sont communs à toutes vos maisons."_s,
            u"Ajouter un véhicule"_s,
            { { u"type"_s, 170, {} }, { u"brand"_s, 190, {} }, { u"model"_s, 190, {} },
                { u"registration"_s, 170, {} } },
            { u"type"_s, u"brand"_s, u"model"_s, u"registration"_s }, {}, u"Ajout rapide"_s,
            { u"Voiture"_s, u"Moto"_s, u"Scooter"_s, u"Utilitaire"_s, u"Camping-car"_s, u"Vélo"_s },
            u"type"_s },
        { u"pets"_s, u"pet"_s,
            u"Chien, chat, lapin… Chaque animal a son carnet de santé : vaccins, vermifuges, "
            u"vétérinaire et papiers. « Plus de détails » : sexe, identification, poids, "
            u"vétérinaire, assurance, alimentation."_s,
            u"Ajouter un animal"_s,
            { { u"species"_s, 170, {} }, { u"title"_s, 190, {} }, { u"breed"_s, 190, {} },
                { u"born"_s, 210, {} } },
            { u"species"_s, u"title"_s, u"breed"_s, u"born"_s }, {}, u"Ajout rapide"_s,
            { u"Chien"_s, u"Chat"_s, u"Lapin"_s, u"Rongeur"_s, u"Oiseau"_s, u"Poisson"_s,
                u"Reptile"_s, u"Cheval"_s },
            u"species"_s, false },
    };
    return list;
}

// Null for a key without a step; `itemStep` then returns an empty box.
const ItemStep *stepOf(const QString &key)
{
    for (const ItemStep &step : itemSteps()) {
        if (step.key == key)
            return &step;
    }
    return nullptr;
}

// Vehicles and pets belong to every home, so their records are listed whole, less the deleted
// ones. The other kinds go through `inHome` with the page's home.
QList<EntityPtr> alreadyNoted(SetupPage &page, const ItemStep &step)
{
    const OrvoController &c = page.reader();
    QList<EntityPtr> records;
    if (step.key == u"vehicles" || step.key == u"pets") {
        for (const EntityPtr &record : c.list(step.kind)) {
            if (!record->deleted())
                records.append(record);
        }
        return records;
    }
    for (const EntityPtr &record : inHome(c, step.kind, page.homeId())) {
        const Json &data = record->data();
        // Only a `done` that is exactly the JSON value true hides a reminder; a missing key or
        // another value leaves it listed.
        if (step.key == u"reminders" && data.is_object() && data.contains("done")
            && data["done"] == Json(true))
            continue;
        records.append(record);
    }
    return records;
}

// The two sets share no action, so each care action is edited in one place: these on the card
// itself, the others among its further details.
const QSet<QString> shortCare { u"prune"_s, u"water"_s };
const QSet<QString> otherCare { u"feed"_s, u"treat"_s, u"repot"_s, u"harvest"_s };

// How many of the further care actions have a month chosen.
int otherCareFilled(const FormDraft &form)
{
    const Json care = form.values().value("care", Json::object());
    int count = 0;
    // The default above covers a missing key only. A `care` stored as null or text comes back as
    // it is, and has no months to count.
    if (!care.is_object())
        return 0;
    // An action counts once however many months it has: a `care` of {"feed": [3, 4], "treat": [],
    // "water": [6]} gives 1, since "treat" is empty and "water" is not a further action.
    for (const QString &action : otherCare) {
        const auto found = care.find(action.toStdString());
        count += found != care.end() && found->is_array() && !found->empty() ? 1 : 0;
    }
    return count;
}

QWidget *lineCard(SetupPage &page, ItemDrafts &list, ItemDraft &line, const ItemStep &step)
{
    QList<QWidget *> cells;
    for (const Cell &c : step.cells)
        cells.append(cell(page, line, c.key, c.width, c.label));
    CardOptions options;
    options.hidden = step.hidden;
    // The callback holds the list and the line by reference, so both must live as long as the card
    // can be clicked. Adding other lines does not move this one, as the list owns each line
    // through a pointer.
    options.onRemove = [&page, &list, &line] {
        list.remove(line);
        page.redraw();
    };
    if (step.key == u"garden") {
        if (const Field *care = line.form().field(u"care"_s)) {
            // Both care inputs edit the same field of the same form and differ in the actions they
            // offer, so neither holds a value of its own.
            options.below = draft_inputs::input(line.form(), *care, page.update(),
                { .careTypes = shortCare, .compact = true, .dense = true });
            options.extra.append(
                draft_inputs::input(line.form(), *care, page.update(), { .careTypes = otherCare }));
            // Counted when the card is built, so the number is refreshed by building the card
            // again.
            options.extraFilled = otherCareFilled(line.form());
        }
    }
    return itemCard(page, line, cells, step.shown, options);
}

// The proposal chips of the step, drawn again when a typed title takes an idea away.
QWidget *proposals(SetupPage &page, const ItemStep &step)
{
    ItemDrafts &list = page.items(step.key);
    if (step.key != u"equipment") {
        // A chip fills the single field `ideaKey`: "Ramonage" adds a reminder line whose title is
        // "Ramonage".
        return ideas(step.ideasLabel, step.ideas, [&page, &list, &step](const QString &idea) {
            list.add(Json { { step.ideaKey.toStdString(), idea.toStdString() } }, step.ideaKept);
            page.redraw();
        });
    }
    // The appliance chips sit in a holder of their own so that typing can replace them without
    // redrawing the page, which would rebuild the editor being typed in.
    auto *holder = new QWidget;
    QVBoxLayout *column = makeColumn(holder);
    const auto draw = [&page, column, holder](const QStringList &titles) {
        // Deleting a layout item does not delete the widget it carries, so both are deleted, the
        // widget first while the item can still name it.
        while (QLayoutItem *item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        std::function<void()> more;
        // Once the user has asked for more, `more` stays empty. The choice is kept on the page
        // because this holder does not survive a redraw.
        if (!page.allIdeas) {
            more = [&page] {
                page.allIdeas = true;
                page.redraw();
            };
        }
        column->addWidget(ideas(
            u"Ajout rapide"_s, titles,
            [&page](const QString &idea) { pickEquipmentIdea(page, idea); }, more));
        // Remembers what is drawn, so that a keystroke that leaves the proposals unchanged does
        // not rebuild the chips.
        holder->setProperty("titles", titles);
    };
    draw(equipmentIdeas(page));
    // The page may call this after the holder is gone. `draw` captures plain pointers to the
    // holder and its column, so the guarded pointer must be checked before it runs.
    page.onKeystroke([&page, holder = QPointer<QWidget>(holder), draw] {
        const QStringList titles = equipmentIdeas(page);
        if (holder && holder->property("titles").toStringList() != titles)
            draw(titles);
    });
    return holder;
}

} // namespace

QStringList equipmentIdeas(SetupPage &page)
{
    const OrvoController &c = page.reader();
    ItemDrafts &list = page.equipmentItems();
    QStringList typed;
    for (const auto &line : list.items()) {
        const QString title = fold(line->line(u"title"_s).trimmed());
        if (!title.isEmpty())
            typed.append(title);
    }
    QStringList titles;
    const Ideas all = fields::applianceIdeas(c, page.homeId())(Json::object());
    for (const Idea &idea : all) {
        const QString folded = fold(idea.title);
        // The test runs one way, from typed title to idea: with the idea "Four", typing "four
        // encastré" takes it away, while "fou" leaves it proposed.
        const bool taken = std::any_of(typed.cbegin(), typed.cend(),
            [&folded](const QString &title) { return title.startsWith(folded); });
        if (!taken)
            titles.append(idea.title);
    }
    return titles;
}

void pickEquipmentIdea(SetupPage &page, const QString &idea)
{
    ItemDrafts &list = page.equipmentItems();
    Json presets = Json::object();
    // The chip carries only a title, so its presets are looked up again by exact title. An idea no
    // longer in the vocabulary leaves them empty and gives a line with a title alone.
    for (const Idea &known : fields::applianceIdeas(page.reader(), page.homeId())(Json::object())) {
        if (known.title == idea)
            presets = known.presets;
    }
    for (const auto &line : list.items()) {
        // A kept line must be passed over even if untouched: it came from an earlier proposal, and
        // filling it would replace that appliance with this one.
        if (!line->keep() && line->form().untouched()) {
            if (const Field *title = line->form().field(u"title"_s)) {
                line->form().takeIdea(*title, idea, presets);
                page.redraw();
                return;
            }
        }
    }
    // The title is set after the presets so that the chosen idea wins over a title they might
    // hold. Presets that are not an object are dropped, since a key cannot be set on a list or a
    // text.
    Json values = presets.is_object() ? presets : Json::object();
    values["title"] = idea.toStdString();
    list.add(values, true);
    page.redraw();
}

QWidget *itemStep(SetupPage &page, const QString &key)
{
    const ItemStep *step = stepOf(key);
    auto *box = new QWidget;
    if (!step)
        return box;
    QVBoxLayout *column = makeColumn(box, 14);
    column->addWidget(intro(step->intro));
    if (QWidget *pill = already(alreadyNoted(page, *step)))
        column->addWidget(pill);
    // The garden has no proposals in its table entry, so its row of chips is left out.
    if (key != u"garden")
        column->addWidget(proposals(page, *step));
    ItemDrafts &list = page.items(key);
    for (const auto &line : list.items())
        column->addWidget(lineCard(page, list, *line, *step));
    // The new line is blank and not kept: it is written only if the user changes it, and until
    // then an appliance idea may fill it.
    column->addWidget(addButton(step->addLabel, [&page, &list] {
        list.add();
        page.redraw();
    }));
    return box;
}

} // namespace toravel::setup
