#include "data/vault.h"

#include "vault_fixture.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace toravel::test {
namespace {

const char *const childPathVariable = "TORAVEL_VAULT_CRASH_CHILD";
const char *const childCycleVariable = "TORAVEL_VAULT_CRASH_CYCLE";
constexpr int recordsPerCommit = 5;

QString recordId(int cycle, int commit, int index)
{
    return QStringLiteral("c%1-%2-%3").arg(cycle).arg(commit).arg(index);
}

// Not a test of its own: the body of the child process that the crash test starts and kills.
// It writes commits of several records in a loop and reports each one once it has returned.
TEST(VaultCrashChild, writesUntilKilled)
{
    const QByteArray path = qgetenv(childPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "run by VaultCrashTest only";
    const int cycle = qEnvironmentVariableIntValue(childCycleVariable);
    Vault vault(Database::open(QString::fromLocal8Bit(path)),
        std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), QByteArray(32, 'k')));
    await(vault.initialize());
    std::printf("ready\n");
    std::fflush(stdout);
    for (int commit = 0; commit < 1'000'000; ++commit) {
        std::vector<Entity> batch;
        for (int index = 0; index < recordsPerCommit; ++index) {
            batch.emplace_back(recordId(cycle, commit, index), QStringLiteral("note"),
                QStringLiteral("u1"), QStringLiteral("h1"),
                Json { { "title", "Note" }, { "text", std::string(300, 'x') } },
                QStringLiteral("household"));
        }
        await(vault.save(batch));
        std::printf("committed %d\n", commit);
        std::fflush(stdout);
    }
}

class VaultCrashTest : public VaultTest {
protected:
    // Starts the child, lets it report a random number of commits (often none: the kill then
    // falls in its first writes), kills it; the commits it reported. The work is bounded by
    // counts, never by time, so a busy machine only makes it slower.
    QList<int> runAndKill(int cycle)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childPathVariable), databasePath());
        environment.insert(QString::fromLatin1(childCycleVariable), QString::number(cycle));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=VaultCrashChild.*") });
        EXPECT_TRUE(child.waitForStarted(60'000));
        const QByteArray awaited = QRandomGenerator::global()->bounded(3) == 0
            ? QByteArray("ready\n")
            : "committed " + QByteArray::number(QRandomGenerator::global()->bounded(4)) + '\n';
        QByteArray output;
        while (!output.contains(awaited) && child.state() == QProcess::Running) {
            child.waitForReadyRead(60'000);
            output += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL: no handler, no flush, no clean close
        child.waitForFinished(60'000);
        output += child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();

        QList<int> committed;
        static const QRegularExpression line(
            QStringLiteral("^committed (\\d+)$"), QRegularExpression::MultilineOption);
        for (auto match = line.globalMatch(QString::fromLatin1(output)); match.hasNext();)
            committed.append(match.next().captured(1).toInt());
        return committed;
    }
};

TEST_F(VaultCrashTest, everyReportedCommitSurvivesAKillAndNoneIsHalfThere)
{
    open();
    int killedWhileWriting = 0;
    for (int cycle = 0; cycle < 30; ++cycle) {
        SCOPED_TRACE(cycle);
        const QList<int> committed = runAndKill(cycle);

        auto vault = open();
        Statement integrity = raw().prepare("PRAGMA integrity_check");
        ASSERT_TRUE(integrity.step());
        EXPECT_EQ(integrity.text(0), QStringLiteral("ok"));

        // Rows per commit of this cycle, in the records and in the operations.
        QMap<int, int> rowsOf;
        const QString prefix = QStringLiteral("c%1-").arg(cycle);
        for (const QString &bucket : { QStringLiteral("records"), QStringLiteral("ops") }) {
            for (const QString &id : vault->ids(bucket)) {
                if (id.startsWith(prefix))
                    ++rowsOf[id.section(QLatin1Char('-'), 1, 1).toInt()];
            }
        }
        for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
            EXPECT_EQ(it.value(), 2 * recordsPerCommit)
                << "commit " << it.key() << " is half there";
        for (int commit : committed)
            EXPECT_TRUE(rowsOf.contains(commit)) << "reported commit " << commit << " is lost";
        if (rowsOf.size() > committed.size())
            ++killedWhileWriting;
        EXPECT_LE(rowsOf.size(), committed.size() + 1);
        // Every row still deciphers.
        EXPECT_NO_THROW(vault->all(QStringLiteral("ops")));
    }
    std::printf("killed with an unreported commit on disk: %d of 30\n", killedWhileWriting);
}

} // namespace
} // namespace toravel::test
