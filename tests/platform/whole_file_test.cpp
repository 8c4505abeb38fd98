/*
 * Checks that writeWholeFile either replaces a file completely or leaves the old one as it was. It
 * returns an empty optional on success and a value on failure, hence the comparisons with
 * std::nullopt. One fixture works in a temporary folder and looks at content, neighbouring files
 * and permissions; the other fills a FullDisk after a first good write and expects that write to
 * survive.
 */
#include "platform/whole_file.h"

#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::FullDisk;

class WholeFile : public test::TempDirTest { };

TEST_F(WholeFile, ReplacesTheFileAndLeavesNothingBeside)
{
    const QString file = filePath(u"réglage.json"_s);
    EXPECT_EQ(writeWholeFile(file, "ancien"), std::nullopt);
    EXPECT_EQ(writeWholeFile(file, "nouveau"), std::nullopt);
    EXPECT_EQ(FullDisk::contentOf(file), "nouveau");
    EXPECT_EQ(QDir(path()).entryList(QDir::Files), QStringList { u"réglage.json"_s });
    // A missing parent folder is reported as a failure, not created.
    EXPECT_NE(writeWholeFile(filePath(u"absent/x.json"_s), "x"), std::nullopt);
}

TEST_F(WholeFile, OwnerOnlyAlsoWhenItReplacesAFileOthersCouldRead)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Adding ExeOwner makes the last check also reject a file its owner could execute.
    const auto others = test::othersMayUse | QFileDevice::ExeOwner;
    const QString fresh = filePath(u"fresh.zip"_s);
    const QString replaced = filePath(u"replaced.zip"_s);
    {
        // The scope closes the file before it is replaced; it starts out as 0644.
        QFile open(replaced);
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            open.setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    for (const QString &file : { fresh, replaced }) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(writeWholeFile(file, "zip", FileReaders::ownerOnly), std::nullopt);
        const QFileDevice::Permissions permissions = QFileInfo(file).permissions();
        // Compared through masks because Qt also reports the current user's rights as separate
        // flags, so plain equality with ownerOnly could fail.
        EXPECT_EQ(permissions & ownerOnly, ownerOnly);
        EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    }
}

// On a full disk the write is refused, whatever its size: a few bytes that a buffer would have
// held as well as more than any buffer; the old file stays whole and nothing is left beside it.
class WholeFileOnAFullDisk : public ::testing::TestWithParam<qsizetype> { };

TEST_P(WholeFileOnAFullDisk, FailsAndKeepsTheOldFile)
{
    FullDisk disk;
    const QString file = disk.filePath(u"appearance.json"_s);
    ASSERT_EQ(writeWholeFile(file, R"({"theme":"light"})"), std::nullopt);
    // Taken after the first write and before the disk fills, so any file a failed write leaves,
    // including new.json, changes the list.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files);
    disk.fill();

    const QByteArray bytes(GetParam(), 'x');
    EXPECT_NE(writeWholeFile(file, bytes), std::nullopt);
    EXPECT_NE(writeWholeFile(disk.filePath(u"new.json"_s), bytes), std::nullopt);
    EXPECT_EQ(FullDisk::contentOf(file), R"({"theme":"light"})");
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), before);
}

// 16 gives "Small" and 1048576 gives "Large". Test names must be unique, so another size on the
// same side of 1024 needs a new name here.
INSTANTIATE_TEST_SUITE_P(Sizes, WholeFileOnAFullDisk, ::testing::Values(16, 1024 * 1024),
    [](const auto &info) { return info.param < 1024 ? "Small" : "Large"; });

} // namespace
} // namespace toravel
