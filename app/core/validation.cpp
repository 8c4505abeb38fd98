// The checks a record passes before it is stored. Each value's type is tested before it is
// used, so a record of any shape (from the server, a file, an old version) fails with the
// sentence of the check it breaks and never crashes.

#include "core/entity.h"
#include "core/vocabulary.h"

#include "core/documents.h"
#include "core/errors.h"
#include "core/field_error.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>

namespace toravel {

namespace {

using namespace Qt::StringLiterals;

using Values = std::initializer_list<const char *>;

// Ends the validation by throwing, so code after a failed test may rely on what the test proved,
// such as a pointer not being null. It also means that a record with several faults reports only
// the first one met.
[[noreturn]] void fail(const QString &message)
{
    throw FormatError(message);
}

// The longest a record's data may be, in UTF-16 units of its compact JSON text.
constexpr std::size_t maxDataLength = 50000;

// At least as many bytes as the compact JSON text of `value` takes, which is at least as many
// UTF-16 units: a byte of a text or a key is written as six at most (an escape), a number in
// fewer than 32 characters.
std::size_t compactBound(const Json &value)
{
    // Walks the value recursively and only adds up sizes, so a large record is measured without
    // building its text. Each case must count too much rather than too little: validate skips the
    // exact measure whenever this bound is within the limit.
    switch (value.type()) {
    case Json::value_t::object: {
        // Two braces, then for each member two quotes, a colon and a comma besides the key and
        // value. For {"title":"Gaz"} the bound is 2 + (6 × 5 + 4) + (6 × 3 + 2) = 56, while the
        // text itself takes 15 characters.
        std::size_t bound = 2;
        for (const auto &[key, member] : value.items())
            bound += 6 * key.size() + 4 + compactBound(member);
        return bound;
    }
    case Json::value_t::array: {
        // Two brackets, and one comma for each item. The last item has no comma, which leaves the
        // bound one too high and so still valid.
        std::size_t bound = 2;
        for (const Json &item : value)
            bound += compactBound(item) + 1;
        return bound;
    }
    case Json::value_t::string:
        return 6 * value.get_ref<const std::string &>().size() + 2;
    case Json::value_t::null:
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return 32;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    // Never in a record read from JSON: written out to be sure.
    return maxDataLength + 1;
}

// A failure that names the value at fault.
[[noreturn]] void fail(const QString &message, const char *key)
{
    throw FieldError(message, QString::fromLatin1(key));
}

// The value must already be known to be a string: get_ref throws the library's own type error on
// another type, and the caller would not get the sentence of the check.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get_ref<const std::string &>());
}

const Json *member(const Json &map, const char *key)
{
    return memberOf(map, key);
}

// "present": there and not null.
const Json *present(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    return value && !value->is_null() ? value : nullptr;
}

// "given": present and not the empty text.
const Json *given(const Json &map, const char *key)
{
    const Json *value = present(map, key);
    // Only a null or an empty text counts as not given. A false, a 0 or an empty list is still
    // returned and has to pass the check that follows.
    return value && !(value->is_string() && value->get_ref<const std::string &>().empty())
        ? value
        : nullptr;
}

// Compares the bytes of the text exactly, case included. A value that is not a string is refused
// rather than converted, so callers can pass whatever the record holds.
bool isOneOf(const Json &value, Values allowed)
{
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    for (const char *candidate : allowed)
        if (text == candidate)
            return true;
    return false;
}

// The same test against a list of display texts, such as the vehicle types. The type test comes
// first because textOf needs a string.
bool isOneOf(const Json &value, const QStringList &allowed)
{
    return value.is_string() && allowed.contains(textOf(value));
}

// Takes a pointer so that the result of a lookup can be passed directly: a missing value is simply
// not a date. Callers that accept a missing date test the pointer themselves first.
bool isDate(const Json *value)
{
    return value && value->is_string() && isIsoDate(textOf(*value));
}

// A JSON integer (never a real, even a whole one) within [low, high].
bool isIntegerIn(const Json &value, qint64 low, qint64 high)
{
    // The JSON parser stores a number without a minus sign as unsigned. It is compared as
    // unsigned, since a value above the signed range, such as 18446744073709551615, could turn
    // into -1 if read as signed and pass a range that includes -1.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // A low bound of zero or less holds for every unsigned number, and must not be cast: -1439
        // as unsigned would be a huge number that refuses everything. With bounds 1 and 8, 9 fails
        // on the high side and 0 on the low side. The high bound must not be negative.
        return low <= 0 ? number <= std::uint64_t(high)
                        : number >= std::uint64_t(low) && number <= std::uint64_t(high);
    }
    if (!value.is_number_integer())
        return false;
    // Reached by negative numbers, and by signed integers set from code rather than parsed.
    const auto number = value.get<std::int64_t>();
    return number >= low && number <= high;
}

// A text of at most `limit` UTF-16 code units, as stored.
bool isShortText(const Json &value, qsizetype limit)
{
    // The length is taken after conversion to QString, not on the UTF-8 bytes: "é" counts as one
    // unit although it takes two bytes, and a character outside the basic plane, such as an emoji,
    // counts as two.
    return value.is_string() && textOf(value).size() <= limit;
}

// Not blank once trimmed, at most `limit` UTF-16 code units untrimmed.
bool isLabel(const Json *value, qsizetype limit)
{
    if (!value || !value->is_string())
        return false;
    // Trimming serves the blank test only. The spaces around the label count towards the limit,
    // because the text is measured as it is stored.
    const QString text = textOf(*value);
    return !text.trimmed().isEmpty() && text.size() <= limit;
}

// A null passes like a missing key, but 0, 1 and "true" are refused: nothing is converted to a
// boolean.
bool isAbsentOrBoolean(const Json &map, const char *key)
{
    const Json *value = present(map, key);
    return !value || value->is_boolean();
}

// An empty text passes here as well, since only the upper length is tested.
bool isAbsentOrShortText(const Json &map, const char *key, qsizetype limit)
{
    const Json *value = present(map, key);
    return !value || isShortText(*value, limit);
}

// Reads an amount that may be held as a JSON number or as a text. An empty result means "not a
// number", which callers treat as a refusal and never as zero.
std::optional<double> numberOf(const Json &value)
{
    // is_number_integer also holds for unsigned numbers, hence the second test: reading a large
    // unsigned value as signed could make it negative and have it refused as such.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? double(value.get<std::uint64_t>())
                                          : double(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // An infinity would pass a test such as "at least 0", so a real that is not finite gives
        // no number at all.
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value.is_string())
        return decimalNumber(textOf(value));
    return std::nullopt;
}

// Zero is accepted. A missing value is refused, so callers for which the number is optional test
// for its presence before calling.
bool isNonNegativeNumber(const Json *value)
{
    if (!value)
        return false;
    const std::optional<double> number = numberOf(*value);
    return number && *number >= 0;
}

// Here a missing or null value passes, unlike in isNonNegativeNumber, and zero is refused: the
// range starts just above 0 and includes max. With a max of 300, 172.5 and 300 pass while 0 and
// 300.1 fail.
bool within(const Json *value, double max)
{
    if (!value || value->is_null())
        return true;
    const std::optional<double> number = numberOf(*value);
    return number && *number > 0 && *number <= max;
}

// Offsets are in minutes. The upper bound is 4 weeks, 28 × 24 × 60 = 40320, and the lower one is a
// minute short of a day, -(24 × 60 - 1) = -1439. An empty list passes, and a repeated offset is
// not refused.
bool validReminders(const Json &value)
{
    if (!value.is_array() || value.size() > 5)
        return false;
    for (const Json &offset : value) {
        double minutes = 0;
        if (offset.is_number_integer()) {
            if (!isIntegerIn(offset, -1439, 40320))
                return false;
            continue;
        }
        if (!offset.is_number_float())
            return false;
        // A whole number written as a real is accepted here, which isIntegerIn would refuse: 30.0
        // equals its truncated value and passes, 30.5 does not.
        minutes = offset.get<double>();
        if (!std::isfinite(minutes) || minutes != std::trunc(minutes) || minutes < -1439
            || minutes > 40320)
            return false;
    }
    return true;
}

bool isTimeOfDay(const Json &value)
{
    if (!value.is_string())
        return false;
    const std::string &t = value.get_ref<const std::string &>();
    // The length is tested first, so the fixed positions read below exist. It also makes the
    // leading zero compulsory: "9:30" has four characters and fails.
    if (t.size() != 5 || t[2] != ':')
        return false;
    const auto digit = [&](std::size_t i, char high) { return t[i] >= '0' && t[i] <= high; };
    // Hours are 00 to 19, or 20 to 23. In "24:00" the first digit is 2 and the second exceeds 3,
    // so it fails, while "23:59" passes.
    const bool hours = (digit(0, '1') && digit(1, '9')) || (t[0] == '2' && digit(1, '3'));
    return hours && digit(3, '5') && digit(4, '9');
}

// Exactly 64 characters, with capitals refused, so a given digest has a single accepted spelling.
bool isLowerHex64(const Json &value)
{
    if (!value.is_string())
        return false;
    const std::string &text = value.get_ref<const std::string &>();
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A record id, or a record id, a slash and a line id.
bool isSupplyReference(const Json &value)
{
    if (!value.is_string())
        return false;
    // Splitting keeps empty parts, so a leading or trailing slash yields an empty part that must
    // pass isIdentifier like the others. "a/b/c" gives three parts and is refused for that alone.
    const QStringList parts = textOf(value).split(u'/');
    if (parts.size() > 2)
        return false;
    for (const QString &part : parts)
        if (!isIdentifier(part))
            return false;
    return true;
}

// Lists whose elements carry an "id" must not repeat one.
class DistinctIds {
public:
    // Returns false when the value was already added. It records the value as it tests it, so
    // callers put it last in their conditions, after the checks on the shape of the id.
    bool add(const Json &id) { return _seen.insert(id.dump()).second; }

private:
    std::set<std::string> _seen;
};

using LineTest = bool (*)(const Json &line);

// For lists whose lines need no more than the id and label that checkLines tests itself.
bool noExtra(const Json &)
{
    return true;
}

bool checklistLine(const Json &line)
{
    return isAbsentOrBoolean(line, "done");
}

// The date, counter and assignee are each optional. A field left as null or empty text passes, and
// one that is filled in must be well formed.
bool todoLine(const Json &line)
{
    const Json *date = given(line, "date");
    const Json *counter = given(line, "counter");
    const Json *assignee = given(line, "assigneeId");
    return (!date || isDate(date)) && (!counter || isNonNegativeNumber(counter))
        && (!assignee || isIdentifier(*assignee));
}

bool itemLine(const Json &line)
{
    const Json *amount = given(line, "amount");
    return !amount || isNonNegativeNumber(amount);
}

bool outletLine(const Json &line)
{
    return isAbsentOrBoolean(line, "closed");
}

bool loadLine(const Json &line)
{
    return isAbsentOrShortText(line, "room", 180);
}

bool contactLine(const Json &line)
{
    return isAbsentOrShortText(line, "name", 180) && isAbsentOrShortText(line, "phone", 40);
}

// Describes one kind of list for checkLines: the key it is stored under, the most lines it may
// hold, the test for the fields particular to its lines, and the one sentence used for any fault
// in it. It holds bare pointers, so the texts must outlive the call, as literals do.
struct LineList {
    const char *key;
    std::size_t limit;
    LineTest extra;
    const char16_t *message;
};

// Checks one list of the record, which may be missing or null. Each line must be an object with a
// valid id, unique within this list, and a label of at most 180 units, then pass the test for its
// own fields. Ids are not compared between lists.
void checkLines(const Json &data, const LineList &list)
{
    const Json *value = present(data, list.key);
    if (!value)
        return;
    const QString message = QString::fromUtf16(list.message);
    if (!value->is_array() || value->size() > list.limit)
        fail(message);
    DistinctIds ids;
    for (const Json &line : *value) {
        if (!line.is_object())
            fail(message);
        const Json *id = member(line, "id");
        // The order matters: the pointer is tested before it is followed, and the id is added to
        // the set only once the rest of the line has passed.
        if (!id || !isIdentifier(*id) || !isLabel(member(line, "label"), 180) || !list.extra(line)
            || !ids.add(*id))
            fail(message);
    }
}

// The repeat value that a unit-based repeat must also carry.
const char *olderRepeatOf(const std::string &unit)
{
    // A repeat in days is paired with "weekly" just like one in weeks, since the repeat field has
    // no daily value.
    if (unit == "day" || unit == "week")
        return "weekly";
    if (unit == "month")
        return "monthly";
    if (unit == "year")
        return "yearly";
    // Null for an unknown unit, which validate turns into a refusal.
    return nullptr;
}

// A coded value the vocabulary table knows.
bool isKeyOf(const Json &value, const LabelTable &table)
{
    return value.is_string()
        && table.contains(QString::fromStdString(value.get_ref<const std::string &>()));
}

} // namespace

// Throws at the first broken rule and returns normally when the record passes; nothing is changed.
// The order of the checks decides which sentence the user sees, and some later checks compare
// values whose format an earlier one has established, so blocks can't be moved freely.
void Entity::validate() const
{
    const Json &data = _data;

    // The envelope.
    if (!isIdentifier(_id))
        fail(u"Cet élément est incorrect."_s);
    if (std::find(kinds.begin(), kinds.end(), _kind) == kinds.end())
        fail(u"Cet élément est incorrect."_s);
    if (_visibility != u"private" && _visibility != u"household" && _visibility != u"selected")
        fail(u"Visibilité incorrecte."_s);
    if (_householdId && !isIdentifier(*_householdId))
        fail(u"Le foyer est incorrect."_s);
    // A household is the only kind that may stand without a household id. If it has one, the check
    // above still applies to it.
    if (_kind != u"household" && !_householdId)
        fail(u"Choisissez un foyer."_s);
    // Readers and writers follow the same rule: at most 100 each, all of them valid identifiers.
    // An empty list passes.
    for (const QStringList *users : { &_readers, &_writers }) {
        if (users->size() > 100)
            fail(u"Les destinataires sont incorrects."_s);
        for (const QString &user : *users)
            if (!isIdentifier(user))
                fail(u"Les destinataires sont incorrects."_s);
    }

    // Title and size.
    if (!isLabel(member(data, "title"), 180))
        fail(u"Indiquez un titre de 1 à 180 caractères."_s, "title");
    // Written out only when a bound on its length leaves it in doubt, which a record of a
    // household hardly ever is.
    if (compactBound(data) > maxDataLength) {
        // Non-ASCII characters are kept as they are instead of being escaped, so each counts at
        // its stored length. Invalid UTF-8 is replaced, because the default handler would throw an
        // error of the JSON library in place of a sentence for the user.
        const std::string compact = data.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (std::size_t(QString::fromStdString(compact).size()) > maxDataLength)
            fail(u"Le texte est trop volumineux."_s);
    }

    // What some kinds require.
    if (_kind == u"vehicle" && !isOneOf(data.value("type", Json()), vehicleTypes()))
        fail(u"Choisissez le type de véhicule."_s);
    // A missing key is read as a null value, which no list contains, so "missing" and "not in the
    // list" fail alike. The other required fields in this block work the same way.
    if (_kind == u"pet" && !isOneOf(data.value("species", Json()), petSpecies()))
        fail(u"Choisissez l’espèce de l’animal."_s);
    if ((_kind == u"equipment" || _kind == u"plant" || _kind == u"circuit" || _kind == u"panel"
            || _kind == u"plumbing" || _kind == u"project" || _kind == u"meter")
        && !isIdentifier(data.value("homeId", Json())))
        fail(u"Choisissez la maison concernée."_s);
    if (_kind == u"meter" && !isKeyOf(data.value("energy", Json()), energyLabels()))
        fail(u"Choisissez ce que mesure le compteur."_s);
    // Either link is enough: an intervention is refused only when neither the vehicle nor the
    // parent is a valid identifier.
    if (_kind == u"intervention" && !isIdentifier(data.value("vehicleId", Json()))
        && !isIdentifier(data.value("parentId", Json())))
        fail(u"Choisissez le véhicule ou équipement concerné."_s);
    // Makes the date compulsory for these three kinds. For the others, the loop below checks a
    // date only if one is given.
    if ((_kind == u"intervention" || _kind == u"task" || _kind == u"event")
        && !isDate(member(data, "date")))
        fail(u"La date est incorrecte."_s);

    // Dates, times, reminders, year.
    for (const char *key : { "date", "verified", "purchased", "warranty", "finished", "born",
             "registered", "inspected", "expires" }) {
        // The key goes along with the failure, so the caller can tell which of the nine dates is
        // wrong even though eight of them share a sentence.
        const Json *value = given(data, key);
        if (value && !isDate(value))
            fail(std::string_view(key) == "verified" ? u"La date de vérification est incorrecte."_s
                                                     : u"La date est incorrecte."_s,
                key);
    }
    for (const char *key : { "time", "endTime" }) {
        const Json *value = given(data, key);
        if (value && !isTimeOfDay(*value))
            fail(u"Indiquez une heure au format 14:30."_s, key);
    }
    // Both texts have passed isTimeOfDay by now. With fixed width and leading zeros, comparing
    // them as text compares the times: "09:05" comes before "14:30". Equal times are accepted, and
    // an end without a start is not compared.
    const QString time = text("time");
    const QString endTime = text("endTime");
    if (!time.isEmpty() && !endTime.isEmpty() && endTime < time)
        fail(u"L’heure de fin précède l’heure de début."_s, "endTime");
    // Looked up with member rather than present, so a null is not skipped as missing but refused
    // for not being a list.
    if (const Json *reminders = member(data, "reminders"); reminders && !validReminders(*reminders))
        fail(u"Choisissez au plus 5 notifications, jusqu’à 4 semaines avant."_s);
    if (const Json *year = given(data, "year")) {
        // The year is judged on its text. Only the digits 0 to 9 count, so digits of other scripts
        // are refused, as are "987" and "19870".
        const QString digits = plainText(*year);
        const bool fourDigits = digits.size() == 4
            && std::all_of(
                digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!fourDigits)
            fail(u"Indiquez l’année sur quatre chiffres."_s, "year");
    }

    // Links to other records.
    for (const char *key :
        { "homeId", "vehicleId", "parentId", "panelId", "protectedBy", "circuitId", "rowId" }) {
        // Only the form of the link is checked, not whether the record it names exists.
        const Json *value = given(data, key);
        if (value && !isIdentifier(*value))
            fail(u"Un rattachement est incorrect."_s);
    }

    // Documents, panel modules and rows.
    if (_kind == u"document") {
        // The type is looked up only once the value is known to be a string, as textOf requires.
        // The size must be a JSON integer from 1 up to the maximum, so an empty document is
        // refused.
        const Json mime = data.value("mime", Json());
        const bool accepted = mime.is_string() && documents::typeOfMime(textOf(mime));
        const bool size = isIntegerIn(data.value("size", Json()), 1, documents::maxSize);
        if (!accepted || !size || !isLowerHex64(data.value("sha256", Json())))
            fail(u"Document PDF, JPEG ou PNG requis, 25 Mo maximum."_s);
    }
    if (const Json *modules = present(data, "modules"); modules && !isIntegerIn(*modules, 1, 8))
        fail(u"Un module occupe de 1 à 8 emplacements."_s);
    // The upper bound is the largest signed 64-bit value, so an unsigned number beyond it, such as
    // 9223372036854775808, is refused and every accepted position fits a qint64.
    if (const Json *position = present(data, "position");
        position && !isIntegerIn(*position, 0, std::numeric_limits<qint64>::max()))
        fail(u"La position est incorrecte."_s);
    // This list, like the other optional fields from here on, is checked whatever the kind of the
    // record: a field that a kind does not use must still be well formed.
    checkLines(data, { "rows", 40, noExtra, u"Les rangées sont incorrectes." });

    // Notes and the other line lists.
    if (const Json *mode = given(data, "mode"); mode && !isOneOf(*mode, { "text", "list" }))
        fail(u"Choisissez un texte ou une liste de cases."_s);
    if (const Json *color = given(data, "color");
        color && !isOneOf(*color, { "yellow", "green", "blue", "pink", "purple", "gray" }))
        fail(u"Choisissez une couleur de la liste."_s);
    checkLines(
        data, { "checklist", 300, checklistLine, u"Les cases de la note sont incorrectes." });
    checkLines(data, { "todo", 100, todoLine, u"Les entretiens à faire sont incorrects." });
    checkLines(
        data, { "items", 60, itemLine, u"Les opérations de l’intervention sont incorrectes." });
    checkLines(data, { "outlets", 60, outletLine, u"Les départs de la nourrice sont incorrects." });
    checkLines(data, { "loads", 30, loadLine, u"Ce qu’alimente le disjoncteur est incorrect." });
    checkLines(data, { "contacts", 30, contactLine, u"Les contacts sont incorrects." });

    // Meter readings.
    if (const Json *readings = present(data, "readings")) {
        const QString message = u"Les relevés sont incorrects."_s;
        if (!readings->is_array() || readings->size() > 500)
            fail(message);
        DistinctIds ids;
        for (const Json &reading : *readings) {
            if (!reading.is_object())
                fail(message);
            const Json *id = member(reading, "id");
            // The date and value are compulsory in a reading and only the note may be missing. A
            // value of 0 is accepted, and nothing requires the readings to be in order or to
            // increase.
            if (!id || !isIdentifier(*id) || !isDate(member(reading, "date"))
                || !isNonNegativeNumber(member(reading, "value"))
                || !isAbsentOrShortText(reading, "note", 180) || !ids.add(*id))
                fail(message);
        }
    }

    // People.
    if (const Json *blood = given(data, "bloodType"); blood && !isOneOf(*blood, bloodTypes()))
        fail(u"Choisissez le groupe sanguin dans la liste."_s);
    if (const Json *measures = present(data, "measures")) {
        const QString message = u"Les mesures de taille et de poids sont incorrectes."_s;
        if (!measures->is_array() || measures->size() > 500)
            fail(message);
        DistinctIds ids;
        for (const Json &measure : *measures) {
            if (!measure.is_object())
                fail(message);
            const Json *id = member(measure, "id");
            const Json *height = present(measure, "height");
            const Json *weight = present(measure, "weight");
            // At least one of height and weight must be there, and the missing one passes within.
            // A height of 172.5 alone is enough; a height of 0 fails even next to a valid weight.
            if (!id || !isIdentifier(*id) || !isDate(member(measure, "date"))
                || (!height && !weight) || !within(height, 300) || !within(weight, 500)
                || !ids.add(*id))
                fail(message);
        }
    }

    // Sides and flags.
    if (const Json *inlet = present(data, "inlet"); inlet && !isOneOf(*inlet, { "left", "right" }))
        fail(u"Choisissez de quel côté arrive l’eau."_s);
    const std::pair<const char *, const char16_t *> flags[] = {
        { "spare", u"Indiquez si le disjoncteur est libre." },
        { "neutered", u"Indiquez si l’animal est stérilisé." },
        { "done", u"L’état du rappel est incorrect." },
        { "autoNumber", u"La numérotation automatique est incorrecte." },
        { "annualService", u"L’entretien annuel est incorrect." },
        { "pinned", u"L’épinglage de la note est incorrect." },
        { "autoTitle", u"Le titre de la note est incorrect." },
    };
    // Each flag may be missing or null, but a 0 or a "false" in its place is refused with its own
    // sentence.
    for (const auto &[key, message] : flags)
        if (!isAbsentOrBoolean(data, key))
            fail(QString::fromUtf16(message));

    // Plumbing, works, garden and set-up.
    if (const Json *supplies = present(data, "supplies")) {
        const QString message = u"Les arrivées d’eau sont incorrectes."_s;
        if (!supplies->is_array() || supplies->size() > 10)
            fail(message);
        // References are compared as whole texts, so a record and one of its lines, "a" and "a/b",
        // count as two different supplies.
        DistinctIds seen;
        for (const Json &supply : *supplies)
            if (!isSupplyReference(supply) || !seen.add(supply))
                fail(message);
    }
    if (const Json *stage = present(data, "stage"); stage && !isKeyOf(*stage, stageLabels()))
        fail(u"Choisissez où en sont les travaux."_s);
    if (const Json *water = present(data, "water"); water && !isKeyOf(*water, waterLabels()))
        fail(u"Choisissez eau froide ou eau chaude."_s);
    if (const Json *care = present(data, "care")) {
        // The object maps a kind of care to its months. Iterating over it gives the values only:
        // the keys are not compared with careLabels, and a month given twice in a list is
        // accepted.
        bool valid = care->is_object();
        if (valid) {
            for (const Json &months : *care) {
                valid = valid && months.is_array() && months.size() <= 12
                    && std::all_of(months.begin(), months.end(),
                        [](const Json &month) { return isIntegerIn(month, 1, 12); });
            }
        }
        if (!valid)
            fail(u"Le calendrier d’entretien est incorrect."_s);
    }
    if (const Json *setup = present(data, "setup")) {
        // Likewise, only the state of each step is checked. A step with an unknown name passes as
        // long as its state is "done" or "skipped".
        bool valid = setup->is_object();
        if (valid)
            for (const Json &state : *setup)
                valid = valid && isOneOf(state, { "done", "skipped" });
        if (!valid)
            fail(u"Les étapes de configuration sont incorrectes."_s);
    }

    // Amounts.
    for (const char *key : { "counter", "amount", "budget", "weight", "cost" }) {
        // An empty text counts as no amount, and zero is allowed. This includes the record's own
        // "weight", unlike the weight of a measure above.
        const Json *value = given(data, key);
        if (value && !isNonNegativeNumber(value))
            fail(amountRefusal(key), key);
    }

    // Repetition.
    const QString badRepeat = u"La récurrence est incorrecte."_s;
    // An empty text is refused here because present lets it through to the test, whereas the
    // optional repeat fields read with given below treat it as missing.
    if (const Json *repeat = present(data, "repeat");
        repeat && !isOneOf(*repeat, { "none", "weekly", "monthly", "yearly" }))
        fail(badRepeat);
    if (const Json *every = given(data, "repeatEvery"); every && !isIntegerIn(*every, 1, 99))
        fail(u"Répétez au plus tous les 99 jours, semaines, mois ou ans."_s);
    if (const Json *unit = given(data, "repeatUnit")) {
        const char *older
            = unit->is_string() ? olderRepeatOf(unit->get_ref<const std::string &>()) : nullptr;
        // The unit and the plain repeat must agree: "day" passes with "weekly" and is refused with
        // "monthly", "none" or no repeat at all.
        if (!older || !isOneOf(data.value("repeat", Json()), { older }))
            fail(badRepeat);
    }
    if (!isAbsentOrBoolean(data, "afterDone"))
        fail(badRepeat);
    if (const Json *weekdays = present(data, "weekdays")) {
        bool valid = weekdays->is_array() && weekdays->size() <= 7;
        QSet<qint64> seen;
        if (valid) {
            for (const Json &day : *weekdays) {
                valid = valid && isIntegerIn(day, 1, 7);
                // Stops before the number is read: get would throw on a text, and a real would be
                // silently cut to an integer.
                if (!valid)
                    break;
                const qint64 number = day.get<qint64>();
                // A repeated day is refused: in [1, 3, 1] the last 1 is already in the set.
                valid = !seen.contains(number);
                seen.insert(number);
            }
        }
        if (!valid)
            fail(u"Les jours de la semaine sont incorrects."_s);
    }
    // ISO dates sort as text in calendar order, so no conversion is needed. The comparison is
    // skipped when the record has no valid start date, and an end on the start date itself is
    // accepted.
    if (const Json *until = given(data, "until")) {
        const Json *date = member(data, "date");
        if (!isDate(until)
            || (isDate(date)
                && until->get_ref<const std::string &>() < date->get_ref<const std::string &>()))
            fail(u"La fin de la répétition précède son début."_s);
    }
    if (const Json *skipped = present(data, "skipped")) {
        if (!skipped->is_array() || skipped->size() > 500
            || !std::all_of(
                skipped->begin(), skipped->end(), [](const Json &day) { return isDate(&day); }))
            fail(badRepeat);
    }
    if (const Json *day = given(data, "repeatDay"); day && !isIntegerIn(*day, 1, 31))
        fail(badRepeat);
    if (const Json *planned = given(data, "planned"); planned && !isDate(planned))
        fail(badRepeat);

    // Who takes care of it.
    if (const Json *assignee = given(data, "assigneeId"); assignee && !isIdentifier(*assignee))
        fail(u"La personne qui s’en charge est incorrecte."_s);
    if (const Json *rotation = present(data, "rotation")) {
        // A rotation needs at least two turns. Each one must carry a name of at most 80 units,
        // while the id is optional, so a turn may belong to someone who has no record.
        bool valid = rotation->is_array() && rotation->size() >= 2 && rotation->size() <= 12;
        if (valid) {
            for (const Json &turn : *rotation) {
                const Json *id = turn.is_object() ? given(turn, "id") : nullptr;
                valid = valid && turn.is_object() && isLabel(member(turn, "name"), 80)
                    && (!id || isIdentifier(*id));
            }
        }
        if (!valid)
            fail(u"Le tour de rôle est incorrect."_s);
    }
}

// Gives the sentence for a refused amount. A key without one of its own, such as "budget" or
// "cost", gets the general sentence, so a new amount field needs no change here unless its wording
// differs.
QString amountRefusal(std::string_view key)
{
    if (key == "counter")
        return u"Le compteur doit être positif."_s;
    if (key == "weight")
        return u"Le poids doit être un nombre positif."_s;
    return u"Le montant doit être un nombre positif."_s;
}

} // namespace toravel
