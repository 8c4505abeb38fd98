#include "file_picker_qt.h"

#include "core/errors.h"
#include "host/file_dialog_answer.h"
#include "support/async.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>

#include <sys/stat.h>

namespace toravel {
namespace {

using test::await;

constexpr qint64 limit = 16;

class QtFilePickerTest : public test::TempDirTest {
protected:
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
        write(QStringLiteral("exact.pdf"), QByteArray(limit, 'a')), limit);
    EXPECT_EQ(exact.name, QStringLiteral("exact.pdf"));
    EXPECT_EQ(exact.size, limit);
    EXPECT_EQ(exact.bytes, QByteArray(limit, 'a'));

    const PickedFile larger = QtFilePicker::readPicked(
        write(QStringLiteral("grand.pdf"), QByteArray(limit + 1, 'b')), limit);
    EXPECT_EQ(larger.size, limit + 1);
    EXPECT_TRUE(larger.bytes.isEmpty());

    const PickedFile empty = QtFilePicker::readPicked(write(QStringLiteral("vide.png"), {}), limit);
    EXPECT_EQ(empty.size, 0);
    EXPECT_TRUE(empty.bytes.isEmpty());

    const PickedFile nothingAllowed
        = QtFilePicker::readPicked(write(QStringLiteral("x.jpg"), "x"), -5);
    EXPECT_EQ(nothingAllowed.size, 1);
    EXPECT_TRUE(nothingAllowed.bytes.isEmpty());
}

TEST_F(QtFilePickerTest, WhatCannotBeReadIsAFrenchError)
{
    try {
        QtFilePicker::readPicked(filePath(QStringLiteral("absent.pdf")), limit);
        FAIL() << "no error for a missing file";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Le fichier « absent.pdf » n’a pas pu être lu.");
    }
    EXPECT_THROW(QtFilePicker::readPicked(path(), limit), StateError) << "a folder";
    EXPECT_THROW(QtFilePicker::readPicked(QStringLiteral("/dev/zero"), limit), StateError)
        << "a device";
    // A pipe nobody writes to would block a read for ever: it is refused without being opened.
    const QByteArray fifo = filePath(QStringLiteral("tube.pdf")).toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_THROW(QtFilePicker::readPicked(QString::fromLocal8Bit(fifo), limit), StateError)
        << "a pipe";
}

TEST_F(QtFilePickerTest, TheNextNameStandsInForTheDialogOnce)
{
    QtFilePicker::setNextFileName(write(QStringLiteral("facture.pdf"), "%PDF-1.7"));
    const auto picked = await(_picker.pickFile({ QStringLiteral("pdf") }, limit));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("facture.pdf"));
    EXPECT_EQ(picked->bytes, QByteArray("%PDF-1.7"));

    QtFilePicker::setNextFileName(QString());
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, limit)), std::nullopt)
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
    const QString scan = write(QStringLiteral("scan.PNG"), "\x89PNG");
    test::Seen seen;
    test::answerNextDialog(seen, [scan](QFileDialog *dialog) {
        dialog->selectFile(scan);
        static_cast<QDialog *>(dialog)->accept();
    });

    const auto picked = await(_picker.pickFile(
        { QStringLiteral("pdf"), QStringLiteral("PNG"), QStringLiteral("jpg") }, limit));

    EXPECT_TRUE(seen.qtDialog);
    EXPECT_EQ(seen.name, QStringLiteral("openFileDialog"));
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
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
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, limit)), std::nullopt);
    EXPECT_TRUE(seen.shown);

    // Its window closed under it: the wait ends instead of hanging.
    test::Seen gone;
    test::answerNextDialog(gone, [](QFileDialog *dialog) { delete dialog; });
    EXPECT_EQ(await(_picker.pickFile({ QStringLiteral("pdf") }, limit)), std::nullopt);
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

    EXPECT_EQ(await(_picker.saveFileName(QStringLiteral("Garage/atelier.csv"))), target);
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.name, QStringLiteral("saveFileDialog"));
    ASSERT_EQ(seen.preselected.size(), 1);
    EXPECT_TRUE(seen.preselected.first().endsWith(QStringLiteral("/Garage-atelier.csv")))
        << seen.preselected.first().toStdString();
}

TEST(QtFilePickerNames, FiltersAndProposedNames)
{
    EXPECT_EQ(QtFilePicker::nameFilter({ QStringLiteral("pdf"), QStringLiteral("jpeg") }),
        QStringLiteral("Fichiers acceptés (*.pdf *.jpeg)"));
    EXPECT_EQ(QtFilePicker::nameFilter({ QStringLiteral("pdf);;Tous (*"), QStringLiteral(".png"),
                  QStringLiteral("PDF"), QStringLiteral("pdf") }),
        QStringLiteral("Fichiers acceptés (*.pdf)"))
        << "only plain extensions reach the filter";
    EXPECT_EQ(QtFilePicker::nameFilter({}), QStringLiteral("Tous les fichiers (*)"));

    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("Fiche d’urgence – Maison.pdf")),
        QStringLiteral("Fiche d’urgence – Maison.pdf"));
    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("../../.bashrc")),
        QStringLiteral("..-..-.bashrc"));
    EXPECT_EQ(
        QtFilePicker::fileNameOnly(QStringLiteral("a\nb\tc.csv")), QStringLiteral("a-b-c.csv"));
    EXPECT_EQ(QtFilePicker::fileNameOnly(QStringLiteral("..")), QStringLiteral("fichier"));
    EXPECT_EQ(QtFilePicker::fileNameOnly(QString()), QStringLiteral("fichier"));
}

} // namespace
} // namespace toravel
