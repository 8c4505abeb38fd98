/*
 * Builds the lists of field descriptions behind the household's forms, in the order they are
 * returned. A list is a plain value: choices and visibility that depend on other answers are
 * stored as functions of the form's current values, so they are worked out when called, not when
 * the list is built. Functions that need stored records keep a pointer to the record source they
 * were given, which therefore has to outlive the fields. Small helpers supply the fields and
 * suggestions that several forms share.
 */
#include "ui/forms/household_fields.h"

#include "core/catalog.h"
#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/family.h"
#include "core/queries.h"

using namespace Qt::StringLiterals;

namespace toravel::fields {

namespace {

// Shared so that the forms with free notes store them under the same key; the household form is
// the one here that goes without.
Field notes()
{
    return Field { .key = u"notes"_s, .label = u"Notes"_s, .input = Input::multiline };
}

// Used by the task and event forms, which both place it right after their times and before the
// repeat fields.
Field reminders()
{
    return Field { .key = u"reminders"_s, .label = u"Me prévenir"_s, .input = Input::reminders };
}

Field target(const RecordSource &source)
{
    // The capture holds the address of the source, not a copy, so the choices reflect the records
    // as they stand at each call. The source must still exist whenever the options are asked for.
    return Field { .key = u"target"_s,
        .label = u"Concerne"_s,
        .input = Input::dropdown,
        .options = [source = &source](const Json &) { return targets(*source); } };
}

// A category of the important papers, whose documents belong to someone.
bool personal(const Json &values)
{
    // Serves as the visibility test of both the holder and the expiry date in documentFields, so
    // the two appear and disappear together as the chosen category changes.
    return personalCategories().contains(dataText(values, "category"));
}

// The operations or care an intervention suggests for what the values name, each once, in
// the order of the first place it is met.
Options interventionIdeas(const RecordSource &source, QDate today, const Json &values)
{
    // The vehicle and the parent are looked up independently, so values naming both a vehicle and
    // a home yield the vehicle's operations followed by the home's. With neither found, the list
    // stays empty.
    QStringList ideas;
    if (const EntityPtr vehicle = source.find(dataString(values, "vehicleId")))
        ideas.append(vehicleOperations(vehicle->text("type")));
    // One parent id covers homes, pets and persons; the record's kind decides which of the three
    // lists is added, and a parent of another kind adds nothing.
    const EntityPtr parent = source.find(dataString(values, "parentId"));
    if (parent && parent->kind() == u"home")
        ideas.append(homeOperations());
    if (parent && parent->kind() == u"pet")
        ideas.append(petCareFor(parent->text("species")));
    // The care suggested depends on whether the person is a child at the start of the given day,
    // which is passed in instead of being read from the clock.
    if (parent && parent->kind() == u"person")
        ideas.append(personCare(isChild(*parent, today.startOfDay())));
    // Keeps the first occurrence: a vehicle giving A, B and a home giving B, C end as A, B, C.
    ideas.removeDuplicates();
    return fromList(ideas);
}

} // namespace

QList<Field> householdFields()
{
    return { Field { .key = u"title"_s, .label = u"Nom du foyer"_s, .required = true } };
}

// The makes, the models and the two inspection dates are derived from the type, which is why it
// comes first and is required. Its stored text is also what interventionIdeas reads to choose the
// vehicle's operations, so the key and the values have to stay in step with that lookup.
QList<Field> vehicleFields()
{
    // Shared by the first registration date and the last inspection, both left out for a type
    // without inspections. It reads the type again at each call, so picking another type changes
    // what is shown.
    const Condition inspected
        = [](const Json &values) { return hasInspections(dataText(values, "type")); };
    return {
        Field { .key = u"type"_s,
            .label = u"Type"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(fromList(vehicleTypes())) },
        Field { .key = u"brand"_s,
            .label = u"Marque"_s,
            .input = Input::suggest,
            .hint = u"Choisissez dans la liste ou tapez"_s,
            .options
            = [](const Json &values) { return fromList(makesFor(dataText(values, "type"))); } },
        Field { .key = u"model"_s,
            .label = u"Modèle"_s,
            .input = Input::suggest,
            .options =
                [](const Json &values) {
                    // Narrowed by type and brand together, so the suggestions follow a change in
                    // either.
                    return fromList(modelsFor(dataText(values, "type"), dataText(values, "brand")));
                } },
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .hint = u"Laissé vide : la marque et le modèle, ou le type"_s },
        Field { .key = u"registration"_s, .label = u"Immatriculation"_s, .upper = true },
        Field { .key = u"registered"_s,
            .label = u"Première mise en circulation"_s,
            .input = Input::date,
            .hint = u"Sur la carte grise, case B"_s,
            .showsWhen = inspected },
        Field { .key = u"inspected"_s,
            .label = u"Dernier contrôle technique"_s,
            .input = Input::date,
            .hint = u"Laissé vide avant le premier"_s,
            .showsWhen = inspected },
        Field { .key = u"counter"_s, .label = u"Compteur"_s, .input = Input::number },
        Field { .key = u"unit"_s,
            .label = u"Unité du compteur"_s,
            .input = Input::chips,
            .options = fixed({ { u"km"_s, u"Kilomètres"_s }, { u"h"_s, u"Heures"_s } }) },
        notes(),
    };
}

