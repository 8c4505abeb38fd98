/*
 * Checks how a file is picked, read within a size limit and named for saving. The reading and
 * naming helpers are called directly, while pickFile and saveFileName take either an answer set
 * beforehand, which serves once, or a real dialog. For a real one, answerNextDialog must come
 * before the call, since its timer fires only when the wait runs the event loop. The answer must
 * also end the dialog, or that wait would go on.
 */
#include "file_picker_qt.h"

#include "core/errors.h"
#include "design.h"
#include "host/file_dialog_answer.h"
#include "main.h"
#include "support/async.h"
#include "support/person.h"
#include "support/screenshots.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QTreeView>

#include <sys/stat.h>

namespace toravel {
namespace {

using test::await;
namespace person = test::person;

// In bytes, and inclusive: a file of 16 is read, one of 17 is only measured.
constexpr qint64 pickLimit = 16;

class QtFilePickerTest : public test::TempDirTest {
protected:
    // Returns the full path. The file is closed when the function returns, so the bytes are on
    // disk for whoever reads it next.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QtFilePicker _picker;
};

TEST_F(QtFilePickerTest, ReadsAFileUpToTheLimitAndOnlyMeasuresALargerOne)
{
    const PickedFile exact = QtFilePicker::readPicked(
        write(QStringLiteral("exact.pdf"), QByteArray(pickLimit, 'a')), pickLimit);
    EXPECT_EQ(exact.name, QStringLiteral("exact.pdf"));
    EXPECT_EQ(exact.size, pickLimit);
    EXPECT_EQ(exact.bytes, QByteArray(pickLimit, 'a'));

    const PickedFile larger = QtFilePicker::readPicked(
        write(QStringLiteral("grand.pdf"), QByteArray(pickLimit + 1, 'b')), pickLimit);
    // The true size is given even though nothing was read. It tells a file over the limit from an
    // empty one, as both come back without bytes.
    EXPECT_EQ(larger.size, pickLimit + 1);
    EXPECT_TRUE(larger.bytes.isEmpty());

    const PickedFile empty
        = QtFilePicker::readPicked(write(QStringLiteral("vide.png"), {}), pickLimit);
    EXPECT_EQ(empty.size, 0);
    EXPECT_TRUE(empty.bytes.isEmpty());

    // A negative limit allows nothing; it does not mean unlimited.
    const PickedFile nothingAllowed
        = QtFilePicker::readPicked(write(QStringLiteral("x.jpg"), "x"), -5);
    EXPECT_EQ(nothingAllowed.size, 1);
    EXPECT_TRUE(nothingAllowed.bytes.isEmpty());
}

TEST_F(QtFilePickerTest, WhatCannotBeReadIsAFrenchError)
{
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared. It names
    // the file without its folder.
    try {
        QtFilePicker::readPicked(filePath(QStringLiteral("absent.pdf")), pickLimit);
        FAIL() << "no error for a missing file";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Le fichier « absent.pdf » n’a pas pu être lu.");
    }
    EXPECT_THROW(QtFilePicker::readPicked(path(), pickLimit), StateError) << "a folder";
    EXPECT_THROW(QtFilePicker::readPicked(QStringLiteral("/dev/zero"), pickLimit), StateError)
        << "a device";
    // A pipe nobody writes to would block a read for ever: it is refused without being opened.
    const QByteArray fifo = filePath(QStringLiteral("tube.pdf")).toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_THROW(QtFilePicker::readPicked(QString::fromLocal8Bit(fifo), pickLimit), StateError)
        << "a pipe";
}

TEST_F(QtFilePickerTest, TheNextNameStandsInForTheDialogOnce)
{
    QtFilePicker::setNextFileName(write(QStringLiteral("facture.pdf"), "%PDF-1.7"));
    const auto picked = await(_picker.pickFile({ QStringLiteral("pdf") }, pickLimit));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("facture.pdf"));
    EXPECT_EQ(picked->bytes, QByteArray("%PDF-1.7"));

    // An empty name counts as an answer, that of a user who cancels, so no dialog opens here
    // either.
    QtFilePicker::setNextFileName(QString());
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, pickLimit)), std::nullopt)
        << "cancelled";

    QtFilePicker::setNextSaveName(filePath(QStringLiteral("copie.pdf")));
    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("copie.pdf"))),
        filePath(QStringLiteral("copie.pdf")));

    // Used up: the dialog shows again.
    test::Seen seen;
    test::answerNextDialog(seen, [](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("copie.pdf"))), std::nullopt);
    EXPECT_TRUE(seen.shown);
}

