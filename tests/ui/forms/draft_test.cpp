/*
 * Exercises the editing model behind the forms without putting a window on screen. Records go into
 * an in-test fixture, a draft is built from a stored record, from given values or from both, and
 * the tests then change it through its text editors, its raw values or its own methods. What comes
 * out is read back as values, line lists, reminders, display flags and a signature. That signature
 * decides whether the draft counts as untouched, so several tests check what moves it and what
 * must not.
 */
#include "ui/forms/draft.h"

#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using test::J;
using test::RecordFixture;

using toravel::test::draftsDay;

class DraftTest : public ::testing::Test {
protected:
    // The tests refer to these records by id. A case that passes only "parentId": "moka" can
    // expect the target "pet:moka" because the kind comes from the pet added here, not from the
    // values.
    void SetUp() override
    {
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison"})"));
        fx.add(u"vehicle"_s, u"v1"_s, J(R"({"title": "Clio", "type": "Voiture"})"));
        fx.add(u"pet"_s, u"moka"_s, J(R"({"title": "Moka", "species": "Chat"})"));
        fx.add(u"person"_s, u"lea"_s, J(R"({"title": "Léa"})"));
    }

    // The id is the same on each call, so tests that store several records keep the returned
    // pointer and hand it to the draft rather than look it up by id.
    EntityPtr stored(const QString &kind, const char *data)
    {
        return fx.add(kind, u"stored"_s, J(data));
    }

    // A null entity stands for a new record, and values is JSON text of what the opener passes in.
    // A draft held in a test body is destroyed before fx, which belongs to the fixture object and
    // outlives the body.
    std::unique_ptr<FormDraft> draft(
        const QString &kind, const char *values = "{}", EntityPtr entity = nullptr)
    {
        return std::make_unique<FormDraft>(fx, kind, std::move(entity), J(values), draftsDay);
    }

    // GoogleTest builds a new fixture object for each test, so records added by one test are not
    // in the next one's fixture.
    RecordFixture fx;
};

// A new editor puts its cursor at the end of its text, hence 4 for "Four". Out-of-range positions
// are clamped to the text: 9 becomes 4 and -3 becomes 0, which leaves the whole word selected.
// Setting a text moves the cursor to its end and drops the selection, so "  Hotte " gives 8,
// spaces included. The signal count of 2 is one for the selection and one for the new text; the
// identical setValue adds nothing.
TEST(TextEditorTest, HoldsTextAndSelectionAndSignalsRealChangesOnly)
{
    TextEditor editor(u"Four"_s);
    EXPECT_EQ(editor.cursor(), 4);
    QSignalSpy changed(&editor, &TextEditor::changed);

    editor.setValue(u"Four"_s, 4, 4);
    EXPECT_EQ(changed.count(), 0) << "the echo of a bound widget changes nothing";
    editor.setSelection(9, -3);
    EXPECT_EQ(editor.anchor(), 4);
    EXPECT_EQ(editor.cursor(), 0);
    EXPECT_TRUE(editor.hasSelection());
    editor.setText(u"  Hotte "_s);
    EXPECT_EQ(editor.trimmed(), u"Hotte"_s);
    EXPECT_EQ(editor.cursor(), 8);
    EXPECT_FALSE(editor.hasSelection());
    EXPECT_EQ(changed.count(), 2);
}

// The merge goes key by key: the title comes from the record, while the type, which the record
// lacks, comes from the values. given() still returns the values as they were passed, before the
// merge.
TEST_F(DraftTest, StoredDataWinsOverTheValuesGiven)
{
    const EntityPtr home = stored(u"home"_s, R"({"title": "Ancien"})");
    const auto form = draft(u"home"_s, R"({"title": "Nouveau", "type": "Maison"})", home);
    EXPECT_EQ(form->text(u"title"_s)->text(), u"Ancien"_s);
    EXPECT_EQ(form->values()["type"], "Maison") << "a value the record lacks stays";
    EXPECT_EQ(form->given(), J(R"({"title": "Nouveau", "type": "Maison"})"));
}

struct OpeningCase {
    const char *name;
    const char16_t *kind;
    const char *values;
    const char *data; // stored record, or null for a new one
    const char *expected; // a subset of the draft's values
};

