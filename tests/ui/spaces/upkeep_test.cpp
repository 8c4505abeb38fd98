/*
 * Checks the things to do on a vehicle, pet or person: how they are worded, and how they are
 * added, edited, removed and recorded as done. The tests on the card show an UpkeepSection for an
 * owner's id, act on it with clicks and keys, wait for the controller to store the outcome, and
 * read the owner again by id. The functions that build items, suggestions and wording are called
 * directly. A rule that returns throughout is that a write starts from the owner as stored at that
 * moment, which the tests provoke by changing it while a card or dialog is open.
 */
#include "ui/spaces/upkeep_dialogs.h"
#include "ui/spaces/upkeep_section.h"

#include "../records/records_fixture.h"
#include "core/format.h"
#include "core/todos.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/shown_form.h"
#include "ui/components/dialogs.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"
#include "ui/records/upkeep_due.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace toravel::records::test {
namespace {

namespace person = toravel::test::person;

// The sample's car runs 68 420 km; its lines are u1 (no date), u2 (at 80 000 km) and u3.
class UpkeepTest : public RecordsTest {
protected:
    EntityPtr car() const { return titled(u"Peugeot 308"_s); }

    UpkeepSection *section(const EntityPtr &owner)
    {
        // The window is the parent and deletes the section, so callers must not delete what they
        // get.
        auto *shown = new UpkeepSection(context(), owner->id(), window.get());
        shown->refresh();
        shown->setGeometry(0, 0, 600, 500);
        shown->QWidget::show();
        QApplication::processEvents();
        return shown;
    }

    static QList<QAbstractButton *> named(QWidget *in, const QString &name)
    {
        return in->findChildren<QAbstractButton *>(name);
    }

    // Reads the labels from the stored owner, in stored order, not from the card, so a test sees
    // what was saved and not merely what is drawn.
    QStringList labelsOf(const QString &id) const
    {
        QStringList labels;
        for (const Json &item : upkeepOf(*controller->find(id)))
            labels.append(dataText(item, "label"));
        return labels;
    }

    // A saved copy of the owner with one more key, as a sync from another device would bring.
    void changedElsewhere(const QString &id, const char *key, const char *value)
    {
        Json data = controller->find(id)->data();
        data[key] = value;
        // The save is awaited, so the change is already stored when the caller goes on.
        await(controller->save(controller->find(id)->copy({ .data = std::move(data) })));
    }
};

TEST_F(UpkeepTest, DueWordsAndLateMarks)
{
    // The French group separator is a no-break space whose exact character depends on the locale
    // data, so it is asked of QLocale rather than typed into the expected texts.
    const QString grouped = QLocale(QLocale::French).groupSeparator();
    const QDateTime today = format::today(fixedNow);
    const EntityPtr vehicle = saved(
        u"vehicle"_s, Json { { "title", "Clio" }, { "type", "Voiture" }, { "counter", "119500" } });
    struct Case {
        Json line;
        QString when;
        bool late;
    };
    // The counter stands at 119 500: a line at 120 000 leaves 500 km, and one at exactly 119 500
    // is already reached and late. For dates the limit is stricter: today is not late, yesterday
    // is.
    const QList<Case> cases {
        { Json { { "date", "2025-06-13" } }, u"Aujourd’hui"_s, false },
        { Json { { "date", "2025-06-12" } }, u"Hier"_s, true },
        { Json { { "counter", "120000" } }, u"à 120"_s + grouped + u"000 km · encore 500 km"_s,
            false },
        { Json { { "counter", "119500" } },
            u"à 119"_s + grouped + u"500 km · kilométrage atteint"_s, true },
        { Json::object(), u"Sans échéance"_s, false },
        // A date still to come does not hide a counter already reached.
        { Json { { "date", "2025-07-01" }, { "counter", "119000" } },
            u"1 juil. · à 119"_s + grouped + u"000 km · kilométrage atteint"_s, true },
    };
    for (const Case &c : cases) {
        // Names the line under test in a failure, since all cases share the same two checks.
        SCOPED_TRACE(c.line.dump());
        EXPECT_EQ(upkeepWhen(*controller, *vehicle, c.line, today), c.when);
        EXPECT_EQ(upkeepLate(*controller, *vehicle, c.line, today.date()), c.late);
    }
}

TEST_F(UpkeepTest, TheCardWordsEachItemAndMarksTheLateOnes)
{
    // One item was due on 10 June, three days before the tests' today, and the other has no date,
    // which gives one late row and one plain row.
    const EntityPtr vehicle = saved(u"vehicle"_s,
        Json { { "title", "Clio" }, { "type", "Voiture" }, { "counter", "1000" },
            { "todo",
                Json::array(
                    { Json { { "id", "a" }, { "label", "Vidange" }, { "date", "2025-06-10" } },
                        Json { { "id", "b" }, { "label", "Pneus" }, { "note", "Arrière" } } }) } });
    UpkeepSection *card = section(vehicle);
    EXPECT_EQ(card->card()->findChild<ElidedLabel *>(u"sectionCardTitle"_s)->text(),
        u"Entretiens à faire"_s);
    // The subtitle counts both items, the late one included.
    EXPECT_EQ(
        card->card()->findChild<ElidedLabel *>(u"sectionCardSubtitle"_s)->text(), u"2 à prévoir"_s);
    // A late row carries its words in a label of another name than a plain row, so each search
    // finds only its own kind.
    const auto late = card->findChildren<ElidedLabel *>(u"upkeepLate"_s);
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late.front()->text(), u"Il y a 3 jours"_s);
    const auto plain = card->findChildren<ElidedLabel *>(u"upkeepWhen"_s);
    ASSERT_EQ(plain.size(), 1);
    // An item's note follows its due words in the same label.
    EXPECT_EQ(plain.front()->text(), u"Sans échéance · Arrière"_s);
    // The hint is there as long as nothing is ticked. The test on ticked items checks that it goes
    // away.
    EXPECT_TRUE(card->findChild<QLabel *>(u"upkeepHint"_s));
}

