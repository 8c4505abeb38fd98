/*
 * Takes pictures of the spaces, a vehicle page, and a pet's care dialog and form. inEveryLook runs
 * its callback with a flag telling whether the look is dark, and each run opens the page again
 * before shooting it. The assertions before a picture make sure that the expected page, dialog or
 * form is there, so that a picture of something else is not taken unnoticed.
 */
#include "spaces_fixture.h"

#include "data/vault.h"
#include "support/person.h"
#include "support/person_menus.h"
#include "support/shown_form.h"
#include "ui/forms/entity_form.h"
#include "ui/records/record_routing.h"
#include "ui/spaces/family_tab.h"
#include "ui/spaces/upkeep_section.h"
#include "ui/spaces/vehicle_page.h"
#include "ui/spaces/vehicles_tab.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

class SpacesScreenshots : public SpacesScreens {
protected:
    // A household the user only reads, with nothing in it yet.
    void emptyHousehold()
    {
        Entity household = Entity::create(
            u"household"_s, controller->userId(), { { "title", "Chalet" } }, NewEntity {});
        // The id is copied first, because the entity is moved into the save on the next line.
        const QString id = household.id();
        await(controller->save(std::move(household)));
        Json memberships = Json::array();
        memberships.push_back(Json { { "householdId", id.toStdString() },
            { "userId", controller->userId().toStdString() }, { "role", "reader" } });
        // The membership goes straight into the vault rather than through the controller. The
        // refresh that follows makes the controller read it, and must come before the household is
        // selected.
        await(controller->vault().put(
            bucket::meta, u"memberships"_s, Json { { "value", memberships } }));
        await(controller->refresh(true).result());
        controller->selectHousehold(id);
        QApplication::processEvents();
    }

    void openSpace(const QString &name)
    {
        workspace->select(2);
        workspace->openSpace(name);
        QApplication::processEvents();
    }
};

// The spaces of a household with nothing in it yet: their empty cards.
TEST_F(SpacesScreenshots, TheEmptySpacesOfANewHousehold)
{
    emptyHousehold();
    inEveryLook([&](bool dark) {
        openSpace(u"Véhicules"_s);
        ASSERT_TRUE(page()->findChild<QWidget *>(u"vehiclesHint"_s));
        shoot(u"vehicles-empty"_s, dark);
        openSpace(u"Famille"_s);
        ASSERT_TRUE(page()->findChild<QWidget *>(u"familyHint"_s));
        shoot(u"family-empty"_s, dark);
    });
}

// A vehicle whose registration is far too long for its place: cut with an ellipsis.
TEST_F(SpacesScreenshots, AVehicleWithAVeryLongRegistration)
{
    // The 150 letters hold no space, so the text has no word break at which it could wrap.
    const EntityPtr van = saved(u"vehicle"_s,
        Json { { "title", "Fourgon" }, { "type", "Utilitaire" },
            { "registration", QString(150, u'X').toStdString() } });
    inEveryLook([&](bool dark) {
        openEntity(page(), context(), van);
        QApplication::processEvents();
        ASSERT_TRUE(qobject_cast<VehiclePage *>(page()));
        shoot(u"vehicle-long-registration"_s, dark);
    });
}

// The care dialog of a dog, its vaccines with their diseases, and the care form's ideas.
TEST_F(SpacesScreenshots, TheCareDialogAndFormOfAPet)
{
    const EntityPtr dog = titled(u"Moka"_s);
    inEveryLook([&](bool dark) {
        openEntity(page(), context(), dog);
        QApplication::processEvents();
        auto *card = page()->findChild<UpkeepSection *>();
        ASSERT_TRUE(card);
        QAbstractButton *add = card->findChild<QAbstractButton *>(u"upkeepAdd"_s);
        ASSERT_TRUE(add);
        // The click goes where the mouse reaches, so the button is first scrolled into view.
        person::scrollTo(add);
        person::click(add);
        QDialog *dialog = person::shownDialog();
        ASSERT_TRUE(dialog);
        shoot(u"care-dialog"_s, dark);
        person::click(person::buttonReading(dialog, u"Annuler"_s));
        // The dialog has to be off the screen before the form opens, or it could end up in the
        // next picture.
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

        // The result is kept and awaited only after giveUp, since it completes once the form is
        // closed. Awaiting it here would leave nobody to close the form.
        auto opening = context().navigation->openForm(page(),
            { .kind = u"intervention"_s,
                .values = Json { { "parentId", dog->id().toStdString() } } });
        EntityForm *form = toravel::test::shownForm();
        ASSERT_TRUE(form);
        shoot(u"care-form"_s, dark);
        toravel::test::giveUp(form);
        await(std::move(opening));
    });
}

} // namespace
} // namespace toravel::records::test
