/*
 * Builds the widgets the wizard's steps are drawn with and hands each one to the caller to place.
 * Inputs made by cell() carry their wanted width as a property, flow() arranges them, and
 * itemCard() frames them above a foldable section built by details(). Inputs report edits through
 * the page's update(), while a label that depends on the values registers with onKeystroke() to be
 * recomputed without a rebuild. Folding a section changes the draft line and asks for a redraw, so
 * the fold lives in the draft and not in the widgets.
 */
#include "ui/house/setup/setup_controls.h"

#include "core/data_values.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_inputs.h"
#include "ui/house/setup/setup_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace toravel::setup {

using namespace Qt::StringLiterals;

namespace {

constexpr int cellGap = 10;
// Below this many pixels a cell gives up its own width for the whole row; exactly 440 still counts
// as wide.
constexpr int narrowFlow = 440;
constexpr int shownIdeas = 4;

// Cells side by side with their own widths, or one under the other at the whole width when
// the room is too narrow for a form to read well.
class CellFlow : public QWidget {
public:
    explicit CellFlow(const QList<QWidget *> &cells)
    {
        auto *layout = new FlowLayout(this, cellGap, cellGap);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget *cell : cells) {
            // The wanted width is read once here, so "cellWidth" must be set on a cell before it
            // enters the flow.
            _widths.append(cell->property("cellWidth").toInt());
            _cells.append(cell);
            layout->addWidget(cell);
        }
    }

protected:
    // A cell wanting 260 gets 260 in a row of 600 and 400 in a row of 400, while one wanting 700
    // is cut to 600 in a row of 600.
    void resizeEvent(QResizeEvent *event) override
    {
        const int available = event->size().width();
        for (qsizetype i = 0; i < _cells.size(); ++i) {
            // A cell deleted on its own leaves a null pointer; its slot stays, so that the index
            // keeps matching _widths.
            if (!_cells[i])
                continue;
            const int width = available < narrowFlow ? available : std::min(_widths[i], available);
            if (_cells[i]->width() != width)
                _cells[i]->setFixedWidth(width);
        }
        QWidget::resizeEvent(event);
    }

private:
    QList<QPointer<QWidget>> _cells;
    QList<int> _widths;
};

// A text button led by a glyph in the theme's primary colour.
QPushButton *textButton(const QString &glyph, const QString &text, const QString &name,
    std::function<void()> onClick = {})
{
    return makeButton(text, ButtonStyle::text, name,
        { glyph, QColor::fromRgba(currentPalette().primary) }, std::move(onClick));
}

