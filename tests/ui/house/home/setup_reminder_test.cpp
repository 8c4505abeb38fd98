/*
 * Checks when a home is invited to finish its set-up and what the card on its page says. Some
 * checks ask setupProgress directly, which takes account of the home's own "setup" statuses and of
 * records in the household; others open the page and read the card's texts and chips. The card has
 * two forms, one for a fresh home and one that lists the remaining steps, and dismissing it stores
 * a flag on the home that keeps it away.
 */
#include "ui/house/home/setup_reminder.h"

#include "../house_fixture.h"
#include "ui/components/controls.h"
#include "ui/forms/form_inputs.h"

#include <QAbstractButton>
#include <QLabel>

namespace toravel::house::test {
namespace {

class SetupReminderTest : public HouseTest {
protected:
    static QStringList labels(const QList<FollowedStep> &steps)
    {
        QStringList list;
        for (const FollowedStep &step : steps)
            list.append(step.label);
        return list;
    }

    // Awaits each removal, so the household has none of that kind left when this returns.
    void removeAll(const QString &kind)
    {
        for (const EntityPtr &record : controller->list(kind))
            await(controller->remove(*record));
    }

    static QStringList chipsOf(QWidget *card)
    {
        QStringList list;
        for (auto *chip : card->findChildren<QAbstractButton *>(u"setupStep"_s))
            list.append(chip->text());
        return list;
    }
};

TEST_F(SetupReminderTest, ANewHomeIsInvitedAndAHomeDescribedWithoutTheWizardIsNot)
{
    const EntityPtr fresh = newHome(u"Atelier"_s);
    // Nothing but a title is stored, so the home counts as fresh and the card is due.
    SetupProgress progress = setupProgress(*controller, *fresh);
    EXPECT_TRUE(progress.shown);
    EXPECT_TRUE(progress.fresh);

    // Records of any of the described kinds, without a step status: no card.
    for (const QString &kind : { u"circuit"_s, u"plumbing"_s, u"equipment"_s, u"plant"_s }) {
        SCOPED_TRACE(kind.toStdString());
        // A home for each kind, so that one record alone has to make the card go; a shared home
        // would already be settled by the first kind.
        const EntityPtr home = newHome(u"Maison "_s + kind);
        Json data { { "title", "Un élément" }, { "homeId", home->id().toStdString() } };
        if (kind == u"circuit")
            data["device"] = "breaker";
        if (kind == u"plumbing")
            data["point"] = "valve";
        saved(kind, data);
        EXPECT_FALSE(setupProgress(*controller, *home).shown);
    }
    // A panel without modules does not describe the home.
    const EntityPtr withPanel = newHome(u"Garage"_s);
    saved(u"panel"_s, Json { { "title", "Tableau" }, { "homeId", withPanel->id().toStdString() } });
    EXPECT_TRUE(setupProgress(*controller, *withPanel).shown);

    // Dismissed, or every step done: no card.
    EXPECT_FALSE(
        setupProgress(*controller, *newHome(u"Cachée"_s, Json { { "setupDismissed", true } }))
            .shown);
    Json done = Json::object();
    // The keys come from followedSteps, so a step added there is marked done here too.
    for (const FollowedStep &step : followedSteps())
        done[step.key.toStdString()] = "done";
    EXPECT_FALSE(
        setupProgress(*controller, *newHome(u"Finie"_s, Json { { "setup", done } })).shown);
}

TEST_F(SetupReminderTest, StepsSkippedRemainAndVehiclesOrPetsOfTheHouseholdCountAsDone)
{
    // Pets and vehicles count for the whole household: without pets, "Animaux" stays to do, while
    // the vehicles, which must exist here, settle their step without a status.
    removeAll(u"pet"_s);
    ASSERT_FALSE(controller->list(u"vehicle"_s).isEmpty());
    const EntityPtr home = newHome(u"Atelier"_s,
        Json { { "setup",
            Json { { "panel", "done" }, { "plumbing", "done" }, { "garden", "skipped" } } } });
    const SetupProgress progress = setupProgress(*controller, *home);
    EXPECT_TRUE(progress.shown);
    EXPECT_FALSE(progress.fresh);
    // Panel and plumbing are marked done and the vehicles count by themselves: 3 of 7. The other 4
    // remain, the skipped garden among them.
    EXPECT_EQ(progress.done(), 3);
    EXPECT_EQ(labels(progress.remaining),
        QStringList({ u"Équipements"_s, u"Jardin"_s, u"Rappels d’entretien"_s, u"Animaux"_s }));

    // On the page: the count, a chip per remaining step and "Continuer".
    HousePage *page = openHome(home->id());
    auto *card = page->findChild<QWidget *>(u"setupReminder"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(u"setupTitle"_s)->text(), u"Terminer la configuration"_s);
    EXPECT_EQ(card->findChild<QLabel *>(u"setupText"_s)->text(),
        frenchSpacing(u"3 étapes sur 7 renseignées. Il reste :"_s));
    EXPECT_EQ(chipsOf(card),
        QStringList({ u"Équipements"_s, u"Jardin"_s, u"Rappels d’entretien"_s, u"Animaux"_s }));
    EXPECT_EQ(card->findChild<QAbstractButton *>(u"setupStart"_s)->text(), u"Continuer"_s);
}

TEST_F(SetupReminderTest, TheFreshCardGuidesThenMasquerHidesItForGood)
{
    const EntityPtr home
        = newHome(u"Atelier"_s, Json { { "type", "Maison" }, { "address", "1 rue Haute" } });
    HousePage *page = openHome(home->id());
    auto *card = page->findChild<QWidget *>(u"setupReminder"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(u"setupTitle"_s)->text(),
        u"Tout renseigner en quelques étapes"_s);
    EXPECT_EQ(card->findChild<QLabel *>(u"setupText"_s)->text(),
        frenchSpacing(u"Un assistant vous guide : tableau électrique, plomberie, équipements, "
                      u"jardin, entretiens, véhicules et animaux."_s));
    // The fresh form has its sentence alone; the chips belong to the form for a set-up already
    // begun.
    EXPECT_TRUE(chipsOf(card).isEmpty());
    EXPECT_EQ(card->findChild<QAbstractButton *>(u"setupStart"_s)->text(), u"Commencer"_s);

    house::test::tap(card->findChild<QAbstractButton *>(u"setupDismiss"_s));
    // The card leaves the page already open, which is not opened again.
    ASSERT_TRUE(waitUntil([&] { return !page->findChild<QWidget *>(u"setupReminder"_s); }));
    const EntityPtr after = controller->find(home->id());
    EXPECT_EQ(after->data().value("setupDismissed", Json()), Json(true));
    // With the flag taken out, the stored data must equal what the home was created with: title,
    // type and address survive the write.
    Json others = after->data();
    others.erase("setupDismissed");
    EXPECT_EQ(others, home->data()) << "the other keys are kept as they were";
}

TEST_F(SetupReminderTest, AReaderPressingMasquerIsToldWhyAndKeepsTheCard)
{
    const EntityPtr home = newHome(u"Atelier"_s);
    HousePage *page = openHome(home->id());
    // The rights change once the page is open, so the card is already up and its button can still
    // be pressed.
    becomeReader();
    QApplication::processEvents();
    auto *card = page->findChild<QWidget *>(u"setupReminder"_s);
    ASSERT_TRUE(card);
    house::test::tap(card->findChild<QAbstractButton *>(u"setupDismiss"_s));
    // The message shows that the press was handled; checking the data straight away could pass
    // before anything had happened.
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_FALSE(controller->find(home->id())->data().contains("setupDismissed"));
    EXPECT_TRUE(page->findChild<QWidget *>(u"setupReminder"_s));
}

} // namespace
} // namespace toravel::house::test
