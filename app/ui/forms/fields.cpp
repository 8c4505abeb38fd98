/*
 * Builds the field lists of the entry form and the small rules those fields carry: choices,
 * proposals, conditions and automatic titles. fieldsFor picks a list by kind and resolves the
 * panel, home and parent once from the values. The closures it hands out read the values again at
 * each call, so choices follow what is typed. Closures that need records hold a pointer to the
 * source and query it when called rather than keeping a snapshot. Text is compared through fold on
 * both sides, while device and option keys are compared exactly.
 */
#include "ui/forms/fields.h"

#include "core/assignees.h"
#include "core/catalog.h"
#include "core/data_values.h"
#include "core/deadlines.h"
#include "core/family.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "ui/forms/house_fields.h"
#include "ui/forms/household_fields.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::fields {

namespace {

// One row of the device table. The key and the ratings are views that own no text: they stay valid
// because the table is static and its strings are literals.
struct Device {
    QStringView key;
    int width;
    std::initializer_list<QStringView> ratings;
};

// The widths and ratings a new module of each device starts with; labels come from the
// vocabulary's device tables.
const std::array<Device, 9> &devices()
{
    // Built on the first call and shared afterwards, so the pointers deviceNamed returns stay
    // valid until the program ends. An empty rating list means that ratingsOf has nothing to
    // suggest for that device.
    static const std::array<Device, 9> table { {
        { u"breaker", 1, { u"2", u"10", u"16", u"20", u"25", u"32", u"40" } },
        { u"rcd", 2, { u"25", u"40", u"63" } },
        { u"rcbo", 1, { u"10", u"16", u"20", u"32" } },
        { u"main", 2, { u"40", u"63", u"80", u"100" } },
        { u"contactor", 1, { u"20", u"25", u"40" } },
        { u"relay", 1, {} },
        { u"surge", 2, {} },
        { u"socket", 2, {} },
        { u"other", 1, {} },
    } };
    return table;
}

// A linear search by exact key. Null means an unknown device, and defaultWidth and ratingsOf each
// turn that into their own fallback.
const Device *deviceNamed(const QString &key)
{
    for (const Device &device : devices()) {
        if (device.key == key)
            return &device;
    }
    return nullptr;
}

struct ApplianceIdea {
    const char16_t *title;
    const char16_t *room; // nullptr: no room
};

// The order here is the order in which applianceIdeas offers the titles. The array size is written
// out, so adding an idea means raising the 28 as well.
constexpr std::array<ApplianceIdea, 28> applianceIdeaTable { {
    { u"Réfrigérateur", u"Cuisine" },
    { u"Lave-linge", u"Buanderie" },
    { u"Lave-vaisselle", u"Cuisine" },
    { u"Four", u"Cuisine" },
    { u"Plaque de cuisson", u"Cuisine" },
    { u"Chaudière", nullptr },
    { u"VMC", nullptr },
    { u"Hotte", u"Cuisine" },
    { u"Micro-ondes", u"Cuisine" },
    { u"Congélateur", nullptr },
    { u"Sèche-linge", u"Buanderie" },
    { u"Pompe à chaleur", nullptr },
    { u"Climatisation", nullptr },
    { u"Poêle", nullptr },
    { u"Radiateurs électriques", nullptr },
    { u"Volets roulants", nullptr },
    { u"Porte de garage motorisée", u"Garage" },
    { u"Portail motorisé", u"Extérieur" },
    { u"Alarme", nullptr },
    { u"Visiophone", u"Entrée" },
    { u"Détecteurs de fumée", nullptr },
    { u"Box internet", nullptr },
    { u"Cave à vin", nullptr },
    { u"Panneaux solaires", nullptr },
    { u"Borne de recharge", u"Garage" },
    { u"Pompe de piscine", u"Extérieur" },
    { u"Robot tondeuse", u"Jardin" },
    { u"Arrosage automatique", u"Jardin" },
} };

// The labels of the loads, in order, as a module's automatic title reads them.
QStringList loadLabels(const Json &data)
{
    // Keeps one entry per load, an empty one when the label is absent. A module with a single
    // unlabelled load therefore still gives a non-empty list, and circuitTitle takes its title
    // from the loads rather than from the device.
    QStringList labels;
    for (const Json &load : dataMaps(data, "loads")) {
        const Json *label = dataValue(load, "label");
        labels.append(label == nullptr ? QString() : plainText(*label));
    }
    return labels;
}

// The prefix goes into the key so that one list can mix kinds: a home with id 42 becomes "home:42"
// and a vehicle with the same id "vehicle:42".
void appendTitled(Options &options, const QString &prefix, const QList<EntityPtr> &records)
{
    for (const EntityPtr &record : records)
        options.append({ prefix + record->id(), titleText(*record) });
}

// The module's label among the breakers of a home.
QString circuitLabel(const RecordSource &source, const Entity &module, bool severalPanels)
{
    // With several panels, a panel titled "Garage" and module "Q3 · Cuisine" serving Cuisine and
    // Salon gives "Garage · Q3 · Cuisine · Salon". Cuisine is not repeated, because the module's
    // name already contains it.
    QStringList parts;
    if (severalPanels) {
        const EntityPtr panel = source.find(dataString(module.data(), "panelId"));
        parts.append(panel ? titleText(*panel) : QString());
    }
    const QString name = moduleName(module);
    parts.append(name);
    const QString foldedName = fold(name);
    QStringList rooms;
    for (const QString &room : roomsOf(module)) {
        if (!foldedName.contains(fold(room)))
            rooms.append(room);
    }
    parts.append(rooms.join(u", "));
    // Drops the empty parts, such as a panel that was not found or a room list with nothing left,
    // so that no separator stands alone.
    parts.removeAll(QString());
    return parts.join(u" · ");
}

} // namespace

