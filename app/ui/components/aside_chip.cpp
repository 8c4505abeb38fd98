#include "ui/components/aside_chip.h"

#include "design.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>

namespace toravel {

using namespace Qt::StringLiterals;

AsideChip::AsideChip(const QString &text, const QString &aside, bool checkable,
    const QString &glyph, QWidget *parent)
    : Chip(text, checkable, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(gap::small);
    if (!glyph.isEmpty()) {
        auto *mark = new Glyph(glyph, &Palette::primary, 18, this);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
    auto *label = new AsideLabel(text, aside, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1, Qt::AlignVCenter);
}

QSize AsideChip::sizeHint() const
{
    // The frame's own hint knows nothing of the label inside it.
    return layout()->sizeHint().expandedTo({ 32, 32 });
}

void AsideChip::paintEvent(QPaintEvent *)
{
    // The frame as the style draws a chip; the label and the glyph are children.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

} // namespace toravel