TEST_F(UpkeepTest, RemovingRereadsTheOwnerSoNothingComesBack)
{
    const EntityPtr owner = car();
    // The card is drawn before the car changes, so it shows an older car. A removal that saved
    // that one would undo the new registration.
    UpkeepSection *card = section(owner);
    const auto removes = named(card, u"upkeepRemove"_s);
    ASSERT_EQ(removes.size(), 3);
    // Meanwhile another device changed the car.
    changedElsewhere(owner->id(), "registration", "ZZ-999-ZZ");
    // Two quick removals, before the card is shown again.
    person::click(removes.at(0));
    // The second removal must build on the result of the first. Starting from the car as drawn, it
    // would bring the first item back.
    person::click(removes.at(1));
    ASSERT_TRUE(waitUntil([&] { return labelsOf(owner->id()).size() == 1; }));
    // Remaining events are run first, so that a late write putting an item back would be caught by
    // the next check.
    QApplication::processEvents();
    EXPECT_EQ(labelsOf(owner->id()), QStringList { u"Balais d’essuie-glace"_s });
    EXPECT_EQ(controller->find(owner->id())->text("registration"), u"ZZ-999-ZZ"_s);
    // Removing an item already gone, or from an owner gone, writes nothing.
    await(upkeep::removeItem(*controller, owner->id(), u"u1"_s));
    // Neither call throws: an item or an owner that is already gone is simply nothing to do.
    await(upkeep::removeItem(*controller, u"nobody"_s, u"u3"_s));
    EXPECT_EQ(labelsOf(owner->id()), QStringList { u"Balais d’essuie-glace"_s });
}

