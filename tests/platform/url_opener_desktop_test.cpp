/*
 * Runs DesktopUrlOpener against a scripted xdg-mime and checks both whether an address is opened
 * and what was asked beforehand. A test writes its script into the temporary folder and puts that
 * folder first on PATH; the script logs its arguments to a file that calls() reads back. Handlers
 * registered with QDesktopServices in SetUp route opened addresses to a Receiver, so no real
 * application starts. PATH and the URL handlers belong to the whole process, so TearDown puts them
 * back.
 */
#include "platform/url_opener_desktop.h"

#include "support/async.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QObject>

namespace toravel {
namespace {

using test::await;

// Stands in for the desktop's applications: Qt hands it the addresses it opens.
class Receiver : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls this by name through the meta-object: the name must match the
    // "handle" string in SetUp.
    Q_INVOKABLE void handle(const QUrl &url) { opened.append(url); }
    QList<QUrl> opened;
};

// A fake xdg-mime first on PATH, which records its arguments and answers as scripted.
class DesktopUrlOpenerTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        _path = qgetenv("PATH");
        for (const char *scheme : { "tel", "https", "mailto", "sms" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &_receiver, "handle");
    }

    void TearDown() override
    {
        // Qt's handler registry outlives the test while _receiver does not, so this list must
        // cover each scheme registered in SetUp.
        for (const char *scheme : { "tel", "https", "mailto", "sms" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        qputenv("PATH", _path);
    }

    // Installs xdg-mime running the given shell lines; PATH holds only its folder (and the
    // shell's) so that the real one never answers.
    void fakeXdgMime(const QByteArray &body)
    {
        QFile script(filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run appends one line, its arguments joined by spaces, so calls() gives one entry
        // per query. The body runs last and decides the exit status.
        script.write("#!/bin/sh\necho \"$@\" >> \"" + filePath(QStringLiteral("calls")).toUtf8()
            + "\"\n" + body);
        // Closed before use: the content must be flushed, and Linux refuses to execute a file
        // still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", path().toUtf8() + ":/usr/bin:/bin");
    }

    QStringList calls() const
    {
        QFile file(filePath(QStringLiteral("calls")));
        // The log exists only once the script has run, so a missing file means that nothing was
        // asked.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    DesktopUrlOpener _opener;
    Receiver _receiver;
    QByteArray _path;
};

const QUrl tel(QStringLiteral("tel:+33612345678"));

TEST_F(DesktopUrlOpenerTest, OpensASchemeTheDesktopHandles)
{
    // For "query default x-scheme-handler/tel" the type is $3. The final exit 0 keeps the query
    // successful even when the comparison fails.
    fakeXdgMime("[ \"$3\" = x-scheme-handler/tel ] && echo org.example.Calls.desktop\nexit 0\n");

    EXPECT_TRUE(await(_opener.open(tel)));
    EXPECT_EQ(_receiver.opened, QList<QUrl> { tel });
    EXPECT_EQ(calls(), QStringList { QStringLiteral("query default x-scheme-handler/tel") });
}

TEST_F(DesktopUrlOpenerTest, RefusesASchemeWithoutHandler)
{
    // Success with no output: the empty answer alone must count as "no handler".
    fakeXdgMime("exit 0\n");
    EXPECT_FALSE(await(_opener.open(tel)));
    EXPECT_TRUE(_receiver.opened.isEmpty());
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(DesktopUrlOpenerTest, AFailingQueryMeansNoHandler)
{
    // The reverse case: a name is printed, but the exit status 3 must outweigh it.
    fakeXdgMime("echo org.example.Calls.desktop\nexit 3\n");
    EXPECT_FALSE(await(_opener.open(tel)));
    EXPECT_TRUE(_receiver.opened.isEmpty());
}

TEST_F(DesktopUrlOpenerTest, WithoutXdgMimeNothingHandlesTheScheme)
{
    qputenv("PATH", path().toUtf8());
    EXPECT_FALSE(await(_opener.open(tel)));
    EXPECT_FALSE(await(DesktopUrlOpener::hasHandler(QStringLiteral("tel"))));
    EXPECT_TRUE(_receiver.opened.isEmpty());
}

TEST_F(DesktopUrlOpenerTest, WebAndMailAreOpenedWithoutAsking)
{
    // This script would report no handler if asked, so only skipping the query can make both opens
    // succeed.
    fakeXdgMime("exit 0\n");
    const QUrl web(QStringLiteral("https://toravel.example/aide"));
    const QUrl mail(QStringLiteral("mailto:foyer@example.org"));

    EXPECT_TRUE(await(_opener.open(web)));
    EXPECT_TRUE(await(_opener.open(mail)));
    EXPECT_EQ(_receiver.opened, (QList<QUrl> { web, mail }));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(DesktopUrlOpenerTest, AnAddressWithoutSchemeIsNeverOpened)
{
    // The script names a handler for anything, so the refusal has to come from the opener.
    // "0612345678" parses as a relative path with an empty scheme.
    fakeXdgMime("echo any.desktop\n");
    EXPECT_FALSE(await(_opener.open(QUrl())));
    EXPECT_FALSE(await(_opener.open(QUrl(QStringLiteral("0612345678")))));
    EXPECT_TRUE(calls().isEmpty());
}

TEST(DesktopUrlOpenerScheme, OnlyRfcSchemeNamesReachTheQuery)
{
    for (const char *good : { "tel", "sms", "web+app", "a.b-c", "x1" })
        EXPECT_TRUE(DesktopUrlOpener::isSchemeName(QString::fromLatin1(good))) << good;
    for (const char *bad : { "", "1tel", "Tel", "tel/x", "tel;rm", "--help", "x y", "tél" })
        EXPECT_FALSE(DesktopUrlOpener::isSchemeName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(test::await(DesktopUrlOpener::hasHandler(QStringLiteral("--version"))));
}

} // namespace
} // namespace toravel

#include "url_opener_desktop_test.moc"
