// Turning a form's draft into the data of its record, with the refusals the user reads.

#include "ui/forms/draft.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/errors.h"
#include "core/field_error.h"
#include "core/recurrence.h"
#include "core/vocabulary.h"
#include "ui/forms/draft_values.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace toravel {

using namespace draft_values;

namespace {

// The most a line's price may be: its cents are then summed exactly in 64 bits.
constexpr double maxPrice = 1e12;

// For a refusal tied to no single field, as the one about the rotation; the overload below also
// carries the key of the field to correct.
[[noreturn]] void refuse(const QString &sentence)
{
    throw FormatError(sentence);
}

// Refuses the draft for the field of that key, the one to correct.
[[noreturn]] void refuse(const QString &sentence, const QString &key)
{
    throw FieldError(sentence, key);
}

// A number as a French user types it: "1 200,50" is stored "1200.50". Every white space goes
// (the French locale groups thousands with a narrow no-break space) and every comma becomes a
// point.
QString typedNumber(const QString &text)
{
    // This only rewrites and refuses nothing: "environ 5" becomes "environ5". Whether the result
    // is a number is decided by whoever reads it, such as centsOf.
    QString number;
    number.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            number.append(c == u',' ? u'.' : c);
    }
    return number;
}

// A price in cents; none for a text that is not a number from 0 to maxPrice.
std::optional<qint64> centsOf(const QString &price)
{
    // The range is checked before rounding, so the result fits. Rounding matters because 19.99 *
    // 100 is slightly under 1999 in binary and would lose a cent if cut. The top price is 1e14
    // cents, while 64 bits hold about 9.2e18.
    const std::optional<double> number = decimalNumber(price);
    if (!number || *number < 0 || *number > maxPrice)
        return std::nullopt;
    return std::llround(*number * 100);
}

// Whole euros as their integer ("15"), else with two decimals and a point ("19.50").
QString amountText(qint64 cents)
{
    // 1500 gives "15" and 1905 gives "19.05": the remainder is padded to two digits, without which
    // it would read "19.5".
    if (cents % 100 == 0)
        return QString::number(cents / 100);
    return u"%1.%2"_s.arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

bool hasInput(const QList<Field> &fields, Input input)
{
    return std::any_of(fields.cbegin(), fields.cend(),
        [input](const Field &field) { return field.input == input; });
}

bool hasKey(const QList<Field> &fields, QStringView key)
{
    return std::any_of(
        fields.cbegin(), fields.cend(), [key](const Field &field) { return field.key == key; });
}

// The rooms of the loads, each named once (case and accents aside), in order.
QString roomsOfLoads(const Json &data)
{
    QStringList rooms;
    for (const Json &load : dataMaps(data, "loads"))
        rooms.append(splitRooms(dataText(load, "room")));
    return distinctNames(rooms).join(u", ");
}

// "Vidange, Filtre à huile et 2 autres opérations".
QString linesTitle(const QStringList &labels, const QString &plural)
{
    // Up to three labels are all named. From four on, two are named and the rest counted, so the
    // count is at least 2 and the plural always fits.
    if (labels.size() < 4)
        return labels.join(u", ");
    return labels.first(2).join(u", ") + u" et "_s + QString::number(labels.size() - 2)
        + u" autres "_s + plural;
}

} // namespace

