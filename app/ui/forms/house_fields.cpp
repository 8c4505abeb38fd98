/*
 * Describes the entry forms of a home and what it contains as lists of Field values, one function
 * for each kind of record. Beyond fixed labels and hints, a field can carry callables that receive
 * the form's current values as Json and work out its options, its visibility or a proposal from
 * them. These callables find other fields by their key, so a key is a link between fields as well
 * as a name. Several of them keep a pointer to the record source, which must outlive the returned
 * list. Fields used by several forms, such as notes, status and warranty, come from small helpers
 * at the top.
 */
#include "ui/forms/house_fields.h"

#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "core/panel_arrangement.h"
#include "core/plumbing.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace toravel::fields {

namespace {

// Shows when the text at `key` is one of `wanted`.
Condition valueIn(const char *key, std::initializer_list<QStringView> wanted)
{
    // Neither the key pointer nor the string views own their text, so callers must pass string
    // literals or other text that outlives the condition. The views are copied into a QList
    // because the array behind an initializer_list does not survive the call. For example,
    // valueIn("stage", { u"done" }) holds while the stage is "done" and fails for any other text.
    return [key, wanted = QList<QStringView>(wanted)](
               const Json &values) { return wanted.contains(QStringView(dataText(values, key))); };
}

Field notes()
{
    return Field { .key = u"notes"_s, .label = u"Notes"_s, .input = Input::multiline };
}

Field status()
{
    return Field { .key = u"status"_s,
        .label = u"État de l’information"_s,
        .input = Input::chips,
        .options = fixed(statusLabels().rows()) };
}

Field warranty(QDate today, Condition showsWhen = {})
{
    // The day is captured by value: a form left open past midnight goes on using the day it was
    // built with. The values, on the other hand, are read at each call, so the presets can follow
    // a purchase date entered after the form was opened.
    return Field { .key = u"warranty"_s,
        .label = u"Garantie jusqu’au"_s,
        .input = Input::date,
        .hint = u"Ou une durée, comptée depuis la date d’achat (à défaut, aujourd’hui)"_s,
        .showsWhen = std::move(showsWhen),
        .presets = [today](const Json &values) { return warrantyEnds(values, today); } };
}

// The breaker that feeds an appliance of the home, proposed from the appliance's name.
Field feedingBreaker(
    const FieldContext &context, const QString &homeId, NameOf name, Condition showsWhen = {})
{
    // The options and the proposal are given the same source and home. Keep them in step, so that
    // the breaker proposed is looked for where the listed ones come from.
    return Field { .key = u"circuitId"_s,
        .label = u"Disjoncteur qui l’alimente"_s,
        .input = Input::dropdown,
        .options = circuitOptions(context.source, homeId),
        .showsWhen = std::move(showsWhen),
        .propose = breakerProposal(context.source, homeId, std::move(name)) };
}

// A module's device change: the width of the new device, and no protector or rating it
// cannot have.
void deviceChanged(Json &values, const Json &chosen)
{
    // Works from the value just chosen rather than from values["device"], so it does not matter
    // whether the form has already stored the new device.
    const QString device = stringOf(chosen);
    // Replaces the width in any case, even one picked by hand. It is written as text because the
    // width options of circuitFields use the keys "1" to "4".
    values["modules"] = QString::number(defaultWidth(device)).toStdString();
    // The same five devices as in the showsWhen of the protectedBy field in circuitFields; change
    // both together. Otherwise a device could keep a protector whose field is hidden. Going from
    // "breaker" to "rcd", for instance, erases protectedBy.
    const bool protectable = device == u"breaker" || device == u"contactor" || device == u"relay"
        || device == u"socket" || device == u"other";
    if (!protectable)
        values.erase("protectedBy");
    // A rating survives the change when the new device also offers it. One typed freely goes the
    // same way: it is erased unless it happens to be in the new list.
    if (!ratingsOf(device).contains(dataText(values, "rating")))
        values.erase("rating");
}

// The name equipmentFields hands to the brand options and the breaker proposal. It suits that form
// because its title is required. In plumbingFields the title may stay blank, so pointName is
// passed there instead.
QString titleOf(const Json &values)
{
    return dataText(values, "title");
}

} // namespace

QList<Field> homeFields()
{
    // C++ wants designated initializers in the order in which Field declares its members. A
    // setting added to an entry, here or in the lists below, has to be slotted in at its place
    // rather than put at the end.
    return {
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .required = true,
            .hint = u"Maison, appartement…"_s },
        Field { .key = u"type"_s,
            .label = u"Type"_s,
            .input = Input::chips,
            .options = fixed(fromList(homeTypes())) },
        Field { .key = u"address"_s, .label = u"Adresse"_s },
        notes(),
    };
}

