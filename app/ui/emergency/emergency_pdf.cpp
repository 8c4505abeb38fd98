/*
 * Draws the emergency sheet as a PDF in memory, with a QPainter working on a QPdfWriter.
 * emergencyPdf goes through the sheet from top to bottom and hands its parts to drawing functions
 * that share one SheetWriter, whose `_y` records how far down the page the text has come. A block
 * is measured, `ensure` starts a new page if it does not fit, and then it is drawn and `_y` moves
 * down. Measuring and drawing use the same text layout, so their heights agree. A failure throws a
 * UserError with pdfFailureText().
 */
#include "ui/emergency/emergency_pdf.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/family.h"
#include "design.h"
#include "ui/emergency/emergency_cards.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>

namespace toravel::emergency {

using namespace Qt::StringLiterals;

namespace {

// The sheet prints in the light palette whatever the appearance on screen.
const Palette &paper = Palette::light();
// These colours are read from `paper` when the program starts, so `paper` has to stay declared
// above them: the objects of one file are initialised in the order they are written.
const QColor ink = paper.color(paper.ink);
const QColor muted = paper.color(paper.muted);
const QColor danger = paper.color(paper.danger);
const QColor tile = paper.color(paper.background);
const QColor line = paper.color(paper.line);

// The right margin has no constant here: `textWidth` in the header already takes 36 off both sides
// of the page. Changing `marginLeft` alone would shift the column without resizing it.
constexpr qreal marginLeft = 36;
constexpr qreal marginTop = 32;
constexpr qreal marginBottom = 28;
// Extra space between the wrapped lines of a text.
constexpr qreal lineSpacing = 1.5;
// Text is laid out this many times larger, then drawn scaled back: Qt rounds a font's size to
// whole device pixels, and the sheet's device pixel is the point, so 12.5 would print at 13.
// Four times larger, every size of the sheet (halves included) is a whole number of pixels.
constexpr qreal textScale = 4;
constexpr qreal tileWidth = 125;
constexpr qreal tileGap = 6;

// Registers a shipped face once for the whole run: registering it at every export would grow
// the font database each time.
QString familyOf(const QString &asset)
{
    static QHash<QString, QString> families;
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(pdfFailureText());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw UserError(pdfFailureText());
    if (const auto known = families.constFind(asset); known != families.constEnd())
        return *known;
    // The id is -1 when the bytes are not a usable font; the empty list then leads to the same
    // failure as a font without a family.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw UserError(pdfFailureText());
    families.insert(asset, names.first());
    return names.first();
}

QFont faceOf(const QString &asset, QFont::Weight weight)
{
    QFont font(familyOf(asset));
    // Faces of one typeface can register under the same family name, so the weight is needed to
    // tell regular, medium and bold apart.
    font.setWeight(weight);
    // Never a glyph of another font: only the three shipped faces go into the file.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// The font is already enlarged by `textScale`, so its size is not the one on paper: text in a
// Style has to be drawn through `drawLine`, which scales it back.
struct Style {
    QFont font;
    QColor color = ink;
};

// The sheet's pages: a column of text that flows onto a new page, footer included, when a
// block does not fit on what is left of the current one.
class SheetWriter {
public:
    // Keeps references to the writer and the fonts, so both must outlive it. Painting starts here,
    // so the writer's resolution and page layout must be set before.
    SheetWriter(QPdfWriter &writer, const PdfFonts &fonts, QString date)
        : _writer(writer)
        , _fonts(fonts)
        , _date(std::move(date))
    {
        if (!_painter.begin(&_writer))
            throw UserError(pdfFailureText());
        _painter.setRenderHint(QPainter::Antialiasing);
        _y = marginTop;
        // Placed from the bottom up: the margin, one line of 7.5-point text, 8 points of air and
        // the 0.5-point rule. One line is counted, so each footer text has to fit on a single
        // line.
        _footerTop = pageHeight - marginBottom - heightOf(u" "_s, style(7.5, muted)) - 8 - 0.5;
    }

    Style style(qreal size, QColor color = ink, const QFont *face = nullptr, qreal spacing = 0)
    {
        // Size and letter spacing are enlarged together: 12.5 becomes 50 and a spacing of 1.2
        // becomes 4.8, and `drawLine` brings both back. Without a face, the regular one is used.
        QFont font = face ? *face : _fonts.regular;
        font.setPointSizeF(size * textScale);
        if (spacing != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, spacing * textScale);
        return { font, std::move(color) };
    }
    Style regular(qreal size, QColor color = ink) { return style(size, std::move(color)); }
    Style medium(qreal size, QColor color = ink)
    {
        return style(size, std::move(color), &_fonts.medium);
    }
    Style bold(qreal size, QColor color = ink)
    {
        return style(size, std::move(color), &_fonts.bold);
    }

    // The lines of `text` wrapped in `width`, its own line breaks kept; laid out at
    // `textScale`, as `lineHeight`, `lineWidth` and `drawLine` read them.
    QList<std::pair<std::shared_ptr<QTextLayout>, QTextLine>> laidOut(
        const QString &text, const Style &style, qreal width = textWidth)
    {
        // Each line travels with its layout, because a QTextLine only refers to data that the
        // QTextLayout owns. An empty text still gives one empty line, so the list is not empty and
        // an empty label keeps the height of a line.
        QList<std::pair<std::shared_ptr<QTextLayout>, QTextLine>> lines;
        for (const QString &paragraph : text.split(u'\n')) {
            auto layout = std::make_shared<QTextLayout>(paragraph, style.font, &_writer);
            QTextOption option;
            option.setUseDesignMetrics(true);
            // A word wider than the column is broken inside instead of running over the edge.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine next = layout->createLine(); next.isValid();
                 next = layout->createLine()) {
                next.setLineWidth(width * textScale);
                lines.append({ layout, next });
            }
            layout->endLayout();
        }
        return lines;
    }

    static qreal lineHeight(const QTextLine &line) { return line.height() / textScale; }
    static qreal lineWidth(const QTextLine &line) { return line.naturalTextWidth() / textScale; }
    void drawLine(const QTextLine &line, QPointF at)
    {
        _painter.save();
        // The move comes before the scaling so that `at` stays in page points; the other way round
        // it would be divided by 4 as well. Saving and restoring keeps the scale off whatever is
        // drawn next.
        _painter.translate(at);
        _painter.scale(1 / textScale, 1 / textScale);
        line.draw(&_painter, QPointF(0, 0));
        _painter.restore();
    }

    qreal heightOf(const QString &text, const Style &style, qreal width = textWidth)
    {
        // Three lines get 2 gaps of 1.5 points, one line gets none. `drawText` adds up the same
        // way, which lets callers reserve room with this value before drawing.
        const auto lines = laidOut(text, style, width);
        qreal height = 0;
        for (const auto &[layout, next] : lines)
            height += lineHeight(next);
        return height + lineSpacing * qreal(std::max<qsizetype>(lines.size() - 1, 0));
    }

    // Draws `text` at (x, y) within `width`; gives its height.
    qreal drawText(
        const QString &text, const Style &style, qreal x, qreal y, qreal width = textWidth)
    {
        qreal top = y;
        const auto lines = laidOut(text, style, width);
        _painter.setPen(style.color);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QTextLine &next = lines.at(index).second;
            drawLine(next, QPointF(x, top));
            top += lineHeight(next) + (index + 1 < lines.size() ? lineSpacing : 0);
        }
        return top - y;
    }

