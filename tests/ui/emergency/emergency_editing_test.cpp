/*
 * Drives the emergency page's two dialogs and its PDF export as a person would, then checks what
 * the home holds afterwards. A dialog test queues the person's turn, asks the page to open the
 * dialog, then waits for mainHome() to return another entity pointer, because the save lands after
 * the call returns. The functions that compute texts, contact lists and file names are also called
 * directly on plain values. Object names such as field0 or contactSave link the tests to the
 * dialogs, so renaming a widget there breaks them here.
 */
#include "ui/emergency/emergency_editing.h"

#include "emergency_fixture.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "ui/components/controls.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace toravel::emergency::test {
namespace {

namespace person = toravel::test::person;

class EmergencyEditingTest : public EmergencyTest {
protected:
    Json homeData() const { return mainHome()->data(); }
    QList<Json> contacts() const { return contactsOf(*mainHome()); }
    // Keys come out in the order the Json iterates them, so comparing two results checks their
    // order as well as their presence.
    static QStringList keysOf(const Json &map)
    {
        QStringList keys;
        for (const auto &[key, value] : map.items())
            keys.append(QString::fromStdString(key));
        return keys;
    }
    // Finds an input by its position: in the contact dialog 0 is the label, 1 the name and 2 the
    // phone. Returns null when the dialog has no such input.
    static QLineEdit *field(QDialog &dialog, int index)
    {
        return dialog.findChild<QLineEdit *>(u"field%1"_s.arg(index));
    }
    // Opens the contact dialog from the page, where a person takes `turn`.
    void editContactOnPage(
        EmergencyPage *page, std::optional<Json> contact, person::DialogTurn turn)
    {
        // Taken before the dialog opens, since the wait below recognises a save by the entity
        // pointer having changed.
        const EntityPtr before = mainHome();
        // Queued ahead of editContact, so that the turn is already there when the dialog appears.
        person::whenDialogOpens(std::move(turn));
        page->editContact(std::move(contact));
        EXPECT_TRUE(person::dialogsAnswered());
        EXPECT_TRUE(waitUntil([&] { return mainHome() != before; })) << "not saved";
    }
};

TEST_F(EmergencyEditingTest, SheetTextsKeepTheKeysPlaceAndLeaveEmptyOnesOut)
{
    const Json data = homeData();
    const QStringList before = keysOf(data);
    // New values for existing keys must not move them, so the whole key list stays equal, order
    // included.
    EXPECT_EQ(keysOf(withSheetTexts(data, u"Au garage"_s, u"Chat à nourrir"_s)), before);
    EXPECT_EQ(withSheetTexts(data, u"Au garage"_s, {})["gasValve"], "Au garage");
    const QStringList emptied = keysOf(withSheetTexts(data, {}, {}));
    EXPECT_FALSE(emptied.contains(u"gasValve"_s));
    EXPECT_FALSE(emptied.contains(u"instructions"_s));
    // The sample home has both keys, so emptying both texts removes exactly two and leaves the
    // rest.
    EXPECT_EQ(emptied.size(), before.size() - 2);
    // Keys the home did not have yet go after the existing ones, gas valve first: title, then
    // gasValve, then instructions.
    const QStringList added
        = keysOf(withSheetTexts(Json { { "title", "X" } }, u"Cave"_s, u"Clés"_s));
    EXPECT_EQ(added, QStringList({ u"title"_s, u"gasValve"_s, u"instructions"_s }));
}

TEST_F(EmergencyEditingTest, TheSheetDialogSavesTheTrimmedTextsAndBlankOnesRemoveTheirKeys)
{
    EmergencyPage *page = openSheet();
    const EntityPtr before = mainHome();
    person::whenDialogOpens([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Fiche d’urgence"_s);
        EXPECT_EQ(field(dialog, 0)->text(), u"Coffret jaune sur la façade, à droite du portail"_s);
        // Three spaces trim to an empty text, which must remove the key just as a cleared field
        // would, rather than store blanks.
        person::retype(field(dialog, 0), u"   "_s);
        person::retype(dialog.findChild<QPlainTextEdit *>(u"instructionsField"_s), u"  "_s);
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    page->editSheet();
    ASSERT_TRUE(waitUntil([&] { return mainHome() != before; }));
    EXPECT_FALSE(mainHome()->data().contains("gasValve"));
    EXPECT_FALSE(mainHome()->data().contains("instructions"));
    // The home is saved by now, but the page refreshes later; reading its labels before that could
    // still find the old gas text.
    settle(page);
    EXPECT_TRUE(
        texts(page, u"cutEmpty"_s).contains(u"Si la maison a le gaz, indiquez où le couper."_s));

    // Unchanged texts still save the home once, with the same data.
    const Json data = mainHome()->data();
    const EntityPtr saved = mainHome();
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Enregistrer"_s); });
    page->editSheet();
    // The data is the same before and after, so the new pointer is the one sign that a save took
    // place.
    ASSERT_TRUE(waitUntil([&] { return mainHome() != saved; }));
    EXPECT_EQ(mainHome()->data(), data);

    // Cancelled: nothing changes.
    const EntityPtr cancelled = mainHome();
    person::whenDialogOpens([](QDialog &dialog) {
        person::retype(field(dialog, 0), u"Cave"_s);
        person::dismiss(&dialog);
    });
    page->editSheet();
    EXPECT_TRUE(person::dialogsAnswered());
    // There is no change to wait for here. Running the pending events gives an unwanted save a
    // chance to show before the pointers are compared.
    QApplication::processEvents();
    EXPECT_EQ(mainHome(), cancelled);
}

TEST_F(EmergencyEditingTest, ANewContactPickedFromTheChipsGoesLastWithoutItsEmptyPhone)
{
    EmergencyPage *page = openSheet();
    editContactOnPage(page, std::nullopt, [](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Contact utile"_s);
        auto *save = dialog.findChild<QPushButton *>(u"contactSave"_s);
        EXPECT_FALSE(save->isEnabled());
        person::retype(field(dialog, 0), u"   "_s);
        EXPECT_FALSE(save->isEnabled()) << "a label of spaces is no label";
        const QList<Chip *> chips = dialog.findChildren<Chip *>(u"contactSuggestion"_s);
        // A failed ASSERT leaves just this lambda, not the test, but it does protect the at(0) and
        // at(6) lookups below.
        ASSERT_EQ(chips.size(), 10);
        Chip *plumber = chips.at(0);
        EXPECT_EQ(plumber->text(), u"Plombier"_s);
        house::test::tap(plumber);
        EXPECT_EQ(field(dialog, 0)->text(), u"Plombier"_s);
        EXPECT_TRUE(plumber->isChecked());
        EXPECT_TRUE(save->isEnabled());
        Chip *syndic = chips.at(6);
        // The trailing space makes the text differ from the chip's. Backspace then leaves exactly
        // "Syndic", which selects that chip and no longer the plumber's.
        person::retype(field(dialog, 0), u"Syndic "_s);
        EXPECT_FALSE(syndic->isChecked()) << "selected only on the exact text";
        person::press(Qt::Key_Backspace);
        EXPECT_TRUE(syndic->isChecked());
        EXPECT_FALSE(plumber->isChecked());
        // Tapping a chip replaces the typed text, so the label stored below is "Plombier" and not
        // "Syndic".
        house::test::tap(plumber);
        person::retype(field(dialog, 1), u"  M. Rivière "_s);
        person::click(save);
    });
    const QList<Json> stored = contacts();
    // Three sample contacts plus the new one.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(dataText(stored.at(0), "id"), u"k1"_s);
    const Json &made = stored.last();
    // The phone field was left untouched, so the contact has no phone key at all rather than an
    // empty one.
    EXPECT_EQ(keysOf(made), QStringList({ u"id"_s, u"label"_s, u"name"_s }));
    // The dialog has no input for the id: saving makes one of eight characters.
    EXPECT_EQ(dataText(made, "id").size(), 8);
    EXPECT_EQ(dataText(made, "label"), u"Plombier"_s);
    EXPECT_EQ(dataText(made, "name"), u"M. Rivière"_s);
}

TEST_F(EmergencyEditingTest, AnEditedContactKeepsItsPlaceAndRetirerRemovesOnlyIt)
{
    EmergencyPage *page = openSheet();
    // A copy, because contacts() returns a temporary list that is gone after this line.
    const Json second = contacts().at(1);
    editContactOnPage(page, second, [](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Modifier le contact"_s);
        EXPECT_TRUE(dialog.findChildren<Chip *>(u"contactSuggestion"_s).isEmpty());
        EXPECT_EQ(field(dialog, 2)->text(), u"06 39 98 00 11"_s);
        // Clearing the phone of an existing contact has to drop its key, as the key list checked
        // below shows.
        person::retype(field(dialog, 2), QString());
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    QList<Json> stored = contacts();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(dataText(stored.at(1), "id"), u"k2"_s);
    EXPECT_EQ(keysOf(stored.at(1)), QStringList({ u"id"_s, u"label"_s, u"name"_s }));

    // Passes the contact as just stored, without its phone. Removal goes through the same save as
    // an edit, so the helper waits for it in the same way.
    editContactOnPage(
        page, stored.at(1), [](QDialog &dialog) { person::clickButton(dialog, u"Retirer"_s); });
    stored = contacts();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(dataText(stored.at(0), "id"), u"k1"_s);
    EXPECT_EQ(dataText(stored.at(1), "id"), u"k3"_s);
    settle(page);
    EXPECT_EQ(texts(page->findChild<QWidget *>(u"contactsCard"_s), u"rowTitle"_s),
        QStringList({ u"Plombier"_s, u"Assurance habitation"_s }));
}

TEST_F(EmergencyEditingTest, ContactsReplacedByIdAppendedOrRemovedInPlace)
{
    const QList<Json> list { Json { { "id", "a" }, { "label", "A" } },
        Json { { "id", "b" }, { "label", "B" }, { "phone", "1" } } };
    // Matching is by id: "a" takes the new label and name in its place, and its empty phone adds
    // no key.
    const QList<Json> renamed = withContact(list, list.at(0), { u"A2"_s, u"Nom"_s, {} });
    EXPECT_EQ(renamed.at(0), (Json { { "id", "a" }, { "label", "A2" }, { "name", "Nom" } }));
    EXPECT_EQ(renamed.at(1), list.at(1));
    // An empty third argument stands for removal, so "b" goes and "a" stays.
    EXPECT_EQ(withContact(list, list.at(1), {}), QList<Json> { list.at(0) });
    // A contact removed meanwhile on another device comes back as edited, at the end.
    const Json gone { { "id", "z" }, { "label", "Z" } };
    // It keeps its own id "z" instead of getting a new one.
    EXPECT_EQ(dataText(withContact(list, gone, { u"Z"_s }).last(), "id"), u"z"_s);
}

TEST_F(EmergencyEditingTest, TheExportIsProposedUnderASafeNameAndWrittenForTheUserAlone)
{
    EXPECT_EQ(
        pdfFileName(u"12 rue des Tilleuls"_s), u"Fiche d’urgence – 12 rue des Tilleuls.pdf"_s);
    // The slash and the line break each become a dash, giving "A-B-2"; accents, dots and spaces
    // stay.
    EXPECT_EQ(pdfFileName(u"Bât. A/B\n2"_s), u"Fiche d’urgence – Bât. A-B-2.pdf"_s);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"fiche.pdf"_s);
    EmergencyPage *page = openSheet();
    // The picker's answer must be set before the export asks for it.
    picker->setNextSavePath(path);
    page->exportSheet();
    // The message marks the end of the export, so the file is opened after it and not while it may
    // still be written.
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(),
        u"Fiche enregistrée. Elle n’est pas chiffrée : imprimez-la et rangez-la à l’abri des "
        u"regards."_s);
    EXPECT_EQ(picker->proposedNames().last(), u"Fiche d’urgence – Maison des Tilleuls.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
    // Clears the read and write bits of the owner and the current user, and expects nothing to
    // remain. A file in mode 0644, for example, would leave the group and other read bits and
    // fail.
    EXPECT_EQ(file.permissions()
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                | QFileDevice::WriteUser),
        QFileDevice::Permissions());
}

TEST_F(EmergencyEditingTest, AFailedWriteIsSaidInFrenchAndNeverReportedAsSaved)
{
    QTemporaryDir folder;
    EmergencyPage *page = openSheet();
    // The "absent" folder is not created, so the file cannot be opened for writing.
    picker->setNextSavePath(folder.filePath(u"absent/fiche.pdf"_s));
    page->exportSheet();
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), components::saveFailureText());

    // Cancelled: no message at all.
    Messenger::of(window.get())->hideCurrent();
    // No path stands for a cancelled picker. The earlier failure message is hidden first, or the
    // final check would find it.
    picker->setNextSavePath(std::nullopt);
    const qsizetype asked = picker->proposedNames().size();
    page->exportSheet();
    // A cancelled export says nothing, so the growing count of proposed names is what shows that
    // the picker was asked.
    ASSERT_TRUE(waitUntil([&] { return picker->proposedNames().size() > asked; }));
    QApplication::processEvents();
    EXPECT_TRUE(message().isEmpty());
}

TEST_F(EmergencyEditingTest, ARefusedSaveIsShownAndLeavesTheHomeAsItWas)
{
    EmergencyPage *page = openSheet();
    // The role changes once the page is open, and editSheet is called directly because a reader's
    // page hides its button. The refusal thus comes from the save itself.
    becomeReader();
    const EntityPtr before = mainHome();
    person::whenDialogOpens([](QDialog &dialog) {
        person::retype(field(dialog, 0), u"Cave"_s);
        person::clickButton(dialog, u"Enregistrer"_s);
    });
    page->editSheet();
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), u"Vous ne pouvez pas modifier cet élément."_s);
    EXPECT_EQ(mainHome()->data(), before->data());
}

} // namespace
} // namespace toravel::emergency::test
