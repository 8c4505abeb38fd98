#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QPainter;
class QRect;
QT_END_NAMESPACE

namespace toravel {

// At most `maxLines` lines of `text` within `width`, wrapped between words (inside a word too
// long for a line), a line break of the text starting a new line, the last line cut with an
// ellipsis when the text needs more. Laid out afresh at each call.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);
// The width of `text` on one line, shaped once for the whole process.
qreal textWidth(const QString &text, const QFont &font);
// The lines wrappedLines gives, each shaped into the glyphs that draw it: kept for the whole
// process, so that drawings that repeat their texts (ratings, rooms, devices) shape each once.
const QList<QList<QGlyphRun>> &shapedLines(
    const QString &text, const QFont &font, qreal width, int maxLines);

// How many times the fonts of the application changed: a text measured under another count
// may now measure otherwise.
int fontGeneration();

// The lines a text takes at a given width: wrapped between words (inside a word too long for
// a line), a line break of the text starting a new line, and the last line allowed cut with
// an ellipsis when the text needs more than `maxLines`.
//
// Shaping a text is most of what laying it out costs, and a layout asks the same width
// several times over: the text's own width and the lines of the last width asked are kept
// until the text or the font changes.
class TextLines {
public:
    TextLines() = default;
    TextLines(QString text, QFont font, int maxLines);

    const QString &text() const { return _text; }
    const QFont &font() const { return _font; }
    void setText(const QString &text);
    void setFont(const QFont &font);

    // None for an empty text or no room.
    const QStringList &at(int width) const;
    // The height of the lines at `width`, one line at least.
    int heightAt(int width) const;
    int lineSpacing() const;
    qreal naturalWidth() const;
    // The lines at the box's width, from its top, in the painter's pen.
    void paint(QPainter &painter, const QRect &box) const;

private:
    // What is kept of the text, forgotten when it or the fonts of the application change.
    void forget() const;
    void keepCurrent() const;

    QString _text;
    QFont _font;
    int _maxLines = 1;
    mutable int _width = -1;
    mutable QStringList _lines;
    mutable qreal _natural = -1;
    mutable int _spacing = -1;
    mutable int _generation = -1;
};

} // namespace toravel
