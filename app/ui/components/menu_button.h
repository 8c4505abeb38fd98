#pragma once

#include <QToolButton>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QMenu;
QT_END_NAMESPACE

namespace toravel {

// An icon button that opens a menu (the menu of a member, of a panel, of a row): plain
// items, checkable items and a red item for a destructive action, last by custom.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    MenuButton(const QString &icon, const QString &accessibleName, QWidget *parent = nullptr);

    QAction *addItem(const QString &text, std::function<void()> onTriggered);
    QAction *addCheckable(const QString &text, bool checked, std::function<void(bool)> onToggled);
    // Shown in the palette's danger colour.
    QAction *addDanger(const QString &text, std::function<void()> onTriggered);
    QMenu *itemMenu() const { return _menu; }

private:
    QMenu *_menu;
};

} // namespace toravel
