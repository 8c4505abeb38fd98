#pragma once

#include "ui/house/panel/panel_drawing.h"

#include <QFrame>
#include <QHash>

QT_BEGIN_NAMESPACE
class QAbstractButton;
QT_END_NAMESPACE

namespace toravel::panel_drawing {

// A compact, foldable drawing of the whole board, for when it is wider than the page: a line a
// row, numbered, with a small box a module. A line paints its boxes itself: a board of two
// hundred modules is a dozen widgets here. Tab goes through the line, then each of its boxes;
// a reader hears each line as a list of its boxes. Its lines are made when it first shows.
class PanelOverview : public QFrame {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QList<EntityPtr> modules;
    };
    struct Fields {
        QList<Row> rows;
        ProtectorColors colors;
        ModuleTest dimmed = never;
        ModuleTest found = never;
        ModuleAction onTap;
        std::function<void(int)> onRow;
        bool open = true;
        std::function<void()> onToggle;
    };
    explicit PanelOverview(Fields fields, QWidget *parent = nullptr);

    // A module's width in slots on the board and here.
    static qint64 widthOf(const Entity &module) { return panel_geometry::slotsOf(module); }
    QAbstractButton *toggle() const { return _toggle; }
    // The height it takes once shown, its lines made or not.
    int expectedHeight() const;
    QList<QAbstractButton *> lines() const { return _lines; }
    // Where the box of the module at `index` of the row at `row` is drawn, in its line.
    QRect boxRect(int row, int index) const;
    qreal slotWidth() const { return _layout.slotWidth; }
    // Brings the boxes in line with the records by id of the modules they show, laid out as
    // before: a box whose record changed is painted anew, and every box is marked again.
    void restate(const QHash<QString, EntityPtr> &modules, const ProtectorColors &colors,
        const ModuleTest &found, const ModuleTest &dimmed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void place();

    Fields _fields;
    QAbstractButton *_toggle;
    QList<QAbstractButton *> _lines;
    QWidget *_body = nullptr;
    panel_geometry::OverviewLayout _layout;
};

} // namespace toravel::panel_drawing
