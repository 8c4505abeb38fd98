/*
 * Checks which records Entity::validate accepts and which French sentence it gives for those it
 * refuses. A Case goes through build, which lays its changes over a valid household note and reads
 * the result with Entity::fromJson; validate then passes or throws a FormatError. The first test
 * compares that sentence row by row, with small helpers making lists and texts at their exact
 * limits. The second puts odd values under many keys for several kinds, and asks only that nothing
 * but a FormatError comes out.
 */
#include "core/entity.h"

#include "core/errors.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;
using toravel::test::J;

namespace {

// Rows fill these fields by position, so a new field belongs at the end with a default value, as
// `envelope` has; placed elsewhere it would shift the meaning of the rows.
struct Case {
    std::string name;
    const char *kind;
    Json data; // assigned over {"title": "T"}, key by key (a null stays a null)
    QString error; // empty when the record passes
    Json envelope = Json::object(); // assigned over the envelope of a valid household note
};

// The count is in copies of `unit`, not in bytes: 180 times "é" is 360 bytes of UTF-8 but 180
// UTF-16 units. A count of zero gives an empty text.
std::string repeated(const std::string &unit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// `count` valid lines, each with `extra` added.
Json lines(int count, const Json &extra = Json::object())
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // Ids run l0, l1 and so on, so a list one line too long is refused for its length and not
        // for a repeated id. `extra` is applied afterwards and would replace an id or label of the
        // same name.
        Json line { { "id", "l" + std::to_string(i) }, { "label", "Ligne " + std::to_string(i) } };
        for (const auto &[key, value] : extra.items())
            line[key] = value;
        list.push_back(line);
    }
    return list;
}

// The copies are identical, so this suits limits on length where repeats are allowed: a hundred
// times the reader "u2" passes.
Json repeatedArray(const Json &element, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(element);
    return list;
}

// Ids differ and values start at 0, the lowest accepted, so 501 readings fail by their number
// alone.
Json readings(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(
            Json { { "id", "r" + std::to_string(i) }, { "date", "2025-01-01" }, { "value", i } });
    return list;
}

// The names differ and there is no id, which a rotation allows.
Json people(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json { { "name", "P" + std::to_string(i) } });
    return list;
}

// Sixteen digits four times make 64, the length of a SHA-256 in hexadecimal.
const std::string sha = repeated("0123456789abcdef", 4);
const std::string emoji = "\xF0\x9F\x8C\xBB"; // one character, two UTF-16 code units

// Builds the JSON form of the record and not the Entity directly, so a row can hold values of a
// wrong type. Data starts with a valid title, and a row with its own "title" replaces it; a null
// is stored as null and does not remove the key.
Entity build(const Case &row)
{
    Json data { { "title", "T" } };
    for (const auto &[key, value] : row.data.items())
        data[key] = value;
    Json map { { "id", "e1" }, { "kind", row.kind }, { "ownerId", "u1" }, { "householdId", "h1" },
        { "data", data }, { "visibility", "household" } };
    // Applied last, so a row can replace any part of the envelope, such as the household id with a
    // null.
    for (const auto &[key, value] : row.envelope.items())
        map[key] = value;
    // Both tests call this outside their try blocks, so fromJson has to accept the bad value and
    // leave the refusal to validate. An exception thrown here fails the test even where a
    // FormatError is expected.
    return Entity::fromJson(map);
}

