#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <utility>

QT_BEGIN_NAMESPACE
class QScrollArea;
QT_END_NAMESPACE

namespace toravel {

class Workspace;

// One row of the sidebar: selected rows on the selection colour, in the primary colour and
// bold; indented rows smaller and denser.
class SidebarEntry : public QAbstractButton {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QString label;
        bool selected = false;
        bool indent = false;
        QString selectedIcon; // the icon when empty
        bool danger = false; // the emergency entry: icon and label in the danger colour
    };
    explicit SidebarEntry(Fields fields, QWidget *parent = nullptr);

    // Where the label starts, from the row's left edge.
    int labelLeft() const;

    bool selected() const { return _fields.selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fields _fields;
};

// The column at the left of wide windows: the brand, the tabs with the spaces under
// "Espaces", the emergency entry, the sync status and the account row. It follows the
// workspace's tab and space and every change of the controller in place; on a window too short
// for it the whole column scrolls.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 244;

    explicit Sidebar(Workspace &workspace, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Makes the rows, in the colours of the theme in force.
    void build();
    // Marks the selected row, shows the emergency entry while there is a home, names the
    // account and its household.
    void follow();

    Workspace &_workspace;
    QScrollArea *_scroll;
    QList<SidebarEntry *> _tabs;
    QList<std::pair<QString, SidebarEntry *>> _spaces;
    QWidget *_emergency = nullptr;
    QAbstractButton *_account = nullptr;
};

} // namespace toravel