// GoogleTest finds this overload by its argument type and prints the case name in a failure;
// without it the parameter would be shown as raw bytes.
void PrintTo(const OpeningCase &row, std::ostream *out)
{
    *out << row.name;
}

// Joins the seeded records and the draft helper of the fixture with a table row, so that each row
// runs as its own test on its own fixture.
class DraftOpeningTest : public DraftTest, public ::testing::WithParamInterface<OpeningCase> { };

TEST_P(DraftOpeningTest, ValuesTakeTheShapesTheControlsEdit)
{
    const OpeningCase &row = GetParam();
    const QString kind = QString::fromUtf16(row.kind);
    // The record is stored before the draft is built, since the draft takes the entity in its
    // constructor. Rows without data open a new record from the values alone.
    const auto form = draft(kind, row.values, row.data ? stored(kind, row.data) : nullptr);
    // Just the keys listed are compared. A missing key reads as null, so an expected null passes
    // both when the draft lacks the key and when it holds null.
    const Json expected = J(row.expected);
    for (const auto &[key, value] : expected.items())
        EXPECT_EQ(form->values().value(key, Json()), value) << key;
}

// Repeats that the plain choices cannot express turn into "custom": monthly with an interval of 3
// becomes unit "month" and count "3", and weekly with a "day" unit becomes "day" and "1". Lists
// are cleaned on opening: weekdays "1", 3, 5.0 and "x" give 1, 3, 5, and the months 3, "2", 3 and
// 13 give 2, 3, sorted, without the duplicate and without the one out of range. A title equal to
// the one built from device and rating is emptied. The last argument names the tests, so row names
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Construction, DraftOpeningTest,
    ::testing::Values(OpeningCase { "modulePlacementAsText", u"circuit", R"({"homeId": "home1"})",
                          R"({"modules": 2, "position": 5, "device": "rcd"})",
                          R"({"modules": "2", "position": "5", "device": "rcd"})" },
        OpeningCase { "moduleDeviceDefaultsToBreaker", u"circuit", "{}", nullptr,
            R"({"device": "breaker"})" },
        OpeningCase { "everyThreeMonthsIsCustom", u"task", "{}",
            R"({"title": "Payer", "date": "2025-03-01", "repeat": "monthly", "repeatEvery": 3})",
            R"({"repeat": "custom", "repeatUnit": "month", "repeatEvery": "3"})" },
        OpeningCase { "plainWeeklyStaysWeekly", u"task", "{}",
            R"({"title": "Sortir", "date": "2025-03-01", "repeat": "weekly"})",
            R"({"repeat": "weekly", "repeatUnit": null})" },
        OpeningCase { "dailyRuleIsCustom", u"task", "{}",
            R"({"title": "Arroser", "date": "2025-03-01", "repeat": "weekly",
                "repeatUnit": "day"})",
            R"({"repeat": "custom", "repeatUnit": "day", "repeatEvery": "1"})" },
        OpeningCase { "taskFromAHomeConcernsIt", u"task", R"({"homeId": "home1"})", nullptr,
            R"({"target": "home:home1"})" },
        OpeningCase { "interventionFromAHomeConcernsNothing", u"intervention",
            R"({"homeId": "home1"})", nullptr, R"({"target": ""})" },
        OpeningCase { "documentOfAVehicle", u"document", R"({"vehicleId": "v1"})", nullptr,
            R"({"target": "vehicle:v1"})" },
        OpeningCase { "careOfAPet", u"intervention", R"({"parentId": "moka"})", nullptr,
            R"({"target": "pet:moka"})" },
        OpeningCase { "weekdaysAsIntegers", u"event", "{}",
            R"({"title": "Judo", "date": "2025-03-03", "repeat": "weekly",
                "weekdays": ["1", 3, 5.0, "x"]})",
            R"({"weekdays": [1, 3, 5]})" },
        OpeningCase { "projectStartsAsAnIdea", u"project", R"({"homeId": "home1"})", nullptr,
            R"({"stage": "idea"})" },
        OpeningCase { "careMonthsAsSets", u"plant", "{}",
            R"({"title": "Olivier", "care": {"prune": [3, "2", 3, 13], "water": "x"}})",
            R"({"care": {"prune": [2, 3], "water": []}})" },
        OpeningCase { "newPlantGetsAnEmptyCalendar", u"plant", "{}", nullptr, R"({"care": {}})" },
        OpeningCase { "automaticModuleTitleIsEmptied", u"circuit", "{}",
            R"({"device": "breaker", "rating": "20", "title": "Disjoncteur 20 A"})",
            R"({"title": null})" },
        OpeningCase { "ownModuleTitleStays", u"circuit", "{}",
            R"({"device": "breaker", "title": "Chambres"})", R"({"title": "Chambres"})" }),
    [](const auto &info) { return std::string(info.param.name); });

