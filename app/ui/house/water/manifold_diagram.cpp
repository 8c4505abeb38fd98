/*
 * Lays out one manifold as a card and keeps it in step with the stored record. build() fills an
 * empty card from the entity held: the constructor calls it once, and refresh() calls it again
 * after taking the stored record and clearing the old parts. Menu entries and taps on the drawing
 * pass through open(), which runs their dialog on the enclosing page. A tap on the overview goes
 * through showOutlet() to scrollIntoSight(), while fitOverview() decides after a resize or a
 * refresh whether that strip is shown.
 */
#include "ui/house/water/manifold_diagram.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "data/orvo_controller.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/menu_button.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/manifold_drawing.h"
#include "ui/house/water/manifold_geometry.h"
#include "ui/house/water/manifold_inlet.h"
#include "ui/records/record_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel {

namespace geometry = manifold_geometry;

namespace {

constexpr int cardPadding = 16;

} // namespace

void scrollIntoSight(QWidget *target, const QRect &box, double alignment, int milliseconds)
{
    if (!target)
        return;
    // The climb goes on to the top of the parent chain, so nested areas are scrolled one after the
    // other. An area counts only when its content widget holds the target.
    for (QWidget *outer = target->parentWidget(); outer; outer = outer->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(outer);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
            continue;
        const QRect inside(box.topLeft() + target->mapTo(area->widget(), QPoint(0, 0)), box.size());
        const QSize visible = area->viewport()->size();
        // At alignment 0.5, a box 200 high at 1000 in a view 600 high scrolls to 1000 - 0.5 * 400
        // = 800, which leaves 200 above and below it. An alignment of 0 puts the box at the top, 1
        // at the bottom.
        components::scrollSmoothly(area->verticalScrollBar(),
            int(std::lround(inside.top() - alignment * (visible.height() - inside.height()))),
            milliseconds);
        components::scrollSmoothly(area->horizontalScrollBar(),
            int(std::lround(inside.left() - 0.5 * (visible.width() - inside.width()))),
            milliseconds);
    }
}

// The highlight is chosen here for the life of the card: it sets the border's colour and its
// width, 3 instead of 1, and refresh() leaves it alone.
ManifoldDiagram::ManifoldDiagram(
    PageContext context, EntityPtr manifold, Matches matches, bool highlighted, QWidget *parent)
    : PlumbingFrame({ .fill = [](const Palette &palette) { return palette.color(palette.surface); },
                        .border =
                            [highlighted](const Palette &palette) {
                                return palette.color(highlighted ? palette.caution : palette.line);
                            },
                        .borderWidth = highlighted ? 3.0 : 1.0 },
        parent)
    , PageSection(*this, std::move(context))
    , _entity(std::move(manifold))
    , _matches(std::move(matches))
{
    setObjectName(u"manifoldDiagram"_s);
    setOutlined(highlighted);
    build();
}

void ManifoldDiagram::refresh()
{
    if (!context().hasController())
        return;
    // A manifold that is gone or deleted leaves the entity as it was, so build() has a record to
    // draw from in either case.
    if (const EntityPtr stored = controller().find(_entity->id()); stored && !stored->deleted())
        _entity = stored;
    // The parts shown go after the event that may be running in one of them (its menu).
    for (QWidget *shown : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater() keeps the old parts alive until control returns to the event loop; without
        // hide() they would stay visible along with the new ones.
        shown->hide();
        shown->deleteLater();
    }
    // A widget holds one layout at a time, so the old one must go before build() installs its own.
    // build() sets the drawing and the overview anew each time but the menu only when editable,
    // hence the reset below.
    delete layout();
    _menu = nullptr;
    build();
    // The card keeps its size, so no resize will come to fit the new overview.
    fitOverview();
}