TEST_F(UpkeepTest, ItemsAreBuiltKeepingTheirIdPlaceAndUnknownKeys)
{
    const Json edited { { "id", "u2" }, { "label", "Vidange" }, { "counter", "80000" },
        { "garage", "Garage du Centre" } };
    // The label is trimmed, and "12 500,5" is stored as the text "12500.5", without the space and
    // with a point for the comma. The empty note leaves no key behind, while the garage, which no
    // field of the dialog covers, is carried over.
    const Json item = upkeep::itemOf(
        edited, { u"  Vidange et filtre "_s, u"12 500,5"_s, u""_s, u"2025-07-01"_s, std::nullopt });
    EXPECT_EQ(item,
        (Json { { "id", "u2" }, { "label", "Vidange et filtre" }, { "counter", "12500.5" },
            { "garage", "Garage du Centre" }, { "date", "2025-07-01" } }));
    // Without an item to edit, a new id of 8 characters is made. The counter left null gives no
    // key at all, instead of an empty one.
    const Json fresh = upkeep::itemOf(std::nullopt,
        { u"Ramonage"_s, {}, u" Avant l’hiver "_s, std::nullopt, Assignee { u"Léa"_s, u"42"_s } });
    EXPECT_EQ(dataText(fresh, "id").size(), 8);
    EXPECT_EQ(dataText(fresh, "note"), u"Avant l’hiver"_s);
    EXPECT_EQ(dataText(fresh, "assigneeId"), u"42"_s);
    EXPECT_FALSE(fresh.contains("counter"));

    const QList<Json> items { Json { { "id", "a" } }, Json { { "id", "u2" } },
        Json { { "id", "c" } } };
    // An item whose id is already in the list takes that place, here index 1. One with an unknown
    // id, such as fresh below, goes to the end.
    const QList<Json> placed = upkeep::withItem(items, item);
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed.at(1), item);
    EXPECT_EQ(upkeep::withItem(items, fresh).back(), fresh);
}

TEST_F(UpkeepTest, SuggestionsFollowTheOwner)
{
    const QDateTime today = format::today(fixedNow);
    const QStringList carIdeas = upkeep::suggestionsFor(*car(), today);
    // The size is asserted before the first and last ideas are read. Those two also pin down the
    // order in which the ideas are offered.
    ASSERT_EQ(carIdeas.size(), 12);
    EXPECT_EQ(carIdeas.front(), u"Vidange"_s);
    EXPECT_EQ(carIdeas.back(), u"Plaquettes de frein arrière"_s);
    EXPECT_FALSE(carIdeas.contains(u"Contrôle technique"_s));
    const EntityPtr bike = saved(u"vehicle"_s, Json { { "title", "Vélo" }, { "type", "Vélo" } });
    EXPECT_EQ(upkeep::suggestionsFor(*bike, today).front(), u"Chambre à air"_s);
    // Born in January 2024, the child is 17 months old on the tests' day, and the ideas start with
    // the paediatrician.
    const EntityPtr baby
        = saved(u"person"_s, Json { { "title", "Bébé" }, { "born", "2024-01-01" } });
    EXPECT_EQ(upkeep::suggestionsFor(*baby, today).front(), u"Visite chez le pédiatre"_s);
    // The wording follows the owner too: for a person the new item is called a care.
    EXPECT_EQ(upkeep::textsFor(*baby).newTitle, u"Soin à faire"_s);
}