std::vector<Case> cases()
{
    // Stands for a bad record id or an unknown kind. Ids with a space, an accent or 81 characters
    // are refused. So is "abc" with a final newline, which a pattern ending in $ would let
    // through. With a bad id and an empty title together this sentence wins, so the id is checked
    // before the title.
    const QString incorrect = u"Cet élément est incorrect."_s;
    // Length is counted in UTF-16 units: 90 emoji make 180 and pass, 91 make 182 and fail. Spaces
    // at the ends count, so 1 + 179 + 1 = 181 is too long, yet a title made only of blanks, the
    // non-breaking space included, is refused as empty.
    const QString title = u"Indiquez un titre de 1 à 180 caractères."_s;
    // Dates are ISO days that exist: 30 February is refused, and so is the number 20250101. An
    // optional date left as empty text is skipped, but a task must have one. "verified" has its
    // own sentence and is checked before "expires".
    const QString date = u"La date est incorrecte."_s;
    // Two digits each, hours to 23 and minutes to 59, with nothing after them, not even a newline.
    // An end equal to the start passes; 09:59 after a start at 10:00 gets another sentence. With
    // an empty start there is nothing to compare.
    const QString hour = u"Indiquez une heure au format 14:30."_s;
    // Offsets are minutes before the start: 40320 is 4 × 7 × 1440, and -1439 is one minute short
    // of a day after it. 30.0 passes as a whole number, 2.5 does not. 18446744073709551615 must be
    // refused before any cast to a signed 64-bit integer, where it would turn into -1 and fall in
    // range. Null is refused here, while an empty list passes.
    const QString reminders = u"Choisissez au plus 5 notifications, jusqu’à 4 semaines avant."_s;
    // Links follow the shape of one id, so "a/b" is refused here although "supplies" accepts that
    // form. An empty link means none and is skipped.
    const QString link = u"Un rattachement est incorrect."_s;
    // The limit of 25 Mo is 25 × 1024 × 1024 = 26214400 bytes, itself accepted. The size must be a
    // positive integer, so 0 and 12.0 both fail, and the hash must be in lower case.
    const QString document = u"Document PDF, JPEG ou PNG requis, 25 Mo maximum."_s;
    // At most 40 rows, each a map with a text id not used by another row and a label of up to 180
    // units that is not blank. Null means no rows and passes; empty text does not.
    const QString rows = u"Les rangées sont incorrectes."_s;
    // At most 300 lines, and "done" has to be a boolean: the text "true" is refused.
    const QString boxes = u"Les cases de la note sont incorrectes."_s;
    // At most 500 readings with distinct ids, values of zero or more without a decimal comma, and
    // a note too long at 181 units.
    const QString readingsError = u"Les relevés sont incorrects."_s;
    // One of height and weight is enough, but a measure with neither is refused. Null counts as
    // absent, while empty text is an error. A height of 0 fails; a weight may reach 500, also
    // given as text.
    const QString measures = u"Les mesures de taille et de poids sont incorrectes."_s;
    // At most ten entries, none repeated. Each is one id or two joined by a slash: "p1/l-1"
    // passes, "a/b/c" and "a/" do not.
    const QString supplies = u"Les arrivées d’eau sont incorrectes."_s;
    // A map from a care name to its months. The names are free, "anything" included, and an empty
    // list passes. Months are integers from 1 to 12; 1.0 is refused here, unlike the reminder
    // 30.0. Thirteen times month 1 is refused as well.
    const QString care = u"Le calendrier d’entretien est incorrect."_s;
    // Shared by "amount", "budget" and "cost". Text is read as a plain decimal with blanks around
    // it ignored, so " 12.5 " passes, while "12,5", "0x10" and "NaN" do not. "1e400" is beyond
    // what a double holds and is refused, not stored as infinity. True is not 1.
    const QString amount = u"Le montant doit être un nombre positif."_s;
    // One sentence for several fields of a repetition. A unit needs a repeat it agrees with:
    // weekly with "day" passes, weekly with "month" fails, and "week" without a repeat fails too.
    // It also answers for a non-boolean "afterDone", a bad "planned" date, day 32, and 501 skipped
    // dates.
    const QString repeat = u"La récurrence est incorrecte."_s;
    // Integers from 1 to 7, each at most once and in any order: [7, 1] passes, [1, 1] does not.
    const QString weekdays = u"Les jours de la semaine sont incorrects."_s;
    // The last day may equal the first. Without a "date" there is nothing to compare, but an
    // impossible day such as 30 February still gets this sentence.
    const QString until = u"La fin de la répétition précède son début."_s;
    // Two to twelve people, since one alone has no turn to take. A name is required and too long
    // at 81 characters; the id may be left out but must be well formed when given.
    const QString rotation = u"Le tour de rôle est incorrect."_s;
    // A valid document with its size exactly at the limit, so that one byte more is enough to
    // fail.
    const Json doc { { "mime", "application/pdf" }, { "size", 26214400 }, { "sha256", sha } };
    // Changes a copy of the valid document, so a row breaks one rule while the other fields stay
    // right.
    const auto withDoc = [&](const Json &changes) {
        Json data = doc;
        for (const auto &[key, value] : changes.items())
            data[key] = value;
        return data;
    };
    // `{"title":"T","pad":""}` is 22 code units; the padding is two UTF-8 bytes a unit.
    const auto padded = [](int units) { return Json { { "pad", repeated("é", units - 22) } }; };

    // Rows use the kind "note" where they can, because it needs nothing beyond a title and leaves
    // a single reason to fail. Rows with two faults pin the order of the checks: title before
    // reminders, time before links, rows before checklist, counter before cost. Moving a check in
    // validate past another can therefore break them even if its rule is unchanged. An empty
    // `error` means the record must pass.
    return {
        { "valid_note", "note", Json::object(), {} },
        // The envelope.
        { "id_with_space", "note", Json::object(), incorrect, J(R"({"id": "a b"})") },
        { "id_with_final_newline", "note", Json::object(), incorrect, J(R"({"id": "abc\n"})") },
        { "id_of_81", "note", Json::object(), incorrect, Json { { "id", repeated("a", 81) } } },
        { "first_failure_wins", "note", J(R"({"title": ""})"), incorrect, J(R"({"id": "é"})") },
        { "unknown_kind", "garage", Json::object(), incorrect },
        { "bad_visibility", "note", Json::object(), u"Visibilité incorrecte."_s,
            J(R"({"visibility": "public"})") },
        { "selected_visibility", "note", Json::object(), {}, J(R"({"visibility": "selected"})") },
        { "bad_household_id", "note", Json::object(), u"Le foyer est incorrect."_s,
            J(R"({"householdId": "h/1"})") },
        { "task_without_household", "task", J(R"({"date": "2025-01-01"})"),
            u"Choisissez un foyer."_s, J(R"({"householdId": null})") },
        { "household_without_household", "household", Json::object(), {},
            J(R"({"householdId": null})") },
        { "bad_reader", "note", Json::object(), u"Les destinataires sont incorrects."_s,
            J(R"({"readers": ["u 2"]})") },
        { "bad_writer", "note", Json::object(), u"Les destinataires sont incorrects."_s,
            J(R"({"readers": ["u2"], "writers": ["u2", ""]})") },
        { "hundred_readers", "note", Json::object(), {},
            Json { { "readers", repeatedArray("u2", 100) } } },
        { "hundred_and_one_writers", "note", Json::object(),
            u"Les destinataires sont incorrects."_s,
            Json { { "writers", repeatedArray("u2", 101) } } },
        // Title and size, in UTF-16 code units.
        { "title_missing", "note", J(R"({"title": null})"), title },
        { "title_blank", "note", J(R"({"title": " \t\u00a0"})"), title },
        { "title_not_text", "note", J(R"({"title": 12})"), title },
        { "title_of_180", "note", Json { { "title", repeated("x", 180) } }, {} },
        { "title_of_181", "note", Json { { "title", repeated("x", 181) } }, title },
        { "title_spaces_count", "note", Json { { "title", " " + repeated("x", 179) + " " } },
            title },
        { "title_of_180_accented", "note", Json { { "title", repeated("é", 180) } }, {} },
        { "title_of_90_surrogate_pairs", "note", Json { { "title", repeated(emoji, 90) } }, {} },
        { "title_of_91_surrogate_pairs", "note", Json { { "title", repeated(emoji, 91) } }, title },
        { "data_of_50000", "note", padded(50000), {} },
        { "data_of_50001", "note", padded(50001), u"Le texte est trop volumineux."_s },
        // What some kinds require.
        { "vehicle_type", "vehicle", J(R"({"type": "Vélo"})"), {} },
        { "vehicle_unknown_type", "vehicle", J(R"({"type": "Camion"})"),
            u"Choisissez le type de véhicule."_s },
        { "pet_species", "pet", J(R"({"species": "Chien"})"), {} },
        { "pet_unknown_species", "pet", J(R"({"species": "Dragon"})"),
            u"Choisissez l’espèce de l’animal."_s },
        { "equipment_without_home", "equipment", Json::object(),
            u"Choisissez la maison concernée."_s },
        { "equipment_with_home", "equipment", J(R"({"homeId": "h-1"})"), {} },
        { "meter_energy", "meter", J(R"({"homeId": "h-1", "energy": "gas"})"), {} },
        { "meter_unknown_energy", "meter", J(R"({"homeId": "h-1", "energy": "fuel"})"),
            u"Choisissez ce que mesure le compteur."_s },
        { "intervention_unattached", "intervention", J(R"({"date": "2025-01-01"})"),
            u"Choisissez le véhicule ou équipement concerné."_s },
        { "intervention_on_equipment", "intervention",
            J(R"({"date": "2025-01-01", "parentId": "eq1"})"), {} },
        { "task_without_date", "task", Json::object(), date },
        { "event_with_impossible_date", "event", J(R"({"date": "2025-02-30"})"), date },
        // Dates, times, reminders and year.
        { "bad_verified", "note", J(R"({"verified": "2025-13-01"})"),
            u"La date de vérification est incorrecte."_s },
        { "bad_expires", "note", J(R"({"expires": "01/02/2025"})"), date },
        { "date_as_number", "note", J(R"({"warranty": 20250101})"), date },
        { "empty_date_skipped", "note", J(R"({"purchased": ""})"), {} },
        { "first_date_key_first", "note", J(R"({"expires": "x", "verified": "x"})"),
            u"La date de vérification est incorrecte."_s },
        { "time_ok", "note", J(R"({"time": "09:30", "endTime": "23:59"})"), {} },
        { "time_one_digit_hour", "note", J(R"({"time": "9:30"})"), hour },
        { "time_24", "note", J(R"({"time": "24:00"})"), hour },
        { "time_60", "note", J(R"({"time": "09:60"})"), hour },
        { "time_final_newline", "note", J(R"({"time": "09:30\n"})"), hour },
        { "end_time_bad", "note", J(R"({"endTime": "7h"})"), hour },
        { "end_before_start", "note", J(R"({"time": "10:00", "endTime": "09:59"})"),
            u"L’heure de fin précède l’heure de début."_s },
        { "end_equal_start", "note", J(R"({"time": "10:00", "endTime": "10:00"})"), {} },
        { "end_without_start", "note", J(R"({"time": "", "endTime": "08:00"})"), {} },
        { "reminders_empty", "note", J(R"({"reminders": []})"), {} },
        { "reminders_null", "note", J(R"({"reminders": null})"), reminders },
        { "reminders_six", "note", J(R"({"reminders": [1, 2, 3, 4, 5, 6]})"), reminders },
        { "reminders_bounds", "note", J(R"({"reminders": [-1439, 40320, 0, 0]})"), {} },
        { "reminders_too_early", "note", J(R"({"reminders": [40321]})"), reminders },
        { "reminders_too_late", "note", J(R"({"reminders": [-1440]})"), reminders },
        { "reminders_fraction", "note", J(R"({"reminders": [2.5]})"), reminders },
        { "reminders_whole_real", "note", J(R"({"reminders": [30.0]})"), {} },
        { "reminders_text", "note", J(R"({"reminders": ["30"]})"), reminders },
        { "reminders_huge_unsigned", "note", J(R"({"reminders": [18446744073709551615]})"),
            reminders },
        { "year_number", "note", J(R"({"year": 2024})"), {} },
        { "year_text", "note", J(R"({"year": "2024"})"), {} },
        { "year_two_digits", "note", J(R"({"year": 24})"),
            u"Indiquez l’année sur quatre chiffres."_s },
        { "year_real", "note", J(R"({"year": 2024.0})"),
            u"Indiquez l’année sur quatre chiffres."_s },
        { "year_fullwidth", "note", J(R"({"year": "２０２４"})"),
            u"Indiquez l’année sur quatre chiffres."_s },
        { "year_empty_skipped", "note", J(R"({"year": ""})"), {} },
        // Links.
        { "link_with_slash", "note", J(R"({"homeId": "a/b"})"), link },
        { "link_as_number", "note", J(R"({"rowId": 3})"), link },
        { "link_empty_skipped", "note", J(R"({"parentId": ""})"), {} },
        // Documents, modules, rows.
        { "document_ok", "document", doc, {} },
        { "document_too_big", "document", withDoc(J(R"({"size": 26214401})")), document },
        { "document_empty", "document", withDoc(J(R"({"size": 0})")), document },
        { "document_real_size", "document", withDoc(J(R"({"size": 12.0})")), document },
        { "document_gif", "document", withDoc(J(R"({"mime": "image/gif"})")), document },
        { "document_upper_case_sha", "document",
            withDoc(Json { { "sha256", repeated("0123456789ABCDEF", 4) } }), document },
        { "modules_8", "note", J(R"({"modules": 8})"), {} },
        { "modules_0", "note", J(R"({"modules": 0})"),
            u"Un module occupe de 1 à 8 emplacements."_s },
        { "modules_9", "note", J(R"({"modules": 9})"),
            u"Un module occupe de 1 à 8 emplacements."_s },
        { "modules_text", "note", J(R"({"modules": "2"})"),
            u"Un module occupe de 1 à 8 emplacements."_s },
        { "position_0", "note", J(R"({"position": 0})"), {} },
        { "position_negative", "note", J(R"({"position": -1})"), u"La position est incorrecte."_s },
        { "position_text", "note", J(R"({"position": "3"})"), u"La position est incorrecte."_s },
        { "rows_40", "note", Json { { "rows", lines(40) } }, {} },
        { "rows_41", "note", Json { { "rows", lines(41) } }, rows },
        { "rows_null", "note", J(R"({"rows": null})"), {} },
        { "rows_empty_text", "note", J(R"({"rows": ""})"), rows },
        { "rows_repeated_id", "note",
            J(R"({"rows": [{"id":"a","label":"A"},{"id":"a","label":"B"}]})"), rows },
        { "rows_blank_label", "note", J(R"({"rows": [{"id":"a","label":"  "}]})"), rows },
        { "rows_label_181", "note",
            Json { { "rows",
                Json::array({ Json { { "id", "a" }, { "label", repeated("x", 181) } } }) } },
            rows },
        { "rows_not_a_map", "note", J(R"({"rows": ["A"]})"), rows },
        { "rows_numeric_id", "note", J(R"({"rows": [{"id":1,"label":"A"}]})"), rows },
        // Notes and line lists.
        { "mode_unknown", "note", J(R"({"mode": "grid"})"),
            u"Choisissez un texte ou une liste de cases."_s },
        { "mode_empty_skipped", "note", J(R"({"mode": ""})"), {} },
        { "color_unknown", "note", J(R"({"color": "red"})"),
            u"Choisissez une couleur de la liste."_s },
        { "checklist_300", "note", Json { { "checklist", lines(300, Json { { "done", true } }) } },
            {} },
        { "checklist_301", "note", Json { { "checklist", lines(301) } }, boxes },
        { "checklist_done_as_text", "note",
            Json { { "checklist", lines(1, Json { { "done", "true" } }) } }, boxes },
        { "todo_bad_date", "note", Json { { "todo", lines(1, J(R"({"date": "2025-1-1"})")) } },
            u"Les entretiens à faire sont incorrects."_s },
        { "todo_negative_counter", "note", Json { { "todo", lines(1, J(R"({"counter": -1})")) } },
            u"Les entretiens à faire sont incorrects."_s },
        { "todo_bad_assignee", "note", Json { { "todo", lines(1, J(R"({"assigneeId": "a b"})")) } },
            u"Les entretiens à faire sont incorrects."_s },
        { "todo_ok", "note",
            Json {
                { "todo", lines(2, J(R"({"date": "", "counter": "12.5", "assigneeId": "p1"})")) } },
            {} },
        { "items_comma_amount", "note", Json { { "items", lines(1, J(R"({"amount": "12,5"})")) } },
            u"Les opérations de l’intervention sont incorrectes."_s },
        { "outlets_closed_text", "note",
            Json { { "outlets", lines(1, J(R"({"closed": "oui"})")) } },
            u"Les départs de la nourrice sont incorrects."_s },
        { "loads_room_180", "note",
            Json { { "loads", lines(30, Json { { "room", repeated("é", 180) } }) } }, {} },
        { "loads_room_181", "note",
            Json { { "loads", lines(1, Json { { "room", repeated("x", 181) } }) } },
            u"Ce qu’alimente le disjoncteur est incorrect."_s },
        { "contacts_phone_40", "note",
            Json { { "contacts", lines(1, Json { { "phone", repeated("1", 40) } }) } }, {} },
        { "contacts_phone_41", "note",
            Json { { "contacts", lines(1, Json { { "phone", repeated("1", 41) } }) } },
            u"Les contacts sont incorrects."_s },
        { "contacts_name_number", "note", Json { { "contacts", lines(1, J(R"({"name": 3})")) } },
            u"Les contacts sont incorrects."_s },
        // Readings.
        { "readings_500", "note", Json { { "readings", readings(500) } }, {} },
        { "readings_501", "note", Json { { "readings", readings(501) } }, readingsError },
        { "readings_negative", "note",
            J(R"({"readings": [{"id":"r","date":"2025-01-01","value":-1}]})"), readingsError },
        { "readings_comma", "note",
            J(R"({"readings": [{"id":"r","date":"2025-01-01","value":"1,5"}]})"), readingsError },
        { "readings_note_181", "note",
            Json { { "readings",
                Json::array({ Json { { "id", "r" }, { "date", "2025-01-01" }, { "value", 1 },
                    { "note", repeated("x", 181) } } }) } },
            readingsError },
        { "readings_repeated_id", "note",
            J(R"({"readings": [{"id":"r","date":"2025-01-01","value":1},{"id":"r","date":"2025-01-02","value":2}]})"),
            readingsError },
        // People.
        { "blood_type_minus_sign", "person", J(R"({"bloodType": "A−"})"), {} },
        { "blood_type_hyphen", "person", J(R"({"bloodType": "A-"})"),
            u"Choisissez le groupe sanguin dans la liste."_s },
        { "measure_height_only", "person",
            J(R"({"measures": [{"id":"m","date":"2025-01-01","height":180}]})"), {} },
        { "measure_weight_500", "person",
            J(R"({"measures": [{"id":"m","date":"2025-01-01","weight":"500","height":null}]})"),
            {} },
        { "measure_height_0", "person",
            J(R"({"measures": [{"id":"m","date":"2025-01-01","height":0}]})"), measures },
        { "measure_weight_501", "person",
            J(R"({"measures": [{"id":"m","date":"2025-01-01","weight":501}]})"), measures },
        { "measure_neither", "person", J(R"({"measures": [{"id":"m","date":"2025-01-01"}]})"),
            measures },
        { "measure_height_empty_text", "person",
            J(R"({"measures": [{"id":"m","date":"2025-01-01","height":""}]})"), measures },
        // Sides and flags.
        { "inlet_unknown", "note", J(R"({"inlet": ""})"),
            u"Choisissez de quel côté arrive l’eau."_s },
        { "spare_text", "note", J(R"({"spare": "true"})"),
            u"Indiquez si le disjoncteur est libre."_s },
        { "neutered_number", "note", J(R"({"neutered": 1})"),
            u"Indiquez si l’animal est stérilisé."_s },
        { "done_text", "note", J(R"({"done": "false"})"), u"L’état du rappel est incorrect."_s },
        { "auto_number_text", "note", J(R"({"autoNumber": "x"})"),
            u"La numérotation automatique est incorrecte."_s },
        { "annual_service_text", "note", J(R"({"annualService": "x"})"),
            u"L’entretien annuel est incorrect."_s },
        { "pinned_text", "note", J(R"({"pinned": "x"})"),
            u"L’épinglage de la note est incorrect."_s },
        { "auto_title_text", "note", J(R"({"autoTitle": "x"})"),
            u"Le titre de la note est incorrect."_s },
        { "flags_ok", "note",
            J(R"({"spare": false, "neutered": true, "done": null, "autoNumber": true,
                 "annualService": false, "pinned": true, "autoTitle": true, "afterDone": true})"),
            {} },
        // Plumbing, works, garden, set-up.
        { "supplies_ten", "note",
            J(R"({"supplies": ["a","b","c","d","e","f","g","h","i","p1/l-1"]})"), {} },
        { "supplies_eleven", "note",
            J(R"({"supplies": ["a","b","c","d","e","f","g","h","i","j","k"]})"), supplies },
        { "supplies_three_ids", "note", J(R"({"supplies": ["a/b/c"]})"), supplies },
        { "supplies_repeated", "note", J(R"({"supplies": ["a/b", "a/b"]})"), supplies },
        { "supplies_final_slash", "note", J(R"({"supplies": ["a/"]})"), supplies },
        { "stage_unknown", "project", J(R"({"homeId": "h", "stage": "later"})"),
            u"Choisissez où en sont les travaux."_s },
        { "stage_ongoing", "project", J(R"({"homeId": "h", "stage": "ongoing"})"), {} },
        { "water_warm", "note", J(R"({"water": "warm"})"),
            u"Choisissez eau froide ou eau chaude."_s },
        { "care_ok", "plant", J(R"({"homeId": "h", "care": {"anything": [1, 12], "water": []}})"),
            {} },
        { "care_13", "plant", J(R"({"homeId": "h", "care": {"water": [13]}})"), care },
        { "care_real_month", "plant", J(R"({"homeId": "h", "care": {"water": [1.0]}})"), care },
        { "care_list", "plant", J(R"({"homeId": "h", "care": [1]})"), care },
        { "care_thirteen_months", "plant",
            Json { { "homeId", "h" }, { "care", Json { { "water", repeatedArray(1, 13) } } } },
            care },
        { "setup_ok", "home", J(R"({"setup": {"a": "done", "b": "skipped"}})"), {} },
        { "setup_unknown", "home", J(R"({"setup": {"a": "todo"}})"),
            u"Les étapes de configuration sont incorrectes."_s },
        // Amounts.
        { "amount_real", "note", J(R"({"amount": 12.5})"), {} },
        { "amount_text", "note", J(R"({"amount": " 12.5 "})"), {} },
        { "amount_comma", "note", J(R"({"amount": "12,5"})"), amount },
        { "amount_negative", "note", J(R"({"amount": -1})"), amount },
        { "amount_empty_skipped", "note", J(R"({"amount": ""})"), {} },
        { "amount_infinite_text", "note", J(R"({"amount": "1e400"})"), amount },
        { "amount_nan_text", "note", J(R"({"amount": "NaN"})"), amount },
        { "amount_boolean", "note", J(R"({"amount": true})"), amount },
        { "counter_negative", "note", J(R"({"counter": -5})"),
            u"Le compteur doit être positif."_s },
        { "weight_negative", "note", J(R"({"weight": -1})"),
            u"Le poids doit être un nombre positif."_s },
        { "budget_negative", "note", J(R"({"budget": "-3"})"), amount },
        { "cost_hexadecimal", "note", J(R"({"cost": "0x10"})"), amount },
        // Repetition.
        { "repeat_unknown", "note", J(R"({"repeat": "daily"})"), repeat },
        { "repeat_every_99", "note", J(R"({"repeatEvery": 99})"), {} },
        { "repeat_every_100", "note", J(R"({"repeatEvery": 100})"),
            u"Répétez au plus tous les 99 jours, semaines, mois ou ans."_s },
        { "repeat_every_text", "note", J(R"({"repeatEvery": "5"})"),
            u"Répétez au plus tous les 99 jours, semaines, mois ou ans."_s },
        { "repeat_unit_day_weekly", "note", J(R"({"repeat": "weekly", "repeatUnit": "day"})"), {} },
        { "repeat_unit_without_repeat", "note", J(R"({"repeatUnit": "week"})"), repeat },
        { "repeat_unit_mismatch", "note", J(R"({"repeat": "weekly", "repeatUnit": "month"})"),
            repeat },
        { "repeat_unit_unknown", "note", J(R"({"repeat": "weekly", "repeatUnit": "fortnight"})"),
            repeat },
        { "after_done_text", "note", J(R"({"afterDone": "x"})"), repeat },
        { "weekdays_seven", "note", J(R"({"weekdays": [7, 1]})"), {} },
        { "weekdays_repeated", "note", J(R"({"weekdays": [1, 1]})"), weekdays },
        { "weekdays_zero", "note", J(R"({"weekdays": [0]})"), weekdays },
        { "weekdays_eight", "note", J(R"({"weekdays": [1,2,3,4,5,6,7,1]})"), weekdays },
        { "weekdays_text", "note", J(R"({"weekdays": ["1"]})"), weekdays },
        { "until_equal_date", "note", J(R"({"date": "2025-03-01", "until": "2025-03-01"})"), {} },
        { "until_before_date", "note", J(R"({"date": "2025-03-01", "until": "2025-02-28"})"),
            until },
        { "until_without_date", "note", J(R"({"until": "2025-02-28"})"), {} },
        { "until_not_a_date", "note", J(R"({"until": "2025-02-30"})"), until },
        { "skipped_dates", "note", J(R"({"skipped": ["2025-01-01"]})"), {} },
        { "skipped_bad", "note", J(R"({"skipped": ["x"]})"), repeat },
        { "skipped_501", "note", Json { { "skipped", repeatedArray("2025-01-01", 501) } }, repeat },
        { "repeat_day_31", "note", J(R"({"repeatDay": 31})"), {} },
        { "repeat_day_32", "note", J(R"({"repeatDay": 32})"), repeat },
        { "planned_bad", "note", J(R"({"planned": "demain"})"), repeat },
        // Who takes care of it.
        { "assignee_bad", "note", J(R"({"assigneeId": "a b"})"),
            u"La personne qui s’en charge est incorrecte."_s },
        { "rotation_two", "note",
            J(R"({"rotation": [{"name": "Léa", "id": "p1"}, {"name": "Tom"}]})"), {} },
        { "rotation_twelve", "note", Json { { "rotation", people(12) } }, {} },
        { "rotation_one", "note", Json { { "rotation", people(1) } }, rotation },
        { "rotation_thirteen", "note", Json { { "rotation", people(13) } }, rotation },
        { "rotation_blank_name", "note", J(R"({"rotation": [{"name": " "}, {"name": "Tom"}]})"),
            rotation },
        { "rotation_name_81", "note",
            Json { { "rotation",
                Json::array(
                    { Json { { "name", repeated("x", 81) } }, Json { { "name", "T" } } }) } },
            rotation },
        { "rotation_bad_id", "note",
            J(R"({"rotation": [{"name": "A", "id": "a b"}, {"name": "B"}]})"), rotation },
        { "rotation_not_maps", "note", J(R"({"rotation": ["A", "B"]})"), rotation },
        // Only the first failure is reported.
        { "title_before_reminders", "note", J(R"({"title": " ", "reminders": null})"), title },
        { "time_before_link", "note", J(R"({"time": "9h", "homeId": "a b"})"), hour },
        { "rows_before_checklist", "note", J(R"({"checklist": "x", "rows": "x"})"), rows },
        { "amount_order", "note", J(R"({"cost": -1, "counter": -1})"),
            u"Le compteur doit être positif."_s },
    };
}

