/*
 * Lays a panel out as a column: the overview, the size buttons, the card of unplaced modules, the
 * board, the button that adds a row and the legend. The constructor builds the first two and
 * leaves the rest to buildRest, called directly or from a timer on the next turn of the event
 * loop, so _board and _card may be null until then. Size and fold live in BoardSettings: a click
 * writes there and calls onChange, and the view does not redraw itself for the new size. restate
 * swaps records in place; fitWidth shows or hides the overview as the width changes.
 */
#include "ui/house/panel/panel_board_view.h"

#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/house/panel/panel_summary.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace toravel {

using namespace panel_drawing;

BoardSettings &BoardSettings::shared()
{
    static BoardSettings settings;
    return settings;
}

BoardView::BoardView(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    setObjectName(u"boardView"_s);
    BoardSettings &settings = BoardSettings::shared();
    _zoom = panel_summary::zoomOf(settings.zoomStep);

    qint64 widest = 0;
    for (const PanelRow &row : std::as_const(_fields.rows))
        widest = std::max(widest, panel_geometry::slotsOf(row.modules));
    _boardWidth = panel_geometry::boardWidth(widest, _fields.editable, _zoom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelOverview::Fields overview;
    for (const PanelRow &row : std::as_const(_fields.rows))
        overview.rows.append({ row.label, row.modules });
    overview.colors = _fields.colors;
    overview.dimmed = _fields.dimmed;
    overview.found = _fields.found;
    overview.onTap = _fields.onTap;
    overview.onRow = [this](int index) { showRow(index); };
    overview.open = settings.overviewOpen;
    overview.onToggle = [onChange = _fields.onChange] {
        BoardSettings::shared().overviewOpen = !BoardSettings::shared().overviewOpen;
        if (onChange)
            onChange();
    };
    _overview = new PanelOverview(std::move(overview), this);
    // Hidden until fitWidth has a real width to compare: the view has none before its first
    // layout.
    _overview->hide();
    column->addWidget(_overview);
    column->addSpacing(gap::tiny);
    _magnifier = magnifier();
    column->addWidget(_magnifier);

    // A large board opens under its overview, below the window: it is built on the turn
    // after the page is painted, whole before anyone scrolls to it.
    if (_fields.fold && restTop(_fields.width) > *_fields.fold) {
        // The timer is a member, so it stops with the view and buildRest cannot run on a deleted
        // one.
        _rest.setSingleShot(true);
        _rest.setInterval(0);
        connect(&_rest, &QTimer::timeout, this, [this] { buildRest(true); });
        _rest.start();
    } else {
        buildRest(false);
    }
}

// Adds up what the constructor put in the column, in the same order: overview, tiny gap,
// magnifier. A part added above the board must be counted here too, or the choice to build late
// rests on a wrong height.
int BoardView::restTop(int width) const
{
    // The overview shows when the board is wider than the view; folded, only its header.
    const int overview = _boardWidth > width ? _overview->expectedHeight() : 0;
    return overview + gap::tiny + _magnifier->sizeHint().height();
}

void BoardView::buildRest(bool late)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Built on a later turn, the parts take their place in the Tab order after the magnifier,
    // where a board built at once stands, and show at once with the rest of the view.
    QWidget *above = nullptr;
    if (const QWidgetList reached = tabReached(_magnifier); late && !reached.isEmpty())
        above = reached.last();
    // Built late, a part goes after the one put before it in the Tab order: above starts at the
    // last focus stop of the magnifier and moves on to what followInTabOrder returns.
    const auto put = [&](QWidget *part, Qt::Alignment alignment = {}) {
        column->addWidget(part, 0, alignment);
        if (!late)
            return;
        above = followInTabOrder(above, part);
        if (isVisible())
            part->show();
    };

    Drawing drawing;
    drawing.colors = _fields.colors;
    drawing.dimmed = _fields.dimmed;
    drawing.found = _fields.found;
    drawing.onTap = _fields.onTap;
    drawing.keyOf = _fields.keyOf;
    drawing.zoom = _zoom;
    if (!_fields.unplaced.isEmpty()) {
        _card = new RowCard(u"À placer"_s,
            u"Modules sans rangée : ouvrez-les pour choisir leur place."_s, _fields.unplaced,
            drawing, this);
        put(_card);
        column->addSpacing(gap::small);
    }
    QList<BoardRowFields> rows;
    for (int index = 0; index < int(_fields.rows.size()); ++index) {
        const PanelRow &row = _fields.rows.at(index);
        QWidget *menu = _fields.editable && _fields.rowMenu ? _fields.rowMenu(index) : nullptr;
        std::function<void()> onAdd;
        if (_fields.editable && _fields.onAddModule)
            onAdd = [add = _fields.onAddModule, index] { add(index); };
        rows.append({ {}, row.label, menu, row.modules, std::move(onAdd) });
    }
    // The row callback runs inside the PanelBoard constructor, before _board is assigned, so it
    // may rely on _fields but not on board().
    _board = new PanelBoard(
        std::move(rows), drawing,
        [this](int index, QWidget *row) {
            if (_fields.rowKey)
                _fields.rowKey(_fields.rows.at(index).id, row);
        },
        this);
    put(_board);
    column->addSpacing(gap::tiny);
    if (_fields.editable && _fields.onAddRow) {
        QPushButton *button
            = makeButton(u"Ajouter une rangée"_s, ButtonStyle::text, u"addRow"_s, this);
        button->setIcon(icon(u"add"));
        connect(button, &QPushButton::clicked, this, [onAddRow = _fields.onAddRow] { onAddRow(); });
        put(button, Qt::AlignLeft);
    }
    column->addSpacing(gap::small);
    put(new Legend(this));
}

