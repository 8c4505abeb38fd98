/*
 * Drives the record sheet as a person would, over the sample household. The tests open a record
 * with openEntity, press the sheet's buttons by object name, answer the dialogs that follow, then
 * read both what is shown and what the controller holds. An answer has to be queued before the
 * click that brings its dialog up, and results are waited for because dialogs, saves and closing
 * take turns of the event loop. The last test needs no window and checks file names alone.
 */
#include "ui/records/record_sheet.h"

#include "core/data_values.h"
#include "core/vocabulary.h"
#include "records_fixture.h"
#include "support/full_disk.h"
#include "support/person.h"
#include "support/person_dialogs.h"
#include "support/person_menus.h"
#include "support/shown_form.h"
#include "ui/components/breaking_label.h"
#include "ui/components/controls.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/entity_form.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_routing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace toravel::records::test {
namespace {

// Gives null when the sheet has no button of that name, so a test that clicks the result relies on
// the button being there.
QPushButton *sheetButton(PanelHost *host, const char *name)
{
    return host->findChild<QPushButton *>(QString::fromLatin1(name));
}

// A button that was never built and one that was hidden both count as not shown. isHidden looks at
// the button itself, so the answer does not depend on the sheet around it being on screen, as
// isVisible would.
bool sheetShows(PanelHost *host, const char *name)
{
    QPushButton *found = sheetButton(host, name);
    return found && !found->isHidden();
}

namespace person = toravel::test::person;

class RecordSheet : public RecordsTest {
protected:
    // Waits for the sheet through sheet(), which gives null if none was found in time; callers
    // assert on the result before using it.
    PanelHost *open(const EntityPtr &record, const QString &query = {})
    {
        openEntity(page(), context(), record, query);
        return sheet();
    }