TEST_F(QtFilePickerTest, OpenDialogOffersTheExtensionsAndReadsTheChoice)
{
    // The escape ends after 89 because P is no hexadecimal digit, so the file holds four bytes.
    // The upper-case extension must be kept in the name.
    const QString scan = write(QStringLiteral("scan.PNG"), "\x89PNG");
    test::Seen seen;
    test::answerNextDialog(seen, [scan](QFileDialog *dialog) {
        dialog->selectFile(scan);
        static_cast<QDialog *>(dialog)->accept();
    });

    const auto picked = await(_picker.pickFile(
        { QStringLiteral("pdf"), QStringLiteral("PNG"), QStringLiteral("jpg") }, pickLimit));

    EXPECT_TRUE(seen.qtDialog);
    EXPECT_EQ(seen.name, QStringLiteral("openFileDialog"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    // The extensions share one filter, in the order and the case in which they were given.
    EXPECT_EQ(
        seen.filters, QStringList { QStringLiteral("Fichiers acceptés (*.pdf *.png *.jpg)") });
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("scan.PNG"));
    EXPECT_EQ(picked->bytes, QByteArray("\x89PNG"));
}

TEST_F(QtFilePickerTest, ACancelledOrVanishedDialogPicksNothing)
{
    test::Seen seen;
    test::answerNextDialog(seen, [](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, pickLimit)), std::nullopt);
    EXPECT_TRUE(seen.shown);

    // Its window closed under it: the wait ends instead of hanging.
    test::Seen gone;
    // The dialog is destroyed while pickFile still waits for it, so the picker must notice that
    // and not use it afterwards. What was seen is recorded before the deletion.
    test::answerNextDialog(gone, [](QFileDialog *dialog) { delete dialog; });
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, pickLimit)), std::nullopt);
    EXPECT_TRUE(gone.shown);
}

TEST_F(QtFilePickerTest, SaveDialogProposesTheNameAsAFileName)
{
    test::Seen seen;
    const QString target = filePath(QStringLiteral("tableau.csv"));
    test::answerNextDialog(seen, [target](QFileDialog *dialog) {
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });

    // The slash in the proposed name would otherwise be read as a folder named Garage. It becomes
    // a hyphen, and the whole text stays one file name.
    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("Garage/atelier.csv"))), target);
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.name, QStringLiteral("saveFileDialog"));
    ASSERT_EQ(seen.preselected.size(), 1);
    EXPECT_TRUE(seen.preselected.first().endsWith(QStringLiteral("/Garage-atelier.csv")))
        << seen.preselected.first().toStdString();
}

