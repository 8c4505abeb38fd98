/*
 * Follows a document into the form by both routes: bytes handed to the application, through
 * handOver(), and a file taken from the chooser, through the fixture's picker. The tests then
 * check what the form shows, what it refuses and what the controller holds after a save. The
 * coroutine behind a handed-over file lives in the fixture's `opening`; where a test awaits it,
 * the form has been saved or given up first, and it is reset before the next file is handed over.
 */
#include "form_fixture.h"

#include "core/documents.h"
#include "support/person.h"
#include "ui/forms/capture.h"
#include "ui/forms/document_source.h"
#include "ui/forms/draft.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace toravel {
namespace {

namespace person = toravel::test::person;

using namespace Qt::StringLiterals;
using test::await;
using test::waitUntil;

const QByteArray pdf("%PDF-1.7\n%");
// The length is given because the data contains zero bytes: built from the literal alone, the
// array would stop at the first of them.
const QByteArray png("\x89PNG\r\n\x1a\n\0\0", 10);
const QString contentRefused
    = u"Le contenu ne correspond pas à un PDF ou une image prise en charge."_s;
const QString tooLarge = u"Le fichier doit faire moins de 25 Mo."_s;

// Fills with zero bytes up to exactly `size`, which must not be below the prefix's length: the
// 10-byte `pdf` padded to 100 gains 90. The start of the file stays recognisable while its size is
// free to vary.
QByteArray padded(const QByteArray &prefix, qsizetype size)
{
    QByteArray bytes = prefix;
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

class DocumentImportTest : public test::FormFixture {
protected:
    // The form opened for a file handed to the application.
    EntityForm *handOver(const QString &name, const QByteArray &bytes)
    {
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // copies its parameters into its own frame. Captures would stay in the temporary lambda,
        // which is gone once this statement ends, while the coroutine may still be suspended.
        opening.emplace([](QPointer<Workspace> workspace, QString name,
                            QByteArray bytes) -> QCoro::Task<std::optional<Entity>> {
            auto importing
                = capture::importDocument(workspace, workspace->pageContext(), name, bytes);
            co_await importing;
            co_return std::nullopt;
        }(workspace, name, bytes));
        return openedForm();
    }
};

TEST(DocumentSizes, ForPeople)
{
    struct Case {
        qint64 bytes;
        QString text;
    };
    // Kilobytes round up, so 1025 bytes read as 2 Ko, and they last until a full 1048576 bytes:
    // one byte less is still 1024 Ko. From there one decimal is shown, with a French comma:
    // 2621440 / 1048576 = 2,5 Mo.
    for (const Case &c : { Case { 0, u"0 Ko"_s }, Case { 1, u"1 Ko"_s }, Case { 1024, u"1 Ko"_s },
             Case { 1025, u"2 Ko"_s }, Case { 1048575, u"1024 Ko"_s },
             Case { 1048576, u"1,0 Mo"_s }, Case { 2621440, u"2,5 Mo"_s } }) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(capture::fileSize(c.bytes), c.text);
    }
}

TEST_F(DocumentImportTest, AGoodPdfHandedOverIsSavedWithItsFile)
{
    const qsizetype before = controller->list(u"document"_s).size();
    EntityForm *form = handOver(u"Facture EDF.pdf"_s, pdf);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), u"Nouveau document"_s);
    EXPECT_EQ(form->draft().text(u"title"_s)->text(), u"Facture EDF"_s);
    // The sample is 10 bytes long, and any started kilobyte counts as one.
    EXPECT_EQ(form->findChild<QLabel *>(u"chosenSize"_s)->text(), u"1 Ko"_s);
    EXPECT_TRUE(form->source()->showsPdf());
    EXPECT_EQ(form->visibility(), u"private"_s);
    await(form->save());
    EXPECT_TRUE(form->message().isEmpty()) << form->message().toStdString();
    await(std::move(*opening));
    opening.reset();

    ASSERT_EQ(controller->list(u"document"_s).size(), before + 1);
    const EntityPtr saved = newest(u"document"_s);
    EXPECT_EQ(saved->title(), u"Facture EDF"_s);
    EXPECT_EQ(saved->text("mime"), u"application/pdf"_s);
    EXPECT_EQ(saved->integer("size"), pdf.size());
    EXPECT_EQ(saved->text("sha256"), documents::fingerprint(pdf));
    EXPECT_EQ(saved->text("filename"), u"Facture EDF.pdf"_s);
    // Reads the content back through the controller, so the stored bytes are compared and not just
    // the fields describing them.
    EXPECT_EQ(await(controller->document(*saved)), pdf);
    EXPECT_TRUE(pending(saved->id()));
}