// Works on a copy throughout, since several steps can throw and the draft must stay as typed. The
// order counts: texts and lines go in before the pass over the fields, which removes what is
// hidden or empty; the title is made once lines and links are settled; the assignee rule comes
// after the repetition rule, whose result it reads.
Json FormDraft::collect() const
{
    // A copy of the values; a moved date starts a fresh series day.
    Json data = _values;
    // Only an existing record has a stored date to compare with; a new one keeps the keys it was
    // given.
    if (_entity && valueAt(_values, u"date"_s) != valueAt(_entity->data(), u"date"_s)) {
        data.erase("planned");
        data.erase("repeatDay");
    }

    // Typed texts and proposals.
    for (const auto &[key, editor] : _texts) {
        const Field *owner = field(key);
        const QString typed = editor->trimmed();
        // The editor wins over the value even when it is empty: a cleared text is written as ""
        // and the pass over the fields then removes the key.
        data[keyOf(key)] = (owner && owner->upper ? typed.toUpper() : typed).toStdString();
    }
    for (const Field &each : _fields) {
        // `proposed` works from the draft and not from `data`, so a proposal taken for one field
        // does not influence the next.
        if (const std::optional<QString> value = proposed(each))
            data[keyOf(each.key)] = value->toStdString();
    }

    // The lines.
    if (hasInput(_fields, Input::items)) {
        Json items = Json::array();
        qint64 cents = 0;
        bool priced = false;
        for (const OperationLine &line : _operations) {
            const QString label = line.label->trimmed();
            // A line without a label is left out together with its price, which then does not
            // count in the total.
            if (label.isEmpty())
                continue;
            Json item { { "id", line.id.toStdString() }, { "label", label.toStdString() } };
            if (const QString price = typedNumber(line.amount->trimmed()); !price.isEmpty()) {
                const std::optional<qint64> lineCents = centsOf(price);
                if (!lineCents) {
                    refuse(forPet() ? u"Le prix d’un soin est incorrect."_s
                                    : u"Le prix d’une opération est incorrect."_s,
                        u"items"_s);
                }
                // Lines at "19,50" and "30" add 1950 and 3000 cents, which become the amount
                // "49.50". `priced` tells a total of zero, from a line priced "0", from no price
                // at all.
                cents += *lineCents;
                priced = true;
                item["amount"] = price.toStdString();
            }
            items.push_back(std::move(item));
        }
        data["items"] = std::move(items);
        // The total only fills an empty amount: one the user typed stays, even when it differs
        // from the sum.
        if (priced && isEmptyValue(valueAt(data, u"amount"_s)))
            data["amount"] = amountText(cents).toStdString();
    }
    if (hasInput(_fields, Input::loads)) {
        // Written even when no line has a label: the empty list must replace the loads copied from
        // `_values`, or deleted lines would come back.
        Json loads = Json::array();
        for (const LoadLine &line : _loads) {
            const QString label = line.label->trimmed();
            if (label.isEmpty())
                continue;
            Json load { { "id", line.id.toStdString() }, { "label", label.toStdString() } };
            if (const QString room = line.room->trimmed(); !room.isEmpty())
                load["room"] = room.toStdString();
            loads.push_back(std::move(load));
        }
        data["loads"] = std::move(loads);
    }

    // What each field keeps; reminders aside, since an empty list of them is a choice.
    const Json reminders = valueAt(data, u"reminders"_s);
    // Taken out during the pass, which would erase an empty list, and put back afterwards if the
    // timing still fits.
    data.erase("reminders");
    for (const Field &each : _fields) {
        const std::string key = keyOf(each.key);
        // Options may depend on the other values, so references the current data no longer offers
        // are dropped, while the rest keep their order.
        if (each.input == Input::supplies && data.contains(key) && data[key].is_array()) {
            const Options offered = fields::optionsOf(each, data);
            Json kept = Json::array();
            for (const Json &reference : data[key]) {
                if (fields::hasOption(offered, textOf(reference)))
                    kept.push_back(reference);
            }
            data[key] = std::move(kept);
        }
        // Judged on `data`, from which earlier fields may already have lost their value, so the
        // order of `_fields` counts.
        const bool shown = fields::showsFor(each, data);
        const Json value = valueAt(data, each.key);
        // A switched-off default stays off: the toggle with a default of its own keeps false.
        const bool empty = isEmptyValue(value)
            && !(each.input == Input::toggle && each.automatic && value.is_boolean());
        // A hidden field loses its value too: what was entered before another choice hid it is not
        // saved.
        if (!shown || empty)
            data.erase(key);
        // Only a field on show can be refused. The title is left out because an empty one may
        // still be made from the data further down.
        if (shown && empty && each.required && each.key != u"title")
            refuse(u"Indiquez : "_s + each.label.toLower() + u'.', each.key);
    }
    // Put back only if the item, with the time it has now, keeps the timing the list was set for.
    // Otherwise the key stays away and `reminders` falls back to its default the next time the
    // form opens.
    if (hasKey(_fields, u"reminders") && reminders.is_array() && _timedAtOpen == timed(data)) {
        Json offsets = Json::array();
        for (const Json &offset : reminders) {
            if (const std::optional<qint64> minutes = integerOf(offset))
                offsets.push_back(*minutes);
        }
        data["reminders"] = std::move(offsets);
    }

    // The shapes of stored values.
    if (_kind == u"circuit") {
        const QString device = dataText(data, "device");
        // For a spare module or a device that can feed loads, the load lines are the source: rooms
        // are derived from them again, and the uses go because seedLoads has made a line of them
        // for a module stored without loads.
        if (dataFlag(data, "spare") || fields::canFeed(device.isEmpty() ? u"breaker"_s : device)) {
            if (const QString rooms = roomsOfLoads(data); rooms.isEmpty())
                data.erase("rooms");
            else
                data["rooms"] = rooms.toStdString();
            data.erase("uses");
        }
    }
    // Read like amounts: a French user types "4,5" or "1 200".
    for (const char *key : { "counter", "amount", "budget", "weight", "cost" }) {
        // The result stays a text, "4,5" being kept as "4.5"; a value that is already a number is
        // left alone.
        if (data.contains(key) && data[key].is_string())
            data[key] = typedNumber(stringOf(data[key])).toStdString();
    }
    for (const char *key : { "modules", "position" }) {
        if (data.contains(key) && data[key].is_string()) {
            // Undoes what the constructor did for editing, "3" becoming 3 again. The key stays
            // with null when the text gives no integer.
            const std::optional<qint64> number = integerOf(data[key]);
            data[key] = number ? Json(*number) : Json();
        }
    }
    if (data.contains("care") && data["care"].is_object()) {
        Json care = Json::object();
        for (const auto &[action, months] : data["care"].items()) {
            std::vector<qint64> kept;
            if (months.is_array()) {
                for (const Json &month : months) {
                    const std::optional<qint64> number = integerOf(month);
                    if (number && *number >= 1 && *number <= 12)
                        kept.push_back(*number);
                }
            }
            // std::unique only removes neighbours, so the sort must come first: [7, 3, 7] becomes
            // [3, 7, 7], then [3, 7].
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            // Actions without a month are left out, and `care` itself when none remains, so a
            // month switched on and off again leaves nothing in the record.
            if (!kept.empty())
                care[action] = kept;
        }
        if (care.empty())
            data.erase("care");
        else
            data["care"] = std::move(care);
    }

    // What the record concerns.
    const QString target = dataText(data, "target");
    // Read just before and removed for every kind, as `target` belongs to the form and not to the
    // record.
    data.erase("target");
    if (hasKey(_fields, u"target")) {
        // The old links are cleared before the chosen one is set, so a record moved from a home to
        // a vehicle does not keep both.
        data.erase("homeId");
        data.erase("vehicleId");
        // Only a pet or person parent is a choice of the target field; a parent of another kind is
        // a link the user was not asked about and stays.
        const EntityPtr parent = _controller.find(dataString(data, "parentId"));
        if (parent && (parent->kind() == u"pet" || parent->kind() == u"person"))
            data.erase("parentId");
        // "home:42" has its colon at 4, giving the kind "home" and the id "42". Only the first
        // colon splits, so an id containing one stays whole. An empty target gives -1 and leaves
        // the record without a link.
        const qsizetype colon = target.indexOf(u':');
        if (colon > 0) {
            const QString kind = target.left(colon);
            const std::string id = target.mid(colon + 1).toStdString();
            if (kind == u"home")
                data["homeId"] = id;
            else if (kind == u"vehicle")
                data["vehicleId"] = id;
            else if (kind == u"person" || kind == u"pet")
                data["parentId"] = id;
        }
    }

    // The title.
    if (_kind == u"circuit" && _entity && data.contains("title")) {
        // A module that has just become spare while still under its shown title, or that is no
        // longer spare but still called "Libre", has a title describing its former state. It is
        // dropped here so that the next step makes a new one.
        const bool spare = dataFlag(data, "spare");
        const bool wasSpare = dataFlag(_entity->data(), "spare");
        const QString title = dataText(data, "title");
        if ((spare && !wasSpare && title == titleText(*_entity))
            || (!spare && wasSpare && fold(title) == u"libre"))
            data.erase("title");
    }
    if (dataText(data, "title").isEmpty()) {
        // autoTitle reads the items, loads and other values of `data`, which have their final
        // content by now. The refusal comes only when neither the user nor the data gives a title.
        const QString title = autoTitle(data);
        if (title.isEmpty()) {
            refuse(_kind == u"intervention" ? u"Indiquez ce qui a été fait : un intitulé ou des "_s
                        + (forPet() ? u"soins"_s : u"opérations"_s) + u'.'
                                            : u"Indiquez un nom."_s,
                u"title"_s);
        }
        data["title"] = title.toStdString();
    }

    // Repetition, who is in charge, a task's state.
    if (hasKey(_fields, u"repeat"))
        repeatRule(data);
    // The key alone is not enough: the rule applies only when the field uses the assignee input.
    const Field *assignee = field(u"assignee"_s);
    if (assignee && assignee->input == Input::assignee)
        assigneeRule(data);
    if (_kind == u"task") {
        if (!hasValue(data, "repeat"))
            data["repeat"] = "none";
        // Taken from the stored record, so saving the form neither completes nor reopens a task; a
        // new one starts as not done.
        data["done"] = _entity ? dataFlag(_entity->data(), "done") : false;
    }
    return data;
}

