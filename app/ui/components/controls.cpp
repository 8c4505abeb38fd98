/*
 * Draws and wires the small controls that pages are built from. Colours are looked up in the
 * current palette while painting, so a theme change needs a repaint and no rebuilding. IconBadge
 * and Pill keep their painting in static functions over a Fields value, so the same look can be
 * drawn with any painter, without a widget. ElidedLabel and WrapButton tie their height to their
 * width, and WrapButton goes on to enforce that height as its minimum. MonthPicker reports a click
 * but leaves its cells as they are until the caller sends the new months through setMonths.
 */
#include "ui/components/controls.h"

#include "core/vocabulary.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/painted.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// An invalid QColor means "not given". The fallback is passed as a pointer to a palette field, not
// as a colour, so that it is read from the palette in force at the time of the call.
QColor orElse(const QColor &given, QRgb Palette::*member)
{
    return given.isValid() ? given : paletteColor(member);
}

// The filled bar of a ShareBar: 6 high, rounded ends.
class ShareTrack : public QWidget {
public:
    // Expects a fraction from 0 to 1, which ShareBar ensures; the painting does not check it
    // again.
    ShareTrack(double fraction, QColor color, QWidget *parent)
        : QWidget(parent)
        , _fraction(fraction)
        , _color(std::move(color))
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = rect();
        painter.setBrush(paletteColor(&Palette::line));
        painter.drawRoundedRect(track, 3, 3);
        // Nothing is drawn over the grey track for a zero share. Otherwise the bar is a plain
        // proportion: 0.25 of a track 200 wide fills 50.
        if (_fraction > 0) {
            painter.setBrush(_color);
            painter.drawRoundedRect(QRectF(0, 0, track.width() * _fraction, track.height()), 3, 3);
        }
    }

private:
    double _fraction;
    QColor _color;
};

// One month of a MonthPicker: a toggle whose state only the caller changes.
class MonthCell : public QAbstractButton {
public:
    // `month` counts from 1 to 12; anything else makes the at() below throw.
    MonthCell(int month, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setObjectName(u"month%1"_s.arg(month));
        setText(monthInitials().at(month - 1));
        // The initial shown is ambiguous (J stands for three months), so the accessible name
        // spells out the month after the picker's label.
        setAccessibleName(label + u" en "_s + monthName(month));
        setFixedHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // Twelve cells ask for 336 pixels besides their gaps, and can be squeezed down to 192.
    QSize sizeHint() const override { return { 28, 36 }; }
    QSize minimumSizeHint() const override { return { 16, 36 }; }

protected:
    // QAbstractButton toggles the check here on a click. Doing nothing keeps the state while
    // clicked is still emitted, so a cell changes only when setMonths calls setChecked.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        const Palette &palette = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            isChecked() ? domainOf(u"plant").colorIn(palette) : palette.color(palette.background));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 0, -1, 0), 8, 8);
        painter.setPen(palette.color(isChecked() ? palette.onPrimary : palette.muted));
        painter.setFont(interfaceFont(13, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, text());
        // The ring runs one pixel inside the cell's fill, which is half its pen width, so its
        // outer edge meets the edge of the fill; the radius drops from 8 to 7 to stay parallel.
        if (hasFocus()) {
            painter.setPen(QPen(palette.color(palette.primary), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 7, 7);
        }
    }
};

} // namespace

// Indexed from 0 for January, so callers pass month - 1. Letters repeat and cannot identify a
// month on their own.
const std::array<QString, 12> &monthInitials()
{
    static const std::array<QString, 12> initials { u"J"_s, u"F"_s, u"M"_s, u"A"_s, u"M"_s, u"J"_s,
        u"J"_s, u"A"_s, u"S"_s, u"O"_s, u"N"_s, u"D"_s };
    return initials;
}

// IconBadge

IconBadge::IconBadge(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    setFixedSize(_fields.size, _fields.size);
    listen();
}

// A domain overrides the colours in the fields, for the fill here and for the glyph in
// glyphColorOf. Without one, either colour may be invalid, and paint handles that.
QColor IconBadge::fillOf(const Fields &fields)
{
    if (fields.domain)
        return fields.domain->tintIn(currentPalette());
    return fields.background;
}

QColor IconBadge::glyphColorOf(const Fields &fields)
{
    if (fields.domain)
        return fields.domain->colorIn(currentPalette());
    return fields.color;
}

// Works in coordinates moved to `corner`, between save and restore, so a caller's painter comes
// back with its own pen, brush and origin.
void IconBadge::paint(QPainter &painter, QPointF corner, const Fields &fields)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(corner);
    const qreal side = fields.size;
    // An invalid fill gives a bare glyph with no square behind it.
    if (const QColor background = fillOf(fields); background.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(0, 0, side, side), 0.3 * side, 0.3 * side);
    }
    // For the icon the order is the reverse of the colours: a name given in the fields wins, and
    // the domain's icon only fills in for an empty one.
    const QString name = fields.icon.isEmpty() && fields.domain ? fields.domain->icon : fields.icon;
    // For a badge of 40 the glyph is 20.8 wide with 9.6 left on each side, and the corners have a
    // radius of 12.
    const qreal glyph = 0.52 * side;
    const QColor color = glyphColorOf(fields);
    paintIcon(painter, QRectF((side - glyph) / 2, (side - glyph) / 2, glyph, glyph), name,
        color.isValid() ? color : paletteColor(&Palette::ink));
    painter.restore();
}

