/*
 * Draws a panel as one tappable summary. The constructor does the reading and layout in a single
 * pass: it fetches the rows, works out the protector colours once for the whole panel, then builds
 * one line per row with a fixed label column and a wrapping run of boxes. The widgets keep texts,
 * colours and sizes but no records, so a changed panel needs a new preview. Painting is split: the
 * button paints only its background and focus ring, and each box paints its own colour on top.
 */
#include "ui/house/panel/panel_preview.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "design.h"
#include "ui/components/flow_layout.h"
#include "ui/components/painted.h"
#include "ui/components/tiles.h"
#include "ui/house/panel/panel_colors.h"
#include "ui/house/panel/panel_geometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

constexpr int slotWidth = 12;
constexpr int boxHeight = 18;
constexpr int labelColumn = 72;

// One module's box; the tooltip tells which it is.
class PreviewBox : public QWidget {
public:
    PreviewBox(int width, QColor color, QWidget *parent)
        : QWidget(parent)
        , _color(std::move(color))
    {
        setObjectName(u"previewBox"_s);
        setFixedSize(width, boxHeight);
    }

protected:
    // A panel shows hundreds of these, each painted from its own colour.
    bool event(QEvent *event) override
    {
        // The helper gets the first look at every event, and what it returns true for goes no
        // further. The rest must still reach QWidget, which dispatches painting and tooltips from
        // here.
        return polishWithoutStyleSheet(this, event) || QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    QColor _color;
};

} // namespace

// Qt treats null and empty strings as equal, so removeAll(QString()) drops both kinds and no
// separator is left dangling: "Q3", "Four" and no rooms give "Q3 · Four".
QString PanelPreview::boxTip(const Entity &module)
{
    QStringList parts { module.text("number"), titleText(module), roomsOf(module).join(u", ") };
    parts.removeAll(QString());
    return parts.join(u" · ");
}

int PanelPreview::boxWidth(const Entity &module)
{
    // A module three slots wide gives 12 * 3 = 36 pixels.
    return slotWidth * int(moduleWidth(module));
}

PanelPreview::PanelPreview(
    const RecordSource &source, const Entity &panel, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"panelPreview"_s);
    setCursor(Qt::PointingHandCursor);
    QStringList naming { titleText(panel), panel.text("location") };
    naming.removeAll(QString());
    // The title label below takes its text from accessibleName(), so this has to be set before
    // that label is made.
    setAccessibleName(naming.join(u" · "));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        // Calling an empty std::function throws, so a preview built without an action ignores the
        // tap.
        if (onTap)
            onTap();
    });

    const Palette &palette = currentPalette();
    const ProtectorColors colors = protectorColors(palette, source, panel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(gap::medium, gap::medium, gap::medium, gap::medium);
    column->setSpacing(gap::small);
    QLabel *title = plainLabel(accessibleName(), TextStyle::titleMedium, this);
    title->setObjectName(u"previewTitle"_s);
    // A long name and place wrap rather than widen the page past a narrow window.
    title->setWordWrap(true);
    // Mouse events pass through the label to the button beneath, so pressing on the text presses
    // the preview.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title);
    for (const PanelRow &row : rowsOf(source, panel)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(gap::small);
        QLabel *label = plainLabel(row.label, TextStyle::bodySmall, this);
        label->setFont(interfaceFont(12));
        label->setFixedWidth(labelColumn);
        // The font is set before this line because fontMetrics() measures with the label's current
        // font; measuring earlier would cut the text for another size.
        label->setText(label->fontMetrics().elidedText(row.label, Qt::ElideRight, labelColumn));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(label, 0, Qt::AlignTop);
        auto *boxes = new PlainBox(this);
        boxes->setObjectName(u"previewRow"_s);
        auto *flow = new FlowLayout(boxes, 2, 2);
        flow->setContentsMargins(0, 0, 0, 0);
        // An empty row keeps its line and says so, which keeps the preview's lines in step with
        // the panel's rows.
        if (row.modules.isEmpty()) {
            QLabel *empty = plainLabel(u"vide"_s, TextStyle::bodySmall, boxes);
            empty->setFont(interfaceFont(12));
            flow->addWidget(empty);
        }
        for (const EntityPtr &module : row.modules) {
            auto *box
                = new PreviewBox(boxWidth(*module), moduleColor(palette, *module, colors), boxes);
            box->setToolTip(boxTip(*module).toHtmlEscaped());
            flow->addWidget(box);
        }
        line->addWidget(boxes, 1);
        column->addLayout(line);
    }
}

void PanelPreview::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = palette.color(palette.background);
    // Pressed wins over hovered: the fill is darkened by a factor of 1.08 when down and by 1.04
    // when only under the mouse.
    if (isDown() || underMouse())
        fill = fill.darker(isDown() ? 108 : 104);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (hasFocus()) {
        painter.setPen(QPen(palette.color(palette.primary), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so insetting the rectangle by 1 keeps the whole
        // ring inside the widget instead of clipping its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}

} // namespace toravel