    // A text of the column, split between pages by lines when it must be.
    void paragraph(const QString &text, const Style &style, qreal indent = 0)
    {
        const auto lines = laidOut(text, style, textWidth - indent);
        _painter.setPen(style.color);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QTextLine &next = lines.at(index).second;
            ensure(lineHeight(next));
            // `ensure` may just have drawn a footer, which leaves its muted pen on the painter, so
            // the colour is set again before the line is drawn.
            _painter.setPen(style.color);
            drawLine(next, QPointF(marginLeft + indent, _y));
            _y += lineHeight(next) + (index + 1 < lines.size() ? lineSpacing : 0);
        }
    }

    void space(qreal height) { _y += height; }

    // Moves to a new page when `height` does not fit on what is left of this one; a block
    // taller than a page starts a page and runs over its end.
    void ensure(qreal height)
    {
        // At the top of a page no break is made, since a fresh page would offer no more room and a
        // blank one would be left behind. The 0.01 absorbs rounding in `_y`.
        if (_y + height > bodyBottom() && _y > marginTop + 0.01)
            newPage();
    }
    bool atPageTop() const { return _y <= marginTop + 0.01; }

    void heading(const QString &title)
    {
        const Style look = bold(12);
        const qreal height = heightOf(title, look);
        // The gap is added before the check: if the heading moves to a new page, `newPage` resets
        // `_y` and the gap disappears. Below, 6 is the space under the title and 40 the room kept
        // for the start of what follows.
        space(16);
        // A heading never ends a page alone.
        ensure(height + 6 + 40);
        drawText(title, look, marginLeft, _y);
        _y += height + 6;
    }