bool IconBadge::event(QEvent *event)
{
    // An event that polishWithoutStyleSheet reports as handled stops there; QWidget sees the
    // others. Glyph, Pill and ElidedLabel do the same.
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void IconBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, {}, _fields);
}

// Glyph

Glyph::Glyph(const QString &icon, QRgb Palette::*role, int size, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _role(role)
    , _size(size)
{
    setFixedSize(size, size);
}

Glyph::Glyph(const QString &icon, const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _color(color)
    , _size(size)
{
    setFixedSize(size, size);
}

bool Glyph::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void Glyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A role is resolved at each paint and so follows the palette, while a glyph built from a
    // colour keeps that colour.
    paintIcon(painter, rect(), _icon, _role ? paletteColor(_role) : _color);
}

// Pill

namespace {
// Used by the size functions and by paint alike: if they disagreed, a pill given exactly its size
// hint could still cut its text.
constexpr int pillPadding = 10;
constexpr int pillIcon = 14;
constexpr int pillGap = 4;

QFont pillFont()
{
    return interfaceFont(12, QFont::DemiBold);
}
} // namespace

Pill::Pill(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    listen();
    // Maximum lets a layout squeeze the pill below its hint but not stretch it, so the background
    // stays close around the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor Pill::color() const
{
    return colorOf(_fields);
}

QColor Pill::background() const
{
    return backgroundOf(_fields);
}

// An explicit colour wins over `warn`, which only chooses between two fallbacks. backgroundOf
// follows the same rule, and each is decided separately: giving one colour leaves the other on its
// fallback.
QColor Pill::colorOf(const Fields &fields)
{
    return orElse(fields.color, fields.warn ? &Palette::warning : &Palette::primary);
}

QColor Pill::backgroundOf(const Fields &fields)
{
    return orElse(fields.background, fields.warn ? &Palette::warningTint : &Palette::soft);
}

QSize Pill::sizeHint() const
{
    return sizeOf(_fields);
}

QSize Pill::sizeOf(const Fields &fields)
{
    // Rounded up: a width cut to the pixel below would elide the last letter.
    const QFontMetricsF metrics(pillFont());
    const int iconWidth = fields.icon.isEmpty() ? 0 : pillIcon + pillGap;
    // With an icon and a text 40.3 wide: 20 of padding, 18 for icon and gap, 41 for the text and 1
    // to spare make 80.
    return { 2 * pillPadding + iconWidth + qCeil(textWidth(fields.text, pillFont())) + 1,
        qCeil(metrics.height()) + 8 };
}

// Keeps room for the padding, the icon and a lone ellipsis; paint shortens the text to whatever
// lies between this and the full size.
QSize Pill::minimumSizeHint() const
{
    const QFontMetrics metrics(pillFont());
    const int iconWidth = _fields.icon.isEmpty() ? 0 : pillIcon + pillGap;
    return { 2 * pillPadding + iconWidth + metrics.horizontalAdvance(u"…"_s),
        metrics.height() + 8 };
}

bool Pill::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), _fields);
}

