/*
 * Builds small interface blocks: tappable rows, item tiles, section cards, grids of facts, empty
 * hints and labels with a remark. TapRow is the base: it turns a click, Return or Enter into one
 * callback and draws hover, press and focus; without a callback it is a plain container. ItemTile
 * extends it and paints its own badge, texts and chevron, while a TextBlock stands for the texts
 * in the row's layout, which must place them before paintEvent can use their rectangle.
 * SectionCard takes a TapRow as its header. The other blocks fill their layouts with labels and
 * buttons in their constructors.
 */
#include "ui/components/tiles.h"

#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/measured_label.h"
#include "ui/components/painted.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace toravel {

using namespace Qt::StringLiterals;

QLabel *plainLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new MeasuredLabel(parent);
    // Plain text shows a value such as "<b>" as it was typed; the label's automatic format could
    // take it for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style);
    return label;
}

// TapRow

TapRow::TapRow(std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , _onTap(std::move(onTap))
{
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { _onTap(); });
    } else {
        // Not transparent to the mouse: that would hide the controls it holds from the mouse
        // too. A press it does not take goes on to its parent all the same.
        setFocusPolicy(Qt::NoFocus);
    }
    // Makes Qt repaint the row when the mouse enters or leaves, which paintEvent needs since it
    // reads underMouse().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize TapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

bool TapRow::event(QEvent *event)
{
    // An event that polishWithoutStyleSheet reports as handled stops here and does not reach the
    // button.
    return polishWithoutStyleSheet(this, event) || QAbstractButton::event(event);
}

bool TapRow::hitButton(const QPoint &pos) const
{
    // QAbstractButton ignores a press that misses its hit area, so refusing each one in a row
    // without a callback is what lets the press travel on to the parent.
    return tappable() && QAbstractButton::hitButton(pos);
}

void TapRow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad arrives with KeypadModifier set, so that one modifier is let
    // through. Ctrl+Return or Shift+Return is not a tap and goes on to the base class.
    if (enter && tappable() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Goes through click() rather than calling _onTap, so the key and the mouse share the
        // `clicked` connection made in the constructor.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TapRow::paintEvent(QPaintEvent *)
{
    // At rest the row draws nothing and what lies behind it shows through; a row without a
    // callback stays that way under the mouse too.
    if (!tappable() || !(underMouse() || hasFocus() || isDown()))
        return;
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(palette.color(palette.primary), 1.5) : Qt::NoPen);
    painter.setBrush(palette.color(isDown() ? palette.selected : palette.highlight));
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(1, 1, -1, -1), item_tile::rowRadius, item_tile::rowRadius);
}

// ItemTile

int item_tile::textsHeight(const TextLines &title, const TextLines &subtitle, int width)
{
    int height = title.heightAt(width);
    // An empty subtitle has to be skipped here, not left to heightAt, which gives one line at
    // least: the tile would grow by a gap and a blank line.
    if (!subtitle.text().isEmpty())
        height += item_tile::textGap + subtitle.heightAt(width);
    return height;
}

void item_tile::paintTexts(QPainter &painter, const QRect &box, const TextLines &title,
    const TextLines &subtitle, const QColor &subtitleColor)
{
    const int width = box.width();
    const int titleHeight = title.heightAt(width);
    // Centres the texts: a box 60 high with 38 of texts starts them 11 below its top. When they
    // are taller than the box, the 0 keeps the title at the top instead of above it.
    int top = box.top() + std::max(0, (box.height() - textsHeight(title, subtitle, width)) / 2);
    // TextLines::paint draws in the painter's current pen, so each text needs its colour set just
    // before it.
    painter.setPen(paletteColor(&Palette::ink));
    title.paint(painter, QRect(box.left(), top, width, titleHeight));
    if (subtitle.text().isEmpty())
        return;
    top += titleHeight + item_tile::textGap;
    painter.setPen(subtitleColor);
    subtitle.paint(painter, QRect(box.left(), top, width, subtitle.heightAt(width)));
}

namespace {

using namespace item_tile;
constexpr int sectionLines = 4;

} // namespace

