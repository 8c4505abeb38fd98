/*
 * Checks the record type of the application, its JSON form and the text, number and date helpers
 * around it. Records are built directly, created fresh or read with fromJson, then written with
 * toJson, and a round trip must give back the same text with key order and number kinds intact.
 * Reading is strict on structure and throws FormatError, whereas the text and integer accessors
 * return an empty value for what they cannot use. Most tests are tables of rows run through one
 * call, each row named so that a failure points to it.
 */
#include "core/entity.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <limits>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

// Everything but data and kind is fixed. The kind matters to the title tests, where circuits are
// treated apart.
Entity entityNote(Json data, const QString &kind = u"note"_s)
{
    return Entity(u"e1"_s, kind, u"u1"_s, u"h1"_s, std::move(data), u"household"_s);
}

// Lists keys in stored order, so comparing with a list checks the order as well as the set.
QStringList entityKeysOf(const Json &map)
{
    QStringList keys;
    for (const auto &[key, value] : map.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// The order in which toJson writes the envelope. Moving an entry changes the expected written
// form.
const QStringList entityEnvelopeKeys { u"id"_s, u"kind"_s, u"ownerId"_s, u"householdId"_s,
    u"data"_s, u"visibility"_s, u"revision"_s, u"deleted"_s, u"readers"_s, u"writers"_s,
    u"updatedAt"_s };

} // namespace

TEST(EntityJson, CreateGivesAFreshPrivateRecord)
{
    const Entity task = Entity::create(
        u"task"_s, u"u1"_s, Json { { "title", "Vidange" } }, { .householdId = u"h1"_s });
    // The pattern is that of a random UUID, version 4: the third group begins with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(
        QRegularExpression::anchoredPattern(
            u"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"_s))
                    .match(task.id())
                    .hasMatch())
        << task.id().toStdString();
    // A new record starts private at revision 0, shared with nobody, whatever household it is
    // given.
    EXPECT_EQ(task.visibility(), u"private"_s);
    EXPECT_EQ(task.revision(), 0);
    EXPECT_FALSE(task.deleted());
    EXPECT_TRUE(task.readers().isEmpty());
    EXPECT_TRUE(task.writers().isEmpty());
    EXPECT_EQ(task.householdId(), u"h1"_s);
    EXPECT_TRUE(task.updatedAt().endsWith(u'Z'));
    // Leaves the household out as well, which the options allow. Two creations must not share an
    // id.
    EXPECT_NE(Entity::create(u"task"_s, u"u1"_s, Json::object()).id(), task.id());
}

TEST(EntityJson, ToJsonHasTheElevenKeysInOrder)
{
    // Each field has a value different from its default where possible, so a field that was
    // dropped or swapped would show.
    const Entity household(u"h1"_s, u"household"_s, u"u1"_s, std::nullopt,
        Json { { "title", "Nous" } }, u"household"_s, 7, true, { u"u2"_s }, { u"u3"_s },
        u"2025-03-01T08:04:05.120Z"_s);
    const Json json = household.toJson();
    EXPECT_EQ(entityKeysOf(json), entityEnvelopeKeys);
    // A record without a household still writes the key, with null, which keeps the count at
    // eleven.
    EXPECT_TRUE(json["householdId"].is_null());
    EXPECT_EQ(json["revision"], 7);
    EXPECT_TRUE(json["revision"].is_number_integer());
    EXPECT_EQ(json["deleted"], true);
    EXPECT_EQ(json["readers"], Json::array({ "u2" }));
    EXPECT_EQ(json["writers"], Json::array({ "u3" }));
    EXPECT_EQ(json["updatedAt"], "2025-03-01T08:04:05.120Z");
}

TEST(EntityJson, RoundTripKeepsKeyOrderAndNumberKinds)
{
    // Keys are out of alphabetical order, at both levels, so any sorting would show. The value 2.0
    // must not turn into 2, and the large number is 2^64 - 1, which fits only an unsigned 64-bit
    // integer.
    const Json data = Json::parse(
        R"({"title":"Compteur","z":1,"a":2.0,"m":{"y":[1,2.5,"3"],"b":null},"big":18446744073709551615})");
    const Entity record = entityNote(data);
    const std::string text = record.toJson().dump();
    const Entity back = Entity::fromJson(Json::parse(text));
    // Equal texts cover order, number form and nesting at once. The checks below tell which of
    // them broke.
    EXPECT_EQ(back.toJson().dump(), text);
    EXPECT_EQ(
        entityKeysOf(back.data()), (QStringList { u"title"_s, u"z"_s, u"a"_s, u"m"_s, u"big"_s }));
    EXPECT_TRUE(back.data()["z"].is_number_integer());
    EXPECT_TRUE(back.data()["a"].is_number_float());
    EXPECT_EQ(entityKeysOf(back.data()["m"]), (QStringList { u"y"_s, u"b"_s }));
}