    // Must be the last drawing call. `newPage` draws the footer of the page being left, so the
    // last page gets its own only here.
    void finish()
    {
        footer();
        if (!_painter.end())
            throw UserError(pdfFailureText());
    }

    QPainter &painter() { return _painter; }
    qreal y() const { return _y; }
    void setY(qreal y) { _y = y; }

private:
    qreal bodyBottom() const { return _footerTop - 10; }

    void newPage()
    {
        // Drawn before the break, because afterwards the painter is on the next page. The footer
        // sits at a fixed height and uses `drawText`, which does not call `ensure`, so a page
        // break cannot trigger another.
        footer();
        if (!_writer.newPage())
            throw UserError(pdfFailureText());
        _y = marginTop;
    }

    void footer()
    {
        _painter.setPen(QPen(line, 0.5));
        _painter.drawLine(
            QPointF(marginLeft, _footerTop), QPointF(marginLeft + textWidth, _footerTop));
        const Style look = regular(7.5, muted);
        const qreal top = _footerTop + 0.5 + 8;
        const QString left = u"Toravel · à jour le "_s + _date;
        const QString right = u"Informations personnelles : à garder à l’abri des regards."_s;
        // Laid out once in the full column to learn its natural width, then drawn so that it ends
        // at the column's right edge. The extra point of width keeps a rounding difference from
        // wrapping the last word.
        const auto rightLines = laidOut(right, look, textWidth);
        const qreal rightWidth = lineWidth(rightLines.first().second);
        drawText(left, look, marginLeft, top, textWidth / 2);
        drawText(right, look, marginLeft + textWidth - rightWidth, top, rightWidth + 1);
    }

    QPdfWriter &_writer;
    const PdfFonts &_fonts;
    QString _date;
    QPainter _painter;
    qreal _y = 0;
    qreal _footerTop = 0;
};

// What one cut column prints. `empty` stands in for the lines when there are none; `tip` closes
// the column and is skipped when empty.
struct Cut {
    QString title;
    QColor accent;
    QColor header;
    QList<EmergencyLine> lines;
    QString empty;
    QString tip;
};

