/*
 * Drives a panel draft directly, without its widgets, and reads the result back mostly from
 * build(). The tests add, move or remove modules and rows of a new draft on home1, then look at
 * the records: the panel first, the modules after it, deletions last. Numbers, positions, row
 * labels and protectors follow from where things stand in the rows, so a test sets places and
 * reads these back. Row ids are copied before a move, since a row index can name another row
 * afterwards.
 */
#include "ui/house/setup/panel_draft.h"

#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace setup;
using test::J;
using test::RecordFixture;

using toravel::test::draftsDay;

// Key order aside: the forms decide it, not the panel.
nlohmann::json unordered(const Json &value)
{
    // The dumped text is parsed into the plain json type, whose objects keep their keys sorted, so
    // two values that differ only in key order compare equal. Both sides of a comparison have to
    // pass through here.
    return nlohmann::json::parse(value.dump());
}

class PanelDraftTest : public ::testing::Test {
protected:
    PanelDraftTest()
        : draft(fx, u"home1"_s, draftsDay)
    {
    }

    // Looks the row up again at each call, so after a move or a removal the same index can give
    // another row. An index out of range, a negative one included, throws from at().
    PanelRowDraft &row(qsizetype index) { return *draft.rows().at(std::size_t(index)); }

    // The circuits of a build by id.
    QHash<QString, EntityPtr> circuits()
    {
        // The draft is built anew at each call, so the map is a snapshot: a test calls this after
        // the change it wants to see.
        QHash<QString, EntityPtr> byId;
        for (const Entity &record : draft.build()) {
            if (record.kind() == u"circuit")
                byId.insert(record.id(), Entity::share(record));
        }
        return byId;
    }

    RecordFixture fx;
    PanelDraft draft;
};

TEST_F(PanelDraftTest, ANewDraftHasThreeEmptyRowsUnderANewPanel)
{
    EXPECT_EQ(draft.panelId().size(), 36);
    ASSERT_EQ(draft.rows().size(), 3u);
    for (const auto &each : draft.rows())
        EXPECT_EQ(each->id.size(), 8);
    EXPECT_NE(row(0).id, row(1).id);
    EXPECT_TRUE(draft.empty());
    EXPECT_EQ(draft.title().text(), u"Tableau principal"_s);

    const QList<Entity> records = draft.build();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].id(), draft.panelId());
    EXPECT_EQ(records[0].data(),
        J((R"({"title": "Tableau principal", "homeId": "home1", "autoNumber": true, "rows": [)"
           R"({"id": ")"
            + row(0).id.toStdString() + R"(", "label": "Rangée 1"}, {"id": ")"
            + row(1).id.toStdString() + R"(", "label": "Rangée 2"}, {"id": ")"
            + row(2).id.toStdString() + R"(", "label": "Rangée 3"}]})")
                .c_str()))
        << "a blank location is not written";
    EXPECT_EQ(records[0].visibility(), u"household"_s);
}

TEST_F(PanelDraftTest, TheFirstResidualCurrentSwitchIsWrittenWithItsDefaults)
{
    const ItemDraft &rcd = draft.addModule(row(0), u"rcd"_s);
    const ItemDraft &surge = draft.addModule(row(0), u"surge"_s);
    EXPECT_FALSE(draft.empty());
    const QHash<QString, EntityPtr> written = circuits();
    EXPECT_EQ(unordered(written.value(rcd.id())->data()),
        unordered(J((R"({"device": "rcd", "number": "ID1", "rating": "40", "sensitivity": "30",
               "title": "Différentiel 40 A 30 mA", "modules": 2, "status": "ok",
               "homeId": "home1", "panelId": ")"
            + draft.panelId().toStdString() + R"(", "rowId": ")" + row(0).id.toStdString()
            + R"(", "position": 0})")
                        .c_str())));
    const Json surgeData = written.value(surge.id())->data();
    EXPECT_EQ(surgeData["modules"], 2);
    // Positions count modules, not widths: the switch before it is two wide, yet the surge module
    // is at 1, not 2.
    EXPECT_EQ(surgeData["position"], 1);
    // Both keys are absent rather than empty, though the switch stands to its left in the same
    // row.
    EXPECT_FALSE(surgeData.contains("number"));
    EXPECT_FALSE(surgeData.contains("protectedBy"));
}