void Pill::paint(QPainter &painter, const QRect &box, const Fields &fields)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundOf(fields));
    painter.drawRoundedRect(QRectF(box), 8, 8);
    int x = box.left() + pillPadding;
    const QColor ink = colorOf(fields);
    if (!fields.icon.isEmpty()) {
        paintIcon(painter,
            QRectF(x, box.top() + (box.height() - pillIcon) / 2.0, pillIcon, pillIcon), fields.icon,
            ink);
        // Moves the text's start past the icon; without an icon the text begins right after the
        // padding.
        x += pillIcon + pillGap;
    }
    painter.setFont(pillFont());
    painter.setPen(ink);
    // QRect::right() is one less than left plus width, hence the + 1. In a box 80 wide from 0,
    // with an icon, x is 28 and the text gets 80 - 28 - 10 = 42, which is what sizeOf reserved for
    // it.
    const QRect textBox(x, box.top(), box.right() + 1 - x - pillPadding, box.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(fields.text, Qt::ElideRight, textBox.width()));
    painter.restore();
}

// ElidedLabel

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , _lines(text, font(), maxLines)
{
    listen();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not call heightForWidth, and a text running over
    // several lines would get the height of the size hint whatever its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ElidedLabel *ElidedLabel::styled(
    const QString &text, TextStyle style, int maxLines, QWidget *parent)
{
    auto *label = new ElidedLabel(text, maxLines, parent);
    applyTextStyle(label, style);
    label->setAlignment(Qt::AlignVCenter);
    return label;
}

void ElidedLabel::setText(const QString &text)
{
    // An unchanged text costs neither a new layout nor a repaint, so callers may set it on every
    // refresh.
    if (text == _lines.text())
        return;
    // Changed before updateGeometry, since the size hints are computed from these lines.
    _lines.setText(text);
    nameChanged(this);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    // An invalid colour hands the choice back to the "textStyle" property, as paintEvent resolves
    // it.
    _color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // paintEvent looks for AlignVCenter; without it the lines start at the top of the box.
    _alignment = alignment;
    update();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // The lines received the font at construction and do their own measuring, so they must be told
    // of a change or the heights would follow the old font.
    if (event->type() == QEvent::FontChange)
        _lines.setFont(font());
    QWidget::changeEvent(event);
}

