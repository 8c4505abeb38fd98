/*
 * Holds what one record form is editing. The constructor merges the opening values with the stored
 * data, brings them into the shapes the controls edit, then builds the field list, the text
 * editors and the lines from the result. After that the state is split: typed text lives in the
 * editors, everything else in `_values`, and nothing here copies the editors back into the values.
 * Seeding ends with a signature, and whether the form has changed is later judged by computing it
 * again. Reminders also depend on `_timedAtOpen`, the timing that held when their list was last
 * set.
 */
#include "ui/forms/draft.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/recurrence.h"
#include "ui/forms/draft_values.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace toravel {

using namespace draft_values;

namespace {

// The integers among the list's elements, in order; anything else is left out.
Json integersOf(const Json &list)
{
    Json integers = Json::array();
    if (!list.is_array())
        return integers;
    for (const Json &element : list) {
        if (const std::optional<qint64> number = integerOf(element))
            integers.push_back(*number);
    }
    return integers;
}

// A month set as the care input keeps it: months 1 to 12, ascending, each once.
Json monthSet(const Json &list)
{
    // The set sorts and drops duplicates, so [7, 3, 3, 13] becomes [3, 7].
    std::set<qint64> months;
    for (const Json &month : integersOf(list)) {
        const qint64 number = month.get<qint64>();
        if (number >= 1 && number <= 12)
            months.insert(number);
    }
    return Json(months);
}

// What the form concerns when it opens: the home of a task or a document made from a home's
// page, else the vehicle, else the pet or person the record hangs on.
QString openingTarget(const RecordSource &source, const QString &kind, const Json &values)
{
    // The first match wins: a task with both a home and a vehicle opens on the home, while an
    // event with both opens on the vehicle. The "kind:id" text is what `collect` splits again at
    // its first colon.
    const QString home = dataText(values, "homeId");
    if (!home.isEmpty() && (kind == u"task" || kind == u"document"))
        return u"home:"_s + home;
    if (const QString vehicle = dataText(values, "vehicleId"); !vehicle.isEmpty())
        return u"vehicle:"_s + vehicle;
    const EntityPtr parent = source.find(dataString(values, "parentId"));
    if (parent && (parent->kind() == u"pet" || parent->kind() == u"person"))
        return parent->kind() + u':' + parent->id();
    return {};
}

// The id of a line that comes without one: the first 8 characters of a new UUID.
QString shortId()
{
    return newUuid().left(8);
}

} // namespace

