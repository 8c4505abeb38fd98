/*
 * Takes pictures of the today and spaces tabs, light and dark, in two window sizes. Each test
 * brings its screen up inside the callback, then calls shoot with a name and the dark flag.
 */
#include "today_fixture.h"

namespace toravel::today_tab::test {
namespace {

class TodayScreenshots : public TodayTest {
protected:
    // A window of a desktop and one of a tablet standing up.
    template <typename Body> void inEveryLook(Body body)
    {
        // The qualified name is needed: this template hides the inherited one, which takes the
        // sizes.
        TodayTest::inEveryLook(body, { QSize(1280, 800), QSize(600, 900) });
    }
};

TEST_F(TodayScreenshots, TheTodayTab)
{
    inEveryLook([&](bool dark) {
        workspace->select(0);
        shoot(u"today"_s, dark);
    });
}

TEST_F(TodayScreenshots, TheSpacesTab)
{
    inEveryLook([&](bool dark) {
        workspace->select(2);
        shoot(u"spaces"_s, dark);
    });
}

TEST_F(TodayScreenshots, TheWelcomeOfAHouseholdWithoutHome)
{
    NewEntity options;
    // A household with a title and nothing else has no home, which brings up the welcome.
    Entity household
        = Entity::create(u"household"_s, controller->userId(), { { "title", "Chalet" } }, options);
    const QString id = household.id();
    await(controller->save(std::move(household)));
    controller->selectHousehold(id);
    ASSERT_TRUE(waitUntil([&] { return today() != nullptr; }));
    inEveryLook([&](bool dark) {
        workspace->select(0);
        shoot(u"today-welcome"_s, dark);
    });
}

} // namespace
} // namespace toravel::today_tab::test
