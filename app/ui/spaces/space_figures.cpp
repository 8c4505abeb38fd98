/*
 * Computes the short worded figures shown on the cards of the spaces, reading the records afresh
 * from the source at each call. Each public figures function lists its counts first, then what is
 * to be done, flagged so that the card shows it as a pill. Counts of zero are mostly left out,
 * save where a sentence such as "Aucune maison" keeps the card from being blank. The garden is the
 * one part that depends on the day: its cares are compared with the period running on that date.
 */
#include "ui/spaces/space_figures.h"

#include "core/format.h"

#include "core/data_values.h"
#include "core/family.h"
#include "core/garden.h"
#include "core/notes.h"
#include "core/record_reading.h"
#include "core/todos.h"

#include <QHash>

#include <algorithm>

namespace toravel::spaces_tab {

using namespace Qt::StringLiterals;

namespace {

// The garden cares due in their current period and not yet done in it: each plant's action
// counts once, whatever the number of its interventions.
qsizetype gardenCaresDue(const RecordSource &source, QDate today)
{
    // Without plants nothing can be due, so the interventions are not read at all.
    const QList<EntityPtr> plants = source.list(u"plant"_s);
    if (plants.isEmpty())
        return 0;
    // The interventions read once, by the plant they were made on.
    QHash<QString, QList<EntityPtr>> cares;
    for (const EntityPtr &intervention : source.list(u"intervention"_s)) {
        // Most interventions are not cares: those are passed over without reading a text.
        const Json *careType = dataValue(intervention->data(), "careType");
        if (careType == nullptr || careType->is_null()
            || (careType->is_string() && careType->get_ref<const std::string &>().empty())
            || intervention->text("careType").isEmpty())
            continue;
        cares[intervention->text("parentId")].append(intervention);
    }
    qsizetype due = 0;
    for (const EntityPtr &plant : plants) {
        // A plant with no recorded care gets an empty list here, so each of its actions in period
        // counts as due.
        const QList<EntityPtr> done = cares.value(plant->id());
        for (const auto &[action, months] : reading::careOf(*plant)) {
            // No start means that the action has no period running today, so it is neither due nor
            // late.
            const std::optional<QDate> start = periodStart(action, months, today);
            if (!start)
                continue;
            // One care of the same action dated on or after the start settles the period. With a
            // start on 1 March, a care of 12 March counts and one of 27 February does not; a care
            // without a valid date never does.
            const bool caredFor
                = std::any_of(done.begin(), done.end(), [&action, &start](const EntityPtr &care) {
                      const QDate date = reading::dateAt(care->data(), "date");
                      return care->text("careType") == action && date.isValid() && date >= *start;
                  });
            if (!caredFor)
                ++due;
        }
    }
    return due;
}

} // namespace

qsizetype noted(const QList<EntityPtr> &records)
{
    qsizetype lines = 0;
    // A record with two lines and another with three give 5; an empty list gives 0, which callers
    // take as "show nothing".
    for (const EntityPtr &record : records)
        lines += upkeepCount(*record);
    return lines;
}

QList<Figure> houseFigures(const RecordSource &source, QDate today)
{
    QList<Figure> figures;
    const QList<EntityPtr> homes = source.list(u"home"_s);
    // The homes come first and are always given, even when there are none; the figures below
    // appear only above zero.
    figures.append({ homes.isEmpty() ? u"Aucune maison"_s
                                     : format::counted(homes.size(), u"maison"_s, u"maisons"_s) });
    if (const qsizetype plants = source.list(u"plant"_s).size())
        figures.append({ format::counted(plants, u"plante"_s, u"plantes"_s) });
    if (const qsizetype meters = source.list(u"meter"_s).size())
        figures.append({ format::counted(meters, u"compteur"_s, u"compteurs"_s) });
    const QList<EntityPtr> projects = source.list(u"project"_s);
    // The stage is read from the raw data, so a project whose stage is missing or is not a string
    // is simply not counted as ongoing.
    if (const qsizetype ongoing
        = std::count_if(projects.begin(), projects.end(), [](const EntityPtr &project) {
              const Json *stage = dataValue(project->data(), "stage");
              return stage && stage->is_string()
                  && stage->get_ref<const std::string &>() == "ongoing";
          }))
        figures.append(
            { format::counted(ongoing, u"chantier en cours"_s, u"chantiers en cours"_s) });
    if (const qsizetype lines = noted(homes))
        figures.append(
            { format::counted(lines, u"entretien à faire"_s, u"entretiens à faire"_s), true });
    if (const qsizetype cares = gardenCaresDue(source, today))
        figures.append(
            { format::counted(cares, u"soin"_s, u"soins"_s) + u" du jardin ce mois-ci"_s, true });
    return figures;
}

// The day is not used here, but the parameter has to stay: Space keeps all these functions behind
// one pointer type.
QList<Figure> vehicleFigures(const RecordSource &source, QDate)
{
    QList<Figure> figures;
    const QList<EntityPtr> vehicles = source.list(u"vehicle"_s);
    figures.append(
        { vehicles.isEmpty() ? u"Aucun véhicule"_s
                             : format::counted(vehicles.size(), u"véhicule"_s, u"véhicules"_s) });
    if (const qsizetype lines = noted(vehicles))
        figures.append(
            { format::counted(lines, u"entretien à faire"_s, u"entretiens à faire"_s), true });
    return figures;
}

QList<Figure> familyFigures(const RecordSource &source, QDate)
{
    QList<Figure> figures;
    const QList<EntityPtr> persons = source.list(u"person"_s);
    const QList<EntityPtr> pets = source.list(u"pet"_s);
    // Members of the household who have no record of their own count as people too: two person
    // records and one such member give 3.
    const qsizetype people = persons.size() + membersWithoutPage(source).size();
    if (people > 0)
        figures.append({ format::counted(people, u"personne"_s, u"personnes"_s) });
    if (!pets.isEmpty())
        figures.append({ format::counted(pets.size(), u"animal"_s, u"animaux"_s) });
    // Said only when both counts are zero; with one pet and no person, the card shows the pet
    // alone.
    if (people == 0 && pets.isEmpty())
        figures.append({ u"Aucune fiche pour l’instant"_s });
    // Persons and pets share a single figure, so two lines for one and one for the other give 3 in
    // one pill.
    if (const qsizetype lines = noted(persons) + noted(pets))
        figures.append({ format::counted(lines, u"soin à faire"_s, u"soins à faire"_s), true });
    return figures;
}

QList<Figure> noteFigures(const RecordSource &source, QDate)
{
    QList<Figure> figures;
    const QList<EntityPtr> notes = source.list(u"note"_s);
    figures.append({ notes.isEmpty() ? u"Aucune note"_s
                                     : format::counted(notes.size(), u"note"_s, u"notes"_s) });
    qsizetype open = 0;
    // The boxes are added up over all the notes: two open in one and three in another make 5,
    // shown as a single pill.
    for (const EntityPtr &note : notes)
        open += openBoxCount(note->data());
    if (open > 0)
        figures.append({ format::counted(open, u"case à cocher"_s, u"cases à cocher"_s), true });
    return figures;
}

} // namespace toravel::spaces_tab
