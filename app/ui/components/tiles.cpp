#include "ui/components/tiles.h"

#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

QLabel *plainLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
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
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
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

void TapRow::paintEvent(QPaintEvent *)
{
    if (!tappable() || !(underMouse() || hasFocus() || isDown()))
        return;
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(palette.color(palette.primary), 1.5) : Qt::NoPen);
    painter.setBrush(palette.color(isDown() ? palette.selected : palette.highlight));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

// ItemTile

namespace {

constexpr int titleLines = 6;

} // namespace

ItemTile::ItemTile(Fields fields, QWidget *parent)
    : TapRow(fields.onTap, parent)
{
    setObjectName(u"itemTile"_s);
    setAccessibleName(fields.title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(14);
    row->addWidget(new IconBadge({ fields.icon, {}, {}, fields.domain, 40 }), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Painted rather than a word-wrapping label: lists build these rows by the hundred, and a
    // styled label costs several times more to set up. Long titles wrap; only an absurdly long
    // one is cut.
    _title = new ElidedLabel(fields.title, titleLines);
    _title->setObjectName(u"tileTitle"_s);
    _title->setFont(interfaceFont(15, QFont::DemiBold));
    texts->addWidget(_title);
    if (!fields.subtitle.isEmpty()) {
        _subtitle = new ElidedLabel(fields.subtitle, 2);
        _subtitle->setObjectName(u"tileSubtitle"_s);
        _subtitle->setFont(interfaceFont(13));
        if (fields.subtitleColor.isValid())
            _subtitle->setColor(fields.subtitleColor);
        else
            _subtitle->setProperty("textStyle", u"muted"_s);
        texts->addWidget(_subtitle);
    }
    row->addLayout(texts, 1);
    if (fields.trailing) {
        row->addWidget(fields.trailing, 0, Qt::AlignVCenter);
    } else if (tappable()) {
        _chevron = new Glyph(u"chevron_right"_s, &Palette::muted, 24);
        _chevron->setObjectName(u"tileChevron"_s);
        row->addWidget(_chevron, 0, Qt::AlignVCenter);
    }
}

// SectionCard

SectionCard::SectionCard(Fields fields, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"sectionCard"_s);
    setProperty("card", true);
    setAccessibleName(fields.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 12);
    column->setSpacing(8);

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
    auto *title = plainLabel(fields.title, TextStyle::titleMedium);
    title->setObjectName(u"sectionCardTitle"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!fields.subtitle.isEmpty()) {
        auto *subtitle = plainLabel(fields.subtitle, TextStyle::bodySmall);
        subtitle->setObjectName(u"sectionCardSubtitle"_s);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (tappable) {
        _link = new QLabel;
        _link->setObjectName(u"sectionCardLink"_s);
        _link->setTextFormat(Qt::PlainText);
        _link->setText(fields.linkLabel);
        _link->setFont(interfaceFont(14, QFont::DemiBold));
        _link->setProperty("textStyle", u"primary"_s);
        row->addWidget(_link);
        row->addWidget(new Glyph(u"chevron_right"_s, &Palette::primary, 22));
    }
    column->addWidget(_header);

    if (fields.child) {
        auto *holder = new QVBoxLayout;
        holder->setContentsMargins(8, 0, 8, 0);
        holder->addWidget(fields.child);
        column->addLayout(holder);
    }
    if (!fields.chips.isEmpty()) {
        auto *chips = new FlowLayout(nullptr, 8, 4);
        chips->setContentsMargins(8, 0, 8, 0);
        for (QWidget *chip : fields.chips)
            chips->addWidget(chip);
        column->addLayout(chips);
    }
}

// InfoGrid

InfoGrid::InfoGrid(const QList<QPair<QString, QString>> &rows, QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(this, 24, 14);
    for (const auto &[label, value] : rows) {
        auto *block = new QWidget;
        block->setObjectName(u"infoBlock"_s);
        block->setMinimumWidth(150);
        block->setMaximumWidth(300);
        auto *column = makeColumn(block, 2);
        auto *labelText = plainLabel(label, TextStyle::bodySmall);
        labelText->setObjectName(u"infoLabel"_s);
        auto *valueText = plainLabel(value, TextStyle::bodyLarge);
        valueText->setObjectName(u"infoValue"_s);
        valueText->setWordWrap(true);
        valueText->setTextInteractionFlags(
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(labelText);
        column->addWidget(valueText);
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
        button->setEnabled(bool(onAdd));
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
        remark->setFont(font);
        remark->setProperty("textStyle", u"muted"_s);
        column->addWidget(remark);
    }
}

} // namespace toravel
