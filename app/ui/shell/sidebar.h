#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <utility>

QT_BEGIN_NAMESPACE
class QScrollArea;
QT_END_NAMESPACE

namespace toravel {

class Navigation;
class OrvoController;
struct Palette;

// Where the user stands, as the sidebar marks it.
struct SidebarMark {
    int tab = 0;
    QString space; // the space shown on the Espaces tab; empty for none
    bool emergency = false; // the emergency page, or a page opened from it, shows
};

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
// "Espaces", the emergency entry, the sync status and the account row. It follows the mark it
// is given and every change of the controller in place; on a window too short for it the whole
// column scrolls. A space and the settings open through the navigation; a tab and the
// emergency page are asked of the workspace, which alone knows its stacks.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 244;

    Sidebar(const OrvoController &controller, Navigation &navigation, QWidget *parent = nullptr);

    void setMark(SidebarMark mark);

Q_SIGNALS:
    void tabChosen(int tab);
    void emergencyChosen();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Makes the rows, in the colours of the theme in force.
    void build();
    // Marks the selected row, shows the emergency entry while there is a home, names the
    // account and its household.
    void follow();

    const OrvoController &_controller;
    Navigation &_navigation;
    SidebarMark _mark;
    QScrollArea *_scroll;
    QList<SidebarEntry *> _tabs;
    QList<std::pair<QString, SidebarEntry *>> _spaces;
    QWidget *_emergency = nullptr;
    QAbstractButton *_account = nullptr;
    // The theme the rows were made in: the palette a widget receives as it is first polished
    // is no change of theme.
    const Palette *_builtIn = nullptr;
};

} // namespace toravel