// Inputs not listed here fall to the default and count as having no text editor, so a new text
// input must be added to this switch.
bool editsText(Input input)
{
    switch (input) {
    case Input::text:
    case Input::multiline:
    case Input::number:
    case Input::suggest:
    case Input::room:
    case Input::pick:
    case Input::assignee:
        return true;
    default:
        return false;
    }
}

Options optionsOf(const Field &field, const Json &values)
{
    return field.options ? field.options(values) : Options {};
}

bool hasOption(const Options &options, const QString &key)
{
    return std::any_of(options.cbegin(), options.cend(),
        [&key](const Labelled &option) { return option.key == key; });
}

bool showsFor(const Field &field, const Json &values)
{
    return !field.showsWhen || field.showsWhen(values);
}

QList<Field> fieldsFor(const QString &kind, const FieldContext &context, const Json &values)
{
    const RecordSource &source = context.source;
    // These lookups run before the kind is known and may find nothing. Only the branches that need
    // a record receive it, and it is fixed for the life of the returned list: if the values later
    // name another panel or parent, the list has to be built again.
    const EntityPtr panel = source.find(dataString(values, "panelId"));
    const QString home = dataText(values, "homeId");
    // An empty home id becomes no value, so that "no home" has a single form for the field lists.
    // applianceIdeas, for example, then skips its comparison with existing appliances.
    const std::optional<QString> homeId
        = home.isEmpty() ? std::nullopt : std::optional<QString>(home);
    const EntityPtr parent = source.find(dataString(values, "parentId"));
    // The parent's kind decides which of the two is set, so at most one is non-null. An
    // intervention on anything other than a pet or a person gets null for both.
    const EntityPtr parentPet = parent && parent->kind() == u"pet" ? parent : nullptr;
    const EntityPtr parentPerson = parent && parent->kind() == u"person" ? parent : nullptr;

    if (kind == u"household")
        return householdFields();
    if (kind == u"home")
        return homeFields();
    if (kind == u"vehicle")
        return vehicleFields();
    if (kind == u"equipment")
        return equipmentFields(context, homeId);
    if (kind == u"panel")
        return panelFields();
    if (kind == u"circuit")
        return circuitFields(context, panel);
    if (kind == u"plumbing")
        return plumbingFields(context, homeId);
    if (kind == u"plant")
        return plantFields();
    if (kind == u"task")
        return taskFields(context);
    if (kind == u"event")
        return eventFields();
    if (kind == u"pet")
        return petFields();
    if (kind == u"person")
        return personFields();
    if (kind == u"intervention")
        return interventionFields(context, values, parentPet, parentPerson);
    if (kind == u"document")
        return documentFields(context);
    if (kind == u"project")
        return projectFields();
    if (kind == u"meter")
        return meterFields();
    return { Field { .key = u"title"_s, .label = u"Nom"_s, .required = true } };
}

