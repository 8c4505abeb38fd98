#include "ui/components/menu_button.h"

#include "design.h"
#include "ui/components/icons.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The property that marks a destructive item.
constexpr char dangerProperty[] = "danger";

// A menu drawing its destructive items in the danger colour. A style sheet cannot tell one
// item from another, so the menu paints those items itself, over the default ones, with the
// item's text where the style put the others'.
class ItemMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QMenu::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette &palette = currentPalette();
        for (QAction *action : actions()) {
            if (!action->property(dangerProperty).toBool() || !action->isVisible())
                continue;
            QStyleOptionMenuItem option;
            initStyleOption(&option, action);
            const QRect box = actionGeometry(action);
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                palette.color(activeAction() == action ? palette.selected : palette.surface));
            painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter.setPen(palette.color(palette.danger));
            painter.setFont(font());
            // The same left edge as the other items': their padding plus the check column
            // the style keeps when the menu holds checkable items.
            const int left = gap::large + (option.menuHasCheckableItems ? option.maxIconWidth : 0);
            painter.drawText(box.adjusted(left, 0, -gap::large, 0),
                Qt::AlignVCenter | Qt::AlignLeft, option.text);
        }
    }
};

} // namespace

MenuButton::MenuButton(const QString &icon, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent)
    , _menu(new ItemMenu(this))
{
    setObjectName(u"menuButton"_s);
    setIcon(toravel::icon(icon));
    setIconSize({ 24, 24 });
    setToolTip(accessibleName);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setPopupMode(QToolButton::InstantPopup);
    // No arrow: the icon says there is a menu.
    setProperty("menu", true);
    setMenu(_menu);
}

QAction *MenuButton::addItem(const QString &text, std::function<void()> onTriggered)
{
    QAction *action = _menu->addAction(text);
    connect(action, &QAction::triggered, this, [onTriggered = std::move(onTriggered)] {
        if (onTriggered)
            onTriggered();
    });
    return action;
}

QAction *MenuButton::addCheckable(
    const QString &text, bool checked, std::function<void(bool)> onToggled)
{
    QAction *action = _menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    connect(action, &QAction::triggered, this, [onToggled = std::move(onToggled)](bool on) {
        if (onToggled)
            onToggled(on);
    });
    return action;
}

QAction *MenuButton::addDanger(const QString &text, std::function<void()> onTriggered)
{
    QAction *action = addItem(text, std::move(onTriggered));
    action->setProperty(dangerProperty, true);
    return action;
}

} // namespace toravel
