/*
 * Builds a titled card that callers fill row by row, and a button row that carries a switch. The
 * card nests a header line and a column of rows with separate margins, so titles and rows can be
 * spaced independently. The switch row forwards its clicks to the switch and measures itself
 * through its layout.
 */
#include "ui/components/section.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

Section::Section(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, gap::small, 0, 0);
    column->setSpacing(0);
    _card = new QFrame(this);
    _card->setObjectName(u"sectionCard"_s);
    _card->setProperty("card", true);
    _card->setAccessibleName(title);
    auto *inside = new QVBoxLayout(_card);
    // No side or bottom margins here: the header and the rows bring their own, so setRowsFlush can
    // take the rows to the card's edges while the title stays inset.
    inside->setContentsMargins(0, gap::large, 0, 0);
    inside->setSpacing(10);
    _title = plainLabel(title, TextStyle::titleMedium, _card);
    _title->setObjectName(u"sectionTitle"_s);
    _title->setWordWrap(true);
    _header = new QHBoxLayout;
    _header->setContentsMargins(gap::large, 0, gap::large, 0);
    _header->setSpacing(gap::small);
    // The stretch gives the title the spare width, which pushes actions added later to the end of
    // the line.
    _header->addWidget(_title, 1);
    inside->addLayout(_header);
    _rows = new QVBoxLayout;
    _rows->setContentsMargins(gap::large, 0, gap::large, gap::large);
    _rows->setSpacing(gap::small);
    inside->addLayout(_rows);
    column->addWidget(_card);
}

QString Section::title() const
{
    return _title->text();
}

void Section::addWidget(QWidget *row, Qt::Alignment alignment)
{
    // Without an alignment the row fills the width; with one it keeps to its size hint.
    _rows->addWidget(row, 0, alignment);
}

void Section::addTitleAction(QWidget *action)
{
    _header->addWidget(action, 0, Qt::AlignVCenter);
}

void Section::setRowsFlush()
{
    // Margins and spacing belong to the layout, so this works before or after rows are added.
    _rows->setContentsMargins(0, 0, 0, gap::tiny);
    _rows->setSpacing(0);
}

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"switchRow"_s);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, gap::small, 0, gap::small);
    row->setSpacing(gap::large);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = plainLabel(title, TextStyle::bodyLarge, this);
    titleLabel->setObjectName(u"switchRowTitle"_s);
    titleLabel->setWordWrap(true);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    // An empty label would still take room under the title, so none is made.
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = plainLabel(subtitle, TextStyle::bodySmall, this);
        subtitleLabel->setObjectName(u"switchRowSubtitle"_s);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    _switch = new Switch(title, this);
    _switch->setObjectName(u"switchRowSwitch"_s);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // The row's focus is the switch's: one stop for the keyboard.
    setFocusPolicy(Qt::NoFocus);
    // click() rather than setChecked(), so the switch sends its own clicked signal; it does
    // nothing while the switch is disabled.
    connect(this, &QAbstractButton::clicked, _switch, &QAbstractButton::click);
}

QSize SwitchRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize SwitchRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// The wrapping labels grow taller as the row narrows, which the layout works out from them.
int SwitchRow::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

// QAbstractButton leaves paintEvent pure virtual, so an override must exist even if empty.
void SwitchRow::paintEvent(QPaintEvent *)
{
    // The labels and the switch paint themselves; the row has no look of its own.
}

} // namespace toravel