TEST(EntityJson, FromJsonDefaultsMissingOptionalKeys)
{
    // These four keys are the required ones. The others have the defaults checked below.
    const Entity record = Entity::fromJson(Json {
        { "id", "t1" }, { "kind", "task" }, { "ownerId", "u1" }, { "data", Json::object() } });
    EXPECT_EQ(record.visibility(), u"private"_s);
    EXPECT_EQ(record.revision(), 0);
    EXPECT_FALSE(record.deleted());
    EXPECT_TRUE(record.readers().isEmpty());
    EXPECT_TRUE(record.writers().isEmpty());
    EXPECT_FALSE(record.householdId().has_value());
    // A missing date is filled with the current moment. Only its UTC day is compared, as the exact
    // time cannot be known here.
    EXPECT_TRUE(record.updatedAt().startsWith(
        QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)));

    // For an optional key, null means the same as absent. A required key with null is refused, as
    // the rows on wrong types show.
    const Json nulls = Json::parse(R"({"id":"t1","kind":"task","ownerId":"u1","householdId":null,
        "data":{},"visibility":null,"revision":null,"deleted":null,"readers":null,"writers":null,
        "updatedAt":null})");
    EXPECT_EQ(Entity::fromJson(nulls).visibility(), u"private"_s);
}

TEST(EntityJson, DeletedIsTrueOnlyForTheBooleanTrue)
{
    Json map = entityNote(Json::object()).toJson();
    // Values that merely resemble true neither delete the record nor raise an error, unlike a
    // wrong type under most other keys.
    for (const Json &value : { Json("true"), Json(1), Json(nullptr) }) {
        map["deleted"] = value;
        EXPECT_FALSE(Entity::fromJson(map).deleted()) << value.dump();
    }
    map["deleted"] = true;
    EXPECT_TRUE(Entity::fromJson(map).deleted());
}

TEST(EntityJson, FromJsonRefusesWrongTypes)
{
    struct Row {
        const char *name;
        const char *key;
        Json value; // discarded means "remove the key"
    };
    // Each row spoils one key. A revision must be an integer that fits qint64: 2.0 is refused for
    // being a real and 2^63 for being one above the maximum. Lists are checked item by item, so
    // one number among the readers is enough.
    const std::vector<Row> rows {
        { "missing data", "data", Json(Json::value_t::discarded) },
        { "missing id", "id", Json(Json::value_t::discarded) },
        { "null kind", "kind", nullptr },
        { "numeric id", "id", 12 },
        { "numeric owner", "ownerId", 3 },
        { "list data", "data", Json::array() },
        { "text data", "data", "x" },
        { "numeric household", "householdId", 5 },
        { "real revision", "revision", 2.0 },
        { "text revision", "revision", "2" },
        { "revision beyond 64 bits", "revision", Json(std::uint64_t(1) << 63) },
        { "numeric visibility", "visibility", 1 },
        { "readers not a list", "readers", "u2" },
        { "non-text reader", "readers", Json::array({ "u2", 3 }) },
        { "non-text writer", "writers", Json::array({ nullptr }) },
        { "numeric updatedAt", "updatedAt", 12 },
    };
    const Json valid = entityNote(Json::object()).toJson();
    // Read alone, and read among others sharing their repeated texts: the same refusals.
    RecordTexts texts;
    // The second reader keeps one RecordTexts across all its rows, refused ones included, so a
    // failed read must not disturb the following ones. It takes its own copy of the map, which it
    // may move from.
    const std::vector<std::pair<const char *, std::function<Entity(Json)>>> readers {
        { "alone", [](Json map) { return Entity::fromJson(map); } },
        { "sharing texts", [&texts](Json map) { return Entity::fromJson(std::move(map), texts); } },
    };
    for (const auto &[how, read] : readers) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(how) + ", " + row.name);
            // Starts each row from the valid record, so the spoiled key is the sole possible
            // cause.
            Json map = valid;
            if (row.value.is_discarded())
                map.erase(row.key);
            else
                map[row.key] = row.value;
            // Written out instead of using EXPECT_THROW because the message is checked too.
            try {
                read(map);
                ADD_FAILURE() << "accepted";
            } catch (const FormatError &error) {
                // The sentence names the key at fault.
                EXPECT_TRUE(
                    error.message().contains(u"« "_s + QString::fromLatin1(row.key) + u" »"_s))
                    << error.what();
            }
        }
        // A value that is not an object at all is refused by both readers.
        EXPECT_THROW(read(Json::array()), FormatError);
    }
    // A negative revision is accepted as it stands: the check is on type and range, not on sign.
    EXPECT_EQ(Entity::fromJson([&] {
        Json map = valid;
        map["revision"] = -3;
        return map;
    }())
                  .revision(),
        -3);
}