QList<Field> repeatFields(bool forTask)
{
    // Makes a condition on the "repeat" value. The wanted text is kept as a bare pointer, so it
    // must be a literal, which outlives the field.
    const auto repeatIs = [](const char16_t *wanted) {
        return [wanted](const Json &values) { return dataText(values, "repeat") == wanted; };
    };
    // A task gets "day" first and the loop then skips it, so it appears once. An event starts
    // empty and the same skip leaves "day" out altogether.
    Options units
        = forTask ? Options { { u"day"_s, repeatUnitLabels().label(u"day"_s) } } : Options {};
    for (const Labelled &unit : repeatUnitLabels()) {
        if (unit.key != u"day")
            units.append(unit);
    }
    QList<Field> fields {
        Field { .key = u"repeat"_s,
            .label = u"Répéter"_s,
            .input = Input::chips,
            .options = fixed({ { u"none"_s, u"Une seule fois"_s },
                { u"weekly"_s, u"Chaque semaine"_s }, { u"monthly"_s, u"Chaque mois"_s },
                { u"yearly"_s, u"Chaque année"_s }, { u"custom"_s, u"Personnalisé…"_s } }),
            .onChanged =
                [forTask](Json &values, const Json &chosen) {
                    // Choosing "custom" fills in a unit only when none is stored, months for a
                    // task and weeks for an event, so a unit picked earlier survives switching
                    // away and back.
                    const Json *unit = dataValue(values, "repeatUnit");
                    if (stringOf(chosen) == u"custom"
                        && (unit == nullptr || stringOf(*unit).isEmpty()))
                        values["repeatUnit"] = forTask ? "month" : "week";
                } },
        Field { .key = u"repeatEvery"_s,
            .label = u"Tous les"_s,
            .input = Input::number,
            .hint = u"3"_s,
            .showsWhen = repeatIs(u"custom") },
        Field { .key = u"repeatUnit"_s,
            .label = u"Unité"_s,
            .input = Input::chips,
            .options = fixed(units),
            .showsWhen = repeatIs(u"custom") },
    };
    if (forTask) {
        fields.append(Field { .key = u"afterDone"_s,
            .label = u"Compter à partir du jour où c’est fait"_s,
            .input = Input::toggle,
            .hint = u"Fait en retard, le suivant se décale d’autant"_s,
            .showsWhen = [](const Json &values) { return repeating(values); } });
        return fields;
    }
    // From here on the fields belong to events only, since the task branch has already returned.
    fields.append(Field { .key = u"weekdays"_s,
        .label = u"Les jours"_s,
        .input = Input::weekdays,
        .showsWhen = [](const Json &values) {
            const QString repeat = dataText(values, "repeat");
            const QString unit = dataText(values, "repeatUnit");
            // A missing unit reads as "month", so a custom repeat without a stored unit hides the
            // days. For an event, the "repeat" rule above stores "week" when custom is chosen,
            // which makes them show at once.
            return repeat == u"weekly"
                || (repeat == u"custom" && (unit.isEmpty() ? u"month"_s : unit) == u"week");
        } });
    fields.append(Field { .key = u"until"_s,
        .label = u"Jusqu’au"_s,
        .input = Input::date,
        .showsWhen = [](const Json &values) { return repeating(values); } });
    return fields;
}