FormDraft::FormDraft(
    const RecordSource &controller, QString kind, EntityPtr entity, Json values, QDate today)
    : _controller(controller)
    , _kind(std::move(kind))
    , _entity(std::move(entity))
    , _today(today)
{
    // The stored data wins over the values the form is opened with.
    if (!values.is_object())
        values = Json::object();
    // Copied before the stored data is merged in, so `filled` compares with what the caller passed
    // and not with the record.
    _given = values;
    _values = std::move(values);
    if (_entity && _entity->data().is_object()) {
        for (const auto &[key, value] : _entity->data().items())
            _values[key] = value;
    }

    // The values in the shapes the controls edit.
    for (const char *key : { "modules", "position" }) {
        // An integer becomes its digits, 3 turning into "3"; `collect` makes the integer again, so
        // the stored type stays the same.
        if (_values.contains(key) && _values[key].is_number_integer())
            _values[key] = _values[key].dump();
    }
    if (_kind == u"circuit" && !hasValue(_values, "device"))
        _values["device"] = "breaker";
    // A repetition with an explicit unit, or an interval above 1, opens as "custom"; a plain one
    // keeps its simple choice. `repeatRule` turns "custom" back into a stored repetition on
    // collecting.
    const bool unitGiven = !isEmptyValue(valueAt(_values, u"repeatUnit"_s));
    if (repeats(_values) && (unitGiven || everyOf(_values) > 1)) {
        // unitOf and everyOf are handed the whole map, so `repeat` is replaced only after both
        // have been read.
        _values["repeatUnit"] = unitOf(_values).toStdString();
        _values["repeatEvery"] = std::to_string(everyOf(_values));
        _values["repeat"] = "custom";
    }
    if (_values.contains("weekdays") && _values["weekdays"].is_array())
        _values["weekdays"] = integersOf(_values["weekdays"]);
    if (_kind == u"project" && !hasValue(_values, "stage"))
        _values["stage"] = "idea";
    // A key of the form only: `collect` turns it into homeId, vehicleId or parentId and removes it
    // from the data.
    _values["target"] = openingTarget(_controller, _kind, _values).toStdString();
    // Brought to the form toggleCareMonth writes, before the signature is taken: switching a month
    // of a stored list off and on again then gives back the same array and no change.
    if (_values.contains("care") && _values["care"].is_object()) {
        Json care = Json::object();
        for (const auto &[action, months] : _values["care"].items())
            care[action] = monthSet(months);
        _values["care"] = care;
    }
    if (_values.contains("reminders") && _values["reminders"].is_array()) {
        _values["reminders"] = integersOf(_values["reminders"]);
        // Without a list this stays empty, which equals neither true nor false, so the timing
        // checks in `reminders` and `collect` fail.
        _timedAtOpen = timed(_values);
    }

    // A module titled automatically opens without a title, and makes it again on saving.
    if (_kind == u"circuit" && _entity) {
        // Two cases drop the title: it equals the one made from the stored data, or it is not the
        // title shown for the record. The stored data is used because `_values` may already hold
        // an added device.
        const QString stored = dataText(_entity->data(), "title");
        if (stored == fields::circuitTitle(_entity->data()) || stored != titleText(*_entity))
            _values.erase("title");
    }

    // The fields, then their editors and lines.
    _fields = fields::fieldsFor(_kind, FieldContext { _controller, _today }, _values);
    const auto hasInput = [this](Input input) {
        return std::any_of(_fields.cbegin(), _fields.cend(),
            [input](const Field &field) { return field.input == input; });
    };
    if (hasInput(Input::care) && !hasValue(_values, "care"))
        _values["care"] = Json::object();
    // Fields may share a key: the first makes the editor and the next ones find it, so each key
    // has one typed text.
    for (const Field &field : std::as_const(_fields)) {
        if (!fields::editsText(field.input) || editorIn(_texts, field.key))
            continue;
        const QString text = dataText(_values, keyOf(field.key));
        _texts.emplace_back(
            field.key, std::make_unique<TextEditor>(field.upper ? text.toUpper() : text));
    }
    for (const Field &field : std::as_const(_fields)) {
        if (!field.other || editorIn(_freeTexts, field.key))
            continue;
        // The free editor starts with the value only when that is a text found in none of the
        // options. A value among the options belongs to its chip and leaves the editor empty.
        const Json value = valueAt(_values, field.key);
        const QString text = value.is_string() ? stringOf(value) : QString();
        const bool free
            = !text.isEmpty() && !fields::hasOption(fields::optionsOf(field, _values), text);
        _freeTexts.emplace_back(field.key, std::make_unique<TextEditor>(free ? text : QString()));
    }
    // An item without an id gets a new one. The signature leaves ids out, so this alone does not
    // count as a change.
    for (const Json &item : dataMaps(_values, "items")) {
        const QString id = dataText(item, "id");
        addOperation({ .amount = dataText(item, "amount"),
            .label = dataText(item, "label"),
            .id = id.isEmpty() ? std::nullopt : std::optional(id) });
    }
    if (hasInput(Input::loads))
        seedLoads();

    // A stored person in charge who is none of the choices is typed freely.
    if (const TextEditor *assignee = text(u"assignee"_s);
        assignee && !assignee->trimmed().isEmpty()) {
        // Both names are folded, as in assigneeRule, so a spelling that folds to the same text
        // still counts as the listed person.
        const QString name = fold(assignee->trimmed());
        const QList<Assignee> choices = assigneeChoices(_controller, household());
        _display.customAssignee = std::none_of(choices.cbegin(), choices.cend(),
            [&name](const Assignee &choice) { return fold(choice.name) == name; });
    }

    // Must stay the last step: a value or line seeded after it would make an unedited form look
    // changed.
    _opened = signature();
}

FormDraft::~FormDraft() = default;

// The pointer returned is borrowed. It stays good while the vector grows, since the editors are
// held by unique_ptr, and ends with `dispose` or the draft.
TextEditor *FormDraft::editorIn(const Editors &editors, const QString &key)
{
    for (const auto &[name, editor] : editors) {
        if (name == key)
            return editor.get();
    }
    return nullptr;
}

TextEditor *FormDraft::text(const QString &key) const
{
    return editorIn(_texts, key);
}

TextEditor *FormDraft::freeText(const QString &key) const
{
    return editorIn(_freeTexts, key);
}

// The editors are allocated apart from the line, so controls bound to them keep valid pointers
// when the vector grows or another line is removed.
void FormDraft::addOperation(NewOperation line)
{
    _operations.push_back({ line.id && !line.id->isEmpty() ? *line.id : shortId(),
        std::make_unique<TextEditor>(line.label), std::make_unique<TextEditor>(line.amount) });
}