    // A weekly series of events from the 2nd of June, shown on the 16th.
    EntityPtr series()
    {
        // The 2nd of June 2025 is a Monday, so the dates run 2, 9, 16: the occurrence of the 16th
        // is the third one and comes after the fixed day, the 13th.
        return saved(u"event"_s,
            Json { { "title", "Cours de piano" }, { "date", "2025-06-02" }, { "time", "17:00" },
                { "repeat", "weekly" } });
    }
    // One date of the series, as a copy that is not saved. Only the data is replaced, so it keeps
    // the id of the series, and an action on it can find the stored series through that id.
    EntityPtr occurrenceOf(const EntityPtr &event, const char *date)
    {
        Json data = event->data();
        data["date"] = date;
        return Entity::share(event->copy({ .data = data }));
    }
};

TEST_F(RecordSheet, KindsWithoutAPageOpenTheSheetAHomeItsPage)
{
    for (const char *title : { "Antiparasitaire", "Chaudière gaz", "Refaire la salle de bain",
             "Ramonage", "Notre foyer" }) {
        SCOPED_TRACE(title);
        const EntityPtr record = titled(QString::fromUtf8(title));
        PanelHost *host = open(record);
        ASSERT_TRUE(host);
        EXPECT_EQ(sheetTitle(host), QString::fromUtf8(title));
        EXPECT_EQ(
            host->findChild<Pill *>(u"kindPill"_s)->text(), kindLabels().label(record->kind()));
        // The sheet has to be gone before the next title: sheet() searches by object name and
        // could otherwise find the former one.
        toravel::test::person::dismiss(host);
        ASSERT_TRUE(sheetClosed());
    }
    // Kept for its address alone, to tell that another widget has come to the top of the tab.
    QWidget *before = page();
    openEntity(page(), context(), titled(u"Maison de campagne"_s));
    QApplication::processEvents();
    EXPECT_NE(page(), before) << "a home opens its page";
    EXPECT_TRUE(sheetClosed()) << "and no sheet";
}

// A title that is one long word (a link) breaks inside the sheet and inside the question before
// its removal: neither window grows past its limit, wide or narrow, and nothing of it is lost.
TEST_F(RecordSheet, ALongUnbrokenTitleBreaksInsteadOfWideningItsWindows)
{
    // The fixed part has 26 characters, so the title is one word of 180, with no space where a
    // line could break.
    const QString link = u"https://exemple.fr/notice/"_s + QString(154, u'a');
    const EntityPtr record = saved(u"equipment"_s,
        Json { { "title", link.toStdString() },
            { "homeId", titled(u"Maison des Tilleuls"_s)->id().toStdString() } });
    for (const QSize size : { QSize(1280, 800), QSize(600, 900) }) {
        SCOPED_TRACE(size.width());
        resize(size);
        PanelHost *host = open(record);
        ASSERT_TRUE(host);
        QApplication::processEvents();
        const auto *title = host->findChild<BreakingLabel *>(u"panelTitle"_s);
        ASSERT_TRUE(title);
        EXPECT_GT(title->shownLines().size(), 1);
        // Joined with nothing between them, the lines have to give the title back: a break may
        // neither add a hyphen nor drop a character.
        EXPECT_EQ(title->shownLines().join(QString()), link);
        // A dialog on a wide window, a sheet over the whole of a narrow one.
        EXPECT_LE(host->width(), host->isSheet() ? size.width() : panelDialogLimit.width());
        // The least width the layout asks for is checked as well. A word that could not break
        // would show here even if the window had kept within its limit.
        EXPECT_LE(host->minimumSizeHint().width(), panelDialogLimit.width());

        // Zero stands for a question that has not opened yet; the wait below ends once the dialog
        // has written its width here.
        int questionWidth = 0;
        QStringList asked;
        person::whenDialogOpens([&](QDialog &dialog) {
            questionWidth = dialog.width();
            asked = dialog.findChild<BreakingLabel *>(u"confirmTitle"_s)->shownLines();
            person::dismiss(&dialog);
        });
        person::click(sheetButton(host, "sheetRemove"));
        ASSERT_TRUE(waitUntil([&] { return questionWidth > 0; }));
        EXPECT_LE(questionWidth, 560);
        // The question puts its own words round the title, so the link is looked for inside the
        // text instead of being compared with the whole.
        EXPECT_TRUE(asked.join(QString()).contains(link));
        toravel::test::person::dismiss(host);
        ASSERT_TRUE(sheetClosed());
    }
}

TEST_F(RecordSheet, ARecordOfAnotherHouseholdMakesItCurrentThenOpensOnTheNewTab)
{
    const QString first = *controller->householdId();
    const EntityPtr other = saved(u"household"_s, Json { { "title", "Chez les grands-parents" } });
    const EntityPtr task = saved(u"task"_s,
        Json { { "title", "Arroser les tomates" }, { "date", "2025-06-14" } }, other->id());
    // Saving into another household must not make it current by itself, or the switch checked
    // further down would prove nothing.
    ASSERT_EQ(controller->householdId(), first);
    // The switch may delete this page. The QPointer then reads null, which still differs from the
    // new page, whereas a plain address might be used again by the new one.
    QPointer<QWidget> before = page();
    openEntity(page(), context(), task);
    PanelHost *host = sheet();
    ASSERT_TRUE(host);
    EXPECT_EQ(controller->householdId(), other->id());
    EXPECT_EQ(sheetTitle(host), u"Arroser les tomates"_s);
    EXPECT_NE(page(), before.data()) << "the pages of the other household were dropped";
}

TEST_F(RecordSheet, FollowsTheRecordWhileOpenAndShowsTheActionsItAllows)
{
    const EntityPtr task = titled(u"Antiparasitaire"_s);
    PanelHost *host = open(task);
    ASSERT_TRUE(host);
    EXPECT_TRUE(sheetShows(host, "sheetRemove"));
    EXPECT_TRUE(sheetShows(host, "sheetPostpone"));
    EXPECT_TRUE(sheetShows(host, "sheetDone"));
    EXPECT_FALSE(sheetShows(host, "sheetCopy"));
    EXPECT_TRUE(sheetShows(host, "sheetEdit"));

    Json data = task->data();
    data["title"] = "Antiparasitaire et vermifuge";
    data["done"] = true;
    // Saved through the controller and not through the sheet, which has to notice the change by
    // itself.
    await(controller->save(task->copy({ .data = data })));
    // The title is the sign that the sheet has caught up. The buttons are then read with no
    // further wait, so they have to change in the same update.
    ASSERT_TRUE(waitUntil([&] { return sheetTitle(host) == u"Antiparasitaire et vermifuge"_s; }));
    EXPECT_FALSE(sheetShows(host, "sheetPostpone")) << "a task done is not put off";
    EXPECT_FALSE(sheetShows(host, "sheetDone"));
    EXPECT_TRUE(sheetShows(host, "sheetRemove"));
    toravel::test::person::dismiss(host);
    ASSERT_TRUE(sheetClosed());

    // Someone else's private record: read only.
    Entity foreign(u"foreign"_s, u"equipment"_s, u"someone-else"_s, controller->householdId(),
        Json { { "title", "Perceuse prêtée" } }, u"private"_s);
    // This record was never saved, so the sheet has to show the entity it is given. It belongs to
    // another user and is private, hence neither the removal nor the edit button.
    host = open(Entity::share(foreign));
    ASSERT_TRUE(host);
    EXPECT_FALSE(sheetShows(host, "sheetRemove"));
    EXPECT_FALSE(sheetShows(host, "sheetEdit"));
}

TEST_F(RecordSheet, RemovalAsksWithItsDependentsCountedAndClosesOnceDone)
{
    const EntityPtr boiler = titled(u"Chaudière gaz"_s);
    // Counted through the controller so that the expected message follows the sample data. It must
    // be above zero, because a record without dependents gets the other message, checked at the
    // end.
    const int dependents = int(controller->dependents(*boiler).size());
    ASSERT_GT(dependents, 0);
    PanelHost *host = open(boiler);
    ASSERT_TRUE(host);

    QString asked;
    // Notes the message before answering, while the dialog is still there. A text in `asked` is
    // then the sign that the question came, so it has to be cleared before each new question or
    // the wait would end at once.
    const auto read = [&](QDialog &dialog, const QString &answer) {
        asked = dialog.findChild<QLabel *>(u"confirmMessage"_s)->text();
        person::clickButton(dialog, answer);
    };
    const auto refuse = [&](QDialog &dialog) { read(dialog, u"Annuler"_s); };
    person::whenDialogOpens(refuse);
    person::click(sheetButton(host, "sheetRemove"));
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_TRUE(asked.startsWith(u"Les %1 éléments qui en dépendent"_s.arg(dependents)))
        << asked.toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(host->isVisible()) << "not confirmed: the sheet stays";
    EXPECT_FALSE(controller->find(boiler->id())->deleted());

    asked.clear();
    person::whenDialogOpens([&](QDialog &dialog) { read(dialog, u"Supprimer"_s); });
    person::click(sheetButton(host, "sheetRemove"));
    ASSERT_TRUE(sheetClosed());
    // The sheet may close before the removal is stored, so the mark is waited for. find still
    // returns a deleted record, which is what lets the mark be read.
    EXPECT_TRUE(waitUntil([&] { return controller->find(boiler->id())->deleted(); }));

    // Nothing depends on a task.
    host = open(titled(u"Antiparasitaire"_s));
    asked.clear();
    person::whenDialogOpens(refuse);
    person::click(sheetButton(host, "sheetRemove"));
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, u"Cette suppression sera appliquée sur tous vos appareils."_s);
}

