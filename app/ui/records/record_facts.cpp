/*
 * Turns a record's stored texts into labelled French facts through one ordered table, whose rows
 * pair a data key with a label and the Rule that words its value. factsOf() walks the table, drops
 * what is skipped, empty or cannot be worded, then lets appendComputed() add facts drawn from
 * dates and other records. The order of the rows is the order on screen. A new fact needs a row,
 * and a new way of wording one needs a Rule with its case in valueOf().
 */
#include "ui/records/record_facts.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "core/recurrence.h"
#include "core/reminders.h"
#include "core/vocabulary.h"
#include "ui/forms/fields.h"

#include <optional>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// How a stored text becomes the value shown.
enum class Rule {
    // Shown unchanged; the rule of a row that names none.
    asStored,
    date,
    // The long date, followed by the age in brackets when there is one.
    born,
    // Gives a fact for "true" and none for any other text.
    yes,
    kilograms,
    device,
    point,
    water,
    stage,
    amperes,
    milliamperes,
    status,
    // The text is the id of another record, shown by that record's name.
    linked,
    modules,
    // Worded from the whole record's data, not from this one text; the text only has to be
    // present.
    repeat,
    // A summary for tasks, the stored text for other kinds.
    assignee,
    upper,
    // A number whose unit comes from the vehicle, which may be another record.
    counter,
    amount,
};

struct Row {
    const char *key;
    QString label;
    Rule rule = Rule::asStored;
};

// Only these keys are ever facts, in this order.
const QList<Row> &table()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Labels may repeat ("Type" serves three keys), so a row is identified by its key and not by
    // its label.
    static const QList<Row> rows {
        { "species", u"Espèce"_s },
        { "breed", u"Race"_s },
        { "sex", u"Sexe"_s },
        { "born", u"Né le"_s, Rule::born },
        { "bloodType", u"Groupe sanguin"_s },
        { "allergies", u"Allergies"_s },
        { "treatments", u"Traitements en cours"_s },
        { "doctor", u"Médecin traitant"_s },
        { "carers", u"Autres soignants"_s },
        { "mutual", u"Mutuelle"_s },
        { "neutered", u"Stérilisé(e)"_s, Rule::yes },
        { "chip", u"Identification"_s },
        { "weight", u"Poids"_s, Rule::kilograms },
        { "vet", u"Vétérinaire"_s },
        { "insurance", u"Assurance"_s },
        { "food", u"Alimentation"_s },
        { "device", u"Type"_s, Rule::device },
        { "point", u"Type"_s, Rule::point },
        { "water", u"Eau"_s, Rule::water },
        { "type", u"Type"_s },
        { "number", u"Repère"_s },
        { "rating", u"Calibre"_s, Rule::amperes },
        { "sensitivity", u"Sensibilité"_s, Rule::milliamperes },
        { "rcdType", u"Type de différentiel"_s },
        { "stage", u"Avancement"_s, Rule::stage },
        { "protectedBy", u"Protégé par"_s, Rule::linked },
        { "rooms", u"Pièces desservies"_s },
        { "uses", u"Appareils ou usages"_s },
        { "modules", u"Largeur"_s, Rule::modules },
        { "date", u"Date"_s, Rule::date },
        { "time", u"Heure"_s },
        { "endTime", u"Fin"_s },
        { "repeat", u"Répétition"_s, Rule::repeat },
        { "assignee", u"Qui s’en charge"_s, Rule::assignee },
        { "address", u"Adresse"_s },
        { "location", u"Emplacement"_s },
        { "serves", u"Coupe ou dessert"_s },
        { "variety", u"Variété"_s },
        { "planted", u"Planté en"_s },
        { "brand", u"Marque"_s },
        { "model", u"Modèle"_s },
        { "reference", u"Référence"_s },
        { "serial", u"Numéro de série"_s },
        { "registration", u"Immatriculation"_s, Rule::upper },
        { "registered", u"Mise en circulation"_s, Rule::date },
        { "inspected", u"Dernier contrôle technique"_s, Rule::date },
        { "counter", u"Compteur"_s, Rule::counter },
        { "purchased", u"Acheté le"_s, Rule::date },
        { "warranty", u"Garantie jusqu’au"_s, Rule::date },
        { "garage", u"Réalisé par"_s },
        { "contractor", u"Réalisés par"_s },
        { "amount", u"Montant"_s, Rule::amount },
        { "budget", u"Budget"_s, Rule::amount },
        { "cost", u"Coût final"_s, Rule::amount },
        { "finished", u"Terminés le"_s, Rule::date },
        { "category", u"Catégorie"_s },
        { "holder", u"Pour"_s },
        { "expires", u"Valable jusqu’au"_s, Rule::date },
        { "year", u"Année"_s },
        { "name", u"Fichier"_s },
        { "homeId", u"Maison"_s, Rule::linked },
        { "vehicleId", u"Véhicule"_s, Rule::linked },
        { "parentId", u"Concerne"_s, Rule::linked },
        { "status", u"Information"_s, Rule::status },
        { "verified", u"Vérifié le"_s, Rule::date },
    };
    return rows;
}

} // namespace

