/*
 * Takes the document import of the capture form from a file name and bytes to what is stored, kept
 * and told to the user, using the demonstration controller. Nobody is there to answer the dialogs,
 * so a test queues an answer with DialogService before it starts the import, and the queued
 * function inspects or edits the dialog while it is open. Counts taken beforehand serve as the
 * reference afterwards, because the demonstration may already hold documents of its own.
 */
#include "ui/forms/capture.h"

#include "core/documents.h"
#include "data/demonstration.h"
#include "data/orvo_controller.h"
#include "support/async.h"
#include "ui/components/dialogs.h"
#include "ui/scope.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;
using test::await;

// SavesOneDocumentWithItsFile expects the size (10) and the sha256 of exactly these bytes: change
// them and both values there must follow.
const QByteArray pdf("%PDF-1.7\n%");
// The opening bytes of a JPEG file: the import accepts them under photo.jpg and refuses them under
// plan.png.
const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);

// The prefix, filled with zeros up to `size` bytes when given.
QByteArray bytesOf(const QByteArray &prefix, qsizetype size = -1)
{
    QByteArray bytes = prefix;
    // A size at or below the prefix's length, the default -1 included, leaves the prefix whole:
    // nothing is ever cut.
    if (size > bytes.size())
        bytes.append(size - bytes.size(), '\0');
    return bytes;
}

const QString content = u"Le contenu ne correspond pas à un PDF ou une image prise en charge."_s;
const QString tooLarge = u"Le fichier doit faire moins de 25 Mo."_s;

// The demonstration, where the user may add documents, in a window with its message area.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        scope = new Scope(&window);
        page = new QWidget(&window);
        window.show();
        demo = await(openDemonstration(QDateTime::currentDateTime()));
        // Counted once the demonstration is open and before a test imports anything.
        documentsBefore = demo->list(u"document"_s).size();
    }
    void TearDown() override
    {
        // The queued answers are static and outlive the fixture: one left over would answer a
        // dialog of the next test.
        DialogService::clearAnswers();
        // The controller is still alive here, so its shutdown can be awaited before the member is
        // destroyed.
        await(demo->shutdown().result());
    }

    Messenger &messenger() const { return *scope->messenger(); }

    // Gives the first match, or null when no document has that title; check the result before
    // reading it.
    EntityPtr documentTitled(const QString &title) const
    {
        for (const EntityPtr &document : demo->list(u"document"_s))
            if (document->text("title") == title)
                return document;
        return nullptr;
    }

    QWidget window;
    Scope *scope = nullptr;
    QWidget *page = nullptr;
    std::unique_ptr<OrvoController> demo;
    qsizetype documentsBefore = 0;
};

TEST_F(ImportTest, SavesOneDocumentWithItsFile)
{
    DialogService::setNextAnswer(QDialog::Accepted, [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLabel *>(u"importTitle"_s)->text(), u"Nouveau document"_s);
        EXPECT_EQ(dialog.findChild<QLabel *>(u"importFile"_s)->text(), u"Facture EDF.pdf"_s);
        EXPECT_EQ(dialog.findChild<QPushButton *>(u"importCancel"_s)->text(), u"Annuler"_s);
        EXPECT_EQ(dialog.findChild<QPushButton *>(u"importSave"_s)->text(), u"Enregistrer"_s);
        QLineEdit *title = dialog.findChild<QLineEdit *>(u"field0"_s);
        EXPECT_EQ(title->text(), u"Facture EDF"_s);
        // The spaces around the title are deliberate: the document is looked up below without
        // them, so saving has to trim.
        title->setText(u"  Facture d’électricité "_s);
    });
    await(capture::importDocument(page, *demo, u"Facture EDF.pdf"_s, pdf));

    ASSERT_EQ(demo->list(u"document"_s).size(), documentsBefore + 1);
    const EntityPtr saved = documentTitled(u"Facture d’électricité"_s);
    ASSERT_NE(saved, nullptr);
    // Comparing whole dumps also catches a missing or an extra key. The title follows the edit,
    // while name and filename keep the name of the file.
    const Json expected { { "title", "Facture d’électricité" }, { "name", "Facture EDF.pdf" },
        { "filename", "Facture EDF.pdf" }, { "size", 10 }, { "mime", "application/pdf" },
        { "sha256", "1c16ba68c66cdd134a8c6893e5e43744b14bbeff6c7d23f2ad018d93d2503e24" } };
    EXPECT_EQ(saved->data().dump(), expected.dump());
    EXPECT_EQ(saved->householdId(), demo->householdId());
    EXPECT_EQ(saved->ownerId(), demo->userId());
    EXPECT_EQ(saved->visibility(), u"private"_s);
    EXPECT_TRUE(demo->localFiles().contains(saved->id()));
    EXPECT_EQ(await(demo->document(*saved)), pdf);
    EXPECT_FALSE(messenger().isShowing());
}