TEST_F(UpkeepTest, AnEditKeepsTheItemInPlaceAndAnEmptyLabelIsRefused)
{
    const EntityPtr owner = car();
    UpkeepSection *card = section(owner);
    // Editing u2 from its row while another device changes the car.
    bool inspected = false;
    person::whenDialogOpens([&](QDialog &dialog) {
        // The car changes after the dialog was filled from it, so both the card and the dialog
        // hold an older one when the edit is saved.
        changedElsewhere(owner->id(), "registration", "ZZ-999-ZZ");
        auto *fields = qobject_cast<FieldsDialog *>(&dialog);
        ASSERT_TRUE(fields);
        // Ideas are offered for a new item only. The dialog opened further down, for an addition,
        // shows 12 of them.
        EXPECT_FALSE(dialog.findChild<QWidget *>(u"upkeepSuggestions"_s));
        // What was there is replaced: the whole text selected, then typed over.
        for (const auto &[field, typed] :
            { std::pair { fields->fields().at(0), u"Vidange et filtres"_s },
                std::pair { fields->fields().at(1), u"85 000"_s } }) {
            person::click(field);
            person::press(Qt::Key_A, Qt::ControlModifier);
            person::type(typed);
        }
        // Set before the save, this only tells that the callback got this far. The stored label is
        // awaited separately.
        inspected = true;
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    // Rows follow the stored order, so index 1 is u2.
    person::click(card->findChildren<TapRow *>(u"upkeepText"_s).at(1));
    ASSERT_TRUE(waitUntil([&] { return inspected; }));
    ASSERT_TRUE(waitUntil([&] { return labelsOf(owner->id()).at(1) == u"Vidange et filtres"_s; }));
    const QList<Json> items = upkeepOf(*controller->find(owner->id()));
    EXPECT_EQ(dataText(items.at(1), "id"), u"u2"_s);
    // The space typed in "85 000" is not stored.
    EXPECT_EQ(dataText(items.at(1), "counter"), u"85000"_s);
    EXPECT_EQ(controller->find(owner->id())->text("registration"), u"ZZ-999-ZZ"_s);

    // A new item without a label is refused, and saves nothing once the dialog is closed.
    QString refused;
    person::whenDialogOpens([&](QDialog &dialog) {
        EXPECT_EQ(dialog.findChildren<Chip *>(u"suggestion"_s).size(), 12);
        person::clickButton(dialog, u"Enregistrer"_s);
        // The text is read while the dialog is still open, before it is dismissed. The refused
        // save must therefore have left it open.
        refused = dialog.findChild<QLabel *>(u"dialogRefusal"_s)->text();
        person::dismiss(&dialog);
    });
    person::click(named(card, u"upkeepAdd"_s).front());
    ASSERT_TRUE(person::dialogsAnswered());
    EXPECT_EQ(refused, u"Indiquez ce qu’il faudra faire."_s);
    EXPECT_EQ(labelsOf(owner->id()).size(), 3);
}

// What the dialog cannot keep is refused in it, the field to correct named and focused:
// closing first would lose what was typed.
TEST_F(UpkeepTest, ARefusedItemKeepsTheDialogOpenWithWhatWasTyped)
{
    namespace person = toravel::test::person;
    const EntityPtr owner = car();
    UpkeepSection *card = section(owner);
    // This dialog is driven from the test itself rather than from a callback, so that the focus
    // and the texts can be checked between one step and the next.
    person::click(named(card, u"upkeepAdd"_s).front());
    FieldsDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The dialog may exist before it is on screen, so the wait asks for both.
        dialog = window->findChild<FieldsDialog *>(u"upkeepDialog"_s);
        return dialog && dialog->isVisible();
    }));
    QLineEdit *label = dialog->fields().at(0);
    QLineEdit *counter = dialog->fields().at(1);
    auto *refusal = dialog->findChild<QLabel *>(u"dialogRefusal"_s);
    ASSERT_TRUE(refusal);
    // The label must have the focus at opening, and the refusals below are checked to move it to
    // the field at fault.
    ASSERT_TRUE(waitUntil([&] { return person::focused() == label; }));

    person::click(dialog->findChild<QPushButton *>(u"upkeepSave"_s));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(refusal->text(), u"Indiquez ce qu’il faudra faire."_s);
    // An empty answer means that nothing hides the refusal and that it lies within reach on the
    // screen.
    EXPECT_EQ(person::whyNotClickable(refusal), QString()) << "the refusal is not in sight";
    EXPECT_EQ(person::focused(), label);

    // Typed without a click, since the refusal left the focus in the label.
    person::type(u"Pneus arrière"_s);
    person::click(counter);
    person::type(u"abc"_s);
    person::click(dialog->findChild<QPushButton *>(u"upkeepSave"_s));
    EXPECT_TRUE(dialog->isVisible());
    // The label is now good, so the refusal turns to the counter, and what was typed in the label
    // must survive it.
    EXPECT_EQ(refusal->text(), u"Le compteur doit être positif."_s);
    EXPECT_EQ(person::focused(), counter);
    EXPECT_EQ(label->text(), u"Pneus arrière"_s);
    EXPECT_EQ(labelsOf(owner->id()).size(), 3) << "nothing saved";

    // One Backspace for each letter of "abc" empties the counter before the right value is typed.
    for (int i = 0; i < 3; ++i)
        person::press(Qt::Key_Backspace);
    person::type(u"80 000"_s);
    // Return in a field saves just as the button does.
    person::press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return labelsOf(owner->id()).size() == 4; }));
    // A new item is added at the end of the list, after the three the car had.
    const Json added = upkeepOf(*controller->find(owner->id())).last();
    EXPECT_EQ(dataText(added, "label"), u"Pneus arrière"_s);
    EXPECT_EQ(dataText(added, "counter"), u"80000"_s);
}