TEST_F(DocumentImportTest, RefusalsShowInTheFormAndKeepItOpen)
{
    // A PNG named .jpg: refused when saving, with everything kept.
    EntityForm *form = handOver(u"scan.jpg"_s, png);
    EXPECT_FALSE(form->source()->showsPdf());
    await(form->save());
    EXPECT_EQ(form->message(), contentRefused);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->draft().text(u"title"_s)->text(), u"scan"_s);
    test::giveUp(form);
    await(std::move(*opening));
    opening.reset();

    // One byte over the limit: never taken.
    form = handOver(u"grand.pdf"_s, padded(pdf, documents::maxSize + 1));
    EXPECT_EQ(form->message(), tooLarge);
    EXPECT_FALSE(form->file().has_value());
    // With a title filled in, the missing file is what is left for the save to refuse: the
    // oversized one was never kept.
    form->draft().text(u"title"_s)->setText(u"Grand"_s);
    await(form->save());
    EXPECT_EQ(form->message(), u"Choisissez le fichier à conserver."_s);
    test::giveUp(form);
}

TEST_F(DocumentImportTest, TheChooserTakesAFileUpToTheLimitAndKeepsTheLastOneOnARefusal)
{
    EntityForm *form = startForm({ .kind = u"document"_s });
    ASSERT_NE(form->source(), nullptr);
    EXPECT_EQ(form->source()->button()->text(), u"Choisir un fichier"_s);

    // The picker returns this file on the next run(). Its size is stated apart from its bytes,
    // which lets a later step announce a file over the limit without building its content.
    picker->setNextFile(
        PickedFile { u"Passeport.pdf"_s, documents::maxSize, padded(pdf, documents::maxSize) });
    await(form->source()->run());
    ASSERT_TRUE(form->file().has_value()) << "exactly 25 MiB is taken";
    EXPECT_EQ(form->source()->button()->text(), u"Autre fichier"_s);
    EXPECT_EQ(form->draft().text(u"title"_s)->text(), u"Passeport"_s);

    // The picker reads no further than the limit: a larger file comes without its bytes.
    picker->setNextFile(PickedFile { u"film.pdf"_s, documents::maxSize + 1, {} });
    await(form->source()->run());
    EXPECT_EQ(form->message(), tooLarge);
    EXPECT_EQ(form->file()->name, u"Passeport.pdf"_s) << "the file chosen before stays";
    // A title typed stays when another file comes.
    form->draft().text(u"title"_s)->setText(u"Mon passeport"_s);
    picker->setNextFile(PickedFile { u"scan.png"_s, png.size(), png });
    await(form->source()->run());
    EXPECT_EQ(form->draft().text(u"title"_s)->text(), u"Mon passeport"_s);
    // Accepting a good file also clears the refusal left by the one before.
    EXPECT_TRUE(form->message().isEmpty());
    test::giveUp(form);
}

TEST_F(DocumentImportTest, AFileAlreadyKeptIsToldAndCanBeImportedAnyway)
{
    EntityForm *form = handOver(u"Assurance.pdf"_s, pdf);
    await(form->save());
    await(std::move(*opening));
    opening.reset();
    // Counted after the first save, so the expected increase of one is the copy alone.
    const qsizetype before = controller->list(u"document"_s).size();

    form = handOver(u"Assurance (copie).pdf"_s, pdf);
    // The comparison finishes some time after the form opens, so duplicate() is read only once
    // compared() is true; before that, a null would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return form->compared(); }));
    ASSERT_NE(form->duplicate(), nullptr);
    auto *warning = form->findChild<QLabel *>(u"alreadyKeptTitle"_s);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), u"Ce fichier est déjà dans Toravel\u00a0: « Assurance »."_s);
    auto *keep = form->findChild<QPushButton *>(u"keepAnyway"_s);
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(waitUntil([keep] { return keep->isVisible(); }));
    person::click(keep);
    // Widgets released with deleteLater() stay findable until their deletion event runs, so those
    // events are delivered before checking that the warning is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChild<QLabel *>(u"alreadyKeptTitle"_s), nullptr);
    await(form->save());
    await(std::move(*opening));
    opening.reset();
    EXPECT_EQ(controller->list(u"document"_s).size(), before + 1);

    // Another file clears the warning and is compared again.
    form = handOver(u"Autre.pdf"_s, pdf);
    ASSERT_TRUE(waitUntil([&] { return form->compared(); }));
    ASSERT_NE(form->duplicate(), nullptr);
    form->choose({ png, u"Autre.png"_s });
    // Checked twice: at once, since the old match must not outlive the file it was about, and
    // again after the new comparison, since no saved document has the PNG's content.
    EXPECT_EQ(form->duplicate(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return form->compared(); }));
    EXPECT_EQ(form->duplicate(), nullptr);
    test::giveUp(form);
}

} // namespace
} // namespace toravel
