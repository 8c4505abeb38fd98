/*
 * Builds the navigation column once per theme and afterwards only re-marks it. Making the rows
 * fills the scroll area, then a second step sets the selection, the emergency entry and the
 * account texts from the stored mark and the controller; that step also runs alone on a new mark
 * or a controller change. Rows paint themselves from their own fields and never select themselves:
 * a click goes out as a signal or a navigation call, and the highlight moves when a new mark comes
 * back.
 */
#include "ui/shell/sidebar.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/brand_mark.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/spoken.h"
#include "ui/components/sync_status.h"
#include "ui/components/tiles.h"
#include "ui/shell/workspace.h"
#include "ui/spaces/space.h"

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
class AccountRow : public QAbstractButton, public Spoken {
public:
    AccountRow(const OrvoController &controller, QWidget *parent)
        : QAbstractButton(parent)
    {
        listen();
        setObjectName(u"accountRow"_s);
        setCursor(Qt::PointingHandCursor);
        setToolTip(u"Réglages et compte"_s);
        // Narrower than its texts when the scroll bar takes its share: the names elide.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        _avatar = new Avatar(QString(), 36, this);
        _avatar->setObjectName(u"accountAvatar"_s);
        row->addWidget(_avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        _title = new ElidedLabel(QString(), 1, this);
        _title->setObjectName(u"accountName"_s);
        _title->setFont(interfaceFont(14, QFont::DemiBold));
        texts->addWidget(_title);
        _subtitle = new ElidedLabel(QString(), 1, this);
        _subtitle->setObjectName(u"accountHousehold"_s);
        _subtitle->setFont(interfaceFont(12.5));
        _subtitle->setColor(currentPalette().color(currentPalette().muted));
        texts->addWidget(_subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new Glyph(u"settings"_s, &Palette::muted, 20, this));
        // Filled at once, so a freshly built row has its texts before the first controller change.
        follow(controller);
    }

    // Who is signed in, and the household shown.
    void follow(const OrvoController &controller)
    {
        _avatar->setName(dataText(controller.user(), "name"));
        _title->setText(controller.name());
        // The household may not be found among the records: the second line is then left empty.
        const EntityPtr record = controller.find(controller.householdId());
        _subtitle->setText(record ? titleText(*record) : QString());
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    QString spokenName() const override { return u"Réglages et compte"_s; }
    QString spokenDescription() const override
    {
        // Read from the labels, so the spoken text follows whatever the last follow() wrote.
        return format::joined({ _title->text(), _subtitle->text() });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The avatar, texts and glyph are child widgets that draw themselves; only the hover
        // background is painted here.
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentPalette().color(currentPalette().highlight));
        painter.drawRoundedRect(rect(), 12, 12);
    }

private:
    Avatar *_avatar;
    ElidedLabel *_title;
    ElidedLabel *_subtitle;
};

} // namespace

SidebarEntry::SidebarEntry(Fields fields, QWidget *parent)
    : QAbstractButton(parent)
    , _fields(std::move(fields))
{
    setText(_fields.label);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_fields.label);
    // Selection lives in _fields, not in the button's checked state: a click alone must not mark
    // the row.
    setCheckable(false);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent reads underMouse()
    // and would otherwise show a stale background.
    setAttribute(Qt::WA_Hover);
    // The label elides, so the entry gives way to the scroll bar of a short window rather
    // than being cut at the right.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SidebarEntry::setSelected(bool selected)
{
    // Sidebar::follow() calls this on its rows at every controller change; unchanged rows skip the
    // repaint.
    if (selected == _fields.selected)
        return;
    _fields.selected = selected;
    update();
}

QSize SidebarEntry::sizeHint() const
{
    // 244 - 24 gives a preferred width of 220; the height is fixed by the size policy, 40 for an
    // indented row and 48 otherwise.
    return { Sidebar::preferredWidth - 24, _fields.indent ? 40 : 48 };
}