bool ElidedLabel::event(QEvent *event)
{
    // Its colour comes from its "textStyle" as the style sheet would give it.
    if (event->type() == QEvent::DynamicPropertyChange)
        update();
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

int ElidedLabel::heightForWidth(int width) const
{
    // The margins come off the width before the text is broken into lines, then go back onto the
    // height.
    const QMargins margins = contentsMargins();
    return _lines.heightAt(width - margins.left() - margins.right()) + margins.top()
        + margins.bottom();
}

QSize ElidedLabel::sizeHint() const
{
    // The text's own width is capped at 480 before the margins are added: a text 900 wide asks for
    // 480 and the height it takes when wrapped there. The floor of 1 covers an empty text without
    // margins.
    const QMargins margins = contentsMargins();
    const int width
        = std::min(int(std::ceil(_lines.naturalWidth())), 480) + margins.left() + margins.right();
    return { width, heightForWidth(std::max(width, 1)) };
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Asks for no text width at all, only the margins and one line's height, so a narrow row can
    // shrink the label as far as it needs.
    const QMargins margins = contentsMargins();
    return { margins.left() + margins.right(),
        _lines.lineSpacing() + margins.top() + margins.bottom() };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = _color;
    // The order is the colour set by setColor, then the role named by "textStyle", then the
    // widget's own palette when the style names no role.
    if (!color.isValid()) {
        QRgb Palette::*const role = textStyleRole(property("textStyle").toString());
        color = role ? paletteColor(role) : palette().color(QPalette::WindowText);
    }
    painter.setPen(color);
    QRect box = contentsRect();
    if (_alignment & Qt::AlignVCenter)
        box.setTop(box.top() + std::max(0, (box.height() - _lines.heightAt(box.width())) / 2));
    _lines.paint(painter, box);
}

// ShareBar

ShareBar::ShareBar(
    const QString &label, const QString &value, double share, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _fraction(std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0)
{
    auto *column = makeColumn(this, 6);
    auto *row = new QHBoxLayout;
    auto *labelText = new QLabel(label);
    auto *valueText = new QLabel(value);
    for (QLabel *text : { labelText, valueText }) {
        // Labels may hold text typed by the user; as plain text, any markup in it is shown as
        // written.
        text->setTextFormat(Qt::PlainText);
        text->setFont(interfaceFont(14, QFont::DemiBold));
    }
    labelText->setObjectName(u"shareLabel"_s);
    valueText->setObjectName(u"shareValue"_s);
    // The label takes the spare width, which pushes the value to the far end of the row.
    row->addWidget(labelText, 1);
    row->addWidget(valueText);
    column->addLayout(row);
    // The fraction is already limited here: a share of 1.4 fills the bar and a negative one leaves
    // it empty. NaN and infinities count as 0, since std::clamp would let a NaN through.
    column->addWidget(new ShareTrack(_fraction, color, this));
}

// MonthStrip

MonthStrip::MonthStrip(QList<int> months, const QColor &color, int current, QWidget *parent)
    : QWidget(parent)
    , _months(months.begin(), months.end())
    , _color(color)
    , _current(current)
{
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList names;
    // Walks the calendar instead of the set, whose order is not defined, so the accessible name
    // lists the months from January on.
    for (int month = 1; month <= 12; ++month) {
        if (_months.contains(month))
            names.append(monthName(month));
    }
    setAccessibleName(names.join(u", "_s));
}

void MonthStrip::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(interfaceFont(11, QFont::DemiBold));
    // A strip 240 wide gives cells of 20, and March is drawn from 41 to 59: one pixel is left free
    // on each side, which parts neighbours by two.
    const qreal cell = width() / 12.0;
    for (int month = 1; month <= 12; ++month) {
        const QRectF box(cell * (month - 1) + 1, 1, cell - 2, height() - 2);
        const bool on = _months.contains(month);
        painter.setBrush(on ? _color : palette.color(palette.background));
        // The outline marks the current month whether or not it is among the months shown; a value
        // outside 1 to 12 outlines none.
        if (month == _current)
            painter.setPen(QPen(palette.color(palette.ink), 1.5));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 5, 5);
        painter.setPen(palette.color(on ? palette.onPrimary : palette.muted));
        painter.drawText(box, Qt::AlignCenter, monthInitials().at(month - 1));
    }
}

// MonthPicker

MonthPicker::MonthPicker(const QString &label, const QSet<int> &months,
    std::function<void(int)> onToggle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"monthPicker"_s);
    auto *row = makeRow(this, 2);
    for (int month = 1; month <= 12; ++month) {
        auto *cell = new MonthCell(month, label, this);
        // Stored by month so that setMonths and cell can reach it; the layout only places it.
        _cells.at(month - 1) = cell;
        row->addWidget(cell);
        // The callback is copied into each cell's connection, and an empty one is allowed. Nothing
        // changes on screen until the caller answers with setMonths.
        connect(cell, &QAbstractButton::clicked, this, [onToggle, month] {
            if (onToggle)
                onToggle(month);
        });
    }
    // Comes after the loop because setMonths touches all twelve cells.
    setMonths(months);
}

// Takes the whole selection each time: a month absent from the set is unchecked. setChecked does
// not emit clicked, so calling this from inside the onToggle callback starts no loop.
void MonthPicker::setMonths(const QSet<int> &months)
{
    for (int month = 1; month <= 12; ++month) {
        _cells.at(month - 1)->setChecked(months.contains(month));
        _cells.at(month - 1)->update();
    }
}

QAbstractButton *MonthPicker::cell(int month) const
{
    // A month out of range gives null, where at() would throw.
    if (month < 1 || month > 12)
        return nullptr;
    return _cells.at(month - 1);
}

// Switch