TEST_F(ImportTest, AWrongTitleIsRefusedInPlaceAndCancellingSavesNothing)
{
    // Cancelling must leave no trace in the operations either, not just in the list of documents.
    const qsizetype operations = demo->operations().size();
    DialogService::setNextAnswer(QDialog::Rejected, [](QDialog &dialog) {
        struct Case {
            QString title;
            QString failure;
        };
        // Three spaces are not empty but hold no name, and 181 characters are one more than the
        // 180 allowed.
        for (const Case &c : { Case { u"   "_s, u"Indiquez un nom."_s },
                 Case { QString(181, u'a'), u"Indiquez un titre de 1 à 180 caractères."_s } }) {
            SCOPED_TRACE(c.title.size());
            dialog.findChild<QLineEdit *>(u"field0"_s)->setText(c.title);
            // A refused save leaves the dialog open, which lets the loop try the next title in the
            // same dialog.
            dialog.findChild<QPushButton *>(u"importSave"_s)->click();
            EXPECT_TRUE(dialog.isVisible());
            auto *failure = dialog.findChild<QLabel *>(u"importFailure"_s);
            EXPECT_TRUE(failure->isVisible());
            EXPECT_EQ(failure->text(), c.failure);
            // The refused text stays as typed, spaces included, so that it can be corrected.
            EXPECT_EQ(dialog.findChild<QLineEdit *>(u"field0"_s)->text(), c.title);
        }
    });
    await(capture::importDocument(page, *demo, u"photo.jpg"_s, jpeg));
    // Proves that the dialog did open and used the answer; an import that never asked would pass
    // the two checks below.
    EXPECT_FALSE(DialogService::hasAnswers());
    EXPECT_EQ(demo->list(u"document"_s).size(), documentsBefore);
    EXPECT_EQ(demo->operations().size(), operations);
}

TEST_F(ImportTest, ARefusedFileIsToldAndNeverAsked)
{
    struct Case {
        const char *name;
        QString fileName;
        QByteArray bytes;
        QString message;
    };
    // The first file has JPEG bytes under a PNG name. The second starts as a valid PDF and is one
    // byte over the limit, so its size alone can refuse it.
    const Case cases[] = {
        { "content", u"plan.png"_s, jpeg, content },
        { "size", u"grand.pdf"_s, bytesOf(pdf, documents::maxSize + 1), tooLarge },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // If a dialog opened by mistake, this answer would record it and close it instead of
        // leaving the test waiting.
        DialogService::setNextAnswer(QDialog::Rejected, [&asked](QDialog &) { asked = true; });
        await(capture::importDocument(page, *demo, c.fileName, c.bytes));
        // When all goes well the answer is still queued, so it is dropped before the next case
        // adds its own.
        DialogService::clearAnswers();
        EXPECT_FALSE(asked);
        EXPECT_EQ(messenger().text(), c.message);
        EXPECT_EQ(demo->list(u"document"_s).size(), documentsBefore);
    }
}

} // namespace
} // namespace toravel
