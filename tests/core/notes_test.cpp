/*
 * Checks how a note's content is read, converted, titled and merged. Checklist data goes through
 * boxesOf into Box values first, and the mode tests then use that reader to look at what
 * switchMode produced. The merge tests wrap plain data in full records and hand mergeNotes a base,
 * a local and a remote version; an empty result means that the two sides cannot be reconciled. The
 * last test drives joinedWith, which works on Entity values and falls back to the user's edited
 * version when there is nothing newer to merge or the merge is refused.
 */
#include "core/notes.h"

#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;
using toravel::test::J;

namespace {

// Wraps note data in a complete record by way of Entity, because mergeNotes also looks at what
// surrounds the data: kind, revision, deletion and sharing. Records built with the defaults differ
// only in their data, so a test can change one thing at a time.
Json noteJson(const Json &data, qint64 revision = 3, bool deleted = false)
{
    return Entity(u"n1"_s, u"note"_s, u"u1"_s, u"h1"_s, data, u"household"_s, revision, deleted, {},
        {}, u"2025-03-01T08:04:05.120Z"_s)
        .toJson();
}

// A checklist data from a compact description: "A" a box, "A+" a ticked box, "A=Label" a box
// whose label differs from its id.
Json checklist(std::initializer_list<const char *> boxes)
{
    // Starts as an array so that an empty list of boxes is written as [] and not as null.
    Json list = Json::array();
    // Taken by value: the trailing plus is cut off this copy. A written box must not be empty,
    // since back() is read at once.
    for (std::string written : boxes) {
        bool done = false;
        if (written.back() == '+') {
            done = true;
            // The plus goes before the equals sign is looked for, so "A=Pain+" gives id A, label
            // Pain and a tick, and not the label "Pain+".
            written.pop_back();
        }
        const std::size_t equals = written.find('=');
        // Without an equals sign find returns npos, and substr(0, npos) is the whole string; "A"
        // then serves as both id and label.
        const std::string id = written.substr(0, equals);
        Json box { { "id", id },
            { "label", equals == std::string::npos ? id : written.substr(equals + 1) } };
        // An open box has no "done" key at all, the same form boxesData writes. The merge cases
        // compare dumped text, so a written false would count as a difference.
        if (done)
            box["done"] = true;
        list.push_back(box);
    }
    return Json { { "mode", "list" }, { "checklist", list }, { "title", "Courses" } };
}

// Uses the trailing plus of checklist() for a tick, so that one comparison of string lists covers
// the labels, their order and their ticks. Ids are left out because conversions generate them.
QStringList labels(const std::vector<Box> &boxes)
{
    QStringList result;
    for (const Box &box : boxes)
        result.append(box.label + (box.done ? u"+"_s : QString()));
    return result;
}

} // namespace

TEST(NoteBoxes, CodecReadsLeniently)
{
    // Four entries, of which three can be read: the bare string is dropped, a numeric id or label
    // becomes text, and a missing id still gives a box.
    const Json data = J(R"({"checklist": [
        {"id": "a", "label": "Lait", "done": true},
        "not a box",
        {"id": 7, "label": 2.0, "done": "true"},
        {"label": "Sans id"}
    ]})");
    const std::vector<Box> boxes = boxesOf(data);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (Box { .done = true, .id = u"a"_s, .label = u"Lait"_s }));
    // The text "true" is not a tick, only the boolean is. The label 2.0 keeps its decimal as
    // "2.0", while the integer id 7 becomes "7".
    EXPECT_EQ(boxes[1], (Box { .done = false, .id = u"7"_s, .label = u"2.0"_s }));
    EXPECT_EQ(boxes[2].id, QString());
    // A checklist of the wrong type, a null one, and data that is not a map give no boxes instead
    // of an error.
    EXPECT_TRUE(boxesOf(J(R"({"checklist": "x"})")).empty());
    EXPECT_TRUE(boxesOf(J(R"({"checklist": null})")).empty());
    EXPECT_TRUE(boxesOf(J("[1]")).empty());
    // Counted without reading the texts, as the codec reads "done".
    EXPECT_EQ(openBoxCount(data), 2);
    EXPECT_EQ(openBoxCount(J(R"({"checklist": "x"})")), 0);
    EXPECT_EQ(openBoxCount(J("[1]")), 0);

    // Writing back normalises: numbers have become text, an open box loses its "done" key and the
    // missing id is written as "". The dump also pins the key order id, label, done.
    EXPECT_EQ(boxesData(boxesOf(data)).dump(),
        R"([{"id":"a","label":"Lait","done":true},{"id":"7","label":"2.0"},{"id":"","label":"Sans id"}])");
}

