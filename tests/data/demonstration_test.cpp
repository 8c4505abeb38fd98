/*
 * Checks the demonstration: a controller filled with sample records for a given moment, with no
 * account, server or synchronisation, which adds nothing to the application's data and settings
 * folders. The fixture owns each controller it opens and shuts it down after the test, while the
 * tests work through plain pointers. Two demonstrations open at the same time must not see each
 * other's edits.
 */
#include "data/demonstration.h"

#include "core/demo_data.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "support/async.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;

// Every file under the places where an account or a setting could be written.
QStringList filesOnDisk()
{
    QStringList files;
    for (const auto location :
        { QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation }) {
        const QDir directory(QStandardPaths::writableLocation(location));
        // Hidden entries are asked for explicitly, because QDir leaves them out by default and a
        // new dot file would go unnoticed.
        files += directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    return files;
}

class DemonstrationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // One test has already shut its first controller down by then, so a second shutdown() must
        // also complete.
        for (auto &controller : controllers)
            await(controller->shutdown().result());
    }

    OrvoController *open()
    {
        // The vector holds owning pointers, so the address returned stays valid when a second
        // open() makes the vector grow.
        controllers.push_back(await(openDemonstration(now)));
        return controllers.back().get();
    }

    // Fixed, so that the samples computed in the test and those in the opened demonstration come
    // from the same moment.
    const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
    std::vector<std::unique_ptr<OrvoController>> controllers;
};

TEST_F(DemonstrationTest, OpensOnEverySampleRecordWithNothingPending)
{
    const QStringList before = filesOnDisk();
    OrvoController *demo = open();

    const QList<Entity> samples = demoEntities(now);
    ASSERT_EQ(demo->entities().size(), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].kind().toStdString());
        // Records are matched by position, kind and title. Ids are not compared, since two
        // demonstrations give their households different ones. A sample without a title compares
        // as null on both sides.
        EXPECT_EQ(demo->entities()[i]->kind(), samples[i].kind());
        EXPECT_EQ(demo->entities()[i]->data().value("title", Json()),
            samples[i].data().value("title", Json()));
        EXPECT_TRUE(demo->editable(*demo->entities()[i]));
    }
    const QList<EntityPtr> households = demo->list(u"household"_s);
    ASSERT_EQ(households.size(), 1);
    EXPECT_EQ(demo->householdId(), households[0]->id());
    EXPECT_EQ(demo->memberships(), demoMemberships(households[0]->id()));
    EXPECT_EQ(demo->roleIn(households[0]->id(), u"demo"_s), u"admin"_s);
    EXPECT_EQ(demo->user(), demoUser());
    EXPECT_TRUE(demo->operations().isEmpty());
    EXPECT_TRUE(demo->demo());
    EXPECT_EQ(demo->api(), nullptr);
    EXPECT_EQ(demo->sync(), nullptr);
    EXPECT_FALSE(demo->account());
    EXPECT_FALSE(demo->timerArmed());
    // Coming to the foreground must not arm the timer either, as there is nothing to synchronise
    // with.
    demo->inBackground(false);
    EXPECT_FALSE(demo->timerArmed());
    EXPECT_EQ(filesOnDisk(), before);
}

TEST_F(DemonstrationTest, EditsStayInItsOwnMemoryAndGoWithIt)
{
    OrvoController *first = open();
    OrvoController *second = open();
    Entity renamed = *first->list(u"household"_s).value(0);
    Json data = renamed.data();
    data["title"] = "Chez nous";
    await(first->save(renamed.copy({ .data = data })));

    // The edit is queued like in an ordinary account, even though no sync engine exists to send
    // it.
    EXPECT_EQ(first->operations().size(), 1);
    EXPECT_EQ(first->list(u"household"_s).value(0)->data()["title"], "Chez nous");
    EXPECT_TRUE(second->operations().isEmpty());
    EXPECT_NE(second->list(u"household"_s).value(0)->id(), renamed.id());

    // The fixture still owns the controller, so its state can be asked for after the shutdown.
    await(first->shutdown().result());
    EXPECT_TRUE(first->vault().isClosed());
    EXPECT_TRUE(first->closed());
}

} // namespace
} // namespace toravel
