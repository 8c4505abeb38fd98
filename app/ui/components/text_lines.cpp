#include "ui/components/text_lines.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace toravel {

namespace {

// Lists and the Accueil build their rows again on every change, with the same texts: shaped
// once, a text's width and its lines at a width are kept for the whole process, a few
// thousand of each at most.
constexpr qsizetype keptAtMost = 4000;

struct Shaping {
    QFont font;
    QString text;
    int width = 0;
    int maxLines = 0;
    bool operator==(const Shaping &) const = default;
};

size_t qHash(const Shaping &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, key.width, key.maxLines);
}

QHash<Shaping, qreal> &widths();
QHash<Shaping, QStringList> &wrappings();
QHash<Shaping, QList<QList<QGlyphRun>>> &shapings();

} // namespace

// What was shaped was shaped with the fonts of the moment: a font added to the application
// (the shipped ones, loaded when first needed) can change how a text already kept is drawn.
// Counts those changes, forgetting what the process kept at each.
int fontGeneration()
{
    static int generation = 0;
    static const bool watching = [] {
        if (qApp != nullptr) {
            QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, qApp, [] {
                ++generation;
                widths().clear();
                wrappings().clear();
                shapings().clear();
            });
        }
        return true;
    }();
    Q_UNUSED(watching);
    return generation;
}

namespace {

template <typename Value, typename Make>
const Value &kept(QHash<Shaping, Value> &cache, const Shaping &key, Make make)
{
    fontGeneration();
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    if (cache.size() >= keptAtMost)
        cache.clear();
    return *cache.insert(key, make());
}

QHash<Shaping, qreal> &widths()
{
    static QHash<Shaping, qreal> cache;
    return cache;
}

QHash<Shaping, QStringList> &wrappings()
{
    static QHash<Shaping, QStringList> cache;
    return cache;
}

QHash<Shaping, QList<QList<QGlyphRun>>> &shapings()
{
    static QHash<Shaping, QList<QList<QGlyphRun>>> cache;
    return cache;
}

// The glyphs of one line of text, as drawing it on one line places them.
QList<QGlyphRun> shapedLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

const QList<QList<QGlyphRun>> &shapedLines(
    const QString &text, const QFont &font, qreal width, int maxLines)
{
    // Kept by the width in 64ths of a pixel, the precision of the shaper's positions.
    return kept(shapings(), { font, text, qRound(width * 64), maxLines }, [&] {
        QList<QList<QGlyphRun>> lines;
        for (const QString &line : wrappedLines(text, font, width, maxLines))
            lines.append(shapedLine(line, font));
        return lines;
    });
}

QStringList wrappedLines(const QString &source, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (source.isEmpty() || width <= 0)
        return lines;
    QString text = source;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line shown takes all the rest, cut where it no longer fits.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

TextLines::TextLines(QString text, QFont font, int maxLines)
    : _text(std::move(text))
    , _font(std::move(font))
    , _maxLines(std::max(1, maxLines))
{
}

void TextLines::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    forget();
}

void TextLines::setFont(const QFont &font)
{
    if (font == _font)
        return;
    _font = font;
    forget();
}

void TextLines::forget() const
{
    _width = -1;
    _lines.clear();
    _natural = -1;
    _spacing = -1;
    _generation = fontGeneration();
}

void TextLines::keepCurrent() const
{
    if (_generation != fontGeneration())
        forget();
}

int TextLines::lineSpacing() const
{
    keepCurrent();
    if (_spacing < 0)
        _spacing = QFontMetrics(_font).lineSpacing();
    return _spacing;
}

qreal textWidth(const QString &text, const QFont &font)
{
    return kept(
        widths(), { font, text }, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

qreal TextLines::naturalWidth() const
{
    keepCurrent();
    if (_natural < 0)
        _natural = textWidth(_text, _font);
    return _natural;
}

const QStringList &TextLines::at(int width) const
{
    static const QStringList none;
    if (_text.isEmpty() || width <= 0)
        return none;
    keepCurrent();
    if (width == _width)
        return _lines;
    _width = width;
    if (!_text.contains(u'\n') && naturalWidth() <= width) {
        // Most texts fit on their line: no need to lay them out.
        _lines = { _maxLines == 1 ? _text.simplified() : _text.trimmed() };
        return _lines;
    }
    _lines = kept(wrappings(), { _font, _text, width, _maxLines },
        [this, width] { return wrappedLines(_text, _font, width, _maxLines); });
    return _lines;
}

int TextLines::heightAt(int width) const
{
    return int(std::max<qsizetype>(1, at(width).size())) * lineSpacing();
}

void TextLines::paint(QPainter &painter, const QRect &box) const
{
    painter.setFont(_font);
    const int spacing = lineSpacing();
    int y = box.top();
    for (const QString &line : at(box.width())) {
        painter.drawText(
            QRect(box.left(), y, box.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}

} // namespace toravel