void FormDraft::repeatRule(Json &data) const
{
    if (dataText(data, "repeat") == u"custom") {
        // An unknown or missing unit is read as a month, so the mapping below always has one of
        // its four units.
        QString unit = dataText(data, "repeatUnit");
        if (unit != u"day" && unit != u"week" && unit != u"month" && unit != u"year")
            unit = u"month"_s;
        const QString every = dataText(data, "repeatEvery").trimmed();
        bool integer = true;
        // Empty means 1. "deux" and "1,5" fail the conversion, 0 and 100 the range, and all four
        // are refused.
        const qint64 interval = every.isEmpty() ? 1 : every.toLongLong(&integer, 10);
        // An interval typed in words or with decimals is refused, never read as 1.
        if (!integer || interval < 1 || interval > 99)
            refuse(
                u"Répétez au plus tous les 99 jours, semaines, mois ou ans."_s, u"repeatEvery"_s);
        // Days are stored as "weekly" too, and `repeatUnit` tells them apart: every 2 weeks
        // becomes "weekly", "week" and 2, every 3 days "weekly", "day" and 3.
        data["repeat"] = unit == u"day" || unit == u"week" ? "weekly"
            : unit == u"month"                             ? "monthly"
                                                           : "yearly";
        data["repeatUnit"] = unit.toStdString();
        // An interval of 1 is implied by its absence. The unit remains, so the constructor opens
        // the repetition as "custom" again.
        if (interval == 1)
            data.erase("repeatEvery");
        else
            data["repeatEvery"] = interval;
    } else {
        // A simple choice carries no unit or interval; values left from an earlier "custom" would
        // make the form reopen as custom.
        data.erase("repeatEvery");
        data.erase("repeatUnit");
    }
    // Asked only now that "custom" has been replaced, so these checks see the repetition as it
    // will be stored.
    if (repeats(data)) {
        if (unitOf(data) != u"week")
            data.erase("weekdays");
        if (!dataFlag(data, "afterDone"))
            data.erase("afterDone");
    } else {
        for (const char *key : { "afterDone", "weekdays", "until", "skipped" })
            data.erase(key);
    }
}