QSize SidebarEntry::minimumSizeHint() const
{
    return { labelLeft() + gap::large, sizeHint().height() };
}

int SidebarEntry::labelLeft() const
{
    // The icon sizes and the indent of 20 are repeated in paintEvent: change them together, or the
    // label drifts from its icon. An indented row's label starts at 20 + 20 = 40 plus two medium
    // gaps, a plain one's at 24 plus the same gaps.
    const int iconSize = _fields.indent ? 20 : 24;
    return (_fields.indent ? 20 : 0) + gap::medium + iconSize + gap::medium;
}

void SidebarEntry::paintEvent(QPaintEvent *)
{
    const Palette &palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background of an indented row starts 20 in, while the whole width still takes clicks.
    const QRectF box = QRectF(rect()).adjusted(_fields.indent ? 20 : 0, 0, 0, 0);
    if (_fields.selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(_fields.selected ? palette.selected : palette.highlight));
        painter.drawRoundedRect(box, 12, 12);
    }
    const int iconSize = _fields.indent ? 20 : 24;
    // Danger wins over selection, so the selected emergency entry keeps its colour and shows its
    // state by background and bold text alone.
    const QColor iconColor = palette.color(_fields.danger ? palette.danger
            : _fields.selected                            ? palette.primary
                                                          : palette.muted);
    const QString glyph
        = _fields.selected && !_fields.selectedIcon.isEmpty() ? _fields.selectedIcon : _fields.icon;
    // Centred vertically: a 24 icon in a row 48 high starts at 24 - 12 = 12.
    const QRectF iconBox(box.left() + 12, box.center().y() - iconSize / 2.0, iconSize, iconSize);
    paintIcon(painter, iconBox, glyph, iconColor);
    painter.setPen(palette.color(_fields.danger ? palette.danger
            : _fields.selected                  ? palette.primary
                                                : palette.ink));
    painter.setFont(
        interfaceFont(_fields.indent ? 14 : 15, _fields.selected ? QFont::Bold : QFont::Medium));
    // Stops 8 short of the right edge; a longer label is elided to this width.
    const QRectF textBox(labelLeft(), box.top(), box.right() - labelLeft() - 8, box.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(_fields.label, Qt::ElideRight, int(textBox.width())));
}