Options targets(const RecordSource &source)
{
    Options options { { QString(), u"Rien de particulier"_s } };
    appendTitled(options, u"home:"_s, source.list(u"home"_s));
    appendTitled(options, u"vehicle:"_s, source.list(u"vehicle"_s));
    appendTitled(options, u"person:"_s, people(source));
    appendTitled(options, u"pet:"_s, source.list(u"pet"_s));
    return options;
}

OptionsOf fixed(Options options)
{
    // The list is moved into the closure, which returns a copy at each call, so a caller may
    // change its result without affecting later calls.
    return [options = std::move(options)](const Json &) { return options; };
}

Options fromList(const QStringList &texts)
{
    Options options;
    options.reserve(texts.size());
    for (const QString &text : texts)
        options.append({ text, text });
    return options;
}

bool canFeed(const QString &device)
{
    return device == u"breaker" || device == u"rcbo" || device == u"contactor" || device == u"relay"
        || device == u"socket" || device == u"other";
}

OptionsOf circuitOptions(const RecordSource &source, const QString &homeId)
{
    // Modules are gathered panel by panel and row by row, then those not placed in a panel. The
    // single pass below keeps that order within each of the two groups.
    return [source = &source, homeId](const Json &values) {
        QList<EntityPtr> modules;
        const QList<EntityPtr> panels = panelsOf(*source, homeId);
        for (const EntityPtr &panel : panels) {
            for (const PanelRow &row : rowsOf(*source, *panel))
                modules.append(row.modules);
        }
        modules.append(unplaced(*source, homeId));

        const QString room = fold(dataText(values, "location").trimmed());
        const auto serves = [&room](const Entity &module) {
            // Without this test an empty location could match an empty room name. With no room
            // given, nothing counts as serving and the list keeps its plain order.
            if (room.isEmpty())
                return false;
            const QStringList rooms = roomsOf(module);
            return std::any_of(rooms.cbegin(), rooms.cend(),
                [&room](const QString &named) { return fold(named) == room; });
        };
        Options serving;
        Options others;
        for (const EntityPtr &module : std::as_const(modules)) {
            // Devices that feed nothing, such as "rcd", "main" or "surge", are left out here, so
            // they cannot be chosen even when they name the room.
            if (!canFeed(deviceOf(*module)))
                continue;
            (serves(*module) ? serving : others)
                .append({ module->id(), circuitLabel(*source, *module, panels.size() > 1) });
        }
        // The empty key comes first and stands for "not given". The modules serving the room
        // follow, then the others, and a module appears in one group only.
        return Options { { QString(), u"Non renseigné"_s } } + serving + others;
    };
}

Proposal breakerProposal(const RecordSource &source, const QString &homeId, NameOf name)
{
    // The name and the location are read at each call, so the proposal follows what is typed. When
    // no module matches, the result is no value rather than an empty id, which would be the key of
    // the "not given" choice.
    return [source = &source, homeId, name = std::move(name)](
               const Json &values) -> std::optional<QString> {
        const EntityPtr breaker
            = breakerNaming(*source, homeId, name(values), dataText(values, "location"));
        return breaker ? std::optional(breaker->id()) : std::nullopt;
    };
}

OptionsOf applianceMakes(NameOf name)
{
    return [name = std::move(name)](
               const Json &values) { return fromList(makesOfAppliance(name(values))); };
}