// Builds the size buttons for the step in force now. The step is captured by value, so the buttons
// offer the same two neighbours until onChange has the page rebuild the view. Disabling one button
// at step 0 and the other at zoomSteps - 1 keeps the next step in range.
QWidget *BoardView::magnifier()
{
    const int step = panel_summary::stepOf(BoardSettings::shared().zoomStep);
    auto *line = new QWidget(this);
    line->setObjectName(u"magnifier"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::tiny);
    row->addStretch(1);
    QLabel *label = plainLabel(u"Taille du schéma"_s, TextStyle::bodySmall, line);
    label->setFont(interfaceFont(13));
    row->addWidget(label);
    const auto choose = [this](int next) {
        BoardSettings::shared().zoomStep = next;
        if (_fields.onChange)
            _fields.onChange();
    };
    _zoomOut = makeIconButton(u"zoom_out"_s, u"Réduire le schéma"_s, u"zoomOut"_s, line);
    _zoomOut->setEnabled(step > 0);
    connect(_zoomOut, &QAbstractButton::clicked, this, [choose, step] { choose(step - 1); });
    row->addWidget(_zoomOut);
    _zoomIn = makeIconButton(u"zoom_in"_s, u"Agrandir le schéma"_s, u"zoomIn"_s, line);
    _zoomIn->setEnabled(step < panel_summary::zoomSteps - 1);
    connect(_zoomIn, &QAbstractButton::clicked, this, [choose, step] { choose(step + 1); });
    row->addWidget(_zoomIn);
    return line;
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

void BoardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitWidth();
}

bool BoardView::wide() const
{
    // Before its first layout the view has no width to compare: the board counts as fitting.
    return width() > 0 && _boardWidth > width();
}

// isHidden() equal to wide() means the overview is in the wrong state: hidden over a wide board,
// or shown over one that fits. isVisible() would not do, as it is also false while the page itself
// is not shown.
void BoardView::fitWidth()
{
    if (_overview->isHidden() == wide())
        _overview->setVisible(wide());
}

// Pairs tiles with the new records by id. A tile whose id is absent keeps what it has, and one
// whose record is the same object is not given it again. The colour travels only with a new
// record, which is why the protectors must keep theirs.
void BoardView::restate(const Fields &fields)
{
    QHash<QString, EntityPtr> modules;
    for (const PanelRow &row : fields.rows) {
        for (const EntityPtr &module : row.modules)
            modules.insert(module->id(), module);
    }
    for (const EntityPtr &module : fields.unplaced)
        modules.insert(module->id(), module);
    const Palette &palette = currentPalette();
    QList<ModuleTile *> tiles = _board ? _board->tiles() : QList<ModuleTile *>();
    if (_card)
        tiles += _card->tiles();
    for (ModuleTile *tile : std::as_const(tiles)) {
        const EntityPtr module = modules.value(tile->module().id());
        if (!module)
            continue;
        if (module.get() != &tile->module())
            tile->setModule(module, moduleColor(palette, *module, fields.colors));
        tile->setFound(fields.found && fields.found(*module));
        tile->setDimmed(fields.dimmed && fields.dimmed(*module));
    }
    _overview->restate(modules, fields.colors, fields.found, fields.dimmed);
    // Kept for a buildRest still to come, which then draws the new records with the new tests. The
    // callbacks and the board's width stay those of the constructor.
    _fields.rows = fields.rows;
    _fields.unplaced = fields.unplaced;
    _fields.colors = fields.colors;
    _fields.found = fields.found;
    _fields.dimmed = fields.dimmed;
}

// Does nothing before the board is built or for an index out of range.
void BoardView::showRow(int index)
{
    QWidget *row = _board ? _board->row(index) : nullptr;
    if (!row)
        return;
    // Every scrolling area around the row, the page's included.
    for (QWidget *outer = row->parentWidget(); outer; outer = outer->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(outer);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(row))
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        const int top = row->mapTo(area->widget(), QPoint(0, 0)).y();
        const int visible = area->viewport()->height();
        // The row lands at a twentieth of the free height: with top 400, a row 100 high and 900
        // visible, the target is 400 - 0.05 * 800 = 360, which leaves 40 pixels above the row.
        components::scrollSmoothly(
            bar, int(std::lround(top - 0.05 * (visible - row->height()))), scrollMilliseconds);
    }
}

} // namespace toravel
