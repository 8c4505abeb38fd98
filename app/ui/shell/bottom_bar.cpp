/*
 * Paints the bar of tabs for narrow windows and reports which one was clicked. At each resize the
 * bar works out one label size for its whole width and hands it to every tab, so the labels match
 * or are all hidden together. A click only emits chosen: the selection moves when setCurrent is
 * called. The tabs draw themselves from the shared tab list and the current palette, both read at
 * each paint.
 */
#include "ui/shell/bottom_bar.h"

#include "design.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/shell/workspace_tabs.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// A desktop has neither a text scale nor a bold-text setting: both stay at their defaults.
constexpr qreal textScale = 1.0;
constexpr qreal largestSize = 12.0;
constexpr qreal smallestSize = 8.0;
// A quarter is exact in binary, so counting down from 12 lands on 8 itself and 8 is tried too: 17
// sizes in all.
constexpr qreal sizeStep = 0.25;

} // namespace

std::optional<qreal> tabLabelSize(qreal width)
{
    // The key would also hold the scaled size and the bold setting, which never change here.
    static QHash<qreal, std::optional<qreal>> cache;
    // A stored none counts as known, so a width where nothing fits is not measured again.
    if (const auto known = cache.constFind(width); known != cache.constEnd())
        return *known;
    std::optional<qreal> fitting;
    // A bar 360 wide leaves 360 / 4 - 1 = 89 for the widest label.
    const qreal room = width / 4 - 1;
    // Goes from large to small, so the first size that fits is the largest one.
    for (qreal size = largestSize; size >= smallestSize; size -= sizeStep) {
        const QFontMetricsF metrics(tabLabelStyle(currentPalette(), size * textScale).font);
        qreal widest = 0;
        for (const TabInfo &tab : workspaceTabs())
            widest = std::max(widest, metrics.horizontalAdvance(tab.label));
        if (widest <= room) {
            fitting = size;
            break;
        }
    }
    cache.insert(width, fitting);
    return fitting;
}

BottomTab::BottomTab(int index, QWidget *parent)
    : QAbstractButton(parent)
    , _index(index)
{
    // The index must be one of the workspace's tabs, as it is also used at each paint.
    const TabInfo &tab = workspaceTabs().at(size_t(index));
    setObjectName(u"bottomTab%1"_s.arg(index));
    setText(tab.label);
    setAccessibleName(tab.label);
    // Still names the tab when the label is hidden and only the icon shows.
    setToolTip(tab.label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BottomTab::setSelected(bool selected)
{
    _selected = selected;
    update();
}

void BottomTab::setLabelSize(std::optional<qreal> size)
{
    _labelSize = size;
    update();
}

void BottomTab::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    const TabInfo &tab = workspaceTabs().at(size_t(_index));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a label the pill sits 8 below the top. Without one it is centred: in a height of 72,
    // (72 - 32) / 2 = 20.
    const qreal iconTop = _labelSize ? 8 : (height() - 32) / 2.0;
    const QRectF pill(width() / 2.0 - 32, iconTop, 64, 32);
    if (_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(palette.selected));
        painter.drawRoundedRect(pill, 16, 16);
    }
    const QColor iconColor = palette.color(_selected ? palette.primary : palette.muted);
    paintIcon(painter, QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24),
        _selected ? tab.selectedIcon : tab.icon, iconColor);
    if (!_labelSize)
        return;
    const TabLabelStyle style = tabLabelStyle(palette, *_labelSize * textScale);
    painter.setFont(style.font);
    painter.setPen(_selected ? style.selected : style.unselected);
    // The label takes what is left under the pill: at a height of 72 the pill ends at 40, so the
    // text starts at 44 and has 28.
    painter.drawText(QRectF(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, tab.label);
}

BottomBar::BottomBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"bottomBar"_s);
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(72);
    auto *row = makeRow(this);
    for (int index = 0; index < int(_tabs.size()); ++index) {
        auto *tab = new BottomTab(index, this);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(tab, &QAbstractButton::clicked, this, [this, index] { Q_EMIT chosen(index); });
        row->addWidget(tab);
        _tabs.at(size_t(index)) = tab;
    }
}

void BottomBar::setCurrent(int tab)
{
    // Every tab is set, which also clears the former one; an index outside the bar leaves none
    // selected.
    for (int index = 0; index < int(_tabs.size()); ++index)
        _tabs.at(size_t(index))->setSelected(index == tab);
}

void BottomBar::resizeEvent(QResizeEvent *event)
{
    const auto size = tabLabelSize(event->size().width());
    for (BottomTab *tab : _tabs)
        tab->setLabelSize(size);
    QWidget::resizeEvent(event);
}

} // namespace toravel