QList<Field> panelFields()
{
    return {
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .required = true,
            .hint = u"Tableau principal, garage…"_s },
        Field { .key = u"location"_s, .label = u"Emplacement"_s, .hint = u"Entrée, garage…"_s },
        notes(),
    };
}

QList<Field> circuitFields(const FieldContext &context, const EntityPtr &panel)
{
    // The callables below capture the address of this source and query it whenever they are
    // called, so records added after the form was built are taken into account. The source must
    // therefore live as long as the fields do.
    const RecordSource &source = context.source;
    Options widths;
    // Keys are the bare numbers "1" to "4"; the counted wording, singular for 1 and plural after,
    // belongs to the label alone.
    for (int width = 1; width <= 4; ++width)
        widths.append(
            { QString::number(width), format::counted(width, u"module"_s, u"modules"_s) });
    Options sensitivities;
    // The unit goes into the label and not into the key: "30" is stored and "30 mA" is shown.
    for (const QString &milliamperes : { u"10"_s, u"30"_s, u"300"_s, u"500"_s })
        sensitivities.append({ milliamperes, milliamperes + u" mA"_s });

    QList<Field> fields {
        Field { .key = u"device"_s,
            .label = u"Type de module"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(deviceLabels().rows()),
            .onChanged = deviceChanged },
        Field { .key = u"number"_s,
            .label = u"Repère"_s,
            .hint = u"Q1, ID2… comme sur l’étiquette"_s,
            .showsWhen =
                [source = &source, panel](const Json &values) {
                    // Hidden when three things hold at once: there is a panel, it is
                    // auto-numbered, and the device is one of these four. In such a panel a
                    // "breaker" has no number to type, while a "surge" still shows the field.
                    const QString device = dataText(values, "device");
                    const bool named = device == u"breaker" || device == u"rcbo" || device == u"rcd"
                        || device == u"contactor";
                    // The test for a missing panel must stay first, as it keeps the next one from
                    // dereferencing null.
                    return !panel || !autoNumbered(*source, *panel) || !named;
                } },
        Field { .key = u"rating"_s,
            .label = u"Calibre"_s,
            .input = Input::chips,
            .other = true,
            .suffix = u"A"_s,
            .options =
                [](const Json &values) {
                    // Computed from the device at each call, so the choices follow the module
                    // type. As with the sensitivity, the key is the bare number and the unit is
                    // added to the label.
                    Options ratings;
                    for (const QString &rating : ratingsOf(dataText(values, "device")))
                        ratings.append({ rating, rating + u" A"_s });
                    return ratings;
                },
            .showsWhen =
                [](const Json &values) {
                    const QString device = dataText(values, "device");
                    return device != u"surge" && device != u"socket";
                } },
        Field { .key = u"sensitivity"_s,
            .label = u"Sensibilité"_s,
            .input = Input::chips,
            .options = fixed(sensitivities),
            .showsWhen = valueIn("device", { u"rcd", u"rcbo" }) },
        Field { .key = u"rcdType"_s,
            .label = u"Type de différentiel"_s,
            .input = Input::chips,
            .options = fixed(fromList({ u"AC"_s, u"A"_s, u"F"_s, u"B"_s })),
            .showsWhen = valueIn("device", { u"rcd", u"rcbo" }) },
    };
    // Protectors are looked up in a panel, so without one the field is left out altogether rather
    // than shown with an empty list.
    if (panel) {
        fields.append(Field { .key = u"protectedBy"_s,
            .label = u"Protégé par le différentiel"_s,
            .input = Input::dropdown,
            .options =
                [source = &source, panel](const Json &) {
                    // The first entry has an empty key, which lets the user go back to no
                    // protector after having chosen one.
                    Options protectors { { QString(), u"Aucun"_s } };
                    for (const EntityPtr &protector : protectorsOf(*source, *panel)) {
                        // Empty parts are removed before joining, so no separator is left hanging.
                        // A number "ID2" and a title "Cuisine" give "ID2 · Cuisine"; without the
                        // number, "Cuisine" stands alone.
                        QStringList parts { protector->text("number"), titleText(*protector) };
                        parts.removeAll(QString());
                        protectors.append({ protector->id(), parts.join(u" · ") });
                    }
                    return protectors;
                },
            .showsWhen
            = valueIn("device", { u"breaker", u"contactor", u"relay", u"socket", u"other" }) });
    }
    // Appended in a second step so that the optional protector field comes before these and after
    // the electrical ratings.
    fields.append({
        Field { .key = u"spare"_s,
            .label = u"Libre, relié à rien"_s,
            .input = Input::toggle,
            .hint = u"En place, mais n’alimente rien pour l’instant"_s,
            .showsWhen = valueIn("device", { u"breaker", u"rcbo", u"other" }) },
        Field { .key = u"loads"_s,
            .label = u"Ce qu’il alimente"_s,
            .input = Input::loads,
            .showsWhen =
                [](const Json &values) {
                    // Marking the module as spare hides what it feeds, even for a device that can
                    // feed something.
                    return canFeed(dataText(values, "device")) && !dataFlag(values, "spare");
                } },
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .hint = u"Laissé vide : ce qu’il alimente, ou le type de module"_s },
        Field { .key = u"modules"_s,
            .label = u"Largeur"_s,
            .input = Input::chips,
            .options = fixed(widths) },
        status(),
        Field { .key = u"verified"_s, .label = u"Vérifié le"_s, .input = Input::date },
        notes(),
    });
    return fields;
}