TEST(EntityJson, RecordsReadTogetherHoldTheirRepeatedTextsOnce)
{
    // Kind, visibility and often the owner and household repeat from record to record, while id
    // and title differ.
    const auto stored = [](const char *id, const char *owner, Json household) {
        return Json { { "id", id }, { "kind", "task" }, { "ownerId", owner },
            { "householdId", std::move(household) }, { "data", { { "title", id } } },
            { "visibility", "household" }, { "revision", 2 }, { "deleted", false },
            { "readers", Json::array() }, { "writers", Json::array() },
            { "updatedAt", "2024-05-01T08:00:00.000Z" } };
    };
    // One table serves the three reads. It is what lets a later record take over a text already
    // met.
    RecordTexts texts;
    const Entity first = Entity::fromJson(stored("e1", "u1", "h1"), texts);
    const Entity second = Entity::fromJson(stored("e2", "u1", "h1"), texts);
    const Entity other = Entity::fromJson(stored("e3", "u2", nullptr), texts);

    // Read as they would be alone.
    for (const Json &map : { stored("e1", "u1", "h1"), stored("e3", "u2", nullptr) }) {
        // Sharing must not change what is read: the same map read without the table gives an equal
        // record.
        const Entity alone = Entity::fromJson(map);
        const Entity &shared = map.at("id") == "e1" ? first : other;
        EXPECT_EQ(shared.toJson(), alone.toJson());
    }
    EXPECT_EQ(other.ownerId(), u"u2"_s);
    // One copy of each repeated text.
    EXPECT_EQ(first.kind().constData(), second.kind().constData());
    // QString shares its buffer between copies, so equal addresses mean one stored text. Comparing
    // the strings themselves would pass even with two buffers.
    EXPECT_EQ(first.ownerId().constData(), second.ownerId().constData());
    EXPECT_EQ(first.householdId()->constData(), second.householdId()->constData());
    // Sharing goes by text and not by owner or household: the third record differs in both and
    // still shares the visibility.
    EXPECT_EQ(first.visibility().constData(), other.visibility().constData());
    EXPECT_NE(first.ownerId().constData(), other.ownerId().constData());
}

TEST(EntityJson, CopyReplacesOnlyWhatIsGiven)
{
    const Entity original(u"t1"_s, u"task"_s, u"u1"_s, u"h1"_s, Json { { "title", "A" } },
        u"selected"_s, 12, false, { u"u2"_s }, { u"u3"_s }, u"2025-03-01T08:04:05.120417Z"_s);
    const Entity same = original.copy();
    EXPECT_EQ(same.toJson(), original.toJson());
    // The copy holds a data object of its own, at another address, even when nothing is replaced.
    EXPECT_NE(&same.data(), &original.data());

    // Marking as deleted leaves revision and date alone. A caller that wants them changed has to
    // give them.
    const Entity gone = original.copy({ .deleted = true });
    EXPECT_TRUE(gone.deleted());
    EXPECT_EQ(gone.revision(), 12);
    EXPECT_EQ(gone.updatedAt(), original.updatedAt());

    // An empty list that is given empties the readers, while the writers, not given, stay. The two
    // cases must remain distinct.
    const Entity shared = original.copy({ .data = Json { { "title", "B" } },
        .readers = QStringList {},
        .visibility = u"household"_s });
    EXPECT_EQ(shared.data(), (Json { { "title", "B" } }));
    EXPECT_TRUE(shared.readers().isEmpty());
    EXPECT_EQ(shared.writers(), QStringList { u"u3"_s });
    EXPECT_EQ(shared.visibility(), u"household"_s);
    EXPECT_EQ(shared.id(), u"t1"_s);

    // The replacement data goes through the same rule as data read from JSON: it must be an
    // object.
    EXPECT_THROW(original.copy({ .data = Json::array() }), FormatError);
}