// The list is assembled in pieces because the repeat fields come from a shared builder and sit
// between the reminders and the question of whom or what the task concerns.
QList<Field> taskFields(const FieldContext &context)
{
    QList<Field> fields {
        Field { .key = u"title"_s,
            .label = u"Quoi ?"_s,
            .required = true,
            .hint = u"Contrôle technique…"_s },
        Field {
            .key = u"date"_s, .label = u"Pour quand ?"_s, .input = Input::date, .required = true },
        Field { .key = u"time"_s, .label = u"À quelle heure ?"_s, .input = Input::time },
        reminders(),
    };
    // Tasks pass true where eventFields passes false, so the two calls are not interchangeable.
    fields.append(repeatFields(true));
    fields.append({
        target(context.source),
        Field { .key = u"assignee"_s, .label = u"Qui s’en charge ?"_s, .input = Input::assignee },
        notes(),
    });
    return fields;
}

// Unlike a task, an event has an end time and a place, and names neither a target nor an assignee.
// The date is required while both times may stay blank.
QList<Field> eventFields()
{
    QList<Field> fields {
        Field { .key = u"title"_s, .label = u"Quoi ?"_s, .required = true },
        Field { .key = u"date"_s, .label = u"Date"_s, .input = Input::date, .required = true },
        Field { .key = u"time"_s, .label = u"Début"_s, .input = Input::time },
        Field { .key = u"endTime"_s, .label = u"Fin"_s, .input = Input::time },
        reminders(),
    };
    fields.append(repeatFields(false));
    fields.append({ Field { .key = u"location"_s, .label = u"Lieu"_s }, notes() });
    return fields;
}

// The species text is what interventionIdeas hands to petCareFor to find the suggested care;
// renaming the key or the choices here alone would cut that link.
QList<Field> petFields()
{
    return {
        Field { .key = u"species"_s,
            .label = u"Espèce"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(fromList(petSpecies())) },
        Field { .key = u"title"_s, .label = u"Nom"_s, .required = true, .hint = u"Moka, Pixel…"_s },
        Field { .key = u"breed"_s, .label = u"Race"_s },
        Field { .key = u"born"_s, .label = u"Date de naissance"_s, .input = Input::date },
        Field { .key = u"sex"_s,
            .label = u"Sexe"_s,
            .input = Input::chips,
            .options = fixed(fromList({ u"Mâle"_s, u"Femelle"_s })) },
        Field { .key = u"neutered"_s, .label = u"Stérilisé(e)"_s, .input = Input::toggle },
        Field { .key = u"chip"_s,
            .label = u"Puce ou tatouage"_s,
            .hint = u"Numéro d’identification (I-CAD)"_s },
        Field {
            .key = u"weight"_s, .label = u"Poids"_s, .input = Input::number, .suffix = u"kg"_s },
        Field { .key = u"vet"_s,
            .label = u"Vétérinaire"_s,
            .input = Input::multiline,
            .hint = u"Nom, adresse, téléphone"_s },
        Field {
            .key = u"insurance"_s, .label = u"Assurance"_s, .hint = u"Assureur, n° de contrat"_s },
        Field { .key = u"food"_s, .label = u"Alimentation"_s, .hint = u"Croquettes, quantité…"_s },
        notes(),
    };
}

// The first name alone is required; the blood group is picked from a fixed list, while the other
// health details are free text.
QList<Field> personFields()
{
    return {
        Field {
            .key = u"title"_s, .label = u"Prénom"_s, .required = true, .hint = u"Léa, Hugo…"_s },
        Field { .key = u"born"_s, .label = u"Date de naissance"_s, .input = Input::date },
        Field { .key = u"bloodType"_s,
            .label = u"Groupe sanguin"_s,
            .input = Input::chips,
            .options = fixed(fromList(bloodTypes())) },
        Field { .key = u"allergies"_s,
            .label = u"Allergies"_s,
            .input = Input::multiline,
            .hint = u"Arachide, pénicilline…"_s },
        Field {
            .key = u"treatments"_s, .label = u"Traitements en cours"_s, .input = Input::multiline },
        Field { .key = u"doctor"_s,
            .label = u"Médecin traitant"_s,
            .input = Input::multiline,
            .hint = u"Nom, adresse, téléphone"_s },
        Field { .key = u"carers"_s,
            .label = u"Autres soignants"_s,
            .input = Input::multiline,
            .hint = u"Pédiatre, dentiste, kinésithérapeute… et leur téléphone"_s },
        Field { .key = u"mutual"_s,
            .label = u"Mutuelle"_s,
            .hint = u"Nom, n° d’adhérent, téléphone (pas le n° de sécurité sociale)"_s },
        notes(),
    };
}

