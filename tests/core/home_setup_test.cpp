/*
 * Checks how the setup steps of a home are read, combined with what the household holds, and
 * marked. setupOf reads the home record alone, setupStatus lets existing records override it, and
 * markStep saves one step while keeping the rest of the data.
 */
#include "core/home_setup.h"

#include "core/errors.h"
#include "support/async.h"
#include "support/record_fixture.h"
#include "support/record_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace toravel::setup {
namespace {

using test::J;

class HomeSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.add(u"home"_s, u"home1"_s, J(R"({"title": "Maison", "type": "Maison"})"));
    }

    test::RecordFixture fx;
};

TEST_F(HomeSetupTest, StepStatusesReadTheHomeAndTheHousehold)
{
    EXPECT_TRUE(setupOf(nullptr).isEmpty());
    EXPECT_TRUE(setupOf(fx.find(u"home1"_s).get()).isEmpty());
    // A setup that is a list and not an object counts as no setup at all.
    const EntityPtr odd = fx.add(u"home"_s, u"odd"_s, J(R"({"setup": ["panel"]})"));
    EXPECT_TRUE(setupOf(odd.get()).isEmpty());

    // A status that is not text is kept in text form, so 3 becomes "3".
    const EntityPtr home = fx.add(u"home"_s, u"home2"_s,
        J(R"({"setup": {"panel": "done", "vehicles": "skipped", "garden": 3}})"));
    EXPECT_EQ(setupOf(home.get()),
        (StepStatuses {
            { u"panel"_s, u"done"_s }, { u"vehicles"_s, u"skipped"_s }, { u"garden"_s, u"3"_s } }));
    // The stored "skipped" holds only while the household has no vehicle; once v1 is added, "done"
    // wins.
    EXPECT_EQ(setupStatus(fx, home.get()).value(u"vehicles"_s), u"skipped"_s);
    fx.add(u"vehicle"_s, u"v1"_s, J(R"({"title": "Clio"})"));
    const StepStatuses statuses = setupStatus(fx, home.get());
    EXPECT_EQ(statuses.value(u"vehicles"_s), u"done"_s) << "the household has a vehicle";
    EXPECT_FALSE(statuses.contains(u"pets"_s));
}

TEST_F(HomeSetupTest, MarkStepKeepsTheOtherStepsAndTheHomesData)
{
    fx.add(u"home"_s, u"home2"_s, J(R"({"title": "Chalet", "setup": {"panel": "done"}})"));
    test::await(markStep(fx, u"home2"_s, u"garden"_s, u"skipped"_s));
    EXPECT_EQ(fx.find(u"home2"_s)->data(),
        J(R"({"title": "Chalet", "setup": {"panel": "done", "garden": "skipped"}})"));

    test::await(markStep(fx, u"nowhere"_s, u"garden"_s, u"done"_s));
    // The one save counted here is the garden step above; records put in with add do not count.
    EXPECT_EQ(fx.saved().size(), 1) << "a home that is gone: nothing to write";

    fx.setEditable([](const Entity &) { return false; });
    EXPECT_THROW(test::await(markStep(fx, u"home2"_s, u"pets"_s, u"done"_s)), StateError);
}

} // namespace
} // namespace toravel::setup