IdeasOf applianceIdeas(const RecordSource &source, const std::optional<QString> &homeId)
{
    return [source = &source, homeId](const Json &) {
        // Existing titles are folded once per call, before the table is walked. Without a home the
        // list stays empty and every idea is offered.
        QStringList titles;
        if (homeId) {
            for (const EntityPtr &appliance : appliancesIn(*source, *homeId))
                titles.append(fold(titleText(*appliance)));
        }
        Ideas ideas;
        for (const ApplianceIdea &idea : applianceIdeaTable) {
            const QString title = QString::fromUtf16(idea.title);
            const QString folded = fold(title);
            // The idea must begin the existing title: "Four encastré" hides "Four", while "Petit
            // four" does not.
            const bool present = std::any_of(titles.cbegin(), titles.cend(),
                [&folded](const QString &existing) { return existing.startsWith(folded); });
            if (present)
                continue;
            // The presets are always an object, left empty for an idea without a room, so
            // "location" is set only when there is one to give.
            Json presets = Json::object();
            if (idea.room != nullptr)
                presets["location"] = QString::fromUtf16(idea.room).toStdString();
            ideas.append({ title, presets });
        }
        return ideas;
    };
}

DatePresets warrantyEnds(const Json &values, QDate today)
{
    const QString purchased = dataText(values, "purchased");
    // The date is checked before parsing, so an absent or half-typed purchase date falls back to
    // today. A purchase on 2024-03-10 gives ends on 2026-03-10, 2027-03-10 and 2029-03-10.
    const QDate base = isIsoDate(purchased) ? QDate::fromString(purchased, Qt::ISODate) : today;
    return {
        { u"2 ans (garantie légale)"_s, isoDate(plusYears(base, 2)) },
        { u"3 ans"_s, isoDate(plusYears(base, 3)) },
        { u"5 ans"_s, isoDate(plusYears(base, 5)) },
    };
}

QString pointName(const Json &values)
{
    const QString title = dataText(values, "title").trimmed();
    if (!title.isEmpty())
        return title;
    return pointLabels().label(dataText(values, "point"));
}

int defaultWidth(const QString &device)
{
    const Device *found = deviceNamed(device);
    return found ? found->width : 1;
}

QStringList ratingsOf(const QString &device)
{
    QStringList ratings;
    if (const Device *found = deviceNamed(device)) {
        for (QStringView rating : found->ratings)
            ratings.append(rating.toString());
    }
    return ratings;
}

QString circuitTitle(const Json &data)
{
    // The order of the tests sets the priority: a spare module is "Libre" even if it still has
    // loads, and loads win over the device. Rating and sensitivity are added only to the device's
    // label, each skipped when empty, so a breaker with just a rating of 16 ends in " 16 A".
    if (dataFlag(data, "spare"))
        return u"Libre"_s;
    const QStringList loads = loadLabels(data);
    if (!loads.isEmpty())
        return usesTitle(loads);
    QString title = deviceShortLabels().label(dataText(data, "device"), u"Module"_s);
    if (const QString rating = dataText(data, "rating"); !rating.isEmpty())
        title += u' ' + rating + u" A"_s;
    if (const QString sensitivity = dataText(data, "sensitivity"); !sensitivity.isEmpty())
        title += u' ' + sensitivity + u" mA"_s;
    return title;
}

QString moduleName(const Entity &module)
{
    const QString title = titleText(module);
    QStringList parts { module.text("number"), title };
    // The comparison is folded, so a spare module titled "Libre" stays "Q3 · Libre", while one
    // titled "Réserve" becomes "Q3 · Réserve · libre".
    if (isSpare(module) && fold(title) != u"libre")
        parts.append(u"libre"_s);
    parts.removeAll(QString());
    return parts.join(u" · ");
}

QString counterUnit(const Entity *vehicle)
{
    // Only the exact text "h" gives hours. A missing or different unit reads as kilometres.
    return vehicle != nullptr && vehicle->text("unit") == u"h" ? u"h"_s : u"km"_s;
}

} // namespace toravel::fields