TEST_F(PanelDraftTest, EachDeviceStartsWithItsUsualWidth)
{
    const struct {
        QString device;
        int width;
    } cases[] = { { u"breaker"_s, 1 }, { u"rcd"_s, 2 }, { u"rcbo"_s, 1 }, { u"main"_s, 2 },
        { u"contactor"_s, 1 }, { u"relay"_s, 1 }, { u"surge"_s, 2 }, { u"socket"_s, 2 },
        { u"other"_s, 1 } };
    for (const auto &each : cases) {
        const ItemDraft &module = draft.addModule(row(0), each.device);
        EXPECT_EQ(module.form().values()["modules"], std::to_string(each.width))
            << each.device.toStdString();
    }
}

// The first row reads Q1, ID1, Q2, relay, Q3 (the rcbo), main, and the second Q4, KM1. Each series
// counts on its own, and the rcbo takes its number from the breakers' series. Counting runs on
// from one row to the next, while protection starts over with each row.
TEST_F(PanelDraftTest, MarksAndProtectorsFollowThePlaces)
{
    const ItemDraft &q1 = draft.addModule(row(0), u"breaker"_s);
    const ItemDraft &id1 = draft.addModule(row(0), u"rcd"_s);
    const ItemDraft &q2 = draft.addModule(row(0), u"breaker"_s);
    const ItemDraft &relay = draft.addModule(row(0), u"relay"_s);
    const ItemDraft &rcbo = draft.addModule(row(0), u"rcbo"_s);
    const ItemDraft &main = draft.addModule(row(0), u"main"_s);
    const ItemDraft &q4 = draft.addModule(row(1), u"breaker"_s);
    const ItemDraft &km = draft.addModule(row(1), u"contactor"_s);

    const QHash<QString, EntityPtr> written = circuits();
    const auto number
        = [&](const ItemDraft &module) { return written.value(module.id())->text("number"); };
    const auto protector
        = [&](const ItemDraft &module) { return written.value(module.id())->text("protectedBy"); };
    EXPECT_EQ(number(q1), u"Q1"_s);
    EXPECT_EQ(number(id1), u"ID1"_s);
    EXPECT_EQ(number(q2), u"Q2"_s);
    EXPECT_EQ(number(rcbo), u"Q3"_s);
    EXPECT_EQ(number(q4), u"Q4"_s);
    EXPECT_EQ(number(km), u"KM1"_s);
    EXPECT_EQ(number(relay), u""_s);
    EXPECT_EQ(number(main), u""_s);

    EXPECT_EQ(protector(q1), u""_s) << "nothing to its left";
    EXPECT_EQ(protector(q2), id1.id());
    EXPECT_EQ(protector(relay), id1.id());
    EXPECT_EQ(protector(rcbo), u""_s) << "protects itself";
    EXPECT_EQ(protector(main), u""_s);
    EXPECT_EQ(protector(q4), u""_s) << "a switch protects its own row only";
    EXPECT_EQ(protector(km), u""_s);

    // The preview of one module has to agree with build(), though its number and protector depend
    // on the modules around it.
    const Entity preview = draft.preview(q2);
    EXPECT_EQ(preview.id(), q2.id());
    EXPECT_EQ(preview.text("number"), u"Q2"_s);
    EXPECT_EQ(preview.text("protectedBy"), id1.id());
    EXPECT_EQ(preview.text("title"), u"Disjoncteur"_s);
    EXPECT_EQ(preview.householdId(), u"h1"_s);
}

TEST_F(PanelDraftTest, APreviewDrawsAHalfTypedModuleFromItsValues)
{
    ItemDraft &module = draft.addModule(row(0), u"breaker"_s);
    FormDraft &form = module.form();
    // A null value clears the required device, which leaves a form that data() refuses but
    // preview() must still draw, with a title and a mark to fall back on.
    form.choose(*form.field(u"device"_s), Json());
    EXPECT_ANY_THROW(module.data()) << "the device is required";
    const Entity preview = draft.preview(module);
    EXPECT_EQ(preview.text("number"), u"Q1"_s) << "no device counts as a breaker";
    EXPECT_EQ(preview.text("title"), u"Module"_s);
    EXPECT_EQ(preview.text("modules"), u"1"_s);
}

TEST_F(PanelDraftTest, MovingAModuleRightSwapsPlacesAndMarks)
{
    const ItemDraft &left = draft.addModule(row(0), u"breaker"_s);
    const ItemDraft &right = draft.addModule(row(0), u"breaker"_s);
    // The index is the place the module has after the move: in [left, right], moving left to 1
    // gives [right, left]. The marks stay with the places, the ids with the modules.
    draft.move(left, row(0), 1);
    const QHash<QString, EntityPtr> written = circuits();
    EXPECT_EQ(written.value(right.id())->data()["position"], 0);
    EXPECT_EQ(written.value(right.id())->text("number"), u"Q1"_s);
    EXPECT_EQ(written.value(left.id())->data()["position"], 1);
    EXPECT_EQ(written.value(left.id())->text("number"), u"Q2"_s);
}