// The tile's texts as an item of its row: the row asks it the height its lines take at the
// width it gives, as it would a word-wrapping label, and the tile paints them where it was put.
class ItemTile::TextBlock final : public QLayoutItem {
public:
    explicit TextBlock(const ItemTile &tile)
        : _tile(tile)
    {
    }

    QSize sizeHint() const override
    {
        const qreal natural = std::max(_tile._title.naturalWidth(), _tile._subtitle.naturalWidth());
        // Rounded up, since a width cut by a fraction of a pixel could push the last word onto a
        // second line. A natural width of 200.3 asks for 201; one of 900 asks for 480 and the
        // height its wrapped lines take there.
        const int width = std::max(1, std::min(int(std::ceil(natural)), 480));
        return { width, heightForWidth(width) };
    }
    // No least width, so a narrow row can squeeze the texts, which then wrap or end in an ellipsis
    // instead of widening the window.
    QSize minimumSize() const override { return { 0, badgeSize }; }
    QSize maximumSize() const override { return { QWIDGETSIZE_MAX, QWIDGETSIZE_MAX }; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    // A box layout gives no room to an item that calls itself empty, so the block must not, even
    // when the tile has no texts.
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::max(badgeSize, _tile.textHeight(width));
    }
    // The tile's paintEvent and titleLines read this rectangle back; until the layout has run, its
    // width is 0.
    void setGeometry(const QRect &rect) override { _rect = rect; }
    QRect geometry() const override { return _rect; }

private:
    // The tile's row layout owns the block, and the texts stay in the tile: the block measures
    // whatever they are at the time it is asked.
    const ItemTile &_tile;
    QRect _rect;
};

ItemTile::ItemTile(Fields fields, QWidget *parent)
    : TapRow(fields.onTap, parent)
    , _badge { fields.icon, {}, {}, fields.domain, badgeSize }
    , _title(fields.title, interfaceFont(15, QFont::DemiBold), titleLineCount)
    , _subtitle(fields.subtitle, interfaceFont(13), item_tile::subtitleLineCount)
    , _subtitleColor(fields.subtitleColor)
    , _chevron(!fields.trailing && tappable())
{
    setObjectName(u"itemTile"_s);
    listen();
    _row = new QHBoxLayout(this);
    _row->setSpacing(tileSpacing);
    _texts = new TextBlock(*this);
    _row->addItem(_texts);
    // Item 0 is the text block: it takes the spare width, which pushes the trailing controls to
    // the end.
    _row->setStretch(0, 1);
    if (fields.trailing)
        addTrailing(fields.trailing);
    // Needed even after addTrailing, which sets the margins only when it takes a chevron away; a
    // tile built with a trailing control never had one.
    updateMargins();
}

ItemTile::~ItemTile() = default;

void ItemTile::addTrailing(QWidget *control)
{
    if (!_trailing) {
        // Side by side, as one group at the end of the row.
        _trailing = new QHBoxLayout;
        _trailing->setSpacing(0);
        _row->addLayout(_trailing);
    }
    _trailing->addWidget(control, 0, Qt::AlignVCenter);
    // The chevron gives way to the first control, and its width goes back to the row. Later
    // controls find it already gone.
    if (_chevron) {
        _chevron = false;
        updateMargins();
    }
}

void ItemTile::updateMargins()
{
    // The badge and the chevron are painted, not laid out, so the margins keep their room. What is
    // added here must match where paintEvent draws them, or the texts would run under them.
    QMargins margins = tileMargins;
    margins.setLeft(margins.left() + badgeSize + tileSpacing);
    if (_chevron)
        margins.setRight(margins.right() + chevronSize + tileSpacing);
    _row->setContentsMargins(margins);
}

int ItemTile::textHeight(int width) const
{
    // The row's height and the centring in paintEvent both rest on this sum, so it must count just
    // what paintEvent draws: title, then gap and subtitle if there is one.
    int height = _title.heightAt(width);
    if (!_subtitle.text().isEmpty())
        height += textGap + _subtitle.heightAt(width);
    return height;
}

QStringList ItemTile::titleLines() const
{
    // These are the lines at the width last given by the layout; before the first layout that
    // width is 0 and the list is empty.
    return _title.at(_texts->geometry().width());
}