TEST_F(RecordSheet, OneDateOfARepeatedEventOrTheWholeSeries)
{
    const EntityPtr event = series();
    PanelHost *host = open(occurrenceOf(event, "2025-06-16"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->findChild<InfoGrid *>(u"facts"_s));

    // "Annuler": nothing at all.
    person::whenDialogOpens([](QDialog &dialog) { person::clickButton(dialog, u"Annuler"_s); });
    person::click(sheetButton(host, "sheetRemove"));
    // A cancelled choice changes nothing that could be waited for, so the test waits until the
    // queued answer has been used, then checks that all is as before.
    ASSERT_TRUE(person::dialogsAnswered());
    QApplication::processEvents();
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(dataList(controller->find(event->id())->data(), "skipped").empty());

    // "Toutes les fois": the removal of the series is asked (and refused here).
    QString title;
    // Two answers are queued, for two dialogs in a row: first the choice between one date and the
    // series, then the confirmation for the whole series.
    person::whenDialogOpens(
        [](QDialog &dialog) { person::clickButton(dialog, u"Toutes les fois"_s); });
    person::whenDialogOpens([&](QDialog &dialog) {
        title = dialog.findChild<QLabel *>(u"confirmTitle"_s)->text();
        person::dismiss(&dialog);
    });
    person::click(sheetButton(host, "sheetRemove"));
    ASSERT_TRUE(waitUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, u"Supprimer « Cours de piano »\u00a0?"_s);

    // "Cette fois-ci": the date joins the skipped ones, the series stays.
    person::whenDialogOpens(
        [](QDialog &dialog) { person::clickButton(dialog, u"Cette fois-ci"_s); });
    person::click(sheetButton(host, "sheetRemove"));
    ASSERT_TRUE(sheetClosed());
    const EntityPtr kept = controller->find(event->id());
    EXPECT_FALSE(kept->deleted());
    // A single date in the list also shows that the two refused removals above left nothing
    // behind.
    EXPECT_EQ(dataList(kept->data(), "skipped"), Json::array({ "2025-06-16" }));
}

TEST_F(RecordSheet, EditingOneDateSavesItAloneAndSkipsItInTheSameWrite)
{
    const EntityPtr event = series();
    PanelHost *host = open(occurrenceOf(event, "2025-06-16"));
    ASSERT_TRUE(host);
    ASSERT_TRUE(sheetShows(host, "sheetEdit"));
    person::whenDialogOpens(
        [](QDialog &dialog) { person::clickButton(dialog, u"Cette fois-ci"_s); });
    person::click(sheetButton(host, "sheetEdit"));
    EntityForm *form = toravel::test::shownForm();
    ASSERT_TRUE(form);
    // The form starts from the date that was chosen, not from the 2nd of June, and without the
    // repeat: saved with it, the changed date would begin a second series.
    EXPECT_EQ(dataText(form->draft().values(), "date"), u"2025-06-16"_s);
    EXPECT_FALSE(form->draft().values().contains("repeat"));
    person::whenDialogOpens([](QDialog &dialog) {
        // The hours are selected as the picker opens: the digits fill them, then the minutes.
        EXPECT_EQ(person::focused(), dialog.findChild<QTimeEdit *>(u"timeEdit"_s));
        person::type(u"1800"_s);
        person::clickButton(dialog, u"OK"_s);
    });
    person::click(form->control(u"time"_s)->findChild<QAbstractButton *>(u"momentOpen"_s));
    // Saving before the picker has handed its value over would keep 17:00, so the draft is waited
    // for first.
    ASSERT_TRUE(waitUntil([&] { return form->draft().values().value("time", Json()) == "18:00"; }));
    person::click(form->findChild<QPushButton *>(u"formSave"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return !dataList(controller->find(event->id())->data(), "skipped").empty(); }));
    // Read as soon as the skipped date appears, with no other wait: the separate event has to be
    // there already, since both belong to one write.
    const QList<EntityPtr> events = controller->list(u"event"_s);
    // The series keeps the same title at 17:00, so the time is what tells the new event from it.
    const auto single = std::find_if(events.begin(), events.end(), [](const EntityPtr &e) {
        return titleText(*e) == u"Cours de piano"_s && e->text("time") == u"18:00"_s;
    });
    ASSERT_NE(single, events.end());
    EXPECT_EQ((*single)->text("date"), u"2025-06-16"_s);
    EXPECT_EQ(
        dataList(controller->find(event->id())->data(), "skipped"), Json::array({ "2025-06-16" }));
}