// One cut column at (x, y), `width` wide; drawn only when `draw`. Gives its height.
qreal cutColumn(SheetWriter &sheet, const Cut &cut, qreal x, qreal y, qreal width, bool draw,
    qreal boxHeight = 0)
{
    // With `draw` false only heights are added up and the position does not matter; the drawing
    // call then receives that height as `boxHeight`, because the frame is drawn before the texts.
    // Both passes must add the same amounts, or the text would leave its frame.
    const qreal inner = width - 20;
    const Style title = sheet.bold(11.5, cut.accent);
    const qreal headerHeight = 7 + sheet.heightOf(cut.title, title, inner) + 7;
    QPainter &painter = sheet.painter();
    if (draw) {
        QPainterPath box;
        box.addRoundedRect(QRectF(x, y, width, boxHeight), 8, 8);
        painter.save();
        // The header band has square corners; the clip gives it the rounded top of the box. The
        // restore lifts the clip, and the outline comes afterwards so that the band does not cover
        // it.
        painter.setClipPath(box);
        painter.fillRect(QRectF(x, y, width, headerHeight), cut.header);
        painter.restore();
        painter.setPen(QPen(line, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(box);
        sheet.drawText(cut.title, title, x + 10, y + 7, inner);
    }
    qreal top = y + headerHeight + 8;
    const auto put = [&](const QString &text, const Style &style) {
        top += draw ? sheet.drawText(text, style, x + 10, top, inner)
                    : sheet.heightOf(text, style, inner);
    };
    if (cut.lines.isEmpty())
        put(cut.empty, sheet.regular(9, muted));
    for (qsizetype index = 0; index < cut.lines.size(); ++index) {
        if (index > 0)
            top += 6;
        put(cut.lines.at(index).title, sheet.medium(10));
        if (!cut.lines.at(index).detail.isEmpty()) {
            top += lineSpacing;
            put(cut.lines.at(index).detail, sheet.regular(9, muted));
        }
    }
    if (!cut.tip.isEmpty()) {
        top += 6;
        // Printed upright: the regular face stands for the italic one.
        put(cut.tip, sheet.regular(8, muted));
    }
    return top + 10 - y;
}

void cutRow(SheetWriter &sheet, const EmergencySheet &emergency)
{
    const Domain &water = domainOf(u"plumbing");
    const Domain &power = domainOf(u"circuit");
    const Domain &gas = identity(u"Gaz");
    // The water and gas tips appear only when the sheet has lines for them; the electricity tip is
    // printed even when the board is not described.
    const QList<Cut> cuts {
        { u"Couper l’eau"_s, QColor::fromRgba(water.color), QColor::fromRgba(water.tint),
            emergency.water, u"Vanne générale non renseignée."_s,
            emergency.water.isEmpty() ? QString()
                                      : u"Tourner la vanne dans le sens des aiguilles d’une "
                                        u"montre, jusqu’au bout."_s },
        { u"Couper l’électricité"_s, QColor::fromRgba(power.color), QColor::fromRgba(power.tint),
            emergency.electricity, u"Tableau non décrit."_s,
            u"Abaisser l’interrupteur général du tableau. Le disjoncteur de branchement, près "
            u"du compteur, coupe toute la maison."_s },
        { u"Couper le gaz"_s, QColor::fromRgba(gas.color), QColor::fromRgba(gas.tint),
            emergency.gas, u"Pas de gaz renseigné."_s,
            emergency.gas.isEmpty() ? QString()
                                    : u"Un quart de tour : la poignée en travers du tuyau."_s },
    };
    // Two gaps of 8 leave 169.09 points for each column out of 523.28. They start at 36, 213.09
    // and 390.19, and the last ends on the right margin at 559.28.
    const qreal width = (textWidth - 2 * 8) / 3;
    QList<qreal> heights;
    for (const Cut &cut : cuts)
        heights.append(cutColumn(sheet, cut, 0, 0, width, false));
    // The row stays on one page because its columns are drawn at fixed positions and cannot break.
    // `y` is read after this call, which may change it. Each box keeps its own height and the page
    // moves down by the tallest: 120, 150 and 90 advance it by 150.
    sheet.ensure(*std::max_element(heights.begin(), heights.end()));
    const qreal y = sheet.y();
    for (qsizetype index = 0; index < cuts.size(); ++index)
        cutColumn(sheet, cuts.at(index), marginLeft + qreal(index) * (width + 8), y, width, true,
            heights.at(index));
    sheet.setY(y + *std::max_element(heights.begin(), heights.end()));
}

qreal numberTile(SheetWriter &sheet, const EmergencyNumber &number, qreal x, qreal y, bool draw)
{
    const qreal inner = tileWidth - 16;
    // Spaces count as characters. "112" is set large and red; anything of four characters or more
    // takes the smaller ink style and wraps within the 109 points inside the tile.
    const bool shortNumber = number.number.size() <= 3;
    const Style numberStyle = shortNumber ? sheet.bold(16, danger) : sheet.bold(12.5);
    const std::array<std::pair<QString, Style>, 3> texts { {
        { number.number, numberStyle },
        { number.label, sheet.medium(8.5) },
        { number.hint, sheet.regular(7.5, muted) },
    } };
    qreal height = 6 + 6;
    for (const auto &[text, style] : texts)
        height += sheet.heightOf(text, style, inner);
    // Three texts have two gaps between them. The drawing loop also adds one after the last text,
    // without effect on the height returned.
    height += 2 * lineSpacing;
    if (!draw)
        return height;
    QPainter &painter = sheet.painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(x, y, tileWidth, height), 6, 6);
    qreal top = y + 6;
    for (const auto &[text, style] : texts)
        top += sheet.drawText(text, style, x + 8, top, inner) + lineSpacing;
    return height;
}

void numberTiles(SheetWriter &sheet, const QList<EmergencyNumber> &numbers)
{
    // Four tiles fit the column, so ten numbers make rows of 4, 4 and 2. pdfTilesPerRow gives at
    // least 1; a step of 0 would keep the loop from ending.
    const int perRow = pdfTilesPerRow(textWidth);
    for (qsizetype first = 0; first < numbers.size(); first += perRow) {
        const QList<EmergencyNumber> row = numbers.mid(first, perRow);
        qreal height = 0;
        for (const EmergencyNumber &number : row)
            height = std::max(height, numberTile(sheet, number, 0, 0, false));
        // Added before `ensure`, so a row that moves to a new page starts at the top margin
        // without the gap.
        if (first > 0)
            sheet.space(tileGap);
        sheet.ensure(height);
        for (qsizetype index = 0; index < row.size(); ++index)
            numberTile(sheet, row.at(index), marginLeft + qreal(index) * (tileWidth + tileGap),
                sheet.y(), true);
        sheet.space(height);
    }
}

void tableRow(SheetWriter &sheet, const QStringList &cells, bool header, bool first)
{
    // Takes at most three cells, one per width. Text is inset by 2 points at the sides and 4 above
    // and below, hence the 4 taken off each width and the 8 added to the tallest cell.
    const QList<qreal> widths = contactColumns(textWidth);
    const Style look = header ? sheet.medium(8.5, muted) : sheet.regular(9.5);
    qreal height = 0;
    for (qsizetype index = 0; index < cells.size(); ++index)
        height = std::max(height, sheet.heightOf(cells.at(index), look, widths.at(index) - 4));
    height += 8;
    sheet.ensure(height);
    QPainter &painter = sheet.painter();
    // Tested after `ensure`, so a row that has just opened a page gets no rule above it.
    if (!first && !sheet.atPageTop()) {
        painter.setPen(QPen(line, 0.5));
        painter.drawLine(
            QPointF(marginLeft, sheet.y()), QPointF(marginLeft + textWidth, sheet.y()));
    }
    qreal x = marginLeft;
    for (qsizetype index = 0; index < cells.size(); ++index) {
        if (!cells.at(index).isEmpty())
            sheet.drawText(cells.at(index), look, x + 2, sheet.y() + 4, widths.at(index) - 4);
        x += widths.at(index);
    }
    sheet.space(height);
}

// A person or a pet: its name, then its lines under it, kept together when they fit.
void recordBlock(SheetWriter &sheet, const QString &title, const QStringList &lines)
{
    const Style titleStyle = sheet.medium(10);
    const Style lineStyle = sheet.regular(9, muted);
    // Added up as the calls below move down the page, so a block that fits is not split; one
    // taller than a page is split by lines in `paragraph`. The 6 points after the block are left
    // out, so it may end right at the bottom.
    qreal height = sheet.heightOf(title, titleStyle);
    for (const QString &text : lines)
        height += lineSpacing + sheet.heightOf(text, lineStyle);
    sheet.ensure(height);
    sheet.paragraph(title, titleStyle);
    for (const QString &text : lines) {
        sheet.space(lineSpacing);
        sheet.paragraph(text, lineStyle);
    }
    sheet.space(6);
}

} // namespace

