#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "core/vocabulary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the one entry form asks for, kind by kind: an ordered list of field definitions that the
// form draft fills and the input controls draw. Everything here is pure apart from reading the
// account's records; nothing writes.
namespace toravel {

// The kind of control a field is edited with, and so the kind of value the draft keeps for it.
enum class Input {
    text, // one line; a text editor
    multiline, // several lines; a text editor
    number, // a number typed as text; a text editor
    suggest, // text with suggestions from the options; a text editor
    room, // text with the home's rooms as suggestions; a text editor
    pick, // text with choices from the options; a text editor
    assignee, // who is in charge; a text editor for the name, "assigneeId" and "rotation"
    chips, // one option key (with `other`, a free value)
    dropdown, // one option key; the empty text is the empty choice
    date, // ISO calendar date
    time, // "HH:MM" on 24 hours
    toggle, // a flag
    care, // care action -> months 1 to 12 (a sorted list)
    reminders, // minutes before the start
    weekdays, // sorted 1 (Monday) to 7 (Sunday)
    items, // the draft's operation lines
    loads, // the draft's load lines
    supplies, // water supply references
    file, // the document's file, kept by the form dialog
};

// The choices of a field, stored key and shown label, in display order.
using Options = QList<Labelled>;
// A title idea: the title and the values it presets.
struct Idea {
    QString title;
    Json presets;

    friend bool operator==(const Idea &, const Idea &) = default;
};
using Ideas = QList<Idea>;
// A quick choice of a date field.
struct DatePreset {
    QString label;
    QString date; // ISO

    friend bool operator==(const DatePreset &, const DatePreset &) = default;
};
using DatePresets = QList<DatePreset>;

// A field's function members each take the map of the form's values they are given.
using OptionsOf = std::function<Options(const Json &values)>;
using Condition = std::function<bool(const Json &values)>;
// Runs after a choice with the values (which it may change) and the chosen value.
using ChangeRule = std::function<void(Json &values, const Json &chosen)>;
using IdeasOf = std::function<Ideas(const Json &values)>;
using Proposal = std::function<std::optional<QString>(const Json &values)>;
using PresetsOf = std::function<DatePresets(const Json &values)>;
// The name an appliance goes by in the values of its form.
using NameOf = std::function<QString(const Json &values)>;

// One field of a form. Absent function members mean: no choices, always shown, nothing after
// a choice, off, no ideas, no proposal, no presets.
struct Field {
    QString key; // the data key edited
    QString label;
    Input input = Input::text;
    bool required = false; // a value is needed while the field shows
    bool other = false; // chips that also take a free value
    bool upper = false; // shown and stored in capitals
    QString hint;
    QString suffix; // a unit after the value
    OptionsOf options;
    Condition showsWhen;
    ChangeRule onChanged;
    Condition automatic; // what a toggle shows while it has no value; never stored by itself
    IdeasOf ideas; // title ideas while a new record's title is empty
    Proposal propose; // the dropdown value proposed while the key has no value
    PresetsOf presets; // quick choices of a date field
};

// What the field lists read beyond the values: the account's records and the form's today.
// The source outlives every field built on it.
struct FieldContext {
    const RecordSource &source;
    QDate today;
};

namespace fields {

// Whether the draft keeps a text editor for a field of that input.
bool editsText(Input input);

// The fields of the kind's form, in order. Fields that exist only in some contexts (a panel,
// a home, a vehicle) are decided now, from `values`; every function member is evaluated at
// each use against the map it is given. Any kind without a list of its own gets one required
// "title" field labelled "Nom".
QList<Field> fieldsFor(const QString &kind, const FieldContext &context, const Json &values);

// The options of a field for these values; none when it has no options.
Options optionsOf(const Field &field, const Json &values);
bool hasOption(const Options &options, const QString &key);
// The field's visibility for these values; true when it has no condition.
bool showsFor(const Field &field, const Json &values);

// The repeat fields of a task (with the unit "day" and "afterDone") or of an event (with
// "weekdays" and "until").
QList<Field> repeatFields(bool forTask);
// The "Concerne" choices: nothing in particular, then the homes, vehicles, persons and pets
// of the current household keyed "home:<id>", "vehicle:<id>", "person:<id>", "pet:<id>".
Options targets(const RecordSource &source);

// The options themselves, whatever the values.
OptionsOf fixed(Options options);
// Each text both key and label, in list order.
Options fromList(const QStringList &texts);

// The modules of the home that can feed an appliance ("" first: not given), those serving the
// room in the values' "location" first.
OptionsOf circuitOptions(const RecordSource &source, const QString &homeId);
// The id of the module that the home's board says feeds an appliance of that name and room.
Proposal breakerProposal(const RecordSource &source, const QString &homeId, NameOf name);
// The makes known for an appliance of that name.
OptionsOf applianceMakes(NameOf name);
// Appliance ideas for a home, leaving out those the home already has (a title of the home
// that begins with the idea, case and accents aside). The values are not read.
IdeasOf applianceIdeas(const RecordSource &source, const std::optional<QString> &homeId);

// The end of a warranty 2, 3 and 5 years after the purchase date in the values, else today.
DatePresets warrantyEnds(const Json &values, QDate today);
// A plumbing point's name: its trimmed title, else the label of its type, else empty.
QString pointName(const Json &values);

// Whether a module of that device feeds appliances and loads (breaker, rcbo, contactor, relay,
// socket, other).
bool canFeed(const QString &device);
// The devices a panel module can be, with their default width in modules and their usual
// ratings in amperes; an unknown device is 1 wide with no ratings.
int defaultWidth(const QString &device);
QStringList ratingsOf(const QString &device);

// The automatic title of a panel module from its data: "Libre", its loads, or its device with
// rating and sensitivity ("Disj. diff. 16 A 30 mA").
QString circuitTitle(const Json &data);
// "Q3 · Cuisine", "· libre" added for a spare module not already titled so.
QString moduleName(const Entity &module);
// The unit of a vehicle's counter: "h" for hours, else "km" (also without a vehicle).
QString counterUnit(const Entity *vehicle);

} // namespace fields
} // namespace toravel
