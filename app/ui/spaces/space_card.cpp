/*
 * Builds the whole card of a space in its constructor, from figures already worded by the caller.
 * The figures are split in two: plain counts are joined into one subtitle and things to do become
 * pills. Nothing is updated afterwards, so new figures or another theme call for a new card.
 */
#include "ui/spaces/space_card.h"

#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/layouts.h"
#include "ui/components/painted.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

SpaceCard::SpaceCard(
    const Space &space, QList<Figure> figures, std::function<void()> onOpen, QWidget *parent)
    : PaintedCard(parent)
    , _space(space)
{
    setObjectName(u"spaceCard"_s);
    auto *outer = makeColumn(this);
    outer->setContentsMargins(4, 4, 4, 4);
    _row = new TapRow(std::move(onOpen), this);
    _row->setObjectName(u"spaceCardRow"_s);
    _row->setAccessibleName(space.name);
    outer->addWidget(_row);

    // The layout is set on the tap row itself, so the badge, texts, pills and chevron all lie
    // within the tappable area.
    auto *row = new QHBoxLayout(_row);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(14);
    row->addWidget(new IconBadge({ .domain = *space.domain, .size = 48 }, _row), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = ElidedLabel::styled(space.name, TextStyle::titleMedium, 2, _row);
    title->setObjectName(u"spaceCardTitle"_s);
    texts->addWidget(title);
    QStringList counts;
    QList<Figure> toDo;
    // Each group keeps the order it was given in. "2 maisons", "1 plante" and a to-do "3
    // entretiens à faire" give the subtitle "2 maisons · 1 plante" and one pill.
    for (const Figure &figure : figures) {
        if (figure.toDo)
            toDo.append(figure);
        else
            counts.append(figure.text);
    }
    // With no counts the label is not made and _subtitle stays null, which subtitle() has to allow
    // for.
    if (!counts.isEmpty()) {
        _subtitle = ElidedLabel::styled(counts.join(u" · "_s), TextStyle::bodySmall, 4, _row);
        _subtitle->setObjectName(u"spaceCardSubtitle"_s);
        texts->addWidget(_subtitle);
    }
    // The box is made only when there is a pill to hold, so its top margin takes no room on a card
    // with nothing to do.
    if (!toDo.isEmpty()) {
        auto *pills = new PlainBox(_row);
        pills->setObjectName(u"spaceCardPills"_s);
        auto *flow = new FlowLayout(pills, 6, 6);
        flow->setContentsMargins(0, 4, 0, 0);
        for (const Figure &figure : toDo) {
            Pill *pill = makePill(figure.text, pills);
            flow->addWidget(pill);
            _pills.append(pill);
        }
        texts->addWidget(pills);
    }
    // A card as high as its neighbour in the grid keeps its lines together at the top.
    texts->addStretch(1);
    // The texts take all the width left between the badge and the chevron, which keeps the chevron
    // at the right edge whatever the length of the name.
    row->addLayout(texts, 1);
    auto *chevron = new Glyph(u"chevron_right"_s, &Palette::muted, 24, _row);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

QString SpaceCard::subtitle() const
{
    return _subtitle ? _subtitle->text() : QString();
}

Pill *SpaceCard::makePill(const QString &text, QWidget *parent) const
{
    // The space's colour as the palette in force shows it: its tint in light, a tint computed
    // from the colour in dark.
    const Palette &palette = currentPalette();
    return new Pill({ .text = text,
                        .color = _space.domain->colorIn(palette),
                        .background = _space.domain->tintIn(palette) },
        parent);
}

} // namespace toravel
