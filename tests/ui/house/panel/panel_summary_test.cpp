/*
 * Checks the functions that list a panel's modules, sum them up in a sentence and choose the panel
 * to show, on records held in a fixture and without a page. Modules are added as JSON, listed with
 * the label of their row, and such lists are what the counts work on.
 */
#include "ui/house/panel/panel_summary.h"

#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel {
namespace {

using namespace panel_summary;
using test::J;
using test::RecordFixture;

// Two panels share home1 and a third stands in home2, so each test can tell what is kept to a
// panel, to a home or to neither.
class PanelSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "Garage" is added before "Atelier", against the order of their titles: choosing the
        // first panel by title would give the wrong one.
        first = fx.add(u"panel"_s, u"p1"_s,
            J(R"({"homeId": "home1", "title": "Garage", "rows": [{"id": "r1", "label": "Haut"}]})"));
        second = fx.add(u"panel"_s, u"p2"_s,
            J(R"({"homeId": "home1", "title": "Atelier", "rows": [{"id": "r2", "label": "Bas"}]})"));
        fx.add(u"panel"_s, u"p3"_s, J(R"({"homeId": "home2", "rows": []})"));
    }

    void module(const QString &id, const char *data) { fx.add(u"circuit"_s, id, J(data)); }

    RecordFixture fx;
    EntityPtr first;
    EntityPtr second;
};

TEST_F(PanelSummaryTest, ThePanelListsItsRowsThenEveryModuleOfTheHomeInNoRow)
{
    // Added before "a" but with the higher position, so the order of adding cannot pass for the
    // order in the row.
    module(u"b"_s, R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 1})");
    module(u"a"_s, R"({"homeId": "home1", "panelId": "p1", "rowId": "r1", "position": 0})");
    module(u"c"_s, R"({"homeId": "home1", "panelId": "p2", "rowId": "r2", "position": 0})");
    // A row removed, and a module of another panel of the home whose row is unknown.
    module(u"d"_s, R"({"homeId": "home1", "panelId": "p1", "rowId": "gone", "position": 0})");
    module(u"e"_s, R"({"homeId": "home1", "panelId": "p2", "rowId": "gone", "position": 0})");
    module(u"f"_s, R"({"homeId": "home2", "panelId": "p3", "rowId": "x", "position": 0})");
    // Rows come first, by position: a, b. Then d and e, whose row is in no panel, though e names
    // the other panel. Left out are c, placed in a row of p2, and f, of another home.
    const QList<Listed> listed = modulesOf(fx, u"home1"_s, *first);
    QStringList seen;
    for (const Listed &each : listed)
        seen.append(each.module->id() + u':' + each.rowLabel);
    EXPECT_EQ(seen, QStringList({ u"a:Haut"_s, u"b:Haut"_s, u"d:À placer"_s, u"e:À placer"_s }));
    EXPECT_EQ(modulesOf(fx, u"home1"_s, *second).size(), 3) << "the unplaced count on both";
}

TEST_F(PanelSummaryTest, TheSummaryKeepsItsWordsWhateverTheCount)
{
    // All the modules share one id and have no row label, as the counts look at neither.
    const auto listed = [](std::initializer_list<const char *> data) {
        QList<Listed> all;
        for (const char *each : data) {
            all.append({ std::make_shared<const Entity>(Entity(
                             u"m"_s, u"circuit"_s, u"u1"_s, u"h1"_s, J(each), u"household"_s)),
                {} });
        }
        return all;
    };
    EXPECT_EQ(summary({}), u"0 modules · 0 différentiels"_s);
    EXPECT_EQ(summary(listed({ R"({"device": "breaker", "spare": true})" })),
        u"1 modules · 0 différentiels · 1 libre"_s);
    // The "rcd" counts as a différentiel and the "rcbo" does not. Both spare modules are free, the
    // one to check included. The part on free modules is absent at zero, and only its word takes a
    // plural.
    EXPECT_EQ(summary(listed({ R"({"device": "rcd"})", R"({"device": "rcbo"})",
                  R"({"spare": true})", R"({"spare": true, "status": "check"})" })),
        u"4 modules · 1 différentiels · 2 libres"_s);
    EXPECT_EQ(toCheck(listed({ R"({"status": "check"})", R"({"status": "ok"})" })), 1);
}

TEST_F(PanelSummaryTest, TheChosenPanelElseTheFirstOfTheHome)
{
    EXPECT_EQ(shownPanel(fx, u"home1"_s, u"p2"_s), second);
    EXPECT_EQ(shownPanel(fx, u"home1"_s, std::nullopt), first);
    // An id from another home is treated like no choice at all; null comes back only when the home
    // has no panel.
    EXPECT_EQ(shownPanel(fx, u"home1"_s, u"p3"_s), first) << "a panel of another home";
    EXPECT_EQ(shownPanel(fx, u"home9"_s, std::nullopt), nullptr);
}

TEST_F(PanelSummaryTest, ZoomStepsAndNewRows)
{
    // No step gives the smallest zoom, and a step past the last, such as 7, is held at 1.25.
    EXPECT_DOUBLE_EQ(zoomOf(std::nullopt), 0.8);
    EXPECT_DOUBLE_EQ(zoomOf(1), 1.0);
    EXPECT_DOUBLE_EQ(zoomOf(2), 1.25);
    EXPECT_DOUBLE_EQ(zoomOf(7), 1.25);
    // The argument is the number of rows already there, so 3 gives "Rangée 4".
    const Json row = newRow(3);
    EXPECT_EQ(row.value("label", ""), "Rangée 4");
    EXPECT_EQ(row.value("id", "").size(), 8u);
    // Same argument, different ids: the id does not derive from the row's number.
    EXPECT_NE(newRow(0).value("id", ""), newRow(0).value("id", ""));
    // Written back with only their id and label.
    fx.add(u"panel"_s, u"p4"_s,
        J(R"({"homeId": "home1", "rows": [{"id": "r9", "label": "A", "colour": "red"}]})"));
    EXPECT_EQ(rowsJson(fx, *fx.find(u"p4"_s)), QList<Json>({ J(R"({"id": "r9", "label": "A"})") }));
    EXPECT_EQ(meterLabel(Entity(u"m"_s, u"meter"_s, u"u1"_s, u"h1"_s,
                  J(R"({"title": "Compteur", "reference": "123"})"), u"household"_s)),
        u"Compteur · 123"_s);
}

} // namespace
} // namespace toravel