void ItemTile::paintEvent(QPaintEvent *event)
{
    // The highlight goes first, so that the badge and the texts lie on top of it.
    TapRow::paintEvent(event);
    QPainter painter(this);
    IconBadge::paint(painter, QPointF(tileMargins.left(), tileMargins.top()), _badge);

    const QRect block = _texts->geometry();
    const int titleHeight = _title.heightAt(block.width());
    // Shorter than the badge or the trailing controls, the texts stand in the middle.
    int top = block.top() + std::max(0, (block.height() - textHeight(block.width())) / 2);
    painter.setPen(palette().color(QPalette::WindowText));
    _title.paint(painter, QRect(block.left(), top, block.width(), titleHeight));
    if (!_subtitle.text().isEmpty()) {
        top += titleHeight + textGap;
        // A default QColor is invalid, which here means that the caller chose no colour of its
        // own.
        painter.setPen(_subtitleColor.isValid() ? _subtitleColor : paletteColor(&Palette::muted));
        _subtitle.paint(
            painter, QRect(block.left(), top, block.width(), _subtitle.heightAt(block.width())));
    }
    if (_chevron) {
        // Measured from the tile's right edge: the box fills the part of the right margin that
        // updateMargins added, and tileSpacing stays free between it and the row's contents.
        const QRectF box(width() - tileMargins.right() - chevronSize,
            (height() - chevronSize) / 2.0, chevronSize, chevronSize);
        paintIcon(painter, box, u"chevron_right", paletteColor(&Palette::muted));
    }
}

// SectionCard