// An editor exists for fields edited as text, and numbers are turned into text for it. Other
// fields give null, so callers must check before using the result. The free text of a choice field
// is filled when the value is not among the choices: 17 shows up there, while 16 is a choice and
// leaves it empty.
TEST_F(DraftTest, EditorsHoldTheTextsOfTheirFields)
{
    const auto form = draft(u"vehicle"_s, R"({"registration": "ab-123-cd", "counter": 12000})");
    EXPECT_EQ(form->text(u"registration"_s)->text(), u"AB-123-CD"_s) << "an upper field";
    EXPECT_EQ(form->text(u"counter"_s)->text(), u"12000"_s);
    EXPECT_EQ(form->text(u"type"_s), nullptr) << "chips keep a value, not a text";

    const auto module = draft(u"circuit"_s, R"({"device": "breaker", "rating": "17"})");
    EXPECT_EQ(module->freeText(u"rating"_s)->text(), u"17"_s) << "a rating that is no choice";
    const auto usual = draft(u"circuit"_s, R"({"device": "breaker", "rating": "16"})");
    EXPECT_EQ(usual->freeText(u"rating"_s)->text(), QString());
}

// Lines are rebuilt from whatever shape the record has, including module records that hold no list
// of loads but a title, rooms and uses.
TEST_F(DraftTest, LinesOfAnInterventionAndOfAModule)
{
    const EntityPtr visit = stored(u"intervention"_s,
        R"({"title": "Visite", "date": "2025-01-10", "vehicleId": "v1",
            "items": [{"id": "i1", "label": "Vidange", "amount": "80"}, {"label": "Filtre"}]})");
    const auto form = draft(u"intervention"_s, "{}", visit);
    ASSERT_EQ(form->operationLines().size(), 2u);
    EXPECT_EQ(form->operationLines()[0].id, u"i1"_s);
    EXPECT_EQ(form->operationLines()[0].amount->text(), u"80"_s);
    EXPECT_EQ(form->operationLines()[1].id.size(), 8) << "a line without id gets one";
    EXPECT_TRUE(form->detailed()) << "a line has a price";
    // An index past the end is ignored: with two lines, removing 5 changes nothing and removing 0
    // leaves one.
    form->removeOperation(5);
    form->removeOperation(0);
    EXPECT_EQ(form->operationLines().size(), 1u);

    // Without a list of loads, the title makes the first line and takes the whole rooms text as
    // its room, commas included; the uses make a second line.
    const EntityPtr old = stored(u"circuit"_s,
        R"({"device": "breaker", "title": "Cuisine", "rooms": "Cuisine, Cellier",
            "uses": "Hotte"})");
    const auto module = draft(u"circuit"_s, "{}", old);
    ASSERT_EQ(module->loadLines().size(), 2u);
    EXPECT_EQ(module->loadLines()[0].label->text(), u"Cuisine"_s);
    EXPECT_EQ(module->loadLines()[0].room->text(), u"Cuisine, Cellier"_s);
    EXPECT_EQ(module->loadLines()[1].label->text(), u"Hotte"_s);

    // With less to go on there is still one line. A title alone gives its label, a record with
    // neither title nor rooms gives an empty line, and rooms without a title give a placeholder
    // label so that the room is not lost.
    const EntityPtr bare = stored(u"circuit"_s, R"({"device": "breaker", "title": "Chambres"})");
    EXPECT_EQ(draft(u"circuit"_s, "{}", bare)->loadLines()[0].label->text(), u"Chambres"_s);
    const EntityPtr nothing = stored(u"circuit"_s, R"({"device": "relay"})");
    const auto empty = draft(u"circuit"_s, "{}", nothing);
    ASSERT_EQ(empty->loadLines().size(), 1u);
    EXPECT_EQ(empty->loadLines()[0].label->text(), QString());
    const EntityPtr unnamed = stored(u"circuit"_s, R"({"device": "breaker", "rooms": "Salon"})");
    EXPECT_EQ(draft(u"circuit"_s, "{}", unnamed)->loadLines()[0].label->text(), u"À préciser"_s);
}