// A vaccine says which diseases it covers under its name, in the care dialog and among the
// ideas of the care form alike; a person picks it by its chip.
TEST_F(UpkeepTest, AVaccinesDiseasesShowUnderItsChip)
{
    const EntityPtr dog = titled(u"Moka"_s);
    const QString diseases
        = u"Maladie de Carré, hépatite de Rubarth, parvovirose, parainfluenza, leptospirose"_s;
    // Gives the text only if the remark is visible, so a hidden remark, a missing one and a null
    // chip all read as empty.
    const auto asideOf = [](QWidget *chip) {
        auto *remark = chip ? chip->findChild<QLabel *>(u"asideRemark"_s) : nullptr;
        return remark && remark->isVisible() ? remark->text() : QString();
    };
    UpkeepSection *card = section(dog);
    person::click(named(card, u"upkeepAdd"_s).front());
    QDialog *dialog = person::shownDialog();
    ASSERT_TRUE(dialog);
    QAbstractButton *vaccine = nullptr;
    // The suggestion chips share one object name, so the right one is found by its text.
    for (QAbstractButton *chip : dialog->findChildren<QAbstractButton *>(u"suggestion"_s)) {
        if (chip->text() == u"Vaccin CHPPiL"_s)
            vaccine = chip;
    }
    ASSERT_TRUE(vaccine);
    EXPECT_EQ(asideOf(vaccine), diseases);
    // The diseases are on the chip itself and are not left to a tooltip.
    EXPECT_TRUE(vaccine->toolTip().isEmpty());
    person::click(vaccine);
    // Picking the chip puts its name into the first field, the label, and leaves the chip checked.
    EXPECT_EQ(qobject_cast<FieldsDialog *>(dialog)->fields().at(0)->text(), u"Vaccin CHPPiL"_s);
    EXPECT_TRUE(vaccine->isChecked());
    person::click(person::buttonReading(dialog, u"Annuler"_s));
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));

    // The care form of the same pet.
    auto opening = context().navigation->openForm(page(),
        { .kind = u"intervention"_s, .values = Json { { "parentId", dog->id().toStdString() } } });
    EntityForm *form = toravel::test::shownForm();
    ASSERT_TRUE(form);
    QAbstractButton *idea = nullptr;
    QAbstractButton *plain = nullptr;
    // The form may hold several rows of chips, so each row is asked for both names and the first
    // chip found is kept.
    for (ChipRow *ideas : form->findChildren<ChipRow *>()) {
        if (!idea)
            idea = ideas->chip(u"Vaccin CHPPiL"_s);
        if (!plain)
            plain = ideas->chip(u"Vermifuge"_s);
    }
    ASSERT_TRUE(idea && plain);
    EXPECT_EQ(asideOf(idea), diseases);
    // A chip without diseases shows no remark, which proves that the remark belongs to the vaccine
    // and not to every idea.
    EXPECT_EQ(asideOf(plain), QString());
    toravel::test::giveUp(form);
    // A form that is given up completes without a value. It is awaited only now, because it stays
    // pending while the form is open.
    EXPECT_EQ(await(std::move(opening)), std::nullopt);
}

