#pragma once

#include "core/entity.h"
#include "ui/components/spoken.h"
#include "ui/house/panel/module_face.h"
#include "ui/house/panel/panel_colors.h"
#include "ui/house/panel/panel_geometry.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGlyphRun>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QLabel;
class QVBoxLayout;
QT_END_NAMESPACE

// The drawing of an electrical panel: rails of module tiles, the card of modules in no row
// and the key (the compact overview of the board is in panel_overview.h). Each control is
// built from the values it is handed and rebuilt by its caller when they change; the
// callbacks are the only way out. They paint in logical pixels, their frames snapped to the
// device's pixels, so they stay sharp at any device pixel ratio. Every tile is a button of its own:
// it takes the keyboard focus and is read out by assistive technologies.
namespace toravel::panel_drawing {

using ModuleTest = std::function<bool(const Entity &)>;
using ModuleAction = std::function<void(const Entity &)>;
// Told of the widget that shows a module, so that the caller can scroll to it later.
using TileSeen = std::function<void(const Entity &, QWidget *)>;

// Answers false for every module: for callers without search or highlight.
bool never(const Entity &);

// One module, as wide as its slots at the zoom, with a margin on every side so that a slot
// takes exactly 96 pixels at zoom 1.
class ModuleTile : public QAbstractButton, public Spoken {
    Q_OBJECT
public:
    struct Fields {
        EntityPtr module;
        QColor color; // the strip along the top, as moduleColor gives it
        bool dimmed = false;
        bool found = false;
        qreal zoom = 1;
        ModuleAction onTap; // given the module as the tile shows it then
    };
    explicit ModuleTile(Fields fields, QWidget *parent = nullptr);

    const Entity &module() const { return *_fields.module; }
    bool found() const { return _fields.found; }
    bool dimmed() const { return _fields.dimmed; }
    // The flags change in place with a short animation.
    void setFound(bool found);
    void setDimmed(bool dimmed);
    // Whether a change of the flags is still being drawn.
    bool animating() const;
    // The same module saved since: its texts are laid out and painted anew.
    void setModule(EntityPtr module, QColor color);
    const module_face::Tile &face() const { return _face; }
    QSize sizeHint() const override;
    QString spokenName() const override;

    // Paints the tile body into `body` (margins excluded), without the focus ring.
    void paintBody(QPainter &painter, const QRectF &body);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override { }
    void changeEvent(QEvent *event) override;

private:
    // The arrows go from module to module on the board; false when none lies that way.
    bool moveFocusTowards(int key);

    struct Line {
        QList<QGlyphRun> runs; // shaped once, drawn at every paint
        QFont font;
        QPointF topLeft;
        qreal ascent;
        qreal height;
        QRgb Palette::*role;
        bool icon = false; // a room icon precedes this line
    };
    void layoutTexts(qreal width);
    void paintFocus(QPainter &painter, const QRectF &body);
    void animate(QVariantAnimation &animation, qreal to, int milliseconds);

    Fields _fields;
    module_face::Tile _face;
    QList<Line> _lines;
    qreal _laidOutWidth = -1;
    // The face as last painted, with what it was painted for: repaints (scrolling, hovering,
    // the focus moving) only copy it.
    QPixmap _faceCache;
    QRectF _cachedBody;
    const Palette *_cachedPalette = nullptr;
    bool _paintedOnce = false;
    qreal _opacity;
    qreal _grow;
    QVariantAnimation _opacityAnimation;
    QVariantAnimation _growAnimation;
};

// One row of the board as its caller hands it.
struct BoardRowFields {
    QString hint; // a note after the modules; none when empty
    QString label;
    QWidget *menu = nullptr; // at the right of the row's header; taken over by the row
    QList<EntityPtr> modules; // left to right
    std::function<void()> onAdd; // when given, the row ends with an add button
};

// What the board, the card and the overview share.
struct Drawing {
    ProtectorColors colors;
    ModuleTest dimmed = never;
    ModuleTest found = never;
    ModuleAction onTap;
    TileSeen keyOf; // may be empty
    qreal zoom = 1;
};

// Every row of the panel on its rail, one under the other, on a framed surface.
class PanelBoard : public QFrame {
    Q_OBJECT
public:
    using RowSeen = std::function<void(int index, QWidget *row)>;
    PanelBoard(QList<BoardRowFields> rows, Drawing drawing, RowSeen rowKey = {},
        QWidget *parent = nullptr);

    QList<ModuleTile *> tiles() const;
    QWidget *row(int index) const;
    int rowCount() const { return int(_rows.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> _rows;
};

// The modules of the panel that sit in no row, as tiles on a surface that scrolls sideways.
class RowCard : public QFrame {
    Q_OBJECT
public:
    RowCard(const QString &title, const QString &hint, QList<EntityPtr> modules, Drawing drawing,
        QWidget *parent = nullptr);
    QList<ModuleTile *> tiles() const;
};

// The key under the board.
class Legend : public QWidget {
    Q_OBJECT
public:
    explicit Legend(QWidget *parent = nullptr);
};

} // namespace toravel::panel_drawing