// The draft is compared with its state at opening, not tracked by a flag set at the first edit.
// That is why undoing an edit by hand makes it untouched again.
TEST_F(DraftTest, SignatureIgnoresWhatChangesNothing)
{
    const auto form = draft(u"task"_s, R"({"status": "ok"})");
    EXPECT_TRUE(form->untouched());

    TextEditor *title = form->text(u"title"_s);
    title->setText(u"P"_s);
    EXPECT_FALSE(form->untouched());
    title->clear();
    EXPECT_TRUE(form->untouched()) << "typed and deleted again";
    title->setText(u"   "_s);
    EXPECT_TRUE(form->untouched()) << "spaces only";

    // These two only steer how the form is shown, so they must stay out of the signature;
    // otherwise unfolding a list would count as an edit.
    form->display().allIdeas = true;
    form->display().freeMode.insert(u"repeat"_s);
    EXPECT_TRUE(form->untouched()) << "display flags are no change";

    form->values().erase("status");
    form->values()["status"] = "ok";
    EXPECT_TRUE(form->untouched()) << "a value taken away and put back";

    // Choosing null has to take back everything that choosing "weekly" put in the values, or the
    // signature would still differ from the one at opening.
    form->choose(*form->field(u"repeat"_s), "weekly");
    EXPECT_FALSE(form->untouched());
    form->choose(*form->field(u"repeat"_s), Json());
    EXPECT_TRUE(form->untouched());
}

// Saving a record and opening it again gives a form in the same state, so that an edit
// the user did not make is never detected.
TEST_F(DraftTest, SignatureSurvivesARoundTripAndMovesWithOneEdit)
{
    // The task row below is assigned to "Paul" with the id "u2", so a member with that id and name
    // has to exist before its draft opens.
    fx.addMembership(u"h1"_s, u"u2"_s, u"member"_s, u"Paul"_s);
    const struct {
        const char16_t *kind;
        const char *values;
        const char *data;
    } rows[] = {
        { u"task", R"({"homeId": "home1"})",
            R"({"title": "Payer", "date": "2025-03-01", "time": "08:30", "repeat": "monthly",
                "repeatEvery": 3, "repeatUnit": "month", "reminders": [10, 60],
                "assignee": "Paul", "assigneeId": "u2", "done": false, "homeId": "home1"})" },
        { u"circuit", R"({"homeId": "home1"})",
            R"({"homeId": "home1", "device": "rcbo", "rating": "17", "sensitivity": "30",
                "loads": [{"id": "l1", "label": "Four", "room": "Cuisine"}], "rooms": "Cuisine",
                "title": "Four", "modules": 1})" },
        { u"intervention", R"({"vehicleId": "v1"})",
            R"({"vehicleId": "v1", "date": "2025-02-01", "title": "Vidange, Filtre",
                "items": [{"id": "a", "label": "Vidange", "amount": "80.5"},
                          {"id": "b", "label": "Filtre"}], "amount": "80.5"})" },
        { u"plant", R"({"homeId": "home1"})",
            R"({"homeId": "home1", "title": "Olivier", "care": {"prune": [2, 3]}})" },
    };
    // Each kind covers a conversion that could fail to come back the same: a custom repeat, a
    // rating outside the choices, lines with ids and amounts, and the care calendar.
    for (const auto &row : rows) {
        const QString kind = QString::fromUtf16(row.kind);
        SCOPED_TRACE(kind.toStdString());
        const auto first = draft(kind, row.values, stored(kind, row.data));
        // collect() gives the data as it would be saved. It goes through JSON text into a second
        // record, opened with the same values as the first, so that a difference in signature can
        // only come from the conversion.
        const Json data = first->collect();
        const auto second = draft(kind, row.values, stored(kind, data.dump().c_str()));
        EXPECT_EQ(second->signature(), first->signature());
        EXPECT_TRUE(second->untouched());

        // Equal signatures would prove little if the signature never moved, so one edit in a field
        // that all four kinds have must change it.
        TextEditor *notes = second->text(u"notes"_s);
        ASSERT_NE(notes, nullptr);
        notes->setText(u"Une note"_s);
        EXPECT_FALSE(second->untouched());
    }
}

