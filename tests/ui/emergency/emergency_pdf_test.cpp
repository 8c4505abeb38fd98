/*
 * Turns emergency sheets into PDF bytes with emergencyPdf, saves them in the screenshot folder and
 * judges the files from outside, through what pdfinfo, pdffonts, pdftotext and pdftoppm report. A
 * test first writes its sheet and gets a path back, then hands that path to the reading helpers,
 * which go through run(). The date given to the PDF is fixed, so the footer can be compared word
 * for word. The last test needs no file: it checks the layout arithmetic directly.
 */
#include "ui/emergency/emergency_pdf.h"

#include "emergency_fixture.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace toravel::emergency::test {
namespace {

// The sheets written as files and read back with poppler's tools, as a reader's PDF viewer
// would see them.
class EmergencyPdfTest : public EmergencyTest {
protected:
    // A missing tool is a fatal failure during set-up, so googletest skips the test body and the
    // message names the package, rather than leaving each later call to fail on empty output.
    void SetUp() override
    {
        EmergencyTest::SetUp();
        for (const char *tool : { "pdfinfo", "pdffonts", "pdftotext", "pdftoppm" })
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: install poppler-utils (scripts/install-deps)";
    }

    // The QFile closes, and so flushes, when it goes out of scope at the return, before the caller
    // can pass the path to another process. Truncate drops what an earlier run left under the same
    // name, and each test uses its own name.
    QString write(const EmergencySheet &sheet, const QString &name)
    {
        const QByteArray bytes = emergencyPdf(sheet, PdfFonts::load(), u"13 juin 2025"_s);
        const QString path = QDir(toravel::test::screenshotFolder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Arguments go to the process as a list, without a shell, so a path with spaces needs no
    // quoting. The wait ends after 60 seconds at most, and a failure is recorded without stopping
    // the test.
    static QString run(const QString &tool, const QStringList &arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Returns 0 when pdfinfo prints no page count; the long sheet's ASSERT_GE then fails on it.
    static int pages(const QString &path)
    {
        const QRegularExpressionMatch match
            = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(run(u"pdfinfo"_s, { path }));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    // The same number as first and last page limits the text to that page, and the final "-" sends
    // it to standard output instead of a file.
    static QString pageText(const QString &path, int page)
    {
        return run(u"pdftotext"_s,
            { u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), path, u"-"_s });
    }
};

// The date must stay the one that write() passes to emergencyPdf.
const QString pdfFooterLeft = u"Toravel · à jour le 13 juin 2025"_s;
const QString pdfFooterRight = u"Informations personnelles : à garder à l’abri des regards."_s;

TEST_F(EmergencyPdfTest, TheSampleSheetIsAnA4DocumentInRobotoWithItsTitleTextsAndFooter)
{
    const QString path = write(emergencyOf(*controller, mainHome()), u"emergency-sheet.pdf"_s);
    const QString info = run(u"pdfinfo"_s, { path });
    EXPECT_TRUE(info.contains(u"Title:           Fiche d’urgence – Maison des Tilleuls"_s))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Creator:\\s+Toravel\n"_s)))
        << info.toStdString();
    // A4 is about 595.28 by 841.89 points; the optional decimals accept a width printed as 595 or
    // 595.28.
    EXPECT_TRUE(
        info.contains(QRegularExpression(u"Page size:\\s+595(\\.\\d+)? x 842 pts \\(A4\\)"_s)))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QRegularExpression(u"Encrypted:\\s+yes"_s)));

    // Only the three shipped faces, each embedded, its text mapped back to characters.
    const QStringList fonts = run(u"pdffonts"_s, { path }).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QSet<QString> names;
    for (const QString &row : fonts) {
        // A font type can contain a space, as in "CID TrueType", so columns are counted from the
        // end: two for the object ID, then the Unicode map third, the subset mark fourth and
        // embedding fifth.
        const QStringList columns = row.simplified().split(u' ');
        // Keeps what follows the last "+": "ABCDEF+Roboto-Bold" gives "Roboto-Bold", and a name
        // without a tag stays whole.
        const QString name = columns.first().section(u'+', -1);
        names.insert(name);
        // Qt writes subsets without the tag poppler looks for, so "sub" reads "no".
        EXPECT_EQ(columns.at(columns.size() - 5), u"yes"_s) << row.toStdString() << ": embedded";
        EXPECT_EQ(columns.at(columns.size() - 3), u"yes"_s)
            << row.toStdString() << ": with a Unicode map, so the text can be selected";
    }
    // Equality of sets catches a fallback face that slipped in as well as a missing weight.
    EXPECT_EQ(names, (QSet<QString> { u"Roboto-Regular"_s, u"Roboto-Medium"_s, u"Roboto-Bold"_s }));

    // Words compared across the line ends of the layout.
    const QString text = run(u"pdftotext"_s, { path, u"-"_s }).simplified();
    for (const QString &expected : { u"EN CAS D’URGENCE"_s, u"Maison des Tilleuls"_s,
             u"12 rue des Tilleuls, 44000 Nantes"_s, u"Couper l’eau"_s, u"Couper le gaz"_s,
             u"Robinet de gaz"_s, u"Un quart de tour : la poignée en travers du tuyau."_s,
             u"Odeur de gaz : n’actionnez aucun interrupteur"_s, u"Numéros d’urgence"_s,
             u"0 800 47 33 33"_s, u"Contacts utiles"_s, u"Téléphone"_s, u"06 39 98 00 11"_s,
             u"Consignes"_s, u"Un double des clés"_s, u"Famille"_s, u"Animaux"_s, pdfFooterLeft,
             pdfFooterRight })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    for (int page = 1; page <= pages(path); ++page) {
        const QString shown = pageText(path, page);
        EXPECT_TRUE(shown.contains(pdfFooterLeft) && shown.contains(pdfFooterRight)) << page;
    }

    // The first page as a picture, beside the screenshots.
    const QString stem
        = QDir(toravel::test::screenshotFolder()).filePath(u"emergency-sheet-page"_s);
    // With -singlefile the output is the stem plus ".png", without a page number. At 90 dots per
    // inch an A4 page is about 744 by 1052 pixels.
    run(u"pdftoppm"_s,
        { u"-png"_s, u"-r"_s, u"90"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, path,
            stem });
    EXPECT_TRUE(QFile::exists(stem + u".png"_s));
}

// Sizes between whole points print at their own size: a long emergency number at 12.5 points,
// three quarters of a short one at 16 in the same face, never rounded up to 13.
TEST_F(EmergencyPdfTest, FractionalSizesPrintAtTheirOwnSize)
{
    const QString path = write(emergencyOf(*controller, mainHome()), u"emergency-sizes.pdf"_s);
    const QString boxes
        = run(u"pdftotext"_s, { u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path, u"-"_s });
    // Takes the first word that matches exactly and returns yMax minus yMin, or 0 when there is
    // none, which the assertions below reject before the division.
    const auto heightOf = [&](const QString &word) {
        const QRegularExpression box(
            u"<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
            u"yMax=\"([\\d.]+)\">%1</word>"_s.arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch found = box.match(boxes);
        return found.hasMatch() ? found.captured(2).toDouble() - found.captured(1).toDouble() : 0.0;
    };
    const double shortNumber = heightOf(u"112"_s);
    const double longNumber = heightOf(u"800"_s);
    ASSERT_GT(shortNumber, 0) << boxes.toStdString();
    ASSERT_GT(longNumber, 0);
    // Box height grows with the font size within one face, so the ratio should be 12.5 / 16 =
    // 0.78125. A size rounded up to 13 would give 0.8125, far outside the 0.005 allowed.
    EXPECT_NEAR(longNumber / shortNumber, 12.5 / 16, 0.005);
}

TEST_F(EmergencyPdfTest, ALongSheetFlowsOntoMorePagesEachWithTheSameFooter)
{
    EmergencySheet sheet = emergencyOf(*controller, mainHome());
    for (int index = 0; index < 60; ++index)
        sheet.contacts.append(Json { { "id", QString::number(index).toStdString() },
            { "label", "Contact " + std::to_string(index) }, { "phone", "06 00 00 00 00" } });
    const QString path = write(sheet, u"emergency-sheet-long.pdf"_s);
    const int count = pages(path);
    ASSERT_GE(count, 2);
    // Given a page range, pdfinfo prints one numbered size line for each page, so the matches must
    // equal the page count.
    const QString sizes
        = run(u"pdfinfo"_s, { u"-f"_s, u"1"_s, u"-l"_s, QString::number(count), path });
    EXPECT_EQ(
        sizes.count(QRegularExpression(u"Page +\\d+ size: +595(\\.\\d+)? x 842 pts \\(A4\\)"_s)),
        count)
        << sizes.toStdString();
    for (int page = 1; page <= count; ++page) {
        const QString shown = pageText(path, page);
        EXPECT_TRUE(shown.contains(pdfFooterLeft)) << page;
        EXPECT_TRUE(shown.contains(pdfFooterRight)) << page;
    }
    // This counts a case-sensitive piece of text, so a word elsewhere on the sheet that contains
    // "Qui" would also raise it.
    EXPECT_EQ(run(u"pdftotext"_s, { path, u"-"_s }).count(u"Qui"_s), 1)
        << "the header row is not repeated";
    // The last contact appended, so the flow reached its end without dropping rows.
    EXPECT_TRUE(run(u"pdftotext"_s, { path, u"-"_s }).contains(u"Contact 59"_s));
}

TEST_F(EmergencyPdfTest, WhatTheHomeDoesNotDescribeLeavesItsBlocksOut)
{
    // People and pets are removed by hand, while gas and contacts must already be empty in the
    // sample home; the assertions stop the test if that data changes.
    EmergencySheet sheet = emergencyOf(*controller, countryHome());
    sheet.people.clear();
    sheet.pets.clear();
    ASSERT_TRUE(sheet.gas.isEmpty());
    ASSERT_TRUE(sheet.contacts.isEmpty());
    const QString text
        = run(u"pdftotext"_s, { write(sheet, u"emergency-sheet-bare.pdf"_s), u"-"_s }).simplified();
    for (const QString &expected : { u"Vanne générale non renseignée."_s, u"Tableau non décrit."_s,
             u"Abaisser l’interrupteur général du tableau."_s, u"Pas de gaz renseigné."_s,
             u"Numéros d’urgence"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    for (const QString &absent : { u"Odeur de gaz"_s, u"Un quart de tour"_s, u"Tourner la vanne"_s,
             u"Contacts utiles"_s, u"Consignes"_s, u"Famille"_s, u"Animaux"_s })
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
}

TEST_F(EmergencyPdfTest, FourTilesFitAcrossTheTextAndTheTableKeepsItsProportions)
{
    EXPECT_DOUBLE_EQ(textWidth, 523.28);
    EXPECT_EQ(pdfTilesPerRow(textWidth), 4);
    // The step from four tiles to three lies between 518 and 517.9 points, so the real text width
    // has 5.28 points to spare.
    EXPECT_EQ(pdfTilesPerRow(518), 4);
    EXPECT_EQ(pdfTilesPerRow(517.9), 3);
    const QList<qreal> columns = contactColumns(textWidth);
    // The columns share the width as 3 : 3 : 2, so 523.28 × 3/8 = 196.23 and 523.28 × 2/8 =
    // 130.82.
    EXPECT_NEAR(columns.at(0), 196.23, 0.01);
    EXPECT_NEAR(columns.at(1), 196.23, 0.01);
    EXPECT_NEAR(columns.at(2), 130.82, 0.01);
}

} // namespace
} // namespace toravel::emergency::test