// One table over the sixty checks: each row names the behaviour it pins, and the sentence
// expected from the first failing check (none when the record passes).
TEST(EntityValidation, FirstFailingCheckSpeaks)
{
    for (const Case &row : cases()) {
        SCOPED_TRACE(row.name);
        const Entity record = build(row);
        if (row.error.isEmpty()) {
            EXPECT_NO_THROW(record.validate());
            continue;
        }
        try {
            record.validate();
            // Reached only when validate did not throw. It is not fatal, so the remaining rows
            // still run. An exception that is not a FormatError is not caught here, and GoogleTest
            // reports it as a failure.
            ADD_FAILURE() << "passed validation";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), row.error);
        }
    }
}

// Records from the server have any shape: every check meets every odd value with its own
// sentence (a FormatError), never another exception or a crash.
TEST(EntityValidationShapes, OddValuesFailCleanly)
{
    // Nothing derives this list from the checks, so a newly checked field needs its key added by
    // hand.
    const std::vector<const char *> keys { "title", "type", "species", "homeId", "energy",
        "vehicleId", "parentId", "date", "verified", "expires", "time", "endTime", "reminders",
        "year", "rowId", "mime", "size", "sha256", "modules", "position", "rows", "mode", "color",
        "checklist", "todo", "items", "outlets", "loads", "contacts", "readings", "bloodType",
        "measures", "inlet", "spare", "pinned", "supplies", "stage", "water", "care", "setup",
        "counter", "amount", "repeat", "repeatEvery", "repeatUnit", "afterDone", "weekdays",
        "until", "skipped", "repeatDay", "planned", "assigneeId", "rotation", "name", "filename" };
    // The values cover each JSON type, then nested shapes that get past a first look at the outer
    // type, such as a list holding a map whose fields are all wrong. 1e300 fits no integer type,
    // and converting it to one is undefined in C++, so a check has to test the range first.
    const std::vector<Json> values { nullptr, "", " ", "x", "\n", 0, -1, 2.5, 1e300, -1e300,
        std::uint64_t(18446744073709551615ull), true, Json::array(), Json::object(), J("[null]"),
        J("[{}]"), J("[[]]"), J(R"([{"id": null, "label": null, "date": 1,
            "value": [], "height": {}, "weight": "x", "name": 5, "done": 1, "amount": {}}])"),
        J(R"({"a": null})"), J(R"({"a": [1e300, -1e300, null]})"), J("[1e300, -1, 2.5]") };
    for (const char *kind : { "task", "circuit", "document", "plant", "person", "meter" }) {
        for (const char *key : keys) {
            for (const Json &value : values) {
                SCOPED_TRACE(std::string(kind) + " " + key + " = " + value.dump());
                // The odd value replaces the title when the key is "title"; under another key the
                // title stays valid. The kind, key and value in the trace tell which combination
                // failed.
                const Entity record = build({ "odd", kind, Json { { key, value } }, {} });
                try {
                    // Passing and being refused are both fine here, since some odd values are
                    // valid for some keys. An exception of another type is not caught and fails
                    // the test.
                    record.validate();
                } catch (const FormatError &) {
                }
                // The readers every other unit uses are total too, except where a wrong type is
                // meant to be a FormatError.
                EXPECT_NO_THROW(record.text(key));
                // A wrong type, a fraction or a number out of range must not make integer throw,
                // so callers can read a record that was never validated.
                EXPECT_NO_THROW(record.integer(key));
                // These two may refuse a value, but only with a FormatError. Their results are
                // dropped, because the test is about how they fail and not what they return.
                try {
                    record.title();
                    record.care();
                } catch (const FormatError &) {
                }
            }
        }
    }
}

} // namespace
