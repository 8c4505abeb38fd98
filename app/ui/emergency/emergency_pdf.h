#pragma once

#include "core/emergency.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

// The emergency sheet as an A4 PDF document meant to be printed and left near the entrance.
// It reads the sheet only and writes nothing: the caller offers the bytes to the save dialog.
namespace toravel::emergency {

// The three faces the sheet is set in, read from the shipped Roboto files.
struct PdfFonts {
    QFont regular;
    QFont medium;
    QFont bold;

    // Reads the three files; throws a French sentence when one cannot be read.
    static PdfFonts load();
};

// The sentence shown when the sheet could not be made.
QString pdfFailureText();

// The page and the text column, in points (1/72 inch).
inline constexpr qreal pageWidth = 595.28;
inline constexpr qreal pageHeight = 841.89;
inline constexpr qreal textWidth = pageWidth - 36 - 36;

// How many number tiles of the sheet fit across `width`.
int pdfTilesPerRow(qreal width);
// The widths of the contacts table's three columns across `width`, in the ratio 3 : 3 : 2.
QList<qreal> contactColumns(qreal width);

// The document: title "Fiche d’urgence – <home title>", creator "Toravel", the footer dated
// `date` on every page. Throws pdfFailureText() when the writer fails.
QByteArray emergencyPdf(const EmergencySheet &sheet, const PdfFonts &fonts, const QString &date);

} // namespace toravel::emergency