void FormDraft::assigneeRule(Json &data) const
{
    const QString name = dataText(data, "assignee").trimmed();
    // Both are rebuilt from the draft: an id left in the data could belong to someone other than
    // the person now named.
    data.erase("assigneeId");
    data.erase("rotation");
    // The list is read from `_values` because it has just been erased from `data`. The repetition
    // is read from `data`, which is why repeatRule must have run before.
    if (valueAt(_values, u"rotation"_s).is_array() && repeating(data)) {
        const QList<Assignee> rotation = turn();
        // `turn` leaves out people who are no longer among the choices, so a rotation stored with
        // enough members can fall short here.
        if (rotation.size() < 2)
            refuse(u"Choisissez au moins deux personnes pour le tour de rôle."_s);
        Json turns = Json::array();
        for (const Assignee &member : rotation)
            turns.push_back(member.toJson());
        data["rotation"] = std::move(turns);
        const auto named = std::find_if(rotation.cbegin(), rotation.cend(),
            [key = fold(name)](const Assignee &member) { return fold(member.name) == key; });
        // In a rotation of A then B, naming B puts B in charge; naming someone outside it, or
        // nobody, puts A in charge.
        const Assignee &inCharge = named != rotation.cend() ? *named : rotation.constFirst();
        data["assignee"] = inCharge.name.toStdString();
        if (inCharge.id)
            data["assigneeId"] = inCharge.id->toStdString();
        // Ends here because the rotation has already settled the name and the id; the search by
        // name below is for a record without one.
        return;
    }
    if (name.isEmpty())
        return;
    QList<Assignee> candidates;
    for (const Assignee &member : members(_controller, household())) {
        if (fold(member.name) == fold(name))
            candidates.append(member);
    }
    // Read from `_values`, as the id was erased from `data` above. It counts only if it belongs to
    // a member with the typed name.
    const QString picked = dataText(_values, "assigneeId");
    const auto chosen = std::find_if(candidates.cbegin(), candidates.cend(),
        [&picked](const Assignee &member) { return member.id && *member.id == picked; });
    // With two members of the same name, the picked id decides; without a matching one no id is
    // stored and only the name remains. A single member with that name is taken without having
    // been picked.
    const Assignee *inCharge = chosen != candidates.cend() ? &*chosen
        : candidates.size() == 1                           ? &candidates.constFirst()
                                                           : nullptr;
    if (inCharge && inCharge->id)
        data["assigneeId"] = inCharge->id->toStdString();
}

