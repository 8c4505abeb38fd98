#include "single_instance.h"

#include "support/async.h"
#include "support/temp_dir.h"

#include <QSignalSpy>

namespace toravel {
namespace {

class SingleInstanceTest : public test::TempDirTest { };

TEST_F(SingleInstanceTest, ASecondLaunchRaisesTheFirstAndLeaves)
{
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    SingleInstance second(path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(test::waitUntil([&] { return raised.count() == 1; }));
}

TEST_F(SingleInstanceTest, ALockLeftByADeadInstanceIsTakenOver)
{
    {
        // A lock file whose owner no longer runs (pid 0 never names a live process of ours).
        QFile stale(filePath(QStringLiteral(TORAVEL_APP_ID ".lock")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("999999\nToravel\nnowhere\n");
    }
    SingleInstance instance(path());
    EXPECT_TRUE(instance.claim());
}

} // namespace
} // namespace toravel