TEST(EntityText, PlainForms)
{
    struct Row {
        const char *name;
        Json value;
        QString expected;
    };
    // Text inside lists and maps is written without quotes, and keys keep their stored order. A
    // whole real keeps its ".0", which tells 12.0 from the integer 12. Null inside a list is
    // written "null", whereas a null or missing field gives empty text, as checked after the loop.
    const std::vector<Row> rows {
        { "text unchanged", " Été ", u" Été "_s },
        { "integer", 2048, u"2048"_s },
        { "negative integer", -7, u"-7"_s },
        { "unsigned beyond int64", std::uint64_t(18446744073709551615ull),
            u"18446744073709551615"_s },
        { "whole real", 12.0, u"12.0"_s },
        { "real", 12.5, u"12.5"_s },
        { "booleans", Json::array({ true, false }), u"[true, false]"_s },
        { "nested list", Json::parse(R"([1, "a", [2.5, null]])"), u"[1, a, [2.5, null]]"_s },
        { "map", Json::parse(R"({"b": 1, "a": {"x": "y"}})"), u"{b: 1, a: {x: y}}"_s },
        { "empty list", Json::array(), u"[]"_s },
        { "empty map", Json::object(), u"{}"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The accessor and the free function are held to the same form.
        EXPECT_EQ(entityNote(Json { { "v", row.value } }).text("v"), row.expected);
        EXPECT_EQ(plainText(row.value), row.expected);
    }
    EXPECT_EQ(entityNote(Json { { "v", nullptr } }).text("v"), QString());
    EXPECT_EQ(entityNote(Json::object()).text("v"), QString());
}

TEST(EntityText, RealsInTheShortestRoundTripForm)
{
    // Digits are the fewest that read back to the same double, hence seventeen for 0.1 + 0.2.
    // Plain notation runs from 1e-6 up to but not including 1e21, and an exponent is used outside
    // that range. Whole numbers in plain notation end in ".0", and negative zero keeps its sign.
    const std::vector<std::pair<double, const char *>> rows {
        { 12.0, "12.0" },
        { -12.0, "-12.0" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 0.1, "0.1" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 1.5, "1.5" },
        { 100.25, "100.25" },
        { 1e-6, "0.000001" },
        { 1.5e-6, "0.0000015" },
        { 1e-7, "1e-7" },
        { -1.25e-7, "-1.25e-7" },
        { 123456789012345680000.0, "123456789012345680000.0" },
        { 1e20, "100000000000000000000.0" },
        { 1e21, "1e+21" },
        { 1.5e300, "1.5e+300" },
        { 5e-324, "5e-324" },
        { std::numeric_limits<double>::max(), "1.7976931348623157e+308" },
        { std::nan(""), "NaN" },
        { -std::numeric_limits<double>::infinity(), "-Infinity" },
    };
    for (const auto &[value, expected] : rows)
        EXPECT_EQ(realText(value), QString::fromLatin1(expected)) << expected;
}

TEST(EntityText, NameFallsBackToFilenameOnlyWhenAbsent)
{
    // The file name stands in for a missing or null "name". An empty name is a value and stays
    // empty, and other keys such as "title" have no such fallback.
    EXPECT_EQ(entityNote(Json { { "filename", "scan.pdf" } }).text("name"), u"scan.pdf"_s);
    EXPECT_EQ(entityNote(Json { { "name", nullptr }, { "filename", "scan.pdf" } }).text("name"),
        u"scan.pdf"_s);
    EXPECT_EQ(
        entityNote(Json { { "name", "" }, { "filename", "scan.pdf" } }).text("name"), QString());
    EXPECT_EQ(entityNote(Json { { "title", nullptr }, { "filename", "scan.pdf" } }).text("title"),
        QString());
}

TEST(EntityText, Integer)
{
    struct Row {
        const char *name;
        Json value;
        std::optional<qint64> expected;
    };
    // Text may have spaces around it, a sign and a 0x prefix, but neither a decimal part nor
    // digits outside ASCII. Reals are cut toward zero, so -2.5 gives -2. The bounds are uneven:
    // -2^63 fits qint64 and 2^63 does not. As a double cannot hold 2^63 - 1 exactly, the upper
    // limit must be tested as strictly below 2^63. Booleans are not counted as 0 or 1.
    const std::vector<Row> rows {
        { "integer", 42, 42 },
        { "text with spaces", " 42 ", 42 },
        { "signed text", "-17", -17 },
        { "plus sign", "+5", 5 },
        { "hexadecimal", "0x1F", 31 },
        { "negative hexadecimal", "-0x10", -16 },
        { "minimum", "-9223372036854775808", std::numeric_limits<qint64>::min() },
        { "maximum", "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "text beyond 64 bits", "9223372036854775808", std::nullopt },
        { "hex beyond 64 bits", "0x10000000000000000", std::nullopt },
        { "comma", "4,5", std::nullopt },
        { "decimal text", "4.5", std::nullopt },
        { "empty text", "", std::nullopt },
        { "bare prefix", "0x", std::nullopt },
        { "arabic-indic digits", "\u0664\u0662", std::nullopt },
        { "real truncated", 7.9, 7 },
        { "negative real truncated", -2.5, -2 },
        { "real beyond 64 bits", 1e30, std::nullopt },
        { "real at 2^63", 9223372036854775808.0, std::nullopt },
        { "negative real at -2^63", -9223372036854775808.0, std::numeric_limits<qint64>::min() },
        { "unsigned beyond int64", std::uint64_t(1) << 63, std::nullopt },
        { "not a number", std::nan(""), std::nullopt },
        { "infinity", std::numeric_limits<double>::infinity(), std::nullopt },
        { "boolean", true, std::nullopt },
        { "list", Json::array({ 1 }), std::nullopt },
        { "null", nullptr, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Values that do not fit give no number rather than an exception or a clamped one.
        EXPECT_EQ(entityNote(Json { { "v", row.value } }).integer("v"), row.expected);
    }
    EXPECT_EQ(entityNote(Json::object()).integer("v"), std::nullopt);
}

TEST(EntityTitle, ModuleTitleDropsRepeatedUses)
{
    // Builds a circuit whose loads carry the given labels, the material from which a generated
    // title can be recognised.
    const auto circuit = [](const char *title, const std::vector<const char *> &labels) {
        Json loads = Json::array();
        for (const char *label : labels)
            loads.push_back(Json { { "id", label }, { "label", label } });
        return entityNote(Json { { "title", title }, { "loads", loads } }, u"circuit"_s);
    };
    // The stored title is what joining the raw labels gives, so it is rebuilt without the repeat.
    // "Cuisine" below does not match its labels, so it is kept as typed.
    EXPECT_EQ(circuit("Four, four", { "Four", "four" }).title(), u"Four"_s);
    EXPECT_EQ(circuit("Cuisine", { "Four", "four" }).title(), u"Cuisine"_s);
    EXPECT_EQ(
        circuit("A, B et 3 autres", { "A", "B", "C", "D", "E" }).title(), u"A, B et 3 autres"_s);
    // The five labels hold three distinct uses, A, B and C. Three fit in full, so the count of
    // others disappears.
    EXPECT_EQ(circuit("A, a et 3 autres", { "A", "a", "B", "b", "C" }).title(), u"A, B, C"_s);
    EXPECT_EQ(circuit("Four", { "Four" }).title(), u"Four"_s);
    // Other kinds keep their title, even one that looks generated.
    EXPECT_EQ(entityNote(Json { { "title", "Four, four" },
                             { "loads", Json::parse(R"([{"label":"Four"},{"label":"four"}])") } })
                  .title(),
        u"Four, four"_s);
    // A server record of another shape never crashes the title.
    EXPECT_EQ(
        entityNote(Json { { "title", "X" }, { "loads", "Four" } }, u"circuit"_s).title(), u"X"_s);
    // The loads mix a bare number, a numeric label and a proper one. The title is left as stored
    // instead of throwing.
    EXPECT_EQ(entityNote(Json { { "title", "1, x" },
                             { "loads", Json::parse(R"([1, {"label": 1}, {"label":"x"}])") } },
                  u"circuit"_s)
                  .title(),
        u"1, x"_s);
}

TEST(EntityTitle, TitleReadsTextOnly)
{
    EXPECT_EQ(entityNote(Json::object()).title(), QString());
    EXPECT_EQ(entityNote(Json { { "title", nullptr } }).title(), QString());
    // Unlike text(), which would write 12 as "12", title() refuses a value that is neither text
    // nor null.
    EXPECT_THROW(entityNote(Json { { "title", 12 } }).title(), FormatError);
}

TEST(EntityTitle, UsesTitle)
{
    // Repeats are found without regard to case or accents, and the first spelling is kept. Up to
    // three uses are all named. Beyond that, two are named and the rest counted: five uses give
    // two names "et 3 autres".
    EXPECT_EQ(usesTitle({ u"Four"_s, u"four"_s, u"Plaque"_s }), u"Four, Plaque"_s);
    EXPECT_EQ(usesTitle({ u"Four"_s, u"Plaque"_s, u"Hotte"_s }), u"Four, Plaque, Hotte"_s);
    EXPECT_EQ(usesTitle({ u"Four"_s, u"Plaque"_s, u"Hotte"_s, u"Lave-linge"_s, u"Sèche"_s }),
        u"Four, Plaque et 3 autres"_s);
    // Four labels but three uses, since "ete" repeats "Été". The limit applies after repeats are
    // removed.
    EXPECT_EQ(usesTitle({ u"Été"_s, u"ete"_s, u"A"_s, u"B"_s }), u"Été, A, B"_s);
    EXPECT_EQ(usesTitle({}), QString());
}

TEST(EntityCare, ReadsTheCalendarInStoredOrder)
{
    // The real 7.9 is cut to 7, while 1e30 fits no qint64 and is dropped, leaving 3 in its list.
    const Entity plant
        = entityNote(Json::parse(R"({"care":{"water":[6,7.9,8],"prune":[],"feed":[1e30,3]}})"));
    const CareCalendar care = plant.care();
    // Stops on another count before the entries are indexed.
    ASSERT_EQ(care.size(), 3u);
    EXPECT_EQ(care[0].first, u"water"_s);
    EXPECT_EQ(care[0].second, (std::vector<qint64> { 6, 7, 8 }));
    EXPECT_EQ(care[1].first, u"prune"_s);
    // An action with an empty list is kept as an entry rather than skipped.
    EXPECT_TRUE(care[1].second.empty());
    EXPECT_EQ(care[2].second, (std::vector<qint64> { 3 }));

    EXPECT_TRUE(entityNote(Json::object()).care().empty());
    EXPECT_TRUE(entityNote(Json { { "care", nullptr } }).care().empty());
    // A wrong shape throws: a calendar that is not an object, an action that is not a list, or an
    // item that is not a number. Only a number out of range is dropped quietly.
    for (const char *wrong :
        { R"("x")", R"([1])", R"({"water": 3})", R"({"water": ["3"]})", R"({"water": [null]})" }) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(entityNote(Json { { "care", Json::parse(wrong) } }).care(), FormatError);
    }
}

TEST(EntityHelpers, Fold)
{
    // Folding lowers case, removes the listed accents, opens the ligatures œ and æ into two
    // letters and turns the typographic apostrophe into a straight one. Letters such as ß and ø
    // stay. An accent written as a separate combining mark also stays, so text in decomposed form
    // does not match its composed twin.
    const std::vector<std::pair<QString, QString>> rows {
        { u"L’ÉTÉ Œuvre"_s, u"l'ete oeuvre"_s },
        { u"Œuvre d’Été"_s, u"oeuvre d'ete"_s },
        { u"Straße"_s, u"straße"_s },
        { u"ÀÂÄÁÃÅ Ç ÉÈÊË ÍÌÎÏ Ñ ÓÒÔÖÕ ÚÙÛÜ Ý ÿ Æ"_s, u"aaaaaa c eeee iiii n ooooo uuuu y y ae"_s },
        { u"Øre"_s, u"øre"_s },
        { u"e\u0301"_s, u"e\u0301"_s },
        { u"Chloé's"_s, u"chloe's"_s },
        { QString(), QString() },
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(fold(text), expected) << text.toStdString();
}

TEST(EntityHelpers, IsoDates)
{
    EXPECT_EQ(isoDate(QDate(2024, 3, 5)), u"2024-03-05"_s);
    // Years are padded to four characters, and a minus sign counts as one of them: 987 gives
    // "0987" and -44 gives "-044". A fifth digit is not cut.
    EXPECT_EQ(isoDate(QDate(987, 1, 2)), u"0987-01-02"_s);
    EXPECT_EQ(isoDate(QDate(9999, 12, 31)), u"9999-12-31"_s);
    EXPECT_EQ(isoDate(QDate(10000, 1, 1)), u"10000-01-01"_s);
    EXPECT_EQ(isoDate(QDate(-44, 3, 15)), u"-044-03-15"_s);
    // A moment's own fields: a UTC moment late in the evening stays on its UTC day.
    EXPECT_EQ(isoDate(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC)), u"2024-03-05"_s);
    EXPECT_EQ(isoDate(QDateTime(QDate(2024, 3, 6), QTime(0, 30), Qt::LocalTime)), u"2024-03-06"_s);

    // The form must be exact, ten characters with ASCII digits and no space, time or newline
    // around it, and the day must exist. That is why 2023-02-29 fails where 2024-02-29 passes.
    const std::vector<std::pair<const char16_t *, bool>> rows {
        { u"2024-02-29", true },
        { u"2024-03-05", true },
        { u"0000-02-29", true },
        { u"2024-02-30", false },
        { u"2023-02-29", false },
        { u"2024-2-9", false },
        { u"20240209", false },
        { u"2024-02-09T10:00", false },
        { u"2024-02-09Z", false },
        { u" 2024-02-09", false },
        { u"2024-02-09\n", false },
        { u"2024-13-01", false },
        { u"2024-00-10", false },
        { u"+024-01-01", false },
        { u"2024-01-0\u0661", false },
        { u"", false },
    };
    for (const auto &[text, expected] : rows) {
        const QString written = QString::fromUtf16(text);
        EXPECT_EQ(isIsoDate(QStringView(text)), expected) << written.toStdString();
        // The day the date parser reads, without it; the year 0, which QDate lacks, reads as none.
        EXPECT_EQ(plainDate(QStringView(text)),
            expected ? QDate::fromString(written, Qt::ISODate) : QDate())
            << written.toStdString();
    }
}

TEST(EntityHelpers, DaysBetweenCountsCalendarDays)
{
    // Local times are used so that the rows cross the clock changes of the zone the tests run in.
    const auto local = [](int y, int m, int d, int h, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    };
    struct Row {
        const char *name;
        QDateTime from;
        QDateTime to;
        qint64 expected;
    };
    // Days are counted on the calendar and not as spans of 24 hours. From 23:00 to 01:00 is two
    // hours and still one day. In Paris the day of 30 March 2025 has 23 hours, so dividing the
    // seconds by 86400 and cutting would give 0 instead of 1. The UTC row compares each moment by
    // its own date, 1 March against 2 March, without converting either.
    const std::vector<Row> rows {
        { "new year", local(2024, 12, 31, 12), local(2025, 1, 1, 12), 1 },
        { "new year backwards", local(2025, 1, 1, 12), local(2024, 12, 31, 12), -1 },
        { "late to early", local(2025, 3, 1, 23), local(2025, 3, 2, 1), 1 },
        { "same day", local(2025, 3, 1, 0), local(2025, 3, 1, 23, 59), 0 },
        { "over the spring change", local(2025, 3, 29, 0), local(2025, 3, 31, 0), 2 },
        { "across the spring night", local(2025, 3, 30, 0), local(2025, 3, 31, 0), 1 },
        { "across the autumn night", local(2025, 10, 26, 0), local(2025, 10, 27, 0), 1 },
        { "autumn day late to early", local(2025, 10, 25, 23, 30), local(2025, 10, 27, 0, 30), 2 },
        { "leap year", local(2024, 2, 28, 12), local(2024, 3, 1, 12), 2 },
        { "utc moment by its own fields", QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC),
            local(2025, 3, 2, 0, 10), 1 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(daysBetween(row.from, row.to), row.expected);
    }
    // Plain dates: 28 days to 28 February, then one more to 1 March.
    EXPECT_EQ(daysBetween(QDate(2025, 1, 31), QDate(2025, 3, 1)), 29);
}

TEST(EntityHelpers, AddDaysGivesLocalMidnight)
{
    const auto local = [](int y, int m, int d, int h) {
        return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
    };
    struct Row {
        const char *name;
        QDateTime from;
        qint64 days;
        QDate expected;
    };
    // The time of day is dropped before stepping, so 23:00 and 01:00 land alike on midnight of the
    // expected day. Adding 24-hour spans instead would drift by an hour over a clock change: 48
    // hours after 29 March 01:00 in Paris is 02:00 on the 31st.
    const std::vector<Row> rows {
        { "end of January", local(2025, 1, 31, 15), 1, QDate(2025, 2, 1) },
        { "back over February", local(2025, 3, 1, 10), -1, QDate(2025, 2, 28) },
        { "back over a leap February", local(2024, 3, 1, 10), -1, QDate(2024, 2, 29) },
        { "new year", local(2024, 12, 31, 23), 1, QDate(2025, 1, 1) },
        { "to the spring change", local(2025, 3, 29, 23), 1, QDate(2025, 3, 30) },
        { "over the spring change", local(2025, 3, 29, 1), 2, QDate(2025, 3, 31) },
        { "over the autumn change", local(2025, 10, 25, 23), 2, QDate(2025, 10, 27) },
        { "zero drops the time", local(2025, 10, 26, 18), 0, QDate(2025, 10, 26) },
        { "a year", local(2025, 6, 1, 12), 365, QDate(2026, 6, 1) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QDateTime result = addDays(row.from, row.days);
        // The result is in local time at midnight, including for a step of zero days, which
        // therefore still changes the moment.
        EXPECT_EQ(result.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(result.date(), row.expected);
        EXPECT_EQ(result.time(), QTime(0, 0));
    }
    // The spring change day lasts 23 hours, where the zone has one (ctest runs in Paris time).
    if (local(2025, 3, 29, 12).offsetFromUtc() != local(2025, 3, 31, 12).offsetFromUtc()) {
        // Midnight to midnight over the spring change is 82800 seconds. A step made of 86400
        // seconds would fail here.
        EXPECT_EQ(addDays(local(2025, 3, 30, 12), 0).secsTo(addDays(local(2025, 3, 30, 12), 1)),
            23 * 3600);
    }
    // A UTC moment steps from its own UTC day.
    EXPECT_EQ(
        addDays(QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC), 1).date(), QDate(2025, 3, 2));
}

TEST(EntityHelpers, IsIdentifier)
{
    // An identifier has 1 to 80 characters among ASCII letters, digits, hyphen and underscore. The
    // rows try both sides of the length limit, a trailing newline that a loosely anchored pattern
    // would let through, and a digit from another script.
    const std::vector<std::pair<QString, bool>> rows {
        { u"a-b_C9"_s, true },
        { QString(80, u'x'), true },
        { QString(81, u'x'), false },
        { QString(), false },
        { u"é1"_s, false },
        { u"a b"_s, false },
        { u"abc\n"_s, false },
        { u"a/b"_s, false },
        { u"\u0661"_s, false },
    };
    for (const auto &[text, expected] : rows) {
        EXPECT_EQ(isIdentifier(text), expected) << text.toStdString();
        // The JSON overload must agree with the text one on each row.
        EXPECT_EQ(isIdentifier(Json(text.toStdString())), expected) << text.toStdString();
    }
    // A JSON value that is not text is simply no identifier. Nothing is thrown, so callers can
    // pass a field unchecked.
    EXPECT_FALSE(isIdentifier(Json(12)));
    EXPECT_FALSE(isIdentifier(Json(nullptr)));
    EXPECT_FALSE(isIdentifier(Json::array({ "a" })));
}

TEST(EntityHelpers, DecimalNumber)
{
    // Unicode spaces around the number are trimmed, such as the no-break space, but not those
    // inside it. The decimal mark is a point, and digits may be missing on one side of it but not
    // both. Too small a number becomes 0, while one too large for a double gives none, as do the
    // words for infinity and NaN.
    const std::vector<std::pair<const char16_t *, std::optional<double>>> rows {
        { u"12.5", 12.5 },
        { u" 12.5 ", 12.5 },
        { u"\u00a012\u2003", 12.0 },
        { u"-3", -3.0 },
        { u"+3", 3.0 },
        { u"12.", 12.0 },
        { u".5", 0.5 },
        { u"1e3", 1000.0 },
        { u"1.5E-2", 0.015 },
        { u"1e-400", 0.0 },
        { u"12,5", std::nullopt },
        { u"1e400", std::nullopt },
        { u"inf", std::nullopt },
        { u"Infinity", std::nullopt },
        { u"nan", std::nullopt },
        { u"0x10", std::nullopt },
        { u".", std::nullopt },
        { u"", std::nullopt },
        { u"1e", std::nullopt },
        { u"1 2", std::nullopt },
        { u"--1", std::nullopt },
        { u"\u0661", std::nullopt },
    };
    // A French process locale must not change how a point is read.
    const QByteArray previous = setlocale(LC_NUMERIC, nullptr);
    // The French locale uses a decimal comma, which would make a locale-aware parser stop at the
    // point of "12.5". Where this locale is not installed, setlocale changes nothing and the rows
    // run under the current one.
    setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(decimalNumber(QStringView(text)), expected)
            << QString::fromUtf16(text).toStdString();
    // The locale belongs to the whole process, so it is put back for later tests. The earlier name
    // was copied into a QByteArray because a later setlocale call may overwrite the returned text.
    setlocale(LC_NUMERIC, previous.constData());
}

TEST(EntityHelpers, UtcTimestamp)
{
    using namespace std::chrono;
    // A UTC midnight to which the cases add their time of day, so no local zone takes part.
    const sys_days day = year(2025) / March / 1;
    // The fraction has three digits when the moment falls on a whole millisecond and six when it
    // carries microseconds.
    EXPECT_EQ(utcTimestamp(day + 8h + 4min + 5s + 120ms), u"2025-03-01T08:04:05.120Z"_s);
    EXPECT_EQ(utcTimestamp(day + 8h + 4min + 5s + 120417us), u"2025-03-01T08:04:05.120417Z"_s);
    EXPECT_EQ(utcTimestamp(day), u"2025-03-01T00:00:00.000Z"_s);
    EXPECT_EQ(utcTimestamp(day + 1us), u"2025-03-01T00:00:00.000001Z"_s);
    // Anything finer than a microsecond is cut and not rounded: 999 ns leaves .000 and does not
    // bring in the six-digit form.
    EXPECT_EQ(utcTimestamp(day + 999ns), u"2025-03-01T00:00:00.000Z"_s);
    // Before 1970 the count is negative, so it must be rounded down to the second. Cutting toward
    // zero would give a negative fraction or the wrong second.
    EXPECT_EQ(utcTimestamp(sys_days(year(1969) / December / 31) + 23h + 59min + 59s + 500ms),
        u"1969-12-31T23:59:59.500Z"_s);
}

TEST(EntityHelpers, KindsInRankOrder)
{
    // Checked first because the lines below read fixed positions. Order is part of the contract
    // here, so a kind inserted before "circuit" would shift its rank and fail the test.
    ASSERT_EQ(kinds.size(), 17u);
    EXPECT_EQ(kinds.front(), u"household");
    EXPECT_EQ(kinds[4], u"circuit");
    EXPECT_EQ(kinds.back(), u"note");
}
