#pragma once

#include "core/json.h"
#include "ui/house/water/manifold_inlet.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The painted manifold: its collector, ends, outlet columns and add tile laid out by
// manifold_geometry, and the overview strip shown above it when it is wider than its card.
namespace toravel {

struct ManifoldDrawingData {
    QString water; // "cold" or "hot"
    ManifoldInlet inlet;
    QList<Json> outlets; // left to right
    std::function<QStringList(const Json &)> appliancesOf; // titles of what an outlet feeds
    std::function<bool(const Json &)> found; // a search hit
    std::function<bool(const Json &)> dimmed; // a search miss
    std::function<void(qsizetype)> onOutlet;
    std::function<void()> onAdd; // none: no add tile
    std::function<void()> onInlet;
    bool compact = false;
};

// The row itself, at its natural size; a click on a tile runs what the data gives for it.
class ManifoldCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ManifoldCanvas(ManifoldDrawingData data, QWidget *parent = nullptr);
    const ManifoldDrawingData &data() const { return _data; }
    // The column of an outlet, in the canvas's coordinates; empty for no such outlet.
    QRect outletColumn(qsizetype index) const;
    // The tile under a point: what a click there would do.
    bool hasAddTile() const { return bool(_data.onAdd); }
    QSize sizeHint() const override;
    // Clicks at a point of the canvas as a tap would (tests drive it).
    void tapAt(QPointF point);
    QPointF centreOf(qsizetype column) const;
    qsizetype columnCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    ManifoldDrawingData _data;
};

// The drawing in a horizontal scroll area: it never wraps, all outlets stay on one line.
class ManifoldDrawing : public QScrollArea {
    Q_OBJECT
public:
    explicit ManifoldDrawing(ManifoldDrawingData data, QWidget *parent = nullptr);
    ManifoldCanvas *canvas() const { return _canvas; }

private:
    ManifoldCanvas *_canvas;
};

// All outlets at once, sharing the width; a chip's tap shows that outlet's column.
class ManifoldOverview : public QWidget {
    Q_OBJECT
public:
    ManifoldOverview(const ManifoldDrawingData &data, std::function<void(qsizetype)> onTap,
        QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF row() const;
    ManifoldDrawingData _data;
    std::function<void(qsizetype)> _onTap;
};

} // namespace toravel