QList<Field> plumbingFields(const FieldContext &context, const std::optional<QString> &homeId)
{
    // One condition shared by the brand, model, serial number, purchase date, warranty and yearly
    // service. A new type of point that is an appliance is added here once for all six. The
    // reference field is left out on purpose of this group: it shows for every type.
    const Condition appliance = valueIn("point", { u"water_heater", u"pump", u"treatment" });
    QList<Field> fields {
        Field { .key = u"point"_s,
            .label = u"Type"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(pointLabels().rows()) },
        Field { .key = u"water"_s,
            .label = u"Eau"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(waterLabels().rows()),
            .showsWhen = valueIn("point", { u"manifold" }) },
        Field {
            .key = u"title"_s, .label = u"Nom"_s, .hint = u"Laissé vide, le type sert de nom"_s },
        Field { .key = u"location"_s,
            .label = u"Où se trouve-t-il ?"_s,
            .hint = u"Cave, au pied de l’escalier…"_s },
        Field { .key = u"serves"_s, .label = u"Ce qu’il coupe ou dessert"_s },
        Field { .key = u"brand"_s,
            .label = u"Marque"_s,
            .input = Input::suggest,
            .options = applianceMakes(pointName),
            .showsWhen = appliance },
        Field { .key = u"model"_s, .label = u"Modèle"_s, .showsWhen = appliance },
        Field {
            .key = u"reference"_s, .label = u"Référence, capacité"_s, .hint = u"200 L, 3 kW…"_s },
        Field { .key = u"serial"_s, .label = u"Numéro de série"_s, .showsWhen = appliance },
        Field { .key = u"purchased"_s,
            .label = u"Date d’achat"_s,
            .input = Input::date,
            .showsWhen = appliance },
        warranty(context.today, appliance),
        Field { .key = u"annualService"_s,
            .label = u"Entretien obligatoire"_s,
            .input = Input::toggle,
            .hint = u"Rappelé à chaque échéance"_s,
            .showsWhen = appliance },
    };
    // Breakers are looked up by home, so the field exists only when the home is known. Its list of
    // types is wider than the appliance condition: a point of type "other" can be given a breaker
    // although it has no brand or warranty fields.
    if (homeId) {
        fields.append(feedingBreaker(context, *homeId, pointName,
            valueIn("point", { u"water_heater", u"pump", u"treatment", u"other" })));
    }
    fields.append({ status(), notes() });
    return fields;
}

