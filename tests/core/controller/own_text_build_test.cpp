#include "core/controller/own_text_build.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

// Records of several kinds naming each other, with accents to fold.
std::vector<EntityPtr> ownBuildRecords(int count)
{
    const char *kinds[] = { "equipment", "note", "circuit", "task", "plumbing" };
    std::vector<EntityPtr> records;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        Json data { { "title", "Élément n°" + number }, { "homeId", "home" + number },
            { "notes", "Révisé à Noël " + number } };
        if (i % 3 == 0)
            data["circuitId"] = "c" + std::to_string(i / 3);
        if (i % 5 == 0)
            data["supplies"] = Json::array({ "p" + number + "/o1" });
        records.push_back(Entity::share(Entity(u"r%1"_s.arg(i), QString::fromUtf8(kinds[i % 5]),
            u"u1"_s, u"h1"_s, std::move(data), u"household"_s)));
    }
    return records;
}

// However many workers take part, the thread that finishes the build gets every text, each the
// text built on its own.
class OwnTextBuildWorkers : public testing::TestWithParam<int> { };

TEST_P(OwnTextBuildWorkers, EveryTextIsTheOneBuiltAlone)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const std::vector<EntityPtr> records = ownBuildRecords(1000);
    auto build = std::make_shared<OwnTextBuild>(records);
    const QFuture<void> finished = build->finished();
    OwnTextBuild::start(build, pool, GetParam());
    build->finish();

    ASSERT_TRUE(build->done());
    ASSERT_EQ(build->texts().size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const OwnSearchTextPtr alone = ownSearchText(*records[i]);
        const OwnSearchText &built = *build->texts()[i];
        EXPECT_EQ(built.text.toString(), alone->text.toString());
        EXPECT_EQ(built.titleLength, alone->titleLength);
        EXPECT_EQ(built.linkHashes, alone->linkHashes);
        EXPECT_EQ(built.circuitHash, alone->circuitHash);
    }
    pool.waitForDone();
    EXPECT_TRUE(finished.isFinished());
    EXPECT_FALSE(finished.isCanceled());
}

INSTANTIATE_TEST_SUITE_P(Workers, OwnTextBuildWorkers, testing::Values(0, 1, 4),
    [](const testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "Workers"; });

// A build dropped before its end lets its workers go and tells its watchers it was cancelled.
TEST(OwnTextBuild, AStoppedBuildEndsCancelled)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // The workers start only once the build is stopped and dropped.
    QSemaphore busy;
    pool.start([&busy] { busy.acquire(); });
    auto build = std::make_shared<OwnTextBuild>(ownBuildRecords(100));
    const QFuture<void> finished = build->finished();
    OwnTextBuild::start(build, pool, 4);
    build->stop();
    build.reset();
    EXPECT_FALSE(finished.isFinished());
    busy.release();
    pool.waitForDone();
    EXPECT_TRUE(finished.isFinished());
    EXPECT_TRUE(finished.isCanceled());
}

TEST(OwnTextBuild, NoRecordsIsDoneAtOnce)
{
    OwnTextBuild build({});
    EXPECT_TRUE(build.done());
    EXPECT_TRUE(build.finished().isFinished());
    build.finish();
}

} // namespace