TEST_F(RecordSheet, ActionsOnARecordRemovedMeanwhileDoNothingButSaySo)
{
    const EntityPtr task = titled(u"Antiparasitaire"_s);
    PanelHost *host = open(task);
    ASSERT_TRUE(host);
    // A task marked done could add a record for its next date, so an unchanged count shows that
    // the action stopped. The removal does not lower the count, because deleted records stay in
    // the list with their mark.
    const qsizetype records = controller->entities().size();
    // Removed on another device: the next read brings it deleted.
    await(controller->remove(*task));
    person::click(sheetButton(host, "sheetDone"));
    ASSERT_TRUE(waitUntil([&] { return message() == goneText(); }));
    EXPECT_EQ(controller->entities().size(), records) << "no next occurrence was made";

    // A series removed meanwhile: skipping one of its dates says the same.
    const EntityPtr event = series();
    const EntityPtr occurrence = occurrenceOf(event, "2025-06-16");
    await(controller->remove(*event));
    // The occurrence was copied before the removal and does not look deleted; the refusal has to
    // come from the stored series.
    EXPECT_THROW(skipping(*controller, *occurrence), UserError);
}

TEST_F(RecordSheet, ACopyOfADocumentIsSavedUnderABareNameAndOnlyToldWhenWritten)
{
    const QByteArray bytes = "%PDF-1.4 facture";
    NewEntity options;
    options.householdId = controller->householdId();
    options.visibility = u"household"_s;
    // The size and the hash are taken from the very bytes saved below, so the record agrees with
    // its file. The name holds folders and a leading dot, which the proposed name must lose.
    Entity document = Entity::create(u"document"_s, controller->userId(),
        Json { { "title", "Facture" }, { "name", "../../.bashrc" }, { "mime", "application/pdf" },
            { "size", bytes.size() },
            { "sha256",
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                    .toHex()
                    .toStdString() } },
        options);
    // Record and file go in together, the file under the id of the record.
    await(
        controller->saveAll({ document }, { VaultFile { document.id(), bytes, Json::object() } }));
    PanelHost *host = open(controller->find(document.id()));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->findChild<QLabel *>(u"documentState"_s)->text(), u"Envoi en attente"_s);
    ASSERT_TRUE(sheetShows(host, "sheetCopy"));

    // Cancelled: nothing said.
    toravel::test::person::click(sheetButton(host, "sheetCopy"));
    // The picker has been given no path yet, which stands for a cancelled choice. The name it was
    // offered is the proof that the button was handled.
    ASSERT_TRUE(waitUntil([&] { return picker->proposedNames().size() == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(picker->proposedNames().first(), u"bashrc"_s);
    EXPECT_EQ(message(), QString());

    // A place that cannot be written.
    QTemporaryDir folder;
    // The folder "absent" is never made, so the file cannot be created there.
    picker->setNextSavePath(QDir(folder.path()).filePath(u"absent/copie.pdf"_s));
    toravel::test::person::click(sheetButton(host, "sheetCopy"));
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), components::saveFailureText());

    // Out of the vault and in the clear: for the user's eyes only.
    const QString path = QDir(folder.path()).filePath(u"copie.pdf"_s);
    picker->setNextSavePath(path);
    toravel::test::person::click(sheetButton(host, "sheetCopy"));
    // The failure message may still be showing, so the wait is for the exact text and not for just
    // any message.
    ASSERT_TRUE(waitUntil([&] { return message() == u"Copie enregistrée."_s; }));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    // Only the bits in othersMayUse are compared, and none of them may be set; the owner's own
    // rights are left open.
    EXPECT_EQ(written.permissions() & toravel::test::othersMayUse, QFileDevice::Permissions());
}

// What follows the last slash, of either kind, is kept; leading dots, control characters and the
// mark that reverses the writing direction go. A name with nothing left, such as "..." or
// "dossier/", becomes "document".
TEST(RecordActions, SafeFileNames)
{
    const QList<QPair<QString, QString>> cases {
        { u"facture.pdf"_s, u"facture.pdf"_s },
        { u"../../.bashrc"_s, u"bashrc"_s },
        { u"/etc/passwd"_s, u"passwd"_s },
        { u"..\\..\\Windows\\evil.exe"_s, u"evil.exe"_s },
        { u"re\u0007\nçu\u202e.pdf"_s, u"reçu.pdf"_s },
        { u"..."_s, u"document"_s },
        { u""_s, u"document"_s },
        { u"dossier/"_s, u"document"_s },
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(safeFileName(given), expected) << given.toStdString();
}

} // namespace
} // namespace toravel::records::test