// Builds the foldable section from the fields that are not already cells, hidden by the caller,
// file inputs or out of place for the current values. It takes over the `extra` controls: unfolded
// they go into the column, folded they are deleted. The callbacks hold `line` by reference, so it
// must outlive the box.
QWidget *details(SetupPage &page, ItemDraft &line, const QStringList &hidden,
    const QStringList &shown, const QList<QWidget *> &extra, int extraFilled)
{
    FormDraft &form = line.form();
    QList<const Field *> fields;
    for (const Field &field : form.fields()) {
        if (field.input != Input::file && !shown.contains(field.key) && !hidden.contains(field.key)
            && form.shows(field))
            fields.append(&field);
    }
    auto *box = new QWidget;
    QVBoxLayout *column = makeColumn(box, 10);
    if (fields.isEmpty() && extra.isEmpty()) {
        column->addSpacing(4);
        return box;
    }
    QPushButton *toggle
        = textButton(line.expanded ? u"expand_less"_s : u"expand_more"_s, {}, u"lineDetails"_s);
    // Counts from the form at each call, so one closure serves the first drawing and the
    // keystrokes after it. `expanded` is a copy, which is enough because changing it rebuilds the
    // card with a new closure.
    const auto label = [&form, fields, extraFilled, expanded = line.expanded] {
        int filled = extraFilled;
        int proposed = 0;
        for (const Field *field : fields) {
            filled += form.filled(*field) ? 1 : 0;
            proposed += form.proposed(*field).has_value() ? 1 : 0;
        }
        return detailsLabel(expanded, filled, proposed);
    };
    toggle->setText(label());
    // The page may run this after the button is gone, hence the guarded pointer.
    page.onKeystroke([toggle = QPointer<QPushButton>(toggle), label] {
        if (toggle)
            toggle->setText(label());
    });
    QObject::connect(toggle, &QPushButton::clicked, box, [&page, &line] {
        line.expanded = !line.expanded;
        page.redraw();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(toggle);
    row->addStretch();
    column->addLayout(row);
    if (!line.expanded) {
        // Made for the open section only: folded, they have no place to go.
        qDeleteAll(extra);
        return box;
    }
    for (const Field *field : fields)
        column->addWidget(draft_inputs::input(form, *field, page.update(), { .dense = true }));
    for (QWidget *control : extra)
        column->addWidget(control);
    return box;
}

} // namespace

QWidget *intro(const QString &text)
{
    QLabel *label = plainLabel(text, TextStyle::bodyLarge);
    label->setObjectName(u"stepIntro"_s);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    label->setFont(font);
    label->setProperty("textStyle", u"muted"_s);
    return label;
}

QWidget *heading(const QString &title, const QString &subtitle)
{
    auto *box = new QWidget;
    box->setObjectName(u"stepHeading"_s);
    QVBoxLayout *column = makeColumn(box, 2);
    column->addWidget(plainLabel(title, TextStyle::titleMedium));
    QLabel *under = plainLabel(subtitle, TextStyle::bodySmall);
    under->setWordWrap(true);
    column->addWidget(under);
    return box;
}

// Given seven ideas and a `more` callback, four chips are followed by "Plus d’idées (3)". With
// four ideas or fewer that last chip is left out, and without `more` all seven show.
QWidget *ideas(const QString &label, const QStringList &ideas, std::function<void(QString)> pick,
    std::function<void()> more)
{
    auto *box = new QWidget;
    box->setObjectName(u"stepIdeas"_s);
    QVBoxLayout *column = makeColumn(box, 6);
    column->addWidget(plainLabel(label, TextStyle::bodySmall));
    auto *chips = new QWidget;
    auto *layout = new FlowLayout(chips, 8, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    const qsizetype shown = more ? std::min<qsizetype>(shownIdeas, ideas.size()) : ideas.size();
    const QColor ink = QColor::fromRgba(currentPalette().primary);
    for (qsizetype i = 0; i < shown; ++i) {
        auto *chip = new Chip(ideas[i]);
        chip->setObjectName(u"idea"_s);
        chip->setIcon(icon(u"add"_s, ink));
        // Each chip keeps its own copy of the callback and the text, since both parameters are
        // gone by the time of a click.
        QObject::connect(
            chip, &QPushButton::clicked, chip, [pick, idea = ideas[i]] { pick(idea); });
        layout->addWidget(chip);
    }
    if (more && ideas.size() > shown) {
        auto *chip = new Chip(u"Plus d’idées (%1)"_s.arg(ideas.size() - shown));
        chip->setObjectName(u"moreIdeas"_s);
        QObject::connect(chip, &QPushButton::clicked, chip, [more] { more(); });
        layout->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

QWidget *addButton(const QString &label, std::function<void()> onTap)
{
    auto *box = new QWidget;
    QHBoxLayout *row = makeRow(box);
    row->addWidget(textButton(u"add"_s, label, u"addLine"_s, std::move(onTap)));
    row->addStretch();
    return box;
}

QWidget *flow(const QList<QWidget *> &cells)
{
    // cell() answers null for a field that does not apply, so callers can list their cells without
    // testing each one.
    QList<QWidget *> present;
    for (QWidget *cell : cells) {
        if (cell)
            present.append(cell);
    }
    return new CellFlow(present);
}

QWidget *already(const QList<EntityPtr> &records)
{
    if (records.isEmpty())
        return nullptr;
    QStringList titles;
    for (const EntityPtr &record : records)
        titles.append(titleText(*record));
    auto *pill
        = new Pill({ .text = u"Déjà notés : "_s + titles.join(u", "_s), .icon = u"check"_s });
    pill->setObjectName(u"alreadyNoted"_s);
    auto *box = new QWidget;
    QHBoxLayout *row = makeRow(box);
    row->addWidget(pill);
    row->addStretch();
    return box;
}

QWidget *cell(SetupPage &page, ItemDraft &line, const QString &key, int width, const QString &label,
    std::optional<QSet<QString>> careTypes)
{
    const Field *field = line.form().field(key);
    if (!field || !line.form().shows(*field))
        return nullptr;
    QWidget *input = draft_inputs::input(line.form(), *field, page.update(),
        { .careTypes = std::move(careTypes), .compact = true, .dense = true, .label = label });
    // CellFlow reads this property as the wanted width; the fixed width set next holds until the
    // flow is first resized.
    input->setProperty("cellWidth", width);
    input->setFixedWidth(width);
    return input;
}

// Zero counts are left out and the plural starts at two: folded, 2 filled and 1 proposed give
// "Plus de détails (2 renseignés, 1 proposé)", and 0 with 0 gives the bare text. Unfolded, the
// counts are ignored.
QString detailsLabel(bool expanded, int filled, int proposed)
{
    if (expanded)
        return u"Moins de détails"_s;
    QStringList parts;
    if (filled > 0)
        parts.append(u"%1 renseigné%2"_s.arg(filled).arg(filled >= 2 ? u"s"_s : QString()));
    if (proposed > 0)
        parts.append(u"%1 proposé%2"_s.arg(proposed).arg(proposed >= 2 ? u"s"_s : QString()));
    return parts.isEmpty() ? u"Plus de détails"_s
                           : u"Plus de détails (%1)"_s.arg(parts.join(u", "_s));
}

// `shown` must name the fields drawn in `cells`, otherwise details() draws them a second time. The
// card takes over the widgets in `options`, and an empty `onRemove` gives a card without a remove
// button.
QWidget *itemCard(SetupPage &page, ItemDraft &line, const QList<QWidget *> &cells,
    const QStringList &shown, CardOptions options)
{
    auto *card = new QFrame;
    card->setObjectName(u"lineCard"_s);
    card->setProperty("card", true);
    QHBoxLayout *row = makeRow(card, 4);
    row->setContentsMargins(14, 12, 6, 8);
    auto *inside = new QWidget;
    QVBoxLayout *column = makeColumn(inside, 8);
    if (options.header)
        column->addWidget(options.header);
    column->addWidget(flow(cells));
    if (options.below)
        column->addWidget(options.below);
    column->addWidget(
        details(page, line, options.hidden, shown, options.extra, options.extraFilled));
    row->addWidget(inside, 1);
    if (options.onRemove) {
        QAbstractButton *remove
            = makeIconButton(u"close"_s, u"Retirer cette ligne"_s, u"removeLine"_s);
        remove->setIcon(icon(u"close"_s, QColor::fromRgba(currentPalette().muted)));
        QObject::connect(
            remove, &QAbstractButton::clicked, card, [onRemove = options.onRemove] { onRemove(); });
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    return card;
}

// Draws the fields of the home form in the form's own order; the title alone gets a label from
// here.
QWidget *homeStep(SetupPage &page)
{
    auto *box = new QWidget;
    QVBoxLayout *column = makeColumn(box, 14);
    column->addWidget(intro(u"Quelques étapes pour tout noter au même endroit. Tout est "
                            u"facultatif, sauf le nom de la maison : chaque étape peut être "
                            u"passée et reprise plus tard depuis la page de la maison."_s));
    FormDraft &form = page.home().form();
    for (const Field &field : form.fields()) {
        InputOptions options;
        if (field.key == u"title")
            options.label = u"Nom de la maison"_s;
        column->addWidget(draft_inputs::input(form, field, page.update(), options));
    }
    return box;
}

} // namespace toravel::setup
