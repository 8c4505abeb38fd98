/*
 * Feeds launch arguments through launchItems and handOver, using real files in a temporary
 * directory, then compares what lands in the SystemBridge inbox with a table of expected lines.
 * Each item taken from the inbox is turned into one line of text by describe, so a mismatch can be
 * read directly in the failure message. The inbox is static state shared between tests, so the
 * fixture empties it before and after each one. Two tests outside the table cover a file without
 * read permission and one of exactly the size limit.
 */
#include "launch_items.h"

#include "received_file.h"

#include "support/temp_dir.h"

#include <QFile>

#include <unistd.h>

namespace toravel {
namespace {

// The complete "%PDF-" start matters: notes.txt has "%PDF" followed by a space instead, and is
// expected to get no type.
const QByteArray pdfBytes
    = QByteArrayLiteral("%PDF-1.4\n1 0 obj\n<< >>\nendobj\ntrailer\n<< >>\n%%EOF\n");
const QByteArray pngBytes = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63"
    "f8ffff3f0005fe02fea7d6a4e80000000049454e44ae426082");
// Sixteen hexadecimal digits three times over, 48 characters. The lower-case letters let the
// BareCodeAsGiven row check that an upper-case code keeps its case.
const QString token = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");

// An item in a line a failure message can show: an invitation with its text, or a file with
// its name, type, refusal and whether its bytes are exactly those of the file on disk.
QString describe(const Received &item, const QString &directory)
{
    // An invitation has nothing else to show, and its text is printed untouched so that any change
    // to it on the way fails the comparison.
    if (item.token)
        return QStringLiteral("invitation ") + *item.token;
    QStringList parts = { item.name };
    if (!item.mimeType.isEmpty())
        parts.append(item.mimeType);
    // Every refusal other than tooLarge prints as "unreadable", so a further refusal value would
    // need its own word here to be told apart.
    if (item.error)
        parts.append(*item.error == documents::Refusal::tooLarge ? QStringLiteral("tooLarge")
                                                                 : QStringLiteral("unreadable"));
    if (item.bytes) {
        // The file is found again by the item's name, so the name has to be the bare file name. If
        // it cannot be reopened the line says "wrong bytes" and the test fails normally.
        QFile file(QDir(directory).filePath(item.name));
        const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == *item.bytes;
        parts.append(same ? QStringLiteral("read") : QStringLiteral("wrong bytes"));
    }
    // A PNG that was read gives "photo.png image/png read"; a refused one without a type gives
    // just "absent.pdf unreadable".
    return parts.join(u' ');
}

struct Row {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    // "%1" stands for the directory the launch is made from.
    QStringList arguments;
    // One line of describe for each item, in inbox order. An empty list means that nothing may be
    // handed over.
    QStringList expected;
};

class LaunchItemsTest : public test::TempDirTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        test::TempDirTest::SetUp();
        // Anything an earlier test left in the inbox would otherwise be counted as part of this
        // launch.
        SystemBridge::takeAll();
        write(QStringLiteral("facture.pdf"), pdfBytes);
        write(QStringLiteral("photo.png"), pngBytes);
        write(QStringLiteral("scan"), pngBytes);
        // The space and the # have to be escaped in a file URL, which the FileUrlDecoded row
        // relies on.
        write(QStringLiteral("mon scan#2.png"), pngBytes);
        write(QStringLiteral("faux.png"), pdfBytes);
        write(QStringLiteral("notes.txt"), QByteArrayLiteral("%PDF pas tout à fait"));
        // 26 MiB has to stay above documents::maxSize, or the tooLarge row no longer tests a
        // refusal.
        QFile large(filePath(QStringLiteral("gros.pdf")));
        // Sparse: the size is there without the bytes being written.
        ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(26 * 1024 * 1024));
        large.close();
        // Not even opened: as anyone but root, reading it would fail rather than be refused.
        large.setPermissions({});
        ASSERT_TRUE(QDir(path()).mkdir(QStringLiteral("dossier")));
    }
    void TearDown() override { SystemBridge::takeAll(); }

    // A failed assertion here returns from this helper only; SetUp carries on with its next line.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Takes the items out of the inbox as it describes them, so a second call reports only its own
    // launch.
    QStringList handedOver(const QStringList &arguments)
    {
        handOver(launchItems(arguments, path()));
        QStringList described;
        for (const Received &item : SystemBridge::takeAll())
            described.append(describe(item, path()));
        return described;
    }
};