QString FormDraft::autoTitle(const Json &data) const
{
    if (_kind == u"circuit")
        return fields::circuitTitle(data);
    if (_kind == u"plumbing") {
        const QString water = waterLabels().label(dataText(data, "water"));
        // A manifold is named after its water when that has a label; otherwise the label of the
        // point is used, with a general name as fallback.
        if (dataText(data, "point") == u"manifold" && !water.isEmpty())
            return u"Nourrice "_s + water.toLower();
        return pointLabels().label(dataText(data, "point"), u"Point de plomberie"_s);
    }
    if (_kind == u"vehicle") {
        // Trimming removes the space left when the brand or the model is missing; with neither,
        // the type is the title.
        const QString name = (dataText(data, "brand") + u' ' + dataText(data, "model")).trimmed();
        return name.isEmpty() ? dataText(data, "type") : name;
    }
    if (_kind == u"intervention") {
        QStringList labels;
        for (const Json &item : dataMaps(data, "items"))
            labels.append(dataText(item, "label"));
        return linesTitle(labels, forPet() ? u"soins"_s : u"opérations"_s);
    }
    // The other kinds have no title of their own making, so `collect` refuses them when the user
    // typed none.
    return {};
}

Json FormDraft::live() const
{
    // The free texts are not merged here, nor in `collect`: a value typed freely counts once it is
    // in `_values`. Upper case is applied on collecting only.
    Json values = _values;
    for (const auto &[key, editor] : _texts)
        values[keyOf(key)] = editor->trimmed().toStdString();
    return values;
}

bool FormDraft::shows(const Field &field) const
{
    return fields::showsFor(field, _values);
}

const Field *FormDraft::field(const QString &key) const
{
    // The pointer leads into `_fields`, which is filled once in the constructor, so it stays good
    // as long as the draft.
    const auto found = std::find_if(
        _fields.cbegin(), _fields.cend(), [&key](const Field &each) { return each.key == key; });
    return found == _fields.cend() ? nullptr : &*found;
}

std::optional<QString> FormDraft::proposed(const Field &field) const
{
    // A key present with null counts as chosen: the user picked "nothing".
    if (!field.propose || _values.contains(keyOf(field.key)) || !shows(field))
        return std::nullopt;
    // Worked out from the typed texts as well as the values, and taken only when the options for
    // those same values contain it, so a choice the form does not offer is never proposed.
    const Json values = live();
    const std::optional<QString> proposal = field.propose(values);
    if (proposal && fields::hasOption(fields::optionsOf(field, values), *proposal))
        return proposal;
    return std::nullopt;
}

bool FormDraft::forPet() const
{
    const EntityPtr parent = _controller.find(dataString(_values, "parentId"));
    return parent && (parent->kind() == u"pet" || parent->kind() == u"person");
}

QList<Assignee> FormDraft::turn() const
{
    const Json rotation = valueAt(_values, u"rotation"_s);
    if (!rotation.is_array())
        return {};
    const QList<Assignee> choices = assigneeChoices(_controller, household());
    QList<Assignee> turn;
    for (const Json &element : rotation) {
        const std::optional<Assignee> member = Assignee::fromJson(element);
        // Keeps the order of the stored rotation and leaves out elements that cannot be read and
        // people no longer offered: A, B, C becomes A, C once B is gone from the choices.
        if (member
            && std::any_of(choices.cbegin(), choices.cend(),
                [&member](const Assignee &choice) { return choice.same(*member); }))
            turn.append(*member);
    }
    return turn;
}

} // namespace toravel
