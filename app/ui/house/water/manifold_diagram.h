#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page_section.h"
#include "ui/house/water/plumbing_frame.h"

#include <functional>

namespace toravel {

class ManifoldDrawing;
class ManifoldOverview;
class MenuButton;

// Scrolls every scrolling area around `target` so that `box` (in the target's coordinates)
// stands at `alignment` of the visible height and is centred across, over `milliseconds`
// (at once for 0).
void scrollIntoSight(QWidget *target, const QRect &box, double alignment, int milliseconds);

// The card of one manifold on the plumbing page: its title, place, outlet count and inlet side,
// the menu of its actions for those who may edit it, the overview strip when the drawing is
// wider than the card, and the drawing, whose taps open the manifold dialogs.
class ManifoldDiagram : public PlumbingFrame, public PageSection {
    Q_OBJECT
public:
    // A search given: whether the outlet of the manifold matches it.
    using Matches = std::function<bool(const Entity &, const Json &)>;
    // How long a tap on the overview takes to show the outlet; tests make it instant.
    static inline int scrollMilliseconds = 300;

    ManifoldDiagram(PageContext context, EntityPtr manifold, Matches matches, bool highlighted,
        QWidget *parent = nullptr);

    // Builds the card again from the manifold as stored now (as it was, once removed).
    void refresh() override;

    const EntityPtr &entity() const { return _entity; }
    ManifoldDrawing *drawing() const { return _drawing; }
    ManifoldOverview *overview() const { return _overview; }
    MenuButton *menu() const { return _menu; }
    // Scrolls the page and the drawing so that the outlet's column is in sight.
    void showOutlet(qsizetype index, int milliseconds);
    // The outlet's column on screen; null when the outlet is not drawn.
    QRect outletColumn(qsizetype index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void open(std::function<QCoro::Task<>(PagePart host)> action);
    void fitOverview();

    EntityPtr _entity;
    Matches _matches;
    bool _editable = false;
    ManifoldDrawing *_drawing = nullptr;
    ManifoldOverview *_overview = nullptr;
    MenuButton *_menu = nullptr;
};

} // namespace toravel