Switch::Switch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"switch"_s);
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two pixels taken off all round leave room for the outline and the focus ring, whose pen
    // straddles the edge of the track.
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    painter.setPen(on ? Qt::NoPen : QPen(palette.color(palette.outline), 2));
    painter.setBrush(on ? palette.color(palette.primary) : palette.color(palette.surface));
    painter.drawRoundedRect(track, radius, radius);
    // In a track 28 high, the knob is 20 when on and 14 when off. That leaves 4 or 7 above and
    // below, the same gap x keeps from the end of the track.
    const qreal knob = on ? track.height() - 8 : track.height() - 14;
    const qreal x = on ? track.right() - 4 - knob : track.left() + 7;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? palette.color(palette.onPrimary) : palette.color(palette.muted));
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
    // A half-transparent layer of the surface colour fades track and knob together, so the
    // disabled look needs no colours of its own. It is painted last but for the ring, to cover
    // both.
    if (!isEnabled()) {
        QColor veil = palette.color(palette.surface);
        veil.setAlphaF(0.5f);
        painter.setBrush(veil);
        painter.drawRoundedRect(track, radius, radius);
    }
    if (hasFocus()) {
        // Where the keyboard is, as on the other controls.
        painter.setBrush(Qt::NoBrush);
        // When on, the track itself is in the primary colour and a ring of that colour would not
        // show, so the ink is used.
        painter.setPen(QPen(palette.color(on ? palette.ink : palette.primary), 2));
        painter.drawRoundedRect(track, radius, radius);
    }
}

// Chip

Chip::Chip(const QString &text, bool checkable, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(u"chip"_s);
    setProperty("chip", true);
    setCheckable(checkable);
    setCursor(Qt::PointingHandCursor);
}

namespace {
// Shared by the layout and the size functions. The padding is the smallest side margin; fitHeight
// may widen the real one, so sizes are computed from this constant.
constexpr int wrapButtonPadding = 20;
constexpr int wrapButtonGlyph = 20;
} // namespace

WrapButton::WrapButton(const QString &icon, const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Without the flag a parent layout never asks how tall the wrapped label needs to be.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(wrapButtonPadding, 10, wrapButtonPadding, 10);
    row->setSpacing(8);
    auto *glyph = new Glyph(icon, &Palette::primary, wrapButtonGlyph, this);
    // Presses over the icon, and over the label below, go straight to the button, so its whole
    // surface acts as one.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    // The button holds the same text itself, which gives it an accessible name, but only this
    // label draws it, since QPushButton does not wrap.
    auto *label = new QLabel(text, this);
    _label = label;
    label->setObjectName(u"wrapButtonLabel"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty("textStyle", u"primary"_s);
    label->setFont(interfaceFont(14, QFont::DemiBold));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label takes the whole row, so it wraps only where the button is too narrow; a
    // word-wrapped label's own width hint is far shorter than its text. A new policy drops the
    // height-for-width flag that word wrapping set, and the label restores it only on its next
    // font change: without it the button's layout never asks the label how tall it wraps.
    QSizePolicy labelPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    labelPolicy.setHeightForWidth(true);
    label->setSizePolicy(labelPolicy);
    row->addWidget(label, 1, Qt::AlignVCenter);
}

QSize WrapButton::sizeHint() const
{
    // From the base padding: the margins that centre a short label depend on the width given.
    const QMargins margins = layout()->contentsMargins();
    // With a label 100 by 17: 40 of padding, 28 for icon and gap and 100 of text make 168. The
    // height is 20 of margins plus 20 for the icon, raised to the minimum of 46.
    const int beside = wrapButtonGlyph + layout()->spacing();
    const QSize label = _label->sizeHint();
    return QSize(wrapButtonPadding * 2 + beside + label.width(),
        margins.top() + margins.bottom() + std::max(label.height(), wrapButtonGlyph))
        .expandedTo({ 46, 46 });
}

QSize WrapButton::minimumSizeHint() const
{
    // The same sum as sizeHint with the label's smallest size. Reading the side margins here would
    // let a centred label raise the button's minimum width and keep it from shrinking again.
    const QMargins margins = layout()->contentsMargins();
    const int beside = wrapButtonGlyph + layout()->spacing();
    const QSize label = _label->minimumSizeHint();
    return QSize(wrapButtonPadding * 2 + beside + label.width(),
        margins.top() + margins.bottom() + std::max(label.height(), wrapButtonGlyph))
        .expandedTo({ 46, 46 });
}

// Computed from the fixed padding and not from the current side margins, so the answer for a width
// does not depend on what fitHeight last set. At 200 wide the label gets 200 - 40 - 28 = 132 to
// wrap in.
int WrapButton::heightForWidth(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    const int beside = wrapButtonGlyph + layout()->spacing();
    return std::max(46,
        margins.top() + margins.bottom()
            + _label->heightForWidth(width - wrapButtonPadding * 2 - beside));
}

void WrapButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Both the centring margins and the minimum height follow from the width, so they are worked
    // out again at each resize.
    fitHeight();
}