void FormDraft::addLoad(NewLoad line)
{
    _loads.push_back({ line.id && !line.id->isEmpty() ? *line.id : shortId(),
        std::make_unique<TextEditor>(line.label), std::make_unique<TextEditor>(line.room) });
}

// The size is cast to a signed type so that an index of -1 is compared as negative, not as a huge
// unsigned number. Erasing destroys the line's two editors, so no control may still use them.
void FormDraft::removeOperation(qsizetype index)
{
    if (index >= 0 && index < qsizetype(_operations.size()))
        _operations.erase(_operations.begin() + index);
}

void FormDraft::removeLoad(qsizetype index)
{
    if (index >= 0 && index < qsizetype(_loads.size()))
        _loads.erase(_loads.begin() + index);
}

// The first call stores its answer: after a stored false, typing a price does not change it, only
// `setDetailed` does.
bool FormDraft::detailed()
{
    if (!_detailed) {
        _detailed = std::any_of(_operations.cbegin(), _operations.cend(),
            [](const OperationLine &line) { return !line.amount->trimmed().isEmpty(); });
    }
    return *_detailed;
}

std::optional<QString> FormDraft::household() const
{
    if (_entity && _entity->householdId())
        return _entity->householdId();
    return _controller.householdId();
}

// The map is a parameter because `collect` asks about its own copy, which holds the typed texts.
// Kinds other than task and event are untimed even with a time.
bool FormDraft::timed(const Json &values) const
{
    return (_kind == u"task" || _kind == u"event") && !dataText(values, "time").isEmpty();
}

// A module stored before it had load lines gets them from its title, rooms and uses.
void FormDraft::seedLoads()
{
    for (const Json &load : dataMaps(_values, "loads")) {
        const QString id = dataText(load, "id");
        addLoad({ .label = dataText(load, "label"),
            .room = dataText(load, "room"),
            .id = id.isEmpty() ? std::nullopt : std::optional(id) });
    }
    // With the title "Cuisine nord", rooms "Cuisine" and uses "Four", this gives two lines:
    // "Cuisine nord" in "Cuisine", then "Four" without a room. Rooms without a title of the
    // module's own go on a line labelled "À préciser".
    if (!hasValue(_values, "loads") && _entity) {
        const QString title = dataText(_values, "title");
        const QString rooms = dataText(_values, "rooms");
        const QString uses = dataText(_values, "uses");
        const bool named = !title.isEmpty() && title != fields::circuitTitle(_values);
        if (named || !rooms.isEmpty())
            addLoad({ .label = named ? title : u"À préciser"_s, .room = rooms });
        if (!uses.isEmpty())
            addLoad({ .label = uses });
    }
    // Leaves one empty line to type in; `collect` skips lines without a label, so it is not saved.
    if (_loads.empty())
        addLoad();
}