SectionCard::SectionCard(Fields fields, QWidget *parent)
    : PaintedCard(parent)
{
    setObjectName(u"sectionCard"_s);
    // Inside the line the card draws around it, as a styled frame keeps its content.
    setContentsMargins(1, 1, 1, 1);
    setAccessibleName(fields.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->setSpacing(8);

    // Read before the next line moves the callback away: a moved-from function can no longer tell
    // whether there was one.
    const bool tappable = bool(fields.onTap);
    _header = new TapRow(std::move(fields.onTap));
    _header->setObjectName(u"sectionCardHeader"_s);
    _header->setAccessibleName(fields.title);
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(14);
    row->addWidget(new IconBadge({ {}, {}, {}, fields.domain, 40 }));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Painted lines rather than word-wrapping labels, which lay their text out again at every
    // width a layout asks.
    auto *title = ElidedLabel::styled(fields.title, TextStyle::titleMedium, sectionLines);
    title->setObjectName(u"sectionCardTitle"_s);
    texts->addWidget(title);
    if (!fields.subtitle.isEmpty()) {
        auto *subtitle = ElidedLabel::styled(fields.subtitle, TextStyle::bodySmall, sectionLines);
        subtitle->setObjectName(u"sectionCardSubtitle"_s);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    // The link and its chevron show that the header opens something, so a header without a
    // callback gets neither and _link is not set here.
    if (tappable) {
        _link = new ElidedLabel(fields.linkLabel);
        _link->setObjectName(u"sectionCardLink"_s);
        _link->setFont(interfaceFont(14, QFont::DemiBold));
        _link->setProperty("textStyle", u"primary"_s);
        row->addWidget(_link, 0, Qt::AlignVCenter);
        row->addWidget(new Glyph(u"chevron_right"_s, &Palette::primary, 22));
    }
    column->addWidget(_header);

    if (fields.child) {
        auto *holder = new QVBoxLayout;
        // Lines the child up with the badge: 8 of the column plus 8 here make 16, the same as the
        // column's 8 plus the header's own 8. The chips below use the same sides.
        holder->setContentsMargins(8, 0, 8, 0);
        holder->addWidget(fields.child);
        column->addLayout(holder);
    }
    if (!fields.chips.isEmpty()) {
        // Made without a parent, since addLayout below places it inside the column; a widget takes
        // one top layout, and the card already has its own.
        auto *chips = new FlowLayout(nullptr, 8, 4);
        chips->setContentsMargins(8, 0, 8, 0);
        for (QWidget *chip : fields.chips)
            chips->addWidget(chip);
        column->addLayout(chips);
    }
}

// InfoGrid

namespace {

// Used twice for each fact: as the widest a block may grow and as the width its words are tested
// against. The two must stay the same.
constexpr int maxBlockWidth = 300;

// A fact's value, selectable so that it can be copied, wrapped between its words. A word
// longer than the block (a registration typed without spaces) cannot wrap there: such a value
// wraps inside its words and ends with an ellipsis past three lines, its whole text kept for
// assistive technologies and the tooltip.
QWidget *infoValue(const QString &value, int width)
{
    // The words are measured in the style that both labels below use; another font would make the
    // test say nothing about what is shown.
    const QFont font = textFont(TextStyle::bodyLarge);
    const QFontMetrics metrics(font);
    const QStringList words = value.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    // With a width of 300, words of 80 and 290 fit and the value wraps between them, while a
    // single word of 310 sends the whole value to the cut label. An empty value has no words, so
    // it counts as fitting.
    const bool fits = std::all_of(words.cbegin(), words.cend(),
        [&](const QString &word) { return metrics.horizontalAdvance(word) <= width; });
    if (!fits) {
        ElidedLabel *cut = ElidedLabel::styled(value, TextStyle::bodyLarge, 3);
        cut->setObjectName(u"infoValue"_s);
        // A tooltip can take its text for markup, so a "<" in the value is escaped to be shown as
        // it is.
        cut->setToolTip(value.toHtmlEscaped());
        return cut;
    }
    QLabel *text = plainLabel(value, TextStyle::bodyLarge);
    text->setObjectName(u"infoValue"_s);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return text;
}

} // namespace

InfoGrid::InfoGrid(const QList<QPair<QString, QString>> &rows, QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(this, 24, 14);
    flow->setAlignment(Qt::AlignTop);
    for (const auto &[label, value] : rows) {
        auto *block = new QWidget;
        block->setObjectName(u"infoBlock"_s);
        block->setMinimumWidth(150);
        // A block stays between 150 and 300 wide, so long values wrap and short ones still leave
        // their neighbours some distance.
        block->setMaximumWidth(maxBlockWidth);
        auto *column = makeColumn(block, 2);
        auto *labelText = plainLabel(label, TextStyle::bodySmall);
        labelText->setObjectName(u"infoLabel"_s);
        column->addWidget(labelText);
        column->addWidget(infoValue(value, maxBlockWidth));
        flow->addWidget(block);
    }
}

// EmptyHint

EmptyHint::EmptyHint(
    const QString &text, const QString &actionLabel, std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    auto *hint = plainLabel(text, TextStyle::bodyMedium);
    hint->setObjectName(u"emptyHintText"_s);
    hint->setProperty("textStyle", u"muted"_s);
    hint->setWordWrap(true);
    column->addWidget(hint);
    if (!actionLabel.isEmpty()) {
        auto *button = makeButton(actionLabel, ButtonStyle::outlined, u"emptyHintAction"_s);
        button->setIcon(icon(u"add"));
        // With a label but no callback the button still shows, greyed out; without a label there
        // is no button at all.
        button->setEnabled(bool(onAdd));
        // The lambda keeps its own copy of the callback, as the constructor's argument is gone by
        // the time of a click.
        if (onAdd)
            connect(button, &QPushButton::clicked, this, [onAdd] { onAdd(); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
}

// AsideLabel

AsideLabel::AsideLabel(const QString &text, const QString &aside, QWidget *parent)
    : QWidget(parent)
{
    auto *column = makeColumn(this);
    auto *main = plainLabel(text);
    main->setObjectName(u"asideText"_s);
    column->addWidget(main);
    if (!aside.isEmpty()) {
        auto *remark = plainLabel(aside);
        remark->setObjectName(u"asideRemark"_s);
        QFont font = interfaceFont(12);
        font.setItalic(true);
        // Set after plainLabel, which applies its text style first: the small italic font has to
        // come last to stay.
        remark->setFont(font);
        remark->setProperty("textStyle", u"muted"_s);
        column->addWidget(remark);
    }
}

} // namespace toravel