// A field counts as filled when its content differs from what the draft was given and is not just
// an empty form of the field: false for a toggle, no month in a calendar, or lines without text.
TEST_F(DraftTest, FilledTellsWhatTheUserEntered)
{
    const auto form = draft(u"equipment"_s, R"({"title": "Four", "homeId": "home1"})");
    const Field &title = *form->field(u"title"_s);
    EXPECT_FALSE(form->filled(title)) << "the text it was given";
    form->text(u"title"_s)->setText(u"Four à pyrolyse"_s);
    EXPECT_TRUE(form->filled(title));

    const Field &service = *form->field(u"annualService"_s);
    form->choose(service, false);
    EXPECT_FALSE(form->filled(service)) << "a toggle set to false";
    form->choose(service, true);
    EXPECT_TRUE(form->filled(service));

    const auto plant = draft(u"plant"_s);
    const Field &care = *plant->field(u"care"_s);
    EXPECT_FALSE(plant->filled(care));
    plant->toggleCareMonth(u"prune"_s, 3);
    EXPECT_TRUE(plant->filled(care));

    const auto visit = draft(u"intervention"_s, R"({"vehicleId": "v1"})");
    const Field &items = *visit->field(u"items"_s);
    visit->addOperation();
    EXPECT_FALSE(visit->filled(items)) << "an empty line";
    visit->addOperation({ .label = u"Vidange"_s });
    EXPECT_TRUE(visit->filled(items));
}

// Values are written directly here to imitate earlier choices, then choose() applies the
// consequences of a new device.
TEST_F(DraftTest, ChoosingADeviceResetsWhatItCannotHave)
{
    const auto form = draft(u"circuit"_s, R"({"panelId": "p0", "device": "breaker"})");
    const Field &device = *form->field(u"device"_s);

    form->values()["rating"] = "40";
    form->values()["protectedBy"] = "id1";
    form->choose(device, "rcd");
    EXPECT_EQ(form->values()["modules"], "2");
    EXPECT_EQ(form->values()["rating"], "40") << "an rcd rating too";
    EXPECT_FALSE(form->values().contains("protectedBy"));

    form->choose(device, "breaker");
    // A rating typed by hand lives in three places: the value, the free text editor and the free
    // mode flag. Switching to a relay, which has no rating, must clear all three.
    form->values()["rating"] = "17";
    form->freeText(u"rating"_s)->setText(u"17"_s);
    form->display().freeMode.insert(u"rating"_s);
    form->choose(device, "relay");
    EXPECT_EQ(form->values()["modules"], "1");
    EXPECT_FALSE(form->values().contains("rating"));
    EXPECT_EQ(form->freeText(u"rating"_s)->text(), QString())
        << "a rating taken away is not left typed";
    EXPECT_FALSE(form->display().freeMode.contains(u"rating"_s));

    // Choosing "custom" needs a unit, so "week" is filled in when there is none; a unit already
    // present is kept.
    const auto event = draft(u"event"_s);
    event->choose(*event->field(u"repeat"_s), "custom");
    EXPECT_EQ(event->values()["repeatUnit"], "week");
    const auto task = draft(u"task"_s, R"({"repeatUnit": "year"})");
    task->choose(*task->field(u"repeat"_s), "custom");
    EXPECT_EQ(task->values()["repeatUnit"], "year") << "a unit already chosen stays";
}

