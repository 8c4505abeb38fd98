#include "ui/shell/sidebar.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/brand_mark.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/shell/space.h"
#include "ui/shell/sync_status.h"
#include "ui/shell/workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The account row: who is signed in and in which household; a click opens the settings.
class AccountRow : public QAbstractButton {
public:
    AccountRow(const OrvoController &controller, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"accountRow"_s);
        setCursor(Qt::PointingHandCursor);
        setToolTip(u"Réglages et compte"_s);
        // Narrower than its texts when the scroll bar takes its share: the names elide.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        auto *avatar = new Avatar(dataText(controller.user(), "name"), 36, this);
        avatar->setObjectName(u"accountAvatar"_s);
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new ElidedLabel(controller.name(), 1, this);
        title->setObjectName(u"accountName"_s);
        title->setFont(interfaceFont(14, QFont::DemiBold));
        texts->addWidget(title);
        const EntityPtr record = controller.find(controller.householdId());
        auto *subtitle = new ElidedLabel(record ? titleText(*record) : QString(), 1, this);
        subtitle->setObjectName(u"accountHousehold"_s);
        subtitle->setFont(interfaceFont(12.5));
        subtitle->setColor(currentPalette().color(currentPalette().muted));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new Glyph(u"settings"_s, &Palette::muted, 20, this));
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentPalette().color(currentPalette().highlight));
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

} // namespace

SidebarEntry::SidebarEntry(Fields fields, QWidget *parent)
    : QAbstractButton(parent)
    , _fields(std::move(fields))
{
    setText(_fields.label);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_fields.label);
    setCheckable(false);
    setAttribute(Qt::WA_Hover);
    // The label elides, so the entry gives way to the scroll bar of a short window rather
    // than being cut at the right.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SidebarEntry::sizeHint() const
{
    return { Sidebar::preferredWidth - 24, _fields.indent ? 40 : 48 };
}

QSize SidebarEntry::minimumSizeHint() const
{
    return { labelLeft() + gap::large, sizeHint().height() };
}

int SidebarEntry::labelLeft() const
{
    const int iconSize = _fields.indent ? 20 : 24;
    return (_fields.indent ? 20 : 0) + gap::medium + iconSize + gap::medium;
}

void SidebarEntry::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(_fields.indent ? 20 : 0, 0, 0, 0);
    if (_fields.selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(_fields.selected ? palette.selected : palette.highlight));
        painter.drawRoundedRect(box, 12, 12);
    }
    const int iconSize = _fields.indent ? 20 : 24;
    const QColor iconColor = palette.color(_fields.danger ? palette.danger
            : _fields.selected                            ? palette.primary
                                                          : palette.muted);
    const QString glyph
        = _fields.selected && !_fields.selectedIcon.isEmpty() ? _fields.selectedIcon : _fields.icon;
    const QRectF iconBox(box.left() + 12, box.center().y() - iconSize / 2.0, iconSize, iconSize);
    paintIcon(painter, iconBox, glyph, iconColor);
    painter.setPen(palette.color(_fields.danger ? palette.danger
            : _fields.selected                  ? palette.primary
                                                : palette.ink));
    painter.setFont(
        interfaceFont(_fields.indent ? 14 : 15, _fields.selected ? QFont::Bold : QFont::Medium));
    const QRectF textBox(labelLeft(), box.top(), box.right() - labelLeft() - 8, box.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(_fields.label, Qt::ElideRight, int(textBox.width())));
}

Sidebar::Sidebar(Workspace &workspace, QWidget *parent)
    : QWidget(parent)
    , _workspace(workspace)
{
    setObjectName(u"sidebar"_s);
    setFixedWidth(preferredWidth);
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = makeColumn(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"sidebarScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    _content->setObjectName(u"sidebarContent"_s);
    new QVBoxLayout(_content);
    scroll->setWidget(_content);
    outer->addWidget(scroll);
    connect(&workspace.controller(), &OrvoController::changed, this, &Sidebar::rebuild);
    connect(&workspace, &Workspace::tabChanged, this, &Sidebar::rebuild);
    connect(&workspace, &Workspace::spaceChanged, this, &Sidebar::rebuild);
    connect(&workspace, &Workspace::emergencyShownChanged, this, &Sidebar::rebuild);
    rebuild();
}

void Sidebar::rebuild()
{
    const OrvoController &controller = _workspace.controller();
    if (controller.closed())
        return;
    auto *column = static_cast<QVBoxLayout *>(_content->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The row may be emitting the click that brought us here: it goes on a later turn,
            // out of the sidebar at once.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    column->setContentsMargins(gap::medium, 20, gap::medium, gap::large);
    column->setSpacing(0);

    auto *brand = new QWidget(_content);
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(8, 0, 0, 0);
    brandRow->setSpacing(10);
    brandRow->addWidget(new BrandMark(36, brand));
    auto *name = new QLabel(u"Toravel"_s, brand);
    name->setFont(interfaceFont(20, QFont::Bold));
    brandRow->addWidget(name, 1);
    column->addWidget(brand);
    column->addSpacing(28);

    const auto addEntry = [&](SidebarEntry::Fields fields, const QString &objectName, auto onTap) {
        auto *entry = new SidebarEntry(std::move(fields), _content);
        entry->setObjectName(objectName);
        connect(entry, &QAbstractButton::clicked, this, onTap);
        column->addWidget(entry);
        column->addSpacing(4);
    };
    const auto &tabs = workspaceTabs();
    const auto &marked = _workspace.space();
    // On the emergency page its own entry is the one marked, not the tab that shows it.
    const bool emergency = _workspace.emergencyShown();
    for (int index = 0; index < int(tabs.size()); ++index) {
        const TabInfo &tab = tabs.at(size_t(index));
        const bool selected = _workspace.tab() == index && (index != 2 || !marked) && !emergency;
        addEntry({ tab.icon, tab.label, selected, false, tab.selectedIcon }, u"tab%1"_s.arg(index),
            [this, index] { _workspace.select(index); });
        if (index != 2)
            continue;
        for (const Space &space : Space::all()) {
            const bool spaceSelected
                = _workspace.tab() == 2 && marked && marked->name == space.name && !emergency;
            addEntry({ space.domain->icon, space.name, spaceSelected, true, {} },
                u"space:"_s + space.name, [this, space] { _workspace.openSpace(space); });
        }
    }
    if (!controller.list(u"home"_s).isEmpty()) {
        auto *divider = new QFrame(_content);
        divider->setObjectName(u"emergencyDivider"_s);
        divider->setFrameShape(QFrame::HLine);
        column->addSpacing(8);
        column->addWidget(divider);
        column->addSpacing(8);
        addEntry({ u"emergency"_s, u"En cas d’urgence"_s, emergency, false, {}, true },
            u"emergencyEntry"_s, [this] { _workspace.open(); });
    }
    column->addStretch(1);
    auto *status = new SyncStatus(_workspace.controller(), true, _content);
    column->addWidget(status, 0, Qt::AlignLeft);
    column->addSpacing(8);
    auto *account = new AccountRow(controller, _content);
    connect(account, &QAbstractButton::clicked, this, [this] { _workspace.openSettings(); });
    column->addWidget(account);
}

void Sidebar::changeEvent(QEvent *event)
{
    // Colours are taken at build time: a change of theme builds again.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace toravel