QList<Field> equipmentFields(const FieldContext &context, const std::optional<QString> &homeId)
{
    const RecordSource &source = context.source;
    // The title drives much of this form: the makes offered, the automatic state of the yearly
    // service, the proposed breaker and the water supplies are all worked out from it. Renaming
    // its key means changing titleOf and the callables that read "title".
    QList<Field> fields {
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .required = true,
            .hint = u"Four, chaudière, VMC…"_s,
            .ideas = applianceIdeas(source, homeId) },
        Field { .key = u"location"_s, .label = u"Pièce"_s, .input = Input::room },
        Field { .key = u"brand"_s,
            .label = u"Marque"_s,
            .input = Input::suggest,
            .options = applianceMakes(titleOf) },
        Field { .key = u"model"_s, .label = u"Modèle"_s },
        Field { .key = u"reference"_s, .label = u"Référence"_s },
        Field { .key = u"serial"_s, .label = u"Numéro de série"_s },
        Field { .key = u"purchased"_s, .label = u"Date d’achat"_s, .input = Input::date },
        warranty(context.today),
        Field { .key = u"annualService"_s,
            .label = u"Entretien obligatoire"_s,
            .input = Input::toggle,
            .hint = u"Chaudière, poêle, pompe à chaleur… : rappelé à chaque échéance"_s,
            .automatic
            = [](const Json &values) { return suggestsService(dataText(values, "title")); } },
    };
    if (homeId) {
        // A copy the callables below can own. Capturing homeId by reference would leave them with
        // a dangling reference once this function has returned.
        const QString home = *homeId;
        fields.append(feedingBreaker(context, home, titleOf));
        fields.append(Field { .key = u"supplies"_s,
            .label = u"Arrivée d’eau qui l’alimente"_s,
            .input = Input::supplies,
            .options =
                [source = &source, home](const Json &values) {
                    Options options;
                    // Read again at each call, so the supplies offered take account of the
                    // appliance name and the room as they stand in the form. The visibility test
                    // further down passes neither: it asks whether the home has any supply at all,
                    // so the field does not come and go while the user types.
                    const SupplyFor wanted { .appliance = dataText(values, "title"),
                        .room = dataText(values, "location") };
                    for (const SupplyOption &supply : supplyOptions(*source, home, wanted))
                        options.append({ supply.reference, supply.label });
                    return options;
                },
            .showsWhen = [source = &source, home](
                             const Json &) { return !supplyOptions(*source, home).isEmpty(); } });
    }
    fields.append(notes());
    return fields;
}

QList<Field> plantFields()
{
    // The planting time is a plain number, a year, and not a date: a date input would demand a day
    // and a month.
    return {
        Field { .key = u"title"_s,
            .label = u"Nom"_s,
            .required = true,
            .hint = u"Olivier, haie de laurier…"_s },
        Field { .key = u"variety"_s, .label = u"Variété"_s },
        Field { .key = u"location"_s,
            .label = u"Emplacement"_s,
            .hint = u"Terrasse, fond du jardin…"_s },
        Field { .key = u"planted"_s, .label = u"Année de plantation"_s, .input = Input::number },
        Field { .key = u"care"_s, .label = u"Calendrier d’entretien"_s, .input = Input::care },
        notes(),
    };
}

QList<Field> meterFields()
{
    // The energy is picked from known rows, but the unit is free text that nothing here derives
    // from it. Changing the energy therefore leaves the unit as typed.
    return {
        Field { .key = u"energy"_s,
            .label = u"Énergie"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(energyLabels().rows()) },
        Field { .key = u"title"_s, .label = u"Nom"_s, .required = true },
        Field { .key = u"unit"_s, .label = u"Unité"_s, .hint = u"m³, kWh…"_s },
        Field { .key = u"location"_s, .label = u"Emplacement"_s },
        Field {
            .key = u"reference"_s, .label = u"Numéro"_s, .hint = u"PDL, PCE ou numéro de série"_s },
        notes(),
    };
}

QList<Field> projectFields()
{
    // The final cost appears once the stage is "done", which must remain a key of the stageLabels
    // rows for the field to be reachable. Budget and cost are separate keys, so entering the cost
    // does not overwrite the budget.
    return {
        Field { .key = u"title"_s,
            .label = u"Quels travaux ?"_s,
            .required = true,
            .hint = u"Refaire la salle de bain, isoler les combles…"_s },
        Field { .key = u"stage"_s,
            .label = u"Où en êtes-vous ?"_s,
            .input = Input::chips,
            .required = true,
            .options = fixed(stageLabels().rows()) },
        Field { .key = u"location"_s,
            .label = u"Pièce ou partie de la maison"_s,
            .input = Input::room,
            .hint = u"Salle de bain, toiture…"_s },
        Field { .key = u"date"_s, .label = u"Prévu pour"_s, .input = Input::date },
        Field {
            .key = u"budget"_s, .label = u"Budget"_s, .input = Input::number, .suffix = u"€"_s },
        Field { .key = u"cost"_s,
            .label = u"Coût final"_s,
            .input = Input::number,
            .hint = u"Compté dans les dépenses ; laissé vide, le budget l’est"_s,
            .suffix = u"€"_s,
            .showsWhen = valueIn("stage", { u"done" }) },
        Field { .key = u"contractor"_s,
            .label = u"Qui les fait ?"_s,
            .hint = u"Vous, un artisan, une entreprise…"_s },
        notes(),
    };
}

} // namespace toravel::fields