// Until something is toggled the list is a default that depends on the time: -540 without one, 30
// with one. The first toggle starts from that default, so adding 60 gives 30 and 60. The list is
// then tied to having a time, and erasing the time brings the untimed default back instead of 60.
TEST_F(DraftTest, RemindersFollowTheTimingTheyWereChosenFor)
{
    const auto task = draft(u"task"_s);
    EXPECT_EQ(task->reminders(), QList<qint64>({ -540 }));
    task->values()["time"] = "08:00";
    EXPECT_EQ(task->reminders(), QList<qint64>({ 30 }));
    task->toggleReminder(60);
    EXPECT_EQ(task->reminders(), QList<qint64>({ 30, 60 }));
    task->toggleReminder(30);
    EXPECT_EQ(task->reminders(), QList<qint64>({ 60 }));
    task->values().erase("time");
    EXPECT_EQ(task->reminders(), QList<qint64>({ -540 })) << "the list was for a time";

    // An event with the source "google" has no default reminders, so toggling -540 adds it here,
    // where on a plain task it would start out set.
    const auto google = draft(u"event"_s, R"({"source": "google"})");
    EXPECT_TRUE(google->reminders().isEmpty());
    google->toggleReminder(-540);
    EXPECT_EQ(google->reminders(), QList<qint64>({ -540 }));

    // A stored list replaces the default, and entries kept as text are read as numbers: "10" gives
    // 10.
    const EntityPtr timed = stored(u"task"_s,
        R"({"title": "RDV", "date": "2025-03-20", "time": "10:00", "reminders": ["10"]})");
    EXPECT_EQ(draft(u"task"_s, "{}", timed)->reminders(), QList<qint64>({ 10 }));
}

// Taking an idea replaces the text of the field it was offered for, but its extra values go only
// to fields that are empty at that moment. "Cellier" therefore survives the second idea, and the
// first warranty survives the third.
TEST_F(DraftTest, IdeasFillOnlyWhatIsStillEmpty)
{
    const auto form = draft(u"equipment"_s, R"({"homeId": "home1"})");
    const Field &title = *form->field(u"title"_s);
    form->takeIdea(title, u"Four"_s, J(R"({"location": "Cuisine", "brand": "Miele"})"));
    EXPECT_EQ(form->text(u"title"_s)->text(), u"Four"_s);
    EXPECT_EQ(form->text(u"location"_s)->text(), u"Cuisine"_s);

    form->text(u"location"_s)->setText(u"Cellier"_s);
    form->takeIdea(title, u"Hotte"_s, J(R"({"location": "Cuisine", "warranty": "2027-01-01"})"));
    EXPECT_EQ(form->text(u"location"_s)->text(), u"Cellier"_s);
    EXPECT_EQ(form->values()["warranty"], "2027-01-01") << "a value without editor";
    form->takeIdea(title, u"Hotte"_s, J(R"({"warranty": "2030-01-01"})"));
    EXPECT_EQ(form->values()["warranty"], "2027-01-01");
}

// "lea" is the id of the person added in SetUp, and "Camille" is among the choices without being
// added there. "Mamie" matches no choice, so the form opens on free typing to keep the name
// visible; no assignee at all does not.
TEST_F(DraftTest, StoredAssigneeOutsideTheChoicesIsTypedFreely)
{
    EXPECT_TRUE(draft(u"task"_s, R"({"assignee": "Mamie"})")->display().customAssignee);
    EXPECT_FALSE(draft(u"task"_s, R"({"assignee": "lea"})")->display().customAssignee);
    EXPECT_FALSE(draft(u"task"_s, R"({"assignee": "Camille"})")->display().customAssignee);
    EXPECT_FALSE(draft(u"task"_s)->display().customAssignee);
}

// A QPointer becomes null when its object is destroyed. No event loop runs between dispose() and
// the checks, so the editors must be deleted at once and not by a deferred delete. Afterwards a
// lookup gives null, not a dangling pointer.
TEST_F(DraftTest, DisposeReleasesEveryEditor)
{
    const auto form = draft(u"intervention"_s, R"({"vehicleId": "v1"})");
    form->addOperation({ .label = u"Vidange"_s });
    const QPointer<TextEditor> title = form->text(u"title"_s);
    const QPointer<TextEditor> line = form->operationLines()[0].label.get();
    form->dispose();
    EXPECT_TRUE(title.isNull());
    EXPECT_TRUE(line.isNull());
    EXPECT_EQ(form->text(u"title"_s), nullptr);
}

} // namespace
} // namespace toravel