PdfFonts PdfFonts::load()
{
    return { faceOf(u":/toravel/fonts/roboto-regular.ttf"_s, QFont::Normal),
        faceOf(u":/toravel/fonts/roboto-medium.ttf"_s, QFont::Medium),
        faceOf(u":/toravel/fonts/roboto-bold.ttf"_s, QFont::Bold) };
}

QString pdfFailureText()
{
    return u"La fiche d’urgence n’a pas pu être créée."_s;
}

int pdfTilesPerRow(qreal width)
{
    // n tiles need n × 125 + (n − 1) × 6 points, so one gap is added to the width before dividing
    // by 131. For the 523.28 points of the column, 529.28 / 131 is 4.04, cut down to 4.
    return std::max(1, int((width + tileGap) / (tileWidth + tileGap)));
}

QList<qreal> contactColumns(qreal width)
{
    // The product is taken first, in floating point, so 3 / 8 is not an integer division. The text
    // column gives 196.23, 196.23 and 130.82.
    return { width * 3 / 8, width * 3 / 8, width * 2 / 8 };
}

QByteArray emergencyPdf(const EmergencySheet &sheet, const PdfFonts &fonts, const QString &date)
{
    if (!sheet.home)
        throw UserError(pdfFailureText());
    // Declared outside the inner scope so that it outlives the writer, which is gone by the time
    // the bytes are read.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(u"Fiche d’urgence – "_s + titleText(*sheet.home));
        writer.setCreator(u"Toravel"_s);
        // At 72 dots per inch one device unit is one point, the unit of the sizes and positions
        // here. The zero page margins below put the origin at the corner of the paper, and
        // SheetWriter applies its own.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        SheetWriter page(writer, fonts, date);

        page.paragraph(u"EN CAS D’URGENCE"_s, page.style(9, danger, &fonts.bold, 1.2));
        page.space(2);
        page.paragraph(titleText(*sheet.home), page.bold(20));
        if (const QString address = sheet.home->text("address"); !address.isEmpty())
            page.paragraph(address, page.regular(10, muted));
        page.space(14);
        cutRow(page, sheet);
        if (!sheet.gas.isEmpty()) {
            page.space(8);
            page.paragraph(u"Odeur de gaz : n’actionnez aucun interrupteur, ouvrez les fenêtres, "
                           u"sortez et appelez depuis dehors."_s,
                page.medium(8.5, danger));
        }
        page.heading(u"Numéros d’urgence"_s);
        numberTiles(page, sheet.numbers);
        if (!sheet.contacts.isEmpty()) {
            page.heading(u"Contacts utiles"_s);
            tableRow(page, { u"Qui"_s, u"Nom"_s, u"Téléphone"_s }, true, true);
            for (const Json &contact : sheet.contacts)
                tableRow(page,
                    { dataText(contact, "label"), dataText(contact, "name"),
                        dataText(contact, "phone") },
                    false, false);
        }
        if (!sheet.instructions.isEmpty()) {
            page.heading(u"Consignes"_s);
            page.paragraph(sheet.instructions, page.regular(10));
        }
        if (!sheet.people.isEmpty()) {
            page.heading(u"Famille"_s);
            for (const EntityPtr &person : sheet.people)
                recordBlock(page, titleText(*person), personEmergencyLines(*person));
        }
        if (!sheet.pets.isEmpty()) {
            page.heading(u"Animaux"_s);
            for (const EntityPtr &pet : sheet.pets) {
                // A pet titled "Rex" with the species "chat" is headed "Rex · chat"; without a
                // species the title stands alone.
                QStringList title { titleText(*pet) };
                if (const QString species = pet->text("species"); !species.isEmpty())
                    title.append(species);
                recordBlock(page, title.join(u" · "_s), petEmergencyLines(*pet));
            }
        }
        page.finish();
    }
    const QByteArray bytes = buffer.data();
    // An empty result fails this test too. It looks at the signature only, not at the rest of the
    // document.
    if (!bytes.startsWith("%PDF-"))
        throw UserError(pdfFailureText());
    return bytes;
}

} // namespace toravel::emergency