bool WrapButton::event(QEvent *event)
{
    const bool handled = QPushButton::event(event);
    // The style sheet may give the label its font after the first layout, at the same width.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void WrapButton::fitHeight()
{
    // A label that fits on one line stands in the middle with its icon, like the other
    // buttons' texts; only a label that wraps takes the whole row.
    const int beside = wrapButtonGlyph + layout()->spacing();
    // What is left once padding, icon and the text on one line are placed. At 300 wide with a text
    // of 150 it is 81, so each side margin becomes 20 + 40 = 60. A negative result means that the
    // text must wrap, and the margins fall back to the padding.
    const int free = width() - wrapButtonPadding * 2 - beside
        - _label->fontMetrics().horizontalAdvance(_label->text()) - 1;
    const int side = wrapButtonPadding + std::max(0, free / 2);
    const QMargins margins = layout()->contentsMargins();
    // Changing margins makes the layout post a LayoutRequest, which leads back here through event.
    // Writing only a different value ends that loop; the test on the minimum height below does the
    // same.
    if (margins.left() != side || margins.right() != side)
        layout()->setContentsMargins(side, margins.top(), side, margins.bottom());
    // Layouts and scroll areas share out the height by minimum sizes, which know nothing of
    // the width: the wrapped label's height for this width becomes the minimum, so no line is
    // ever cut. It depends on the width and the font alone, so this settles after one pass.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void WrapButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // Draws the frame alone; the icon and the text are child widgets that paint themselves on top.
    paintButtonFrame(this, option);
}

// The option is a copy, so clearing its text and icon leaves the caller's untouched. The style
// then draws background, border and state without any content, which the button supplies itself.
void paintButtonFrame(QWidget *button, QStyleOptionButton option)
{
    QPainter painter(button);
    option.text.clear();
    option.icon = QIcon();
    button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
}

QPushButton *makeButton(
    const QString &text, ButtonStyle style, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    switch (style) {
    // The outlined look is the one a button has without a "variant" property, so nothing is set.
    case ButtonStyle::outlined:
        break;
    case ButtonStyle::filled:
        button->setProperty("variant", u"filled"_s);
        break;
    case ButtonStyle::text:
        button->setProperty("variant", u"text"_s);
        break;
    case ButtonStyle::danger:
        button->setProperty("variant", u"danger"_s);
        break;
    }
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *makeButton(const QString &text, ButtonStyle style, const QString &objectName,
    const ButtonIcon &glyph, std::function<void()> onClick, QWidget *parent)
{
    QPushButton *button = makeButton(text, style, objectName, parent);
    button->setIcon(icon(glyph.name, glyph.color));
    // Connecting an empty function would throw at the first click. With the button itself as
    // context, the connection and what the function captured go when the button does.
    if (onClick)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

QAbstractButton *makeIconButton(
    const QString &iconName, const QString &name, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon(iconName));
    button->setIconSize(QSize(24, 24));
    // Tool tips interpret markup, so a name containing "<" is escaped to be shown as typed. The
    // accessible name below is plain text and takes it unchanged.
    button->setToolTip(name.toHtmlEscaped());
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

Avatar::Avatar(const QString &name, int size, QWidget *parent)
    : QWidget(parent)
    , _initial(initialOf(name))
    , _size(size)
{
    setFixedSize(size, size);
}

void Avatar::setName(const QString &name)
{
    // Only the initial is kept, not the name, so it has to be derived again here as in the
    // constructor.
    _initial = initialOf(name);
    update();
}

QString Avatar::initialOf(const QString &name)
{
    // Leading spaces would otherwise become the initial: "  élodie" gives "É", and a name that is
    // empty or only spaces gives "?".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Half a surrogate pair would draw as a broken glyph.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette &palette = currentPalette();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(palette.selected));
    painter.drawEllipse(rect());
    painter.setPen(palette.color(palette.primary));
    // The letter grows with the circle: an avatar of 40 gets a font size of 16.8.
    painter.setFont(interfaceFont(_size * 0.42, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, _initial);
}

} // namespace toravel