// The save dialog speaks French whatever the system's language (Qt's own translation for its
// words, the application's locale for sizes, kinds and dates), and opens in the folder where
// the user saved last.
TEST_F(QtFilePickerTest, TheSaveDialogIsInFrenchAndOpensWhereTheLastFileWent)
{
    ASSERT_TRUE(loadQtTranslations(*qApp));
    // Creates Factures and the folder 2025 within it. With the note of 17 bytes, that gives the
    // listing one folder and one file to describe.
    ASSERT_TRUE(QDir(path()).mkpath(QStringLiteral("Factures/2025")));
    write(QStringLiteral("Factures/note.txt"), QByteArray(17, 'x'));
    const QString folder = filePath(QStringLiteral("Factures"));

    // The user writes where the copy goes, and confirms with Enter.
    test::Seen first;
    const QString target = QDir(folder).filePath(QStringLiteral("tableau.csv"));
    test::answerNextDialog(first, [target](QFileDialog *dialog) {
        try {
            person::click(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")));
            // Selects the proposed name so that the typed path replaces it instead of being added
            // to it.
            person::press(Qt::Key_A, Qt::ControlModifier);
            person::type(target);
            person::press(Qt::Key_Return);
        } catch (const person::Unreachable &reason) {
            ADD_FAILURE() << reason.what();
            // Without this the dialog would stay open and the test would hang instead of failing.
            dialog->reject();
        }
    });
    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("tableau.csv"))), target);
    ASSERT_TRUE(first.shown);

    // The next one opens there; what it lists reads in French.
    test::Seen second;
    QString opened;
    QStringList headers;
    QMap<QString, QStringList> rows;
    test::answerNextDialog(second, [&](QFileDialog *dialog) {
        opened = dialog->directory().absolutePath();
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QAbstractItemModel *model = list ? list->model() : nullptr;
        const QModelIndex shown = list ? list->rootIndex() : QModelIndex();
        // Qt's file system model fills in the background, so the rows must be waited for. There
        // are two, 2025 and note.txt: the save dialog only returned a name, and tableau.csv was
        // never written.
        if (!model || !test::waitUntil([&] { return model->rowCount(shown) == 2; })) {
            ADD_FAILURE() << "the folder's two entries are not listed";
            // Closed all the same, or the wait for it would never end.
            dialog->reject();
            return;
        }
        // Columns 1 to 3 are the size, the kind and the date. Column 0, the name, becomes the key
        // of the map, so the checks do not depend on the order of the rows.
        for (int column = 1; column < 4; ++column)
            headers.append(model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(shown); ++row) {
            QStringList cells;
            for (int column = 1; column < 4; ++column)
                cells.append(model->index(row, column, shown).data().toString());
            rows.insert(model->index(row, 0, shown).data().toString(), cells);
        }
        for (const bool dark : { false, true }) {
            applyTheme(*qApp, dark);
            // Lets the new theme reach the dialog before it is drawn into the picture.
            QApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(
                QDir(test::screenshotFolder())
                    .filePath(QStringLiteral("save-dialog-%1.png")
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
        // The theme belongs to the whole application, so it is set back to light before the test
        // goes on.
        applyTheme(*qApp, false);
        try {
            // Escape cancels the dialog, which is why the call below gives no name.
            person::press(Qt::Key_Escape);
        } catch (const person::Unreachable &reason) {
            ADD_FAILURE() << reason.what();
            dialog->reject();
        }
    });
    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("copie.pdf"))), std::nullopt);
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(opened, folder);
    EXPECT_EQ(headers,
        (QStringList { QStringLiteral("Taille"), QStringLiteral("Type"),
            QStringLiteral("Dernière modification") }));
    ASSERT_TRUE(rows.contains(QStringLiteral("2025"))) << rows.keys().join(u' ').toStdString();
    // The cells start at column 1, so index 0 is the size, 1 the kind and 2 the date.
    EXPECT_EQ(rows.value(QStringLiteral("2025")).at(1), QStringLiteral("Dossier"));
    ASSERT_TRUE(rows.contains(QStringLiteral("note.txt")));
    const QStringList note = rows.value(QStringLiteral("note.txt"));
    EXPECT_EQ(note.at(0), QStringLiteral("17 octets"));
    // The note was written during this test, so the expected date is worked out from the file, in
    // the French short format.
    EXPECT_EQ(note.at(2),
        QLocale(QLocale::French, QLocale::France)
            .toString(QFileInfo(filePath(QStringLiteral("Factures/note.txt"))).lastModified(),
                QLocale::ShortFormat));
}

TEST(QtFilePickerNames, FiltersAndProposedNames)
{
    EXPECT_EQ(QtFilePicker::nameFilter({ QStringLiteral("pdf"), QStringLiteral("jpeg") }),
        QStringLiteral("Fichiers acceptés (*.pdf *.jpeg)"));
    // In a Qt filter, a closing bracket and two semicolons would start a second filter, here one
    // showing all files. That entry is dropped whole, as is the one with a leading dot, and PDF
    // and the second pdf repeat the first.
    EXPECT_EQ(QtFilePicker::nameFilter({ QStringLiteral("pdf);;Tous (*"), QStringLiteral(".png"),
                  QStringLiteral("PDF"), QStringLiteral("pdf") }),
        QStringLiteral("Fichiers acceptés (*.pdf)"))
        << "only plain extensions reach the filter";
    // With no extension asked for, every file is offered.
    EXPECT_EQ(QtFilePicker::nameFilter({}), QStringLiteral("Tous les fichiers (*)"));

    // Spaces, accents, the curly apostrophe and the dash are valid in a file name and pass
    // unchanged.
    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("Fiche d’urgence – Maison.pdf")),
        QStringLiteral("Fiche d’urgence – Maison.pdf"));
    // Each slash becomes a hyphen and the dots stay, so the result cannot lead out of the folder.
    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("../../.bashrc")),
        QStringLiteral("..-..-.bashrc"));
    EXPECT_EQ(
        QtFilePicker::fileNameOnly(QStringLiteral("a\nb\tc.csv")), QStringLiteral("a-b-c.csv"));
    // Two dots alone name the parent folder, and an empty text names nothing, so both give way to
    // a default name.
    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("..")), QStringLiteral("fichier"));
    EXPECT_EQ(QtFilePicker::fileNameOnly(QString()), QStringLiteral("fichier"));
}

} // namespace
} // namespace toravel