void ManifoldDiagram::build()
{
    const OrvoController &records = controller();
    const Entity &entity = *_entity;
    // Read again at each build. It decides whether there is a menu, whether the drawing gets its
    // tap callbacks, and it weighs in fitOverview().
    _editable = records.editable(entity);
    const ManifoldInlet inlet = inletOf(entity.data());
    const QList<Json> outlets = outletsOf(entity);
    const Palette &palette = currentPalette();
    const QColor water = geometry::waterColor(palette, entity);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconBadge(
        { .icon = u"water_drop"_s, .color = water, .background = palette.tintOf(water) }));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(titleText(entity), TextStyle::titleMedium);
    title->setObjectName(u"manifoldTitle"_s);
    texts->addWidget(title);
    QLabel *summary
        = plainLabel(geometry::cardSummary(entity.text("location"), outlets.size(), inlet),
            TextStyle::bodySmall);
    summary->setObjectName(u"manifoldSummary"_s);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    header->addLayout(texts, 1);
    const QString id = entity.id();
    if (_editable) {
        _menu = new MenuButton(u"more_vert"_s, u"Actions de la nourrice"_s, this);
        _menu->setObjectName(u"manifoldMenu"_s);
        _menu->addItem(u"Ajouter un départ"_s, [this, id] {
            open([id](PagePart host) { return manifold::editOutlet(host, id, std::nullopt); });
        });
        _menu->addItem(u"Arrivée et sens de l’eau"_s, [this, id] {
            open([id](PagePart host) { return manifold::editManifoldInlet(host, id); });
        });
        // This entry and the removal carry the record as it was at this build; the outlet and
        // inlet entries carry the id alone and look the manifold up when they open.
        _menu->addItem(u"Renommer ou déplacer la nourrice"_s, [this, record = _entity] {
            open([record](PagePart host) -> QCoro::Task<> {
                auto editing = host.context().navigation->openForm(
                    host.widget(), { .kind = u"plumbing"_s, .entity = record });
                co_await editing;
            });
        });
        _menu->addDanger(u"Supprimer la nourrice"_s, [this, record = _entity] {
            open([record](PagePart host) -> QCoro::Task<> {
                auto removing = records::confirmRemoval(host, *record);
                co_await removing;
            });
        });
        header->addWidget(_menu, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    column->addSpacing(16);

    ManifoldDrawingData data;
    data.water = entity.text("water");
    data.inlet = inlet;
    data.outlets = outlets;
    const QPointer<const OrvoController> source(&records);
    // Asks the controller at the time of the call, not now. The QPointer turns null if the
    // controller is destroyed first, and the outlet then has no appliances to name.
    data.appliancesOf = [source, id](const Json &outlet) {
        QStringList titles;
        if (!source)
            return titles;
        for (const EntityPtr &appliance :
            fedBy(*source, supplyReference(id, dataText(outlet, "id"))))
            titles.append(titleText(*appliance));
        return titles;
    };
    // With a search, an outlet is either found or dimmed, as the two tests are opposites. Without
    // one both stay unset.
    if (_matches) {
        data.found = [matches = _matches, entity = _entity](
                         const Json &outlet) { return matches(*entity, outlet); };
        data.dimmed = [matches = _matches, entity = _entity](
                          const Json &outlet) { return !matches(*entity, outlet); };
    }
    if (_editable) {
        data.onOutlet = [this, id](qsizetype index) {
            open([id, index](PagePart host) { return manifold::editOutlet(host, id, int(index)); });
        };
        data.onAdd = [this, id] {
            open([id](PagePart host) { return manifold::editOutlet(host, id, std::nullopt); });
        };
        data.onInlet = [this, id] {
            open([id](PagePart host) { return manifold::editManifoldInlet(host, id); });
        };
    }
    // The overview takes a copy of the data, so it must be made before the drawing below, which
    // moves the data away. It starts hidden until fitOverview() has a width to judge by.
    _overview = new ManifoldOverview(
        data, [this](qsizetype index) { showOutlet(index, scrollMilliseconds); });
    _overview->hide();
    column->addWidget(_overview);
    _drawing = new ManifoldDrawing(std::move(data));
    column->addWidget(_drawing);
}

void ManifoldDiagram::open(std::function<QCoro::Task<>(PagePart host)> action)
{
    // The dialogs belong to the page, not to this card: the page rebuilds its cards whenever
    // the controller notifies (a sync arriving while a dialog is open), and the dialog and its
    // save must outlive that.
    PagePart host = part();
    // The nearest Page above the card becomes the host; a card outside a Page uses its own part.
    for (QWidget *outer = parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *page = qobject_cast<Page *>(outer)) {
            host = page->part();
            break;
        }
    }
    host.run([host, action = std::move(action)] { return action(host); });
}

void ManifoldDiagram::resizeEvent(QResizeEvent *event)
{
    PlumbingFrame::resizeEvent(event);
    fitOverview();
}

void ManifoldDiagram::fitOverview()
{
    if (!_overview)
        return;
    // The drawing has the card's width less both paddings: a card 600 wide leaves 600 - 2 * 16 =
    // 568. The outlets are counted from the entity held, so a refresh must replace it before
    // fitting.
    const qsizetype outlets = outletsOf(*_entity).size();
    const bool shown
        = geometry::showsOverview(outlets, _editable, qreal(width() - 2 * cardPadding));
    if (shown == _overview->isVisible())
        return;
    _overview->setVisible(shown);
}

QRect ManifoldDiagram::outletColumn(qsizetype index) const
{
    return _drawing ? _drawing->canvas()->outletColumn(index) : QRect();
}

void ManifoldDiagram::showOutlet(qsizetype index, int milliseconds)
{
    // The column is in the canvas's coordinates, which is why the canvas is the target handed on.
    // An empty column means there is nothing to scroll to.
    const QRect column = outletColumn(index);
    if (column.isEmpty())
        return;
    scrollIntoSight(_drawing->canvas(), column, 0.5, milliseconds);
}

} // namespace toravel