TEST(NoteModes, SameModeGivesTheDataBack)
{
    // There is no "mode" key here, so the data counts as text already. The comparison would fail
    // if the call added the key.
    const Json text = J(R"({"text": "Lait", "title": "T"})");
    EXPECT_EQ(switchMode(text, u"text"), text);
    const Json list = checklist({ "A" });
    // A list that stays a list must keep its box ids, since the merge pairs boxes by id; a
    // pointless conversion would turn them into new boxes.
    EXPECT_EQ(switchMode(list, u"list"), list);
}

TEST(NoteModes, TextToListAndBack)
{
    // Five lines become three boxes. The empty line and the line with a lone bullet leave nothing
    // behind, the check mark on Pain becomes a tick, and the indentation and bullets around the
    // others are stripped.
    const Json text { { "mode", "text" },
        { "text", "- Lait\n\n  \u2713 Pain\n* \n\u2022  \u0152ufs" }, { "color", "blue" } };
    const Json list = switchMode(text, u"list");
    EXPECT_FALSE(list.contains("text"));
    EXPECT_EQ(list["mode"], "list");
    // Keys that belong to neither mode pass through the conversion untouched.
    EXPECT_EQ(list["color"], "blue");
    const std::vector<Box> boxes = boxesOf(list);
    EXPECT_EQ(labels(boxes), (QStringList { u"Lait"_s, u"Pain+"_s, u"Œufs"_s }));
    // The text holds no ids, so they are generated here, eight characters long and different
    // within the list.
    for (const Box &box : boxes)
        EXPECT_EQ(box.id.size(), 8);
    EXPECT_NE(boxes[0].id, boxes[1].id);

    const Json back = switchMode(list, u"text");
    EXPECT_FALSE(back.contains("checklist"));
    EXPECT_EQ(back["mode"], "text");
    // One line per box, with a check mark and a space before a ticked one. The bullets and the
    // blank line of the first text do not return, so a round trip keeps the content but not the
    // layout.
    EXPECT_EQ(back["text"], "Lait\n\u2713 Pain\n\u0152ufs");
    // Every conversion to a list makes new ids.
    EXPECT_NE(boxesOf(switchMode(back, u"list"))[0].id, boxes[0].id);
}