TEST_F(PanelDraftTest, AModuleMovedPastTheEndOfAnotherRowGoesLast)
{
    const ItemDraft &moved = draft.addModule(row(0), u"breaker"_s);
    draft.addModule(row(1), u"breaker"_s);
    const QString id = moved.id();
    draft.move(moved, row(1), 40);
    // Index 40 is cut down to the end, place 1 after the breaker already there. The reference is
    // still used here, so a module has to keep its address when it changes row.
    EXPECT_EQ(draft.rowOf(moved), &row(1));
    EXPECT_EQ(row(1).modules.indexOf(moved), 1);
    EXPECT_TRUE(row(0).modules.items().empty());
    const EntityPtr written = circuits().value(id);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text("rowId"), row(1).id);
    EXPECT_EQ(written->data()["position"], 1);
    // An id listed as removed would make build() write a deletion for a module that is still in
    // the draft.
    EXPECT_TRUE(row(0).modules.removedIds().isEmpty()) << "a move is no removal";
    EXPECT_TRUE(draft.removedIds().isEmpty());

    const ItemDraft &inserted = draft.addModule(row(1), u"rcd"_s, -3);
    EXPECT_EQ(row(1).modules.indexOf(inserted), 0) << "an index before the start is the start";
}

TEST_F(PanelDraftTest, RemovingARowTakesItsModulesAndClosesUpTheLabels)
{
    const ItemDraft &kept = draft.addModule(row(2), u"breaker"_s);
    draft.addModule(row(1), u"breaker"_s);
    const QString thirdRow = row(2).id;
    test::await(fx.saveAll(draft.build()));

    const QString goneId = row(1).modules.items().front()->id();
    draft.removeRow(row(1));
    ASSERT_EQ(draft.rows().size(), 2u);
    EXPECT_EQ(draft.removedIds(), QStringList { goneId });
    const QList<Entity> records = draft.build();
    // The third row keeps its id but is now second, so its label becomes "Rangée 2".
    EXPECT_EQ(records[0].data()["rows"][1],
        J((R"({"id": ")" + thirdRow.toStdString() + R"(", "label": "Rangée 2"})").c_str()));
    EXPECT_EQ(records.size(), 3) << "the panel, the module left, the deletion";
    EXPECT_EQ(records[1].id(), kept.id());
    EXPECT_EQ(records[2].id(), goneId);
    EXPECT_TRUE(records[2].deleted());
}

TEST_F(PanelDraftTest, AModuleRemovedAloneIsDeletedEvenAfterItsRowGoes)
{
    const ItemDraft &module = draft.addModule(row(0), u"breaker"_s);
    const QString id = module.id();
    test::await(fx.saveAll(draft.build()));
    draft.removeModule(module);
    // The row itself holds the id of what was removed from it, so removing the row has to hand
    // that id on, or the saved record would stay.
    EXPECT_EQ(row(0).modules.removedIds(), QStringList { id });
    draft.removeRow(row(0));
    const QList<Entity> records = draft.build();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].id(), id);
    EXPECT_TRUE(records[1].deleted());
}

TEST_F(PanelDraftTest, RowsMoveWithinTheirBoundsAndAreNamedByPlace)
{
    const QString top = row(0).id;
    const QString bottom = row(2).id;
    // moveRow() takes a step, -1 up or 1 down, unlike move(), which takes a target index. A step
    // past either end leaves the rows as they are.
    draft.moveRow(row(0), -1);
    EXPECT_EQ(row(0).id, top) << "the top row moved up stays";
    draft.moveRow(row(2), 1);
    EXPECT_EQ(row(2).id, bottom);
    draft.moveRow(row(0), 1);
    EXPECT_EQ(row(1).id, top);
    const Json rows = draft.build()[0].data()["rows"];
    EXPECT_EQ(rows[1]["id"], top.toStdString());
    EXPECT_EQ(rows[0]["label"], "Rangée 1");
    EXPECT_EQ(rows[1]["label"], "Rangée 2");
}

TEST_F(PanelDraftTest, TheTitleAndPlaceAreTrimmedAndABlankTitleIsNamedForThePanel)
{
    draft.title().setText(u"   "_s);
    draft.location().setText(u" Garage "_s);
    // The built values are trimmed. A title of blanks becomes "Tableau électrique", not the
    // "Tableau principal" a new draft starts with.
    const Json data = draft.build()[0].data();
    EXPECT_EQ(data["title"], "Tableau électrique");
    EXPECT_EQ(data["location"], "Garage");
}

} // namespace
} // namespace toravel