Sidebar::Sidebar(const OrvoController &controller, Navigation &navigation, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _navigation(navigation)
{
    setObjectName(u"sidebar"_s);
    setFixedWidth(preferredWidth);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = makeColumn(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"sidebarScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so with no horizontal bar the rows must be able to
    // shrink.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll = scroll;
    outer->addWidget(scroll);
    connect(&controller, &OrvoController::changed, this, &Sidebar::follow);
    build();
}

void Sidebar::setMark(SidebarMark mark)
{
    _mark = std::move(mark);
    follow();
}

void Sidebar::build()
{
    // With a closed controller the existing rows stay as they are.
    if (_controller.closed())
        return;
    // A theme's colours are taken as the rows are made: the old rows go on a later turn, as
    // one of them may be handling the event that brought us here.
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    // These lists don't own the rows: emptied here, they never point into the content being
    // deleted.
    _tabs.clear();
    _spaces.clear();
    _builtIn = &currentPalette();
    auto *content = new QWidget;
    content->setObjectName(u"sidebarContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(gap::medium, 20, gap::medium, gap::large);
    column->setSpacing(0);

    auto *brand = new QWidget(content);
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(8, 0, 0, 0);
    brandRow->setSpacing(10);
    brandRow->addWidget(new BrandMark(36, brand));
    auto *name = new QLabel(u"Toravel"_s, brand);
    name->setFont(interfaceFont(20, QFont::Bold));
    brandRow->addWidget(name, 1);
    column->addWidget(brand);
    column->addSpacing(28);

    const auto entry = [this](SidebarEntry::Fields fields, const QString &objectName,
                           QWidget *parent, auto onTap) {
        auto *made = new SidebarEntry(std::move(fields), parent);
        made->setObjectName(objectName);
        connect(made, &QAbstractButton::clicked, this, onTap);
        return made;
    };
    const auto addEntry = [&](SidebarEntry *made) {
        column->addWidget(made);
        column->addSpacing(4);
        return made;
    };
    const auto &tabs = workspaceTabs();
    for (int index = 0; index < int(tabs.size()); ++index) {
        const TabInfo &tab = tabs.at(size_t(index));
        _tabs.append(addEntry(entry({ tab.icon, tab.label, false, false, tab.selectedIcon },
            u"tab%1"_s.arg(index), content, [this, index] { Q_EMIT tabChosen(index); })));
        // Index 2 is the tab the spaces hang under; follow() relies on the same number.
        if (index != 2)
            continue;
        for (const Space &space : Space::all())
            _spaces.append({ space.name,
                addEntry(entry({ space.domain->icon, space.name, false, true, {} },
                    u"space:"_s + space.name, content,
                    [this, name = space.name] { _navigation.openSpace(name); })) });
    }
    // The emergency entry stands while the household has a home.
    _emergency = new QWidget(content);
    // Divider, spacing and entry share one parent, so hiding it leaves no gap in the column.
    auto *emergency = makeColumn(_emergency);
    auto *divider = new QFrame(_emergency);
    divider->setObjectName(u"emergencyDivider"_s);
    divider->setFrameShape(QFrame::HLine);
    emergency->addSpacing(8);
    emergency->addWidget(divider);
    emergency->addSpacing(8);
    // Kept out of _tabs: follow() finds this entry by its object name, which must match there.
    emergency->addWidget(entry({ u"emergency"_s, u"En cas d’urgence"_s, false, false, {}, true },
        u"emergencyEntry"_s, _emergency, [this] { Q_EMIT emergencyChosen(); }));
    emergency->addSpacing(4);
    column->addWidget(_emergency);
    // Takes the spare height, pushing the sync status and account to the bottom of a tall window.
    column->addStretch(1);
    auto *status = new SyncStatus(_controller, _navigation, true, content);
    column->addWidget(status, 0, Qt::AlignLeft);
    column->addSpacing(8);
    _account = new AccountRow(_controller, content);
    connect(
        _account, &QAbstractButton::clicked, this, [this] { _navigation.openSettings(nullptr); });
    column->addWidget(_account);
    // setWidget deletes at once any widget the area still holds, which is why the old content was
    // taken out first.
    _scroll->setWidget(content);
    follow();
}

void Sidebar::follow()
{
    // _account is null until a first build has run, and the code below needs the rows it made.
    if (_controller.closed() || !_account)
        return;
    const bool spaceMarked = !_mark.space.isEmpty();
    // On the emergency page its own entry is the one marked, not the tab that shows it.
    const bool emergency = _mark.emergency;
    // With tab 2 and space "Maison", only the "Maison" row is marked; with tab 2 and no space, the
    // tab itself is.
    for (int index = 0; index < int(_tabs.size()); ++index)
        _tabs.at(index)->setSelected(
            _mark.tab == index && (index != 2 || !spaceMarked) && !emergency);
    // The tab is checked too: a space left in the mark while another tab shows marks nothing.
    for (const auto &[name, entry] : std::as_const(_spaces))
        entry->setSelected(_mark.tab == 2 && _mark.space == name && !emergency);
    _emergency->setVisible(!_controller.list(u"home"_s).isEmpty());
    _emergency->findChild<SidebarEntry *>(u"emergencyEntry"_s)->setSelected(emergency);
    // AccountRow has no Q_OBJECT, so qobject_cast can't serve; build() stores nothing else in
    // _account.
    static_cast<AccountRow *>(_account)->follow(_controller);
}

void Sidebar::changeEvent(QEvent *event)
{
    // Colours are taken at build time: a change of theme builds again.
    if (event->type() == QEvent::PaletteChange && &currentPalette() != _builtIn)
        build();
    QWidget::changeEvent(event);
}

} // namespace toravel