TEST_P(LaunchItemsTest, handsOverWhatTheLaunchNames)
{
    QStringList arguments;
    // Works on a copy because the row is const. Replacing the text "%1" leaves escapes such as %20
    // and %23 as they are.
    for (const QString &argument : GetParam().arguments)
        arguments.append(QString(argument).replace(QStringLiteral("%1"), path()));
    EXPECT_EQ(handedOver(arguments), GetParam().expected);
}

// Has to stay below token: within one file, such constants are built in the order of their
// definitions.
const QString link = QStringLiteral("https://toravel.example/rejoindre#") + token;

// In FileUrlDecoded, "mon%20scan%232.png" must come out as "mon scan#2.png"; a bare # would have
// started the URL's fragment. In OrderKept, four arguments give three items, since the switch is
// dropped without disturbing the others.
INSTANTIATE_TEST_SUITE_P(Launch, LaunchItemsTest,
    ::testing::Values(Row { "PdfRelativeToTheWorkingDirectory", { QStringLiteral("facture.pdf") },
                          { QStringLiteral("facture.pdf application/pdf read") } },
        Row { "PngByAbsolutePath", { QStringLiteral("%1/photo.png") },
            { QStringLiteral("photo.png image/png read") } },
        Row { "TypeFromTheContentWithoutExtension", { QStringLiteral("scan") },
            { QStringLiteral("scan image/png read") } },
        Row { "TypeFromTheContentWhateverTheName", { QStringLiteral("faux.png") },
            { QStringLiteral("faux.png application/pdf read") } },
        Row { "NoTypeForAnotherContent", { QStringLiteral("notes.txt") },
            { QStringLiteral("notes.txt read") } },
        Row { "FileUrlDecoded", { QStringLiteral("file://%1/mon%20scan%232.png") },
            { QStringLiteral("mon scan#2.png image/png read") } },
        Row { "OverTheLimitIsTooLargeAndUnread", { QStringLiteral("gros.pdf") },
            { QStringLiteral("gros.pdf tooLarge") } },
        Row { "MissingFileUrlIsUnreadable", { QStringLiteral("file://%1/absent.pdf") },
            { QStringLiteral("absent.pdf unreadable") } },
        Row { "InvitationLinkAsGiven", { link }, { QStringLiteral("invitation ") + link } },
        Row { "BareCodeAsGiven", { token.toUpper() },
            { QStringLiteral("invitation ") + token.toUpper() } },
        Row { "CutLinkStillAnInvitation",
            { QStringLiteral("https://toravel.example/rejoindre#0123") },
            { QStringLiteral("invitation https://toravel.example/rejoindre#0123") } },
        Row { "SwitchesAndOtherLinksIgnored",
            { QStringLiteral("-x"), QStringLiteral("--platform"), QString(),
                QStringLiteral("https://toravel.example/autre") },
            {} },
        Row { "MissingPathsAndFoldersAreUnreadable",
            { QStringLiteral("%1/absent.pdf"), QStringLiteral("dossier"),
                QStringLiteral("bonjour") },
            // Nothing was read, so no type is guessed from the name.
            { QStringLiteral("absent.pdf unreadable"), QStringLiteral("dossier unreadable"),
                QStringLiteral("bonjour unreadable") } },
        Row { "OrderKept",
            { QStringLiteral("photo.png"), QStringLiteral("-x"), token,
                QStringLiteral("facture.pdf") },
            { QStringLiteral("photo.png image/png read"), QStringLiteral("invitation ") + token,
                QStringLiteral("facture.pdf application/pdf read") } }),
    [](const auto &info) { return std::string(info.param.name); });

// Uses the fixture without a row, so neither this test nor the helpers it calls may use GetParam.
TEST_F(LaunchItemsTest, AFileThatCannotBeReadIsHandedOverAsUnreadable)
{
    // Permission bits do not stop root, so the file would be read and the expectation would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    ASSERT_TRUE(QFile::setPermissions(filePath(QStringLiteral("facture.pdf")), {}));
    EXPECT_EQ(handedOver({ QStringLiteral("facture.pdf") }),
        QStringList { QStringLiteral("facture.pdf unreadable") });
}

TEST_F(LaunchItemsTest, AFileOfExactlyTheLimitIsRead)
{
    QFile file(filePath(QStringLiteral("limite.pdf")));
    // Resizing gives the file its length without writing any content. The limit is inclusive: this
    // size is read, and only a larger one is refused.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(documents::maxSize));
    file.close();
    // Calls receivedFile directly, so the inbox plays no part here.
    const Received item = receivedFile(file.fileName());
    EXPECT_FALSE(item.error);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(item.bytes);
    EXPECT_EQ(item.bytes->size(), documents::maxSize);
}

} // namespace
} // namespace toravel
