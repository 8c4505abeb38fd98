// The files this device keeps for itself, written on a full disk: each writer says it failed,
// and the file it was replacing stays as it was.

#include "core/device_account.h"
#include "core/errors.h"
#include "data/account_directory.h"
#include "data/answer_queue.h"
#include "data/settings_file.h"
#include "support/full_disk.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::FullDisk;

NotificationAnswer answerOf(const char *key)
{
    return NotificationAnswer { QString::fromUtf8(key), Answer::done,
        QDateTime(QDate(2025, 3, 1), QTime(9, 0)), u"u1"_s };
}

const QString identity = DeviceAccount::identityOf(u"https://exemple.fr"_s, u"u1"_s);

struct DeviceFile {
    const char *name;
    // Writes version 1 or 2 of the file into the directory; yields the file's path.
    std::function<QString(const QString &directory, int version)> write;
};

void PrintTo(const DeviceFile &file, std::ostream *out)
{
    *out << file.name;
}

class DeviceFileOnAFullDisk : public ::testing::TestWithParam<DeviceFile> { };

TEST_P(DeviceFileOnAFullDisk, FailsAndKeepsTheOldFile)
{
    FullDisk disk;
    const QString file = GetParam().write(disk.path(), 1);
    const QByteArray before = FullDisk::contentOf(file);
    ASSERT_FALSE(before.isEmpty());
    disk.fill();
    EXPECT_THROW(GetParam().write(disk.path(), 2), StateError);
    EXPECT_EQ(FullDisk::contentOf(file), before);
}

INSTANTIATE_TEST_SUITE_P(Writers, DeviceFileOnAFullDisk,
    ::testing::Values(DeviceFile { "Setting",
                          [](const QString &directory, int version) {
                              const auto file = SettingsFile::in(directory, u"appearance.json"_s);
                              file->write(Json { { "theme", version == 1 ? "light" : "dark" } });
                              return file->path();
                          } },
        DeviceFile { "Profile",
            [](const QString &directory, int version) {
                const AccountDirectory accounts(directory);
                accounts.writeProfile(identity,
                    Json { { "user", { { "id", "u1" }, { "name", "Ana" } } }, { "google", true },
                        { "version", version } });
                return accounts.profilePath(identity);
            } },
        DeviceFile { "Answers",
            [](const QString &directory, int version) {
                const auto queue = AnswerQueue::of(directory);
                // Putting back rewrites the whole queue.
                queue->putBack({ answerOf(version == 1 ? "a" : "b") });
                return queue->path();
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// An answer added to the queue on a full disk leaves none of itself behind: the answers added
// once there is room again are read whole.
TEST(AnswerQueueOnAFullDisk, AnAnswerNotAddedLeavesNoPartOfItself)
{
    FullDisk disk;
    const auto queue = AnswerQueue::of(disk.path());
    // The last line ends just before the end of a page, so the next one needs a page more.
    QByteArray first = answerOf("a").toJson().dump().data();
    first += QByteArray(4090 - first.size(), ' ') + '\n';
    {
        QFile file(queue->path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(first), first.size());
    }
    disk.fill();
    EXPECT_THROW(queue->add(answerOf("b")), StateError);
    EXPECT_EQ(FullDisk::contentOf(queue->path()), first);

    disk.free();
    queue->add(answerOf("c"));
    QStringList keys;
    for (const NotificationAnswer &answer : queue->take(u"u1"_s))
        keys.append(answer.key);
    EXPECT_EQ(keys, (QStringList { u"a"_s, u"c"_s }));
}

} // namespace
} // namespace toravel
