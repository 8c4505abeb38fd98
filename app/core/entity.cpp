/*
 * Holds a record as typed fields around a free JSON map, and converts it to and from its
 * eleven-key form. The fromJson overloads all end in decodeEntity, which throws FormatError for a
 * member of the wrong type, "deleted" excepted; copy goes through toJson and back, so a changed
 * record meets the same checks. The inner data is only required to be a map, so text, integer,
 * title and care interpret its members when asked, each with its own tolerance. The free functions
 * after them fold text and handle dates, numbers, timestamps and ids.
 */
#include "core/entity.h"

#include "core/errors.h"

#include <QUuid>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include <locale.h>

namespace toravel {

namespace {

using namespace Qt::StringLiterals;

// Never returns, so callers may use the value they have just tested without another branch. The
// size goes along because a string view need not end with a NUL.
[[noreturn]] void throwTypeError(std::string_view key)
{
    throw FormatError(u"Élément illisible : « %1 » n’a pas le type attendu."_s.arg(
        QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

// The stored text of a required or optional text member of the JSON form; null when absent.
const std::string *storedText(const Json &map, const char *key, bool required)
{
    const auto found = map.find(key);
    // An explicit null counts as absent, which is how toJson writes a missing household.
    if (found == map.end() || found->is_null()) {
        if (required)
            throwTypeError(key);
        return nullptr;
    }
    if (!found->is_string())
        throwTypeError(key);
    // Points into the map: it holds only while the map lives and this member is left unchanged.
    return &found->get_ref<const std::string &>();
}

std::optional<QString> textMember(const Json &map, const char *key, bool required)
{
    const std::string *text = storedText(map, key, required);
    return text ? std::optional<QString>(fromStd(*text)) : std::nullopt;
}

// textMember for a text many records repeat: held once by `texts` when given.
std::optional<QString> repeatedMember(
    const Json &map, const char *key, bool required, RecordTexts *texts)
{
    if (texts == nullptr)
        return textMember(map, key, required);
    const std::string *text = storedText(map, key, required);
    return text ? std::optional<QString>((*texts)(*text)) : std::nullopt;
}

QStringList textListMember(const Json &map, const char *key)
{
    QStringList result;
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return result;
    if (!found->is_array())
        throwTypeError(key);
    result.reserve(qsizetype(found->size()));
    for (const Json &element : *found) {
        // One element that is not text rejects the whole record; it is not skipped.
        if (!element.is_string())
            throwTypeError(key);
        result.append(fromStd(element.get_ref<const std::string &>()));
    }
    return result;
}

Json textListJson(const QStringList &list)
{
    Json result = Json::array();
    for (const QString &item : list)
        result.push_back(toStd(item));
    return result;
}

// A real truncated toward zero when it fits in 64 bits (converting one that does not is
// undefined behaviour).
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(value);
    // 2^63 is exactly representable; every double below it converts safely.
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<qint64> integerOfJson(const Json &value)
{
    // Must come before the signed test, which is true for unsigned values as well: a number above
    // 2^63 - 1 would otherwise wrap to a negative one instead of being refused.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return truncated(value.get<double>());
    return std::nullopt;
}

// An integer written in decimal or with the 0x prefix, optional sign, white space around.
std::optional<qint64> parseInteger(const QString &raw)
{
    const QString text = raw.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    int base = 10;
    // At least one digit must follow the prefix: "0x" alone is read as decimal and fails on its x,
    // while "-0x1F" gives -31.
    if (text.size() - at > 2 && text[at] == u'0'
        && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return std::nullopt;
    std::string digits;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (c >= u'0' && c <= u'9')
            || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        if (!ok)
            return std::nullopt;
        digits.push_back(char(c));
    }
    std::uint64_t magnitude = 0;
    const auto [end, error]
        = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // The digits were checked above, so what fails here is a magnitude beyond 64 bits.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative side reaches one further, to 2^63. That value is returned as the minimum
        // directly, because negating it as a signed number would overflow.
        if (magnitude > limit + 1)
            return std::nullopt;
        return magnitude == limit + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return qint64(magnitude);
}

QString everyUse(const QStringList &labels)
{
    // Up to three labels are written out. From four on, two are named and the others counted: A,
    // B, C, D gives "A, B et 2 autres".
    if (labels.size() < 4)
        return labels.join(u", "_s);
    return labels[0] + u", "_s + labels[1] + u" et "_s + QString::number(labels.size() - 2)
        + u" autres"_s;
}

} // namespace

Entity::Entity(QString id, QString kind, QString ownerId, std::optional<QString> householdId,
    Json data, QString visibility, qint64 revision, bool deleted, QStringList readers,
    QStringList writers, std::optional<QString> updatedAt)
    : _id(std::move(id))
    , _kind(std::move(kind))
    , _ownerId(std::move(ownerId))
    , _visibility(std::move(visibility))
    , _updatedAt(updatedAt ? std::move(*updatedAt) : utcTimestamp(std::chrono::system_clock::now()))
    , _householdId(std::move(householdId))
    , _revision(revision)
    , _deleted(deleted)
    , _readers(std::move(readers))
    , _writers(std::move(writers))
    , _data(std::move(data))
{
    // Tests the member because the parameter has already been moved from.
    if (!_data.is_object())
        throwTypeError("data");
}

namespace {

// Reads the eleven-key form; `data` is copied out of a map the caller keeps, moved out of one it
// hands over.
template <typename Map> Entity decodeEntity(Map &map, RecordTexts *texts = nullptr)
{
    if (!map.is_object())
        throwTypeError("entity");
    // A required member either gives a text or throws, so the result can be dereferenced at once
    // here and in the next two statements.
    const QString id = *textMember(map, "id", true);
    const QString kind = *repeatedMember(map, "kind", true, texts);
    const QString ownerId = *repeatedMember(map, "ownerId", true, texts);
    std::optional<QString> householdId = repeatedMember(map, "householdId", false, texts);

    const auto data = map.find("data");
    if (data == map.end() || !data->is_object())
        throwTypeError("data");
    Json dataValue;
    // Settled at compile time by the constness of the map. The moving branch leaves "data" hollow
    // in the caller's map, so nothing further down may read it again.
    if constexpr (std::is_const_v<Map>)
        dataValue = *data;
    else
        dataValue = std::move(*data);

    // A record that does not state its visibility is taken as private.
    const QString visibility
        = repeatedMember(map, "visibility", false, texts).value_or(u"private"_s);

    qint64 revision = 0;
    if (const auto found = map.find("revision"); found != map.end() && !found->is_null()) {
        // A real, even a whole one, is not a revision; nor is an integer beyond 64 bits.
        if (!found->is_number_integer())
            throwTypeError("revision");
        const std::optional<qint64> value = integerOfJson(*found);
        if (!value)
            throwTypeError("revision");
        revision = *value;
    }

    // Unlike the other members, one of the wrong type does not throw: anything but a true boolean
    // means not deleted.
    const auto deletedValue = map.find("deleted");
    const bool deleted = deletedValue != map.end() && deletedValue->is_boolean()
        && deletedValue->template get<bool>();

    QStringList readers = textListMember(map, "readers");
    QStringList writers = textListMember(map, "writers");
    // When absent it stays empty here, and the constructor puts the current time in its place.
    std::optional<QString> updatedAt = textMember(map, "updatedAt", false);

    return Entity(id, kind, ownerId, std::move(householdId), std::move(dataValue), visibility,
        revision, deleted, std::move(readers), std::move(writers), std::move(updatedAt));
}

} // namespace

Entity Entity::fromJson(const Json &map)
{
    return decodeEntity(map);
}

Entity Entity::fromJson(Json &&map)
{
    // A named rvalue reference is an lvalue, so the template sees a non-const map and moves the
    // data out instead of copying it.
    return decodeEntity(map);
}

Entity Entity::fromJson(Json &&map, RecordTexts &texts)
{
    return decodeEntity(map, &texts);
}

QString RecordTexts::operator()(const std::string &utf8)
{
    // Wraps the caller's bytes without copying them, which keeps a lookup that succeeds free of
    // allocation. Such a key must not be stored, hence the real copy made for the insertion.
    const QByteArray key = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    // The returned text shares its buffer with the held one, so a kind repeated over a thousand
    // records takes up memory once.
    if (const auto found = _held.constFind(key); found != _held.cend())
        return *found;
    const QString text = QString::fromStdString(utf8);
    _held.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), text);
    return text;
}

Entity Entity::create(
    const QString &kind, const QString &ownerId, Json data, const NewEntity &options)
{
    // The id is drawn at each call, so two calls with equal arguments make two distinct records.
    return Entity(
        newUuid(), kind, ownerId, options.householdId, std::move(data), options.visibility);
}

Json Entity::toJson() const
{
    Json result = Json::object();
    result["id"] = toStd(_id);
    result["kind"] = toStd(_kind);
    result["ownerId"] = toStd(_ownerId);
    // The key is written even without a household, as null, so the form has its eleven keys in
    // every case.
    result["householdId"] = _householdId ? Json(toStd(*_householdId)) : Json(nullptr);
    result["data"] = _data;
    result["visibility"] = toStd(_visibility);
    result["revision"] = _revision;
    result["deleted"] = _deleted;
    result["readers"] = textListJson(_readers);
    result["writers"] = textListJson(_writers);
    result["updatedAt"] = toStd(_updatedAt);
    return result;
}

Entity Entity::copy(const EntityChanges &changes) const
{
    // Starts from the complete form, so whatever the changes leave unset is kept, updatedAt
    // included. A value that is set but empty does count: an empty list of readers removes them
    // all.
    Json map = toJson();
    if (changes.data)
        map["data"] = *changes.data;
    if (changes.deleted)
        map["deleted"] = *changes.deleted;
    if (changes.visibility)
        map["visibility"] = toStd(*changes.visibility);
    if (changes.readers)
        map["readers"] = textListJson(*changes.readers);
    if (changes.writers)
        map["writers"] = textListJson(*changes.writers);
    map["revision"] = _revision;
    return fromJson(std::move(map));
}

QString Entity::text(std::string_view key) const
{
    const Json *found = memberOf(_data, key);
    // The file name stands in only for a missing or null name; an empty name stays empty.
    if (key == "name" && (found == nullptr || found->is_null()))
        found = memberOf(_data, "filename");
    if (found == nullptr || found->is_null())
        return {};
    return plainText(*found);
}

std::optional<qint64> Entity::integer(std::string_view key) const
{
    const Json *found = memberOf(_data, key);
    if (found == nullptr)
        return std::nullopt;
    // A text is parsed and a number converted: "0x10" gives 16 and 3.7 gives 3. Null, booleans,
    // lists and maps give nothing.
    if (found->is_string())
        return parseInteger(fromStd(found->get_ref<const std::string &>()));
    return integerOfJson(*found);
}

QString Entity::title() const
{
    QString title;
    if (const Json *found = memberOf(_data, "title"); found != nullptr && !found->is_null()) {
        // Stricter than text(), which would print a number: here a title that is not text throws.
        if (!found->is_string())
            throwTypeError("title");
        title = fromStd(found->get_ref<const std::string &>());
    }
    if (_kind != u"circuit")
        return title;
    // Records from the server are not validated: a "loads" of another shape means no uses.
    const auto loads = _data.find("loads");
    if (loads == _data.end() || !loads->is_array())
        return title;
    QStringList labels;
    for (const Json &load : *loads) {
        if (!load.is_object())
            continue;
        const auto label = load.find("label");
        // A use without a label still counts, as an empty text, because the comparison below
        // depends on the number of labels and their order.
        labels.append(label == load.end() || label->is_null() ? QString() : plainText(*label));
    }
    // A title equal to the one made from all labels is taken as generated and made again without
    // repeats: "Prise, prise, Four" becomes "Prise, Four". Any other title is returned as stored.
    if (labels.size() >= 2 && title == everyUse(labels))
        return usesTitle(labels);
    return title;
}

CareCalendar Entity::care() const
{
    CareCalendar result;
    const auto found = _data.find("care");
    if (found == _data.end() || found->is_null())
        return result;
    if (!found->is_object())
        throwTypeError("care");
    // A list or a month of the wrong type throws, while a real month is truncated, so 3.0 counts
    // as 3. An action without months keeps its empty list.
    for (const auto &[action, months] : found->items()) {
        if (!months.is_array())
            throwTypeError("care");
        std::vector<qint64> list;
        for (const Json &month : months) {
            if (!month.is_number())
                throwTypeError("care");
            // A month too large for 64 bits is no month at all: left out.
            if (const std::optional<qint64> value = integerOfJson(month))
                list.push_back(*value);
        }
        result.emplace_back(fromStd(action), std::move(list));
    }
    return result;
}

QString fold(QStringView text)
{
    // Lower case comes first so that the cases below need only small letters: "Œuf d’Été" gives
    // "oeuf d'ete". They match single accented characters; a letter followed by a combining accent
    // keeps that accent.
    const QString lower = text.toString().toLower();
    QString result;
    result.reserve(lower.size());
    for (const QChar c : lower) {
        switch (c.unicode()) {
        case u'à':
        case u'â':
        case u'ä':
        case u'á':
        case u'ã':
        case u'å':
            result.append(u'a');
            break;
        case u'ç':
            result.append(u'c');
            break;
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            result.append(u'e');
            break;
        case u'í':
        case u'ì':
        case u'î':
        case u'ï':
            result.append(u'i');
            break;
        case u'ñ':
            result.append(u'n');
            break;
        case u'ó':
        case u'ò':
        case u'ô':
        case u'ö':
        case u'õ':
            result.append(u'o');
            break;
        case u'ú':
        case u'ù':
        case u'û':
        case u'ü':
            result.append(u'u');
            break;
        case u'ý':
        case u'ÿ':
            result.append(u'y');
            break;
        // One character becomes two here and in the next case, so positions in the folded text may
        // not match those in the original.
        case u'œ':
            result.append(u"oe");
            break;
        case u'æ':
            result.append(u"ae");
            break;
        // The typographic apostrophe becomes the plain one, so "l’eau" and "l'eau" compare equal.
        case u'\u2019':
            result.append(u'\'');
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

QString usesTitle(const QStringList &labels)
{
    QStringList kept;
    QStringList keys;
    for (const QString &label : labels) {
        // Compared folded but kept as written: of "Évier" and "evier" only the first remains, with
        // its accent.
        const QString key = fold(label);
        if (keys.contains(key))
            continue;
        keys.append(key);
        kept.append(label);
    }
    return everyUse(kept);
}

QString isoDate(QDate date)
{
    // An invalid date has year, month and day 0 and therefore gives "0000-00-00" without an error.
    const int year = date.year();
    if (year < 0 || year > 9999)
        return QString::asprintf("%04d-%02d-%02d", year, date.month(), date.day());
    // Written digit by digit: a list of hundreds of dated rows sorts by this text, and the
    // formatted print costs more than the rest of a row's key.
    const auto digit = [](int value) { return QChar(u'0' + value % 10); };
    const int month = date.month();
    const int day = date.day();
    // Each division brings the wanted digit to the units, where digit takes the remainder: for
    // 2024, 2, 20, 202 and 2024 give 2, 0, 2 and 4.
    const QChar text[10] = { digit(year / 1000), digit(year / 100), digit(year / 10), digit(year),
        u'-', digit(month / 10), digit(month), u'-', digit(day / 10), digit(day) };
    return QString(text, 10);
}

QString isoDate(const QDateTime &moment)
{
    // Takes the date in the moment's own time zone; convert the moment first if another day is
    // meant.
    return isoDate(moment.date());
}

namespace {

// The year, month and day of YYYY-MM-DD digits, whatever they name.
std::optional<std::array<int, 3>> isoFields(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    std::array<int, 3> fields { 0, 0, 0 };
    const int starts[3] = { 0, 5, 8 };
    const int lengths[3] = { 4, 2, 2 };
    for (int f = 0; f < 3; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const char16_t c = text[i].unicode();
            // Only ASCII digits pass. The ranges are not looked at: "2024-13-40" yields 2024, 13
            // and 40, and it is up to the callers to refuse it.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            fields[std::size_t(f)] = fields[std::size_t(f)] * 10 + (c - u'0');
        }
    }
    return fields;
}

} // namespace

bool isIsoDate(QStringView text)
{
    const auto fields = isoFields(text);
    // The proleptic year 0 is a leap year like 2000; QDate alone has no year 0.
    return fields
        && QDate::isValid((*fields)[0] == 0 ? 2000 : (*fields)[0], (*fields)[1], (*fields)[2]);
}

QDate plainDate(QStringView text)
{
    const auto fields = isoFields(text);
    // A day that does not exist gives an invalid date. This includes year 0: "0000-02-29"
    // satisfies isIsoDate but has no QDate.
    return fields ? QDate((*fields)[0], (*fields)[1], (*fields)[2]) : QDate();
}

qint64 daysBetween(const QDateTime &from, const QDateTime &to)
{
    // Counts calendar days, not spans of 24 hours: from 23:59 to 00:01 the next day is 1, and a
    // change to summer time alters nothing.
    return daysBetween(from.date(), to.date());
}

qint64 daysBetween(QDate from, QDate to)
{
    // Negative when the second date is the earlier one, and 0 when either is invalid.
    return from.daysTo(to);
}

// The time of day is lost: 15:30 plus one day is the start of the next day, and plus zero days the
// start of the same one.
QDateTime addDays(const QDateTime &moment, qint64 days)
{
    // The day's first moment: midnight, or the end of a daylight-saving gap that swallows it.
    return moment.date().addDays(days).startOfDay(Qt::LocalTime);
}

bool isIdentifier(QStringView text)
{
    if (text.isEmpty() || text.size() > 80)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Spelled out for ASCII because the character class tests of QChar would also let accented
        // letters and other scripts through.
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

bool isIdentifier(const Json &value)
{
    // The type test has to come first: asking a value that is not text for its string throws.
    return value.is_string() && isIdentifier(fromStd(value.get_ref<const std::string &>()));
}

QString plainText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromStd(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    // Kept apart from the signed case so that numbers above 2^63 - 1 print as they are and not as
    // negative ones.
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? u"true"_s : u"false"_s;
    // Lists and maps are written recursively with their texts unquoted, so the result is for
    // reading and is not JSON: a list of "a" and 1 gives "[a, 1]".
    case Json::value_t::array: {
        QStringList parts;
        for (const Json &element : value)
            parts.append(plainText(element));
        return u'[' + parts.join(u", "_s) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (const auto &[key, element] : value.items())
            parts.append(fromStd(key) + u": "_s + plainText(element));
        return u'{' + parts.join(u", "_s) + u'}';
    }
    case Json::value_t::null:
        // Reached for a null inside a list or a map, or on a direct call; Entity::text answers a
        // null member with an empty text beforehand.
        return u"null"_s;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return {};
    }
    return {};
}

QString realText(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-Infinity"_s : u"Infinity"_s;
    // Zero is settled here because -0.0 is not below 0, so the sign test further down would lose
    // its minus.
    if (value == 0)
        return std::signbit(value) ? u"-0.0"_s : u"0.0"_s;

    // The shortest digits that read back as the same number, then laid out by magnitude.
    char buffer[64];
    // Works on the absolute value and puts the sign back later, so the digits hold no minus. The
    // buffer is ample: the shortest form has at most 17 digits.
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, std::size_t(written.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(e + 1);
    // from_chars reads a minus but refuses a plus, and positive exponents are written as "e+03",
    // so the plus is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
        exponentText.data() + exponentText.size(), exponent);

    const int k = int(digits.size());
    const int n = exponent + 1; // position of the decimal point after the first digit
    std::string out = value < 0 ? "-" : "";
    // A whole number is filled with zeros: 1500 has the digits 15, so k is 2 and n is 4, which
    // gives "1500.0".
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls among the digits: 12.5 has the digits 125 and n 2, which gives "12.5".
        out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // A small number takes -n zeros after the point: 0.00125 has the digits 125 and n -2,
        // which gives "0.00125".
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        // Beyond those ranges one digit stands before the point: 1e21 has n 22 and gives "1e+21",
        // and 0.00000015 has n -6 and gives "1.5e-7".
        out += digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<double> decimalNumber(QStringView raw)
{
    // The text is checked by hand before the C function sees it, since that function also accepts
    // "inf", "nan" and hexadecimal and stops quietly at the first foreign character.
    const QStringView text = raw.trimmed();
    // The grammar by hand: [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
    std::string ascii;
    qsizetype at = 0;
    const auto isDigit
        = [&](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        if (text[at] == u'-')
            ascii.push_back('-');
        ++at;
    }
    qsizetype mantissaDigits = 0;
    while (isDigit(at)) {
        ascii.push_back(char(text[at++].unicode()));
        ++mantissaDigits;
    }
    if (at < text.size() && text[at] == u'.') {
        ascii.push_back('.');
        ++at;
        while (isDigit(at)) {
            ascii.push_back(char(text[at++].unicode()));
            ++mantissaDigits;
        }
    }
    // A digit is needed on one side of the point at least: "5." and ".5" pass, "." and "e5" do
    // not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ascii.push_back('e');
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ascii.push_back(char(text[at++].unicode()));
        // An exponent sign must be followed by digits: "1e" and "1e+" are refused, not read as 1.
        if (!isDigit(at))
            return std::nullopt;
        while (isDigit(at))
            ascii.push_back(char(text[at++].unicode()));
    }
    // Whatever is left over refuses the whole text, as in "12 kg" or "1,5".
    if (at != text.size())
        return std::nullopt;

    // The C locale whatever the process locale: a French one would want a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, cLocale);
    // A number too large for a double, such as "1e999", comes back infinite and is refused here.
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString utcTimestamp(std::chrono::system_clock::time_point moment)
{
    using namespace std::chrono;
    // floor rounds toward the past even before 1970, so the remainder after taking off the day
    // lies between 0 and 24 hours.
    const auto micros = floor<microseconds>(moment);
    const auto day = floor<days>(micros);
    const year_month_day date(day);
    const hh_mm_ss time(micros - day);
    const auto fraction = time.subseconds().count();
    QString text = QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02d.", int(date.year()),
        unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
        int(time.minutes().count()), int(time.seconds().count()));
    // Whole milliseconds take three decimals, anything finer takes six: 120000 microseconds give
    // ".120" and 120500 give ".120500".
    if (fraction % 1000 == 0)
        text += QString::asprintf("%03d", int(fraction / 1000));
    else
        text += QString::asprintf("%06d", int(fraction));
    return text + u'Z';
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString derivedId(const QStringList &parts)
{
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    // Nothing random enters, so equal parts in the same order give the same id on any device.
    // Changing the namespace, the prefix or the separator would change every derived id. Parts are
    // joined before hashing: "a" and "b" give the same id as the single part "a:b".
    return QUuid::createUuidV5(urlNamespace, QStringLiteral("orvo-keslin:") + parts.join(u':'))
        .toString(QUuid::WithoutBraces);
}

} // namespace toravel