// The wording follows the two parent pointers, whereas the suggestions follow the parent id held
// in the values. The caller has to pass the same parent both ways, or the form could speak of care
// while listing home operations.
QList<Field> interventionFields(const FieldContext &context, const Json &values,
    const EntityPtr &parentPet, const EntityPtr &parentPerson)
{
    const bool care = parentPet || parentPerson;
    // The person is tested before the pet, here and in the hint on who did the work, so the person
    // wins if both are given. With neither, the wording is that of a vehicle or a home.
    const QString titleHint = parentPerson
        ? u"Consultation, vaccin… Facultatif si les soins sont listés"_s
        : parentPet ? u"Visite annuelle… Facultatif si les soins sont listés"_s
                    : u"Révision des 60 000 km… Facultatif si les opérations sont listées"_s;
    const QString byWhomHint = parentPerson ? u"Le médecin, le pédiatre, le dentiste…"_s
        : parentPet                         ? u"Vous, le vétérinaire, un toiletteur…"_s
                                            : u"Vous, un garage, un artisan…"_s;
    // The title is not required, unlike in the task form, since the listed items can stand in for
    // it; the date is the one mandatory answer.
    QList<Field> fields {
        Field { .key = u"title"_s, .label = u"Intitulé"_s, .hint = titleHint },
        Field { .key = u"date"_s, .label = u"Date"_s, .input = Input::date, .required = true },
    };
    // Decided while the list is built, not by a visibility condition: if the vehicle in the values
    // changes afterwards, the list has to be built again for the counter to appear, vanish or take
    // another unit. A missing id and an empty one both mean no vehicle.
    if (const std::optional<QString> vehicleId = dataString(values, "vehicleId");
        vehicleId && !vehicleId->isEmpty()) {
        const EntityPtr vehicle = context.source.find(vehicleId);
        // The field is added even if the id matches no record; counterUnit then receives a null
        // pointer.
        fields.append(Field { .key = u"counter"_s,
            .label = u"Compteur"_s,
            .input = Input::number,
            .suffix = counterUnit(vehicle.get()) });
    }
    // The item choices are computed from the values at each call, but the day is copied when the
    // list is built, so a form left open past midnight goes on judging a person's age by the
    // earlier day.
    fields.append({
        Field { .key = u"items"_s,
            .label = care ? u"Soins réalisés"_s : u"Opérations réalisées"_s,
            .input = Input::items,
            .hint = care ? u"Une visite peut regrouper plusieurs soins : touchez ceux qui ont été "
                           u"faits, ou ajoutez-en un autre."_s
                         : u"Un entretien peut regrouper plusieurs opérations : touchez celles qui "
                           u"ont été faites, ou ajoutez-en une autre."_s,
            .options
            = [source = &context.source, today = context.today](
                  const Json &values) { return interventionIdeas(*source, today, values); } },
        Field { .key = u"amount"_s,
            .label = u"Montant total"_s,
            .input = Input::number,
            .hint = u"Le total de la facture ; laissé vide, la somme des prix détaillés"_s,
            .suffix = u"€"_s },
        Field { .key = u"garage"_s, .label = u"Par qui ?"_s, .hint = byWhomHint },
        notes(),
    });
    return fields;
}

// The holder and the expiry date stay hidden until the category is a personal one. The possible
// holders are read from the record source at each call.
QList<Field> documentFields(const FieldContext &context)
{
    return {
        Field { .key = u"file"_s, .label = u"Fichier"_s, .input = Input::file },
        Field { .key = u"title"_s, .label = u"Nom"_s, .required = true },
        Field { .key = u"category"_s,
            .label = u"Catégorie"_s,
            .input = Input::chips,
            .options = fixed(fromList(documentCategories())) },
        Field { .key = u"holder"_s,
            .label = u"Pour qui ?"_s,
            .input = Input::pick,
            .hint = u"Un membre du foyer, un enfant…"_s,
            .options
            = [source = &context.source](const Json &) { return fromList(holders(*source)); },
            .showsWhen = personal },
        Field { .key = u"expires"_s,
            .label = u"Valable jusqu’au"_s,
            .input = Input::date,
            .hint = u"Rappelé 6 mois avant pour un passeport ou une carte d’identité, un mois "
                    u"avant pour les autres"_s,
            .showsWhen = personal },
        Field { .key = u"year"_s, .label = u"Année"_s, .input = Input::number },
        target(context.source),
        notes(),
    };
}

} // namespace toravel::fields
