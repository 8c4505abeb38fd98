#include "today_fixture.h"

#include "support/screenshots.h"

#include <QDir>
#include <QImage>

namespace toravel::today_tab::test {
namespace {

// The theme goes back to light whatever happens, for the tests that follow.
struct LightAfterwards {
    ~LightAfterwards() { applyTheme(*qApp, false); }
};

class TodayScreenshots : public TodayTest {
protected:
    void shoot(const QString &name, bool dark)
    {
        settle();
        const QString file
            = QDir(toravel::test::screenshotFolder())
                  .filePath(u"%1-%2-%3x%4.png"_s.arg(name, dark ? u"dark"_s : u"light"_s)
                                .arg(window->width())
                                .arg(window->height()));
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    template <typename Body> void inEveryLook(Body body)
    {
        const LightAfterwards restore;
        for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
            for (const bool dark : { false, true }) {
                SCOPED_TRACE(dark ? "dark" : "light");
                applyTheme(*qApp, dark);
                resize(size);
                body(dark);
            }
        }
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