QString factLabel(const QString &key)
{
    // Neither "title" nor "notes" has a row, so factsOf() does not list them; their labels exist
    // only here.
    if (key == u"title"_s)
        return u"Nom"_s;
    if (key == u"notes"_s)
        return u"Notes"_s;
    for (const Row &row : table()) {
        if (key == QLatin1StringView(row.key))
            return row.label;
    }
    return key;
}

namespace {

// The labels some kinds word their own way.
QString labelFor(const Entity &record, const Row &row)
{
    // A project's "date" and "location" mean planned work and a room, so they are worded apart.
    // factLabel() does not see these exceptions because it has no record to go by.
    const QString key = QString::fromLatin1(row.key);
    if (record.kind() == u"project") {
        if (key == u"date")
            return u"Prévus pour"_s;
        if (key == u"location")
            return u"Pièce"_s;
    }
    if (record.kind() == u"person" && key == u"born")
        return u"Date de naissance"_s;
    return row.label;
}

QString dateOf(QDate date)
{
    // longDate() takes the stored text form, so a computed date goes through isoDate() first.
    return format::longDate(isoDate(date));
}

// Holds references only: it must not outlive the factsOf() call that fills it.
struct Reading {
    const RecordSource &source;
    const Entity &record;
    const QDateTime &today;
};

// No value means the fact is left out altogether, label included.
std::optional<QString> valueOf(const Reading &reading, Rule rule, const QString &text)
{
    const Entity &record = reading.record;
    switch (rule) {
    case Rule::asStored:
        return text;
    case Rule::date:
        return format::longDate(text);
    case Rule::born: {
        // An unreadable or future date has no age: the date alone, never "()".
        const QString age = format::age(text, reading.today);
        const QString date = format::longDate(text);
        // An unreadable date falls back to today here, so it does not count as future and the
        // empty age settles it. With today at 10 June 2024, a birth on 11 June 2024 shows the date
        // alone, while one on 10 June 2020 can carry its age.
        if (age.isEmpty() || isoMoment(text).value_or(reading.today) > reading.today)
            return date;
        return date + u" ("_s + age + u")"_s;
    }
    case Rule::yes:
        // A stored "false" gives no line at all rather than a "Non".
        if (text == u"true")
            return u"Oui"_s;
        return std::nullopt;
    case Rule::kilograms:
        return format::grouped(text) + u" kg"_s;
    case Rule::device:
        return deviceLabels().label(text, text);
    case Rule::point:
        return pointLabels().label(text, text);
    case Rule::water:
        return waterLabels().label(text, text);
    case Rule::stage:
        return stageLabels().label(text, text);
    case Rule::status:
        return statusLabels().label(text, text);
    case Rule::amperes:
        return text + u" A"_s;
    case Rule::milliamperes:
        return text + u" mA"_s;
    case Rule::linked: {
        // An empty name means the linked record is missing or deleted; the raw id is not shown in
        // its place.
        QString name = linkedName(reading.source, text);
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    case Rule::modules:
        // "1" reads "1 module" and "3" reads "3 modules".
        return text == u"1" ? u"1 module"_s : text + u" modules"_s;
    case Rule::repeat:
        return repeatSummary(record.data());
    case Rule::assignee:
        if (record.kind() == u"task")
            return assigneeSummary(reading.source, record);
        return text;
    case Rule::upper:
        return text.toUpper();
    case Rule::counter: {
        // A vehicle is its own source for the unit; another record, such as one noting a counter
        // reading, looks up its vehicle. The shared pointer must stay alive while unitOf points
        // into it, and unitOf is null when no vehicle is found.
        const EntityPtr vehicle
            = record.kind() == u"vehicle" ? nullptr : reading.source.find(record.text("vehicleId"));
        const Entity *unitOf = record.kind() == u"vehicle" ? &record : vehicle.get();
        return format::grouped(text) + u" "_s + fields::counterUnit(unitOf);
    }
    case Rule::amount:
        return format::amount(text);
    }
    // The switch has no default case, so a compiler that checks enum switches can point out a Rule
    // without a case.
    return std::nullopt;
}

void appendComputed(const Reading &reading, const QSet<QString> &skip, Facts &facts)
{
    const RecordSource &source = reading.source;
    const Entity &record = reading.record;
    const QString &kind = record.kind();
    // Reminders are the only computed fact that can be skipped by key; the others depend on the
    // record alone.
    if ((kind == u"task" || kind == u"event") && !skip.contains(u"reminders"_s))
        facts.append({ u"Me prévenir"_s, remindersSummary(record) });
    if (kind == u"vehicle") {
        if (const std::optional<QDate> next = nextInspection(source, record))
            facts.append({ u"Prochain contrôle technique"_s, u"Avant le "_s + dateOf(*next) });
    }
    if (kind == u"document") {
        if (const std::optional<QDate> from = renewFrom(record))
            facts.append({ u"Rappelé à partir du"_s, dateOf(*from) });
    }
    // From here on everything concerns appliances with a service period, and the early returns end
    // the function. A computed fact for another kind has to be added above.
    if (!isAppliance(record))
        return;
    const std::optional<int> period = servicePeriod(record);
    if (!period)
        return;
    // A period of 1 reads "Chaque année", and 2 reads "Tous les 2 ans".
    facts.append({ u"Entretien obligatoire"_s,
        *period == 1 ? u"Chaque année"_s : u"Tous les %1 ans"_s.arg(*period) });
    // The due date is only asked for when there is a starting point, a past service or a purchase
    // date. Without one, or when no due date comes back, this text stands, so an appliance under
    // mandatory service always gets a second line.
    QString next = u"À faire : aucun noté"_s;
    if (lastService(source, record) || !record.text("purchased").isEmpty()) {
        if (const std::optional<QDate> due = nextService(source, record, reading.today))
            next = u"Avant le "_s + dateOf(*due);
    }
    facts.append({ u"Prochain entretien"_s, next });
}

} // namespace

QString linkedName(const RecordSource &source, const QString &id)
{
    // An empty id is settled without a lookup.
    const EntityPtr linked = id.isEmpty() ? nullptr : source.find(id);
    if (!linked || linked->deleted())
        return {};
    const QString title = titleText(*linked);
    const QString number = linked->text("number");
    return number.isEmpty() ? title : number + u" · "_s + title;
}

Facts factsOf(const RecordSource &source, const Entity &record, const QDateTime &today,
    const QSet<QString> &skip)
{
    const Reading reading { source, record, today };
    Facts facts;
    for (const Row &row : table()) {
        const QString key = QString::fromLatin1(row.key);
        if (skip.contains(key))
            continue;
        const QString text = record.text(row.key);
        if (text.isEmpty())
            continue;
        // The rule sees only non-empty text, but it can still give nothing or an empty string, so
        // the result is tested again below.
        std::optional<QString> value = valueOf(reading, row.rule, text);
        if (!value || value->isEmpty())
            continue;
        facts.append({ labelFor(record, row), *value });
    }
    // Comes after the loop, so computed facts always follow the stored ones.
    appendComputed(reading, skip, facts);
    return facts;
}

} // namespace toravel::records