TEST(NoteModes, LinesToBoxes)
{
    struct Row {
        const char *name;
        QString text;
        QStringList expected;
    };
    // The 180 limit counts UTF-16 units. In the surrogate case 179 letters and a two-unit
    // character make 181; a cut at 180 would leave half the pair, so the whole character goes and
    // 179 letters remain. A run of leading marks is stripped together, which is why the dash and
    // check mark before Pain both vanish, while the dash inside "Lait - demi-écrémé" stays.
    const std::vector<Row> rows {
        { "bullet marks alone", u"-\n  • ✓ *  \n\t-"_s, {} },
        { "only the leading run is stripped", u"- * Lait - demi-écrémé"_s,
            { u"Lait - demi-écrémé"_s } },
        { "tick after a dash is still bullets", u"- ✓ Pain"_s, { u"Pain"_s } },
        { "unicode spaces", u"\u00a0\u2022\u2003Beurre\u00a0"_s, { u"Beurre"_s } },
        { "long line cut to 180", QString(200, u'x'), { QString(180, u'x') } },
        { "cut keeps a surrogate pair whole", QString(179, u'x') + u"\U0001F33B"_s,
            { QString(179, u'x') } },
        { "no text", QString(), {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Json data { { "mode", "text" }, { "text", row.text.toStdString() } };
        // The expected labels carry no plus, so this also asserts that none of these lines became
        // ticked, not even the one with a check mark behind its dash.
        EXPECT_EQ(labels(boxesOf(switchMode(data, u"list"))), row.expected);
    }
    // A ticked line is one whose trimmed form begins with the check mark.
    EXPECT_EQ(labels(boxesOf(switchMode(Json { { "text", "  \u2713Pain" } }, u"list"))),
        QStringList { u"Pain+"_s });
    // No boxes give an empty list and an empty text.
    EXPECT_EQ(switchMode(Json { { "text", " \n " } }, u"list")["checklist"], Json::array());
    // Here the checklist key is missing altogether. The text is still written as an empty string,
    // so the result is a complete text note.
    EXPECT_EQ(switchMode(Json { { "mode", "list" } }, u"text")["text"], "");
}

TEST(NoteTitle, TypedOrMadeFromTheContent)
{
    // Exactly the longest made title that is shown whole. One letter more, 61, is shortened to 59
    // letters and an ellipsis, which is 60 again.
    const QString sixty(60, u'a');
    // One character stored as two UTF-16 units. After 58 letters it fills units 59 and 60, so
    // keeping 59 units would split it; the title falls back to the 58 letters and the ellipsis.
    const QString pair = u"\U0001F33B"_s;
    struct Row {
        const char *name;
        Json data;
        QString expected;
    };
    // The sources are tried in order. A typed title that is not blank wins, trimmed but at any
    // length; next comes the content chosen by the mode; last the word "Note". In list mode only
    // the first box counts and its label is used untrimmed: when that label is empty the second
    // box, Pain, is not tried. Without a "mode" key the checklist is ignored even if the text is
    // empty.
    const std::vector<Row> rows {
        { "typed title trimmed", J(R"({"title": "  Courses  ", "text": "Lait"})"), u"Courses"_s },
        { "long typed title whole", Json { { "title", std::string(100, 't') } },
            QString(100, u't') },
        { "first non-blank line", J(R"({"title": " ", "text": "\n   \n  Lait  \nPain"})"),
            u"Lait"_s },
        { "line of 60 whole", Json { { "text", sixty.toStdString() } }, sixty },
        { "line of 61 shortened", Json { { "text", (sixty + u'b').toStdString() } },
            QString(59, u'a') + u'…' },
        { "shortening keeps a pair whole",
            Json { { "text", (QString(58, u'a') + pair + QString(5, u'b')).toStdString() } },
            QString(58, u'a') + u'…' },
        { "first box as stored",
            J(R"({"mode": "list", "checklist": [{"id":"a","label":" Lait "}]})"), u" Lait "_s },
        { "first box empty", J(R"({"mode": "list", "checklist": [{"id":"a","label":""},
            {"id":"b","label":"Pain"}]})"),
            u"Note"_s },
        { "list read only in list mode",
            J(R"({"checklist": [{"id":"a","label":"Lait"}], "text": ""})"), u"Note"_s },
        { "nothing", Json::object(), u"Note"_s },
        { "not a map", J("[]"), u"Note"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(noteTitle(row.data), row.expected);
    }
}

TEST(NoteMerge, RefusesWhatItCannotMerge)
{
    const Json note = noteJson(J(R"({"title": "A"})"));
    Json deleted = noteJson(J(R"({"title": "A"})"), 3, true);
    // The variants below are copies of a good note with one thing altered, so that a refusal can
    // be put down to that alteration.
    Json task = note;
    task["kind"] = "task";
    Json dataList = note;
    dataList["data"] = Json::array();
    Json checklistText = note;
    // A checklist that is not an array has no boxes to pair up. Unlike boxesOf, which reads it as
    // empty, the merge refuses it, so the odd value is not silently replaced.
    checklistText["data"]["checklist"] = "A";

    // The arguments are base, local, remote. A null base leaves nothing to tell which side made a
    // change.
    EXPECT_FALSE(mergeNotes(Json(), note, note));
    EXPECT_FALSE(mergeNotes(note, note, deleted));
    EXPECT_FALSE(mergeNotes(note, deleted, note));
    EXPECT_FALSE(mergeNotes(task, note, note));
    EXPECT_FALSE(mergeNotes(note, note, task));
    EXPECT_FALSE(mergeNotes(note, note, dataList));
    EXPECT_FALSE(mergeNotes(note, checklistText, note));
    // The base's own deletion is not looked at.
    EXPECT_TRUE(mergeNotes(deleted, note, note));
}

// Keys of the data are merged one by one against the base. A side that still equals the base
// yields to the other, two equal changes agree, and two different changes clash and refuse the
// whole merge. Removing a key is a change too: in the mode switch case the local side drops "text"
// while the remote rewrites it, and that is the clash. The integer 1 and the real 1.0 differ, so
// 1.0 against 2 clashes instead of letting the 2 through.
TEST(NoteMerge, Cases)
{
    struct Row {
        const char *name;
        Json base;
        Json local;
        Json remote;
        std::optional<Json> expected; // the merged data; absent for a clash
    };
    // Boxes are paired by id and take the remote's order. A box added locally follows its local
    // predecessor: N after A turns remote B, A into B, A, N; without a predecessor it goes to the
    // front. A box removed on one side survives if the other side changed it, and one that the
    // remote removed but the local relabelled is put at the end. Label and tick merge separately,
    // and a box added on both sides takes the remote's label. In the last case the ticked A
    // therefore stays in a note that has become text.
    const std::vector<Row> rows {
        { "title here, text there", J(R"({"title": "Alpha", "text": "un"})"),
            J(R"({"title": "Beta", "text": "un"})"), J(R"({"title": "Alpha", "text": "deux"})"),
            J(R"({"title": "Beta", "text": "deux"})") },
        { "same colour on both sides", J(R"({"title": "A"})"),
            J(R"({"title": "A", "color": "pink"})"), J(R"({"color": "pink", "title": "A"})"),
            J(R"({"title": "A", "color": "pink"})") },
        { "text against text", J(R"({"title": "A", "text": "un"})"),
            J(R"({"title": "A", "text": "deux"})"), J(R"({"title": "A", "text": "trois"})"),
            std::nullopt },
        { "title against title", J(R"({"title": "A"})"), J(R"({"title": "B"})"),
            J(R"({"title": "C"})"), std::nullopt },
        { "mode switch against text edit", J(R"({"mode": "text", "text": "un", "title": "A"})"),
            J(R"({"mode": "list", "checklist": [{"id":"x","label":"un"}], "title": "A"})"),
            J(R"({"mode": "text", "text": "deux", "title": "A"})"), std::nullopt },
        { "key removed on one side", J(R"({"title": "A", "pinned": true, "text": "x"})"),
            J(R"({"title": "A", "text": "x"})"),
            J(R"({"title": "A", "pinned": true, "text": "y"})"),
            J(R"({"title": "A", "text": "y"})") },
        { "keys in base, local, remote order", J(R"({"b": 1})"), J(R"({"b": 1, "l": 2})"),
            J(R"({"r": 3, "b": 1})"), J(R"({"b": 1, "l": 2, "r": 3})") },
        { "integer and real differ", J(R"({"n": 1})"), J(R"({"n": 1.0})"), J(R"({"n": 2})"),
            std::nullopt },
        { "local adds after its predecessor", checklist({ "A", "B" }), checklist({ "A", "N", "B" }),
            checklist({ "B", "A" }), checklist({ "B", "A", "N" }) },
        { "local adds at the front", checklist({ "A", "B" }), checklist({ "N", "A", "B" }),
            checklist({ "B", "A" }), checklist({ "N", "B", "A" }) },
        { "both add the same box", checklist({ "A" }), checklist({ "A", "N=local" }),
            checklist({ "A", "N=remote" }), checklist({ "A", "N=remote" }) },
        { "removed here, ticked there", checklist({ "A", "X", "B" }), checklist({ "A", "B" }),
            checklist({ "X+", "A", "B" }), checklist({ "X+", "A", "B" }) },
        { "removed there, relabelled here", checklist({ "A", "Y", "B" }),
            checklist({ "Y=Yaourts", "A", "B" }), checklist({ "A", "B" }),
            checklist({ "A", "B", "Y=Yaourts" }) },
        { "removed there, untouched here", checklist({ "A", "Z", "B" }),
            checklist({ "A", "Z", "B" }), checklist({ "A", "B" }), checklist({ "A", "B" }) },
        { "labels changed differently", checklist({ "A" }), checklist({ "A=Lait" }),
            checklist({ "A=Pain" }), std::nullopt },
        { "tick here, relabel there", checklist({ "A" }), checklist({ "A+" }),
            checklist({ "A=Pain" }), checklist({ "A=Pain+" }) },
        { "local untick wins over remote", checklist({ "A+" }), checklist({ "A" }),
            checklist({ "A+" }), checklist({ "A" }) },
        { "remote tick kept", checklist({ "A" }), checklist({ "A" }), checklist({ "A+" }),
            checklist({ "A+" }) },
        { "list turned into text here, ticked there", checklist({ "A", "B" }),
            J(R"({"mode": "text", "text": "A\nB", "title": "Courses"})"), checklist({ "A+", "B" }),
            J(R"({"mode": "text", "checklist": [{"id":"A","label":"A","done":true}],
                "title": "Courses", "text": "A\nB"})") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Json base = noteJson(row.base, 3);
        const Json local = noteJson(row.local, 3);
        Json remote = noteJson(row.remote, 4);
        // Only the remote gets the later time and the higher revision, so finding both in the
        // result shows that the merged record builds on the remote and can be saved over it.
        remote["updatedAt"] = "2025-03-02T00:00:00.000Z";
        const std::optional<Json> merged = mergeNotes(base, local, remote);
        // Stops the test on a mismatch, so past the check below both optionals hold a value.
        ASSERT_EQ(merged.has_value(), row.expected.has_value());
        if (!merged)
            continue;
        // Checklists are compared on their own: the merge places them last.
        Json expected = *row.expected;
        Json list;
        if (expected.contains("checklist")) {
            // Copied before the erase. Erasing and adding the key again moves it to the end of the
            // insertion-ordered map, where the merge puts it, while the order of the other keys
            // stays under test.
            list = expected["checklist"];
            expected.erase("checklist");
            expected["checklist"] = list;
        }
        // Comparing dumps covers key order and the difference between 1 and 1.0 as well as the
        // values.
        EXPECT_EQ((*merged)["data"].dump(), expected.dump());
        EXPECT_EQ((*merged)["revision"], 4);
        EXPECT_EQ((*merged)["updatedAt"], "2025-03-02T00:00:00.000Z");
    }
}

TEST(NoteMerge, SharingIsMergedToo)
{
    // Visibility and readers lie outside "data" but follow the same three-way rule: the local side
    // changes only the sharing, the remote only the title, and the result has both.
    const Json base = noteJson(J(R"({"title": "A"})"));
    Json local = base;
    local["visibility"] = "selected";
    local["readers"] = Json::array({ "u2" });
    Json remote = base;
    remote["data"]["title"] = "B";
    const std::optional<Json> merged = mergeNotes(base, local, remote);
    ASSERT_TRUE(merged);
    EXPECT_EQ((*merged)["visibility"], "selected");
    EXPECT_EQ((*merged)["readers"], Json::array({ "u2" }));
    EXPECT_EQ((*merged)["data"]["title"], "B");

    // Both sides have now changed the readers, to u2 and to u3. A clash in the sharing refuses the
    // whole merge, even though the title alone could still be merged.
    remote["readers"] = Json::array({ "u3" });
    EXPECT_FALSE(mergeNotes(base, local, remote));
}

TEST(NoteMerge, JoinedWithMergesOnlyOverANewerVersion)
{
    const auto note = [](const char *data, qint64 revision) {
        return Entity(
            u"n1"_s, u"note"_s, u"u1"_s, u"h1"_s, Json::parse(data), u"household"_s, revision);
    };
    // The version the user started from and the version the user typed share revision 3; the third
    // argument is what is stored now, or null when there is nothing stored.
    const Entity base = note(R"({"title": "A", "text": "un"})", 3);
    const Entity edited = note(R"({"title": "A", "text": "deux"})", 3);

    // Same revision: what the user edited, even when the stored data differs.
    const Entity sameRevision = note(R"({"title": "Z", "text": "un"})", 3);
    // The title Z is ignored here: the revision decides whether a merge is tried, not a difference
    // in the data.
    EXPECT_EQ(joinedWith(base, edited, &sameRevision).toJson(), edited.toJson());
    EXPECT_EQ(joinedWith(base, edited, nullptr).toJson(), edited.toJson());

    // A newer server version changed the title: both edits are kept.
    const Entity newer = note(R"({"title": "B", "text": "un"})", 4);
    const Entity joined = joinedWith(base, edited, &newer);
    EXPECT_EQ(joined.data(), J(R"({"title": "B", "text": "deux"})"));
    // The result carries the newer revision along with the user's text, since it now builds on
    // version 4.
    EXPECT_EQ(joined.revision(), 4);

    // A clash or a deleted note: the user's version is saved unchanged.
    const Entity clash = note(R"({"title": "A", "text": "trois"})", 4);
    EXPECT_EQ(joinedWith(base, edited, &clash).toJson(), edited.toJson());
    // A copy of the version that merged a moment ago, so the deletion alone makes the difference.
    const Entity gone = newer.copy({ .deleted = true });
    EXPECT_EQ(joinedWith(base, edited, &gone).toJson(), edited.toJson());
}