TEST_F(UpkeepTest, TickedItemsAreRecordedInOneIntervention)
{
    const EntityPtr owner = car();
    UpkeepSection *card = section(owner);
    // The button for recording exists only once something is ticked.
    EXPECT_FALSE(card->findChild<QPushButton *>(u"upkeepDone"_s));
    auto ticks = card->findChildren<QCheckBox *>(u"upkeepTick"_s);
    person::click(ticks.at(0));
    ASSERT_TRUE(waitUntil([&] { return card->selected().size() == 1; }));
    // The card is drawn again after a tick: the boxes on screen are the new ones, once shown.
    QList<QCheckBox *> shownTicks;
    // During the redraw the old boxes may still be among the children, so only visible ones are
    // gathered, until there are as many as at first. From the earlier list only the size is used,
    // as its boxes may be gone.
    ASSERT_TRUE(waitUntil([&] {
        shownTicks.clear();
        for (QCheckBox *tick : card->findChildren<QCheckBox *>(u"upkeepTick"_s)) {
            if (tick->isVisible())
                shownTicks.append(tick);
        }
        return shownTicks.size() == ticks.size();
    }));
    person::click(shownTicks.at(2));
    ASSERT_TRUE(waitUntil([&] { return card->selected().size() == 2; }));
    QPushButton *done = card->findChild<QPushButton *>(u"upkeepDone"_s);
    ASSERT_TRUE(done);
    ASSERT_TRUE(waitUntil([done] { return done->isVisible(); }));
    EXPECT_EQ(done->text(), u"Noter comme fait (2)"_s);
    EXPECT_FALSE(card->findChild<QLabel *>(u"upkeepHint"_s));
    person::click(done);
    EntityForm *form = toravel::test::shownForm();
    ASSERT_TRUE(form);
    // This reference points into the form's own draft, so it is read before the form is saved and
    // closed.
    const Json &asked = form->draft().values();
    EXPECT_EQ(form->draft().kind(), u"intervention"_s);
    EXPECT_EQ(dataText(asked, "vehicleId"), owner->id());
    EXPECT_EQ(dataText(asked, "date"), u"2025-06-13"_s);
    // Only the id and label of the two ticked lines are handed over, in the order of the card. The
    // line between them, u2, stays out.
    EXPECT_EQ(asked["items"],
        (Json::array({ Json { { "id", "u1" }, { "label", "Pneus arrière" } },
            Json { { "id", "u3" }, { "label", "Balais d’essuie-glace" } } })));
    person::click(form->control(u"title"_s)->findChild<QLineEdit *>(u"fieldEdit"_s));
    person::type(u"Entretien"_s);
    person::click(form->findChild<QPushButton *>(u"formSave"_s));
    // The car is checked right after this message without another wait, so the ticked items must
    // have left it by the time the message appears.
    ASSERT_TRUE(waitUntil([&] { return message() == u"Noté dans le carnet d’entretien."_s; }));
    EXPECT_EQ(labelsOf(owner->id()), QStringList { u"Vidange"_s });
    // The ticks of the items gone leave with them.
    card->refresh();
    EXPECT_TRUE(card->selected().isEmpty());
}

TEST_F(UpkeepTest, AReaderSeesTheItemsOnly)
{
    // The user's own car does show the remove buttons, which gives their absence below a meaning.
    ASSERT_FALSE(named(section(car()), u"upkeepRemove"_s).isEmpty());
    // The same car, as someone else's own record that a sync brought: the user only reads it.
    Entity foreign(u"elsewhere"_s, u"vehicle"_s, u"someone-else"_s, controller->householdId(),
        car()->data(), u"private"_s);
    // The record is put straight into the vault under another owner, and the refresh then makes
    // the controller read it.
    await(controller->vault().put(u"records"_s, foreign.id(), foreign.toJson()));
    await(controller->refresh(true).result());
    UpkeepSection *card = section(controller->find(foreign.id()));
    // Makes sure the controller really treats this car as read-only before the card is judged on
    // it.
    ASSERT_FALSE(controller->editable(*controller->find(foreign.id())));
    EXPECT_TRUE(named(card, u"upkeepRemove"_s).isEmpty());
    EXPECT_TRUE(named(card, u"upkeepAdd"_s).isEmpty());
    EXPECT_FALSE(card->findChild<QLabel *>(u"upkeepHint"_s));
    for (QCheckBox *tick : card->findChildren<QCheckBox *>(u"upkeepTick"_s))
        EXPECT_FALSE(tick->isEnabled());
}

TEST(OperationsLine, NamesOnlyWhatTheTitleDoesNot)
{
    // Builds an intervention in memory, without storing it, with only the title and items that
    // matter here.
    const auto intervention = [](const char *title, Json items) {
        return Entity(u"i"_s, u"intervention"_s, u"u"_s, u"h"_s,
            Json { { "title", title }, { "items", std::move(items) } }, u"household"_s);
    };
    const Json two
        = Json::array({ Json { { "label", "Vidange" } }, Json { { "label", "Filtre à air" } } });
    // The title does not say "Filtre à air", so all the items are listed, "Vidange" included. The
    // leading line break lets the text follow straight after another.
    EXPECT_EQ(records::operationsLine(intervention("Vidange et filtres", two)),
        u"\nVidange, Filtre à air"_s);
    // The only item repeats the title word for word, so there is nothing to add, just as when
    // there are no items.
    EXPECT_EQ(records::operationsLine(
                  intervention("Vidange", Json::array({ Json { { "label", "Vidange" } } }))),
        QString());
    EXPECT_EQ(records::operationsLine(intervention("Entretien", Json::array())), QString());
}

} // namespace
} // namespace toravel::records::test