QString FormDraft::signature() const
{
    // Values compare by content: a value removed and chosen again is no change, whatever
    // place its key now has in the map.
    const std::string values = _values.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Plain nlohmann::json keeps object keys sorted, so {"b":1,"a":2} and {"a":2,"b":1} sign the
    // same. The replace handler keeps invalid UTF-8 from making the dump throw.
    nlohmann::json state = nlohmann::json::array();
    state.push_back(nlohmann::json::parse(values));
    nlohmann::json texts = nlohmann::json::object();
    for (const auto &[key, editor] : _texts)
        texts[keyOf(key)] = editor->trimmed().toStdString();
    state.push_back(texts);
    nlohmann::json freeTexts = nlohmann::json::object();
    for (const auto &[key, editor] : _freeTexts)
        freeTexts[keyOf(key)] = editor->trimmed().toStdString();
    state.push_back(freeTexts);
    // Lines sign by their texts and order, without ids: a line removed and typed again in the same
    // place is no change.
    nlohmann::json operations = nlohmann::json::array();
    for (const OperationLine &line : _operations)
        operations.push_back(
            { line.label->trimmed().toStdString(), line.amount->trimmed().toStdString() });
    state.push_back(operations);
    nlohmann::json loads = nlohmann::json::array();
    for (const LoadLine &line : _loads)
        loads.push_back(
            { line.label->trimmed().toStdString(), line.room->trimmed().toStdString() });
    state.push_back(loads);
    return QString::fromStdString(
        state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool FormDraft::filled(const Field &field) const
{
    // A text equal to the one the form was opened with is not the user's entry, and neither is an
    // emptied one.
    const Json given = valueAt(_given, field.key);
    if (const TextEditor *editor = text(field.key)) {
        const QString typed = editor->trimmed();
        return !typed.isEmpty() && typed != textOf(given);
    }
    const Json value = valueAt(_values, field.key);
    if (!given.is_null() && textOf(value) == textOf(given))
        return false;
    switch (field.input) {
    case Input::loads:
        return std::any_of(_loads.cbegin(), _loads.cend(),
            [](const LoadLine &line) { return !line.label->trimmed().isEmpty(); });
    case Input::items:
        return std::any_of(_operations.cbegin(), _operations.cend(),
            [](const OperationLine &line) { return !line.label->trimmed().isEmpty(); });
    case Input::care:
        if (!value.is_object())
            return false;
        // toggleCareMonth can leave an action with an empty list, so having actions is not enough:
        // one of them needs a month.
        return std::any_of(value.begin(), value.end(),
            [](const Json &months) { return months.is_array() && !months.empty(); });
    default:
        break;
    }
    if (value.is_array())
        return !value.empty();
    // A switch that is off and an empty text count as nothing entered; the number 0 counts as an
    // entry.
    return !(value.is_null() || value == Json(false) || value == Json(""));
}

void FormDraft::choose(const Field &field, const Json &value)
{
    // A listed choice replaces what was typed freely, so the free text and its open state go
    // first.
    if (TextEditor *free = freeText(field.key))
        free->clear();
    _display.freeMode.remove(field.key);
    const std::string key = keyOf(field.key);
    if (value.is_null())
        _values.erase(key);
    else
        _values[key] = value;
    if (!field.onChanged)
        return;
    // Copied after the new value is set, so the loop below sees only what the rule removed and not
    // the field the user has just cleared.
    const Json before = _values;
    field.onChanged(_values, value);
    // A value the rule took away must not stay typed in its free field, where it would show
    // but never be saved (a rating the new device does not have).
    for (const auto &[name, editor] : _freeTexts) {
        const std::string other = keyOf(name);
        if (hasValue(before, other.c_str()) && !hasValue(_values, other.c_str())) {
            editor->clear();
            _display.freeMode.remove(name);
        }
    }
}

QList<qint64> FormDraft::reminders() const
{
    const Json stored = valueAt(_values, u"reminders"_s);
    // A list belongs to one timing. Giving a time to an untimed item hides its stored list and
    // shows [30]; taking the time away shows the list again, as it was not erased.
    if (stored.is_array() && _timedAtOpen == timed(_values)) {
        QList<qint64> offsets;
        for (const Json &offset : integersOf(stored))
            offsets.append(offset.get<qint64>());
        return offsets;
    }
    if (dataText(_values, "source") == u"google")
        return {};
    // Offsets count minutes before the start, so a negative one falls after it: -540 is 9 × 60
    // minutes after midnight, 09:00.
    return { timed(_values) ? 30 : -540 };
}

void FormDraft::toggleReminder(qint64 minutes)
{
    // Starts from the list shown, which may be the default: removing 30 from the default [30]
    // stores an empty list, kept as a choice of no reminder. The timing is recorded with it so
    // that the new list applies at once.
    QList<qint64> offsets = reminders();
    if (!offsets.removeOne(minutes))
        offsets.append(minutes);
    _values["reminders"] = Json(std::vector<qint64>(offsets.cbegin(), offsets.cend()));
    _timedAtOpen = timed(_values);
}

void FormDraft::toggleCareMonth(const QString &care, int month)
{
    if (month < 1 || month > 12)
        return;
    Json &calendar = _values["care"];
    if (!calendar.is_object())
        calendar = Json::object();
    // A reference into `_values`: an action not there yet is created as null, which monthSet reads
    // as no months. Removing the last month leaves an empty list that `collect` drops.
    Json &months = calendar[keyOf(care)];
    std::set<qint64> set = monthSet(months).get<std::set<qint64>>();
    if (!set.erase(month))
        set.insert(month);
    months = Json(set);
}

void FormDraft::takeIdea(const Field &field, const QString &title, const Json &presets)
{
    if (TextEditor *editor = text(field.key))
        editor->setText(title);
    if (!presets.is_object())
        return;
    for (const auto &[key, value] : presets.items()) {
        const QString name = QString::fromStdString(key);
        // A preset with an editor goes there, because the editor's text replaces the value in
        // `live` and `collect`. The others are written directly, without running the change rules
        // that `choose` runs.
        if (TextEditor *editor = text(name)) {
            if (editor->trimmed().isEmpty())
                editor->setText(textOf(value));
        } else if (!hasValue(_values, key.c_str())) {
            _values[key] = value;
        }
    }
}

// Every pointer got from `text`, `freeText` or the lines ends here, so the controls must let go of
// them first.
void FormDraft::dispose()
{
    _texts.clear();
    _freeTexts.clear();
    _operations.clear();
    _loads.clear();
}

} // namespace toravel
