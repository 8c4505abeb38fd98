/*
 * Provides the list of devices a panel module can be, the panel that asks for one, and the sheet
 * that edits one module of the draft. The sheet keeps only the module's id and finds its place
 * again for each action, so it copes with the module moving or leaving the draft. A change made in
 * an input goes through update(), which applies it, syncs the inputs, rebuilds the head and then
 * tells the owner of the sheet. Moves change the draft at once, but their redraw is queued and
 * takes the same path.
 */
#include "ui/house/setup/panel_step_sheet.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/menu_button.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/draft_inputs.h"
#include "ui/house/panel/panel_drawing.h"
#include "ui/house/setup/panel_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

// The main inputs, in this order; "number" and "protectedBy" follow the place and are never
// typed here.
const QStringList mainKeys { u"device"_s, u"rating"_s, u"sensitivity"_s, u"spare"_s, u"loads"_s };
const QStringList placedKeys { u"number"_s, u"protectedBy"_s };

QLabel *mutedLine(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, TextStyle::bodySmall, parent);
    label->setFont(interfaceFont(13));
    label->setWordWrap(true);
    return label;
}

} // namespace

// Built on the first call and kept for the rest of the program, so references to it stay valid.
// The order is the order of the choice list. The keys are the values stored in the draft: "rcd" is
// compared by name when protectors are counted and coloured, so a key cannot be renamed here
// alone.
const QList<PanelDevice> &panelDevices()
{
    static const QList<PanelDevice> devices {
        { u"breaker"_s, u"Disjoncteur"_s, u"Protège un circuit : prises, éclairage, four…"_s,
            u"toggle_on"_s },
        { u"rcd"_s, u"Interrupteur différentiel"_s,
            u"Protège les personnes ; les disjoncteurs placés à sa droite en dépendent"_s,
            u"shield"_s },
        { u"rcbo"_s, u"Disjoncteur différentiel"_s,
            u"Disjoncteur et différentiel dans un seul module"_s, u"verified_user"_s },
        { u"main"_s, u"Interrupteur général"_s, u"Coupe tout le tableau"_s,
            u"power_settings_new"_s },
        { u"contactor"_s, u"Contacteur heures creuses"_s, u"Chauffe-eau en heures creuses"_s,
            u"schedule"_s },
        { u"relay"_s, u"Télérupteur / minuterie"_s, u"Télérupteur, minuterie d’escalier…"_s,
            u"lightbulb"_s },
        { u"surge"_s, u"Parafoudre"_s, u"Protège les appareils de la foudre"_s, u"bolt"_s },
        { u"socket"_s, u"Prise modulaire"_s, u"Prise placée dans le tableau"_s, u"power"_s },
        { u"other"_s, u"Autre module"_s, u"Tout autre module"_s, u"widgets"_s },
    };
    return devices;
}

// An unknown key gives an empty string. chooseDevice() uses that to reject an answer, and
// drawHead() to leave the device out of the title.
QString panelDeviceLabel(const QString &key)
{
    for (const PanelDevice &device : panelDevices()) {
        if (device.key == key)
            return device.label;
    }
    return {};
}

// Each tile closes the panel with its device key as the answer. The result is nothing when the
// panel closes without an answer or when the answer is not a key of the list, so a caller that
// gets a value can rely on it being a known device.
QCoro::Task<std::optional<QString>> chooseDevice(QWidget *context)
{
    auto *list = new QWidget;
    list->setObjectName(u"deviceList"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PanelDevice &device : panelDevices()) {
        auto *tile
            = new ItemTile({ .title = device.label,
                               .subtitle = device.description,
                               .domain = domainOf(u"circuit"),
                               .icon = device.icon,
                               .onTap = [list, key = device.key] { closePanel(list, key); } },
                list);
        tile->setObjectName(u"device-"_s + device.key);
        column->addWidget(tile);
    }
    PanelContent content { u"Quel module ajouter ?"_s, { list }, {}, u"deviceChoice"_s };
    auto showing = showPanel(context, std::move(content));
    const std::optional<QVariant> answer = co_await showing;
    if (!answer)
        co_return std::nullopt;
    const QString key = answer->toString();
    if (panelDeviceLabel(key).isEmpty())
        co_return std::nullopt;
    co_return key;
}

// --- ModuleSheetBody ----------------------------------------------------------------------

ModuleSheetBody::ModuleSheetBody(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
{
    setObjectName(u"moduleSheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::medium);
    // A layout of its own for the head, which is deleted and made again on each refresh, so that
    // it always returns above the inputs.
    _headSlot = new QVBoxLayout;
    _headSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_headSlot);

    // When the module is no longer in the draft there is no form to build inputs from, and the
    // sheet stays without any.
    const std::optional<ModulePlace> place = placeOf(*_fields.draft, _fields.moduleId);
    if (!place)
        return;
    // The inputs work on the module's own form inside the draft, not on a copy.
    FormDraft &form = place->module->form();
    // Each input reports through this one function, so no change can skip the redraw of the head
    // or the call to the owner.
    const DraftUpdate update = [this](const DraftChange &change) { this->update(change); };
    for (const QString &key : mainKeys) {
        // The order comes from the key list, not from the form, and a key the form does not have
        // is passed over.
        if (const Field *field = form.field(key)) {
            DraftControl *control = draft_inputs::input(form, *field, update, {}, this);
            _main.append(control);
            column->addWidget(control);
        }
    }

    _details = new QWidget(this);
    _details->setObjectName(u"moreDetails"_s);
    auto *details = new QVBoxLayout(_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(gap::small);
    auto *toggle = new QToolButton(_details);
    toggle->setObjectName(u"moreDetailsToggle"_s);
    toggle->setCheckable(true);
    // The folded state lives in the draft's module, so it is still there when the sheet is opened
    // again for the same module.
    toggle->setChecked(place->module->expanded);
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    // The visible words are in child labels and the button has no text of its own, so a screen
    // reader needs the name set here.
    toggle->setAccessibleName(u"Plus de détails"_s);
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(u"Plus de détails"_s, TextStyle::labelLarge, toggle);
    title->setProperty("textStyle", u"primary"_s);
    texts->addWidget(title);
    texts->addWidget(
        plainLabel(u"Nom, largeur, type de différentiel, notes…"_s, TextStyle::bodySmall, toggle));
    toggleRow->addLayout(texts, 1);
    // The chevron points down while folded, up while open.
    _folded = new Glyph(u"expand_more"_s, &Palette::primary, 24, toggle);
    _opened = new Glyph(u"expand_less"_s, &Palette::primary, 24, toggle);
    toggleRow->addWidget(_folded);
    toggleRow->addWidget(_opened);
    // A QToolButton computes its size from its own text and icon and ignores a layout placed
    // inside it. Without this height the two lines of text would be cut off.
    toggle->setMinimumHeight(toggleRow->sizeHint().height());
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    details->addWidget(toggle);
    _detailsToggle = toggle;
    _detailsBody = new QWidget(_details);
    auto *more = new QVBoxLayout(_detailsBody);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(gap::medium);
    // Takes the remaining fields in the order of the form. A field added to the form later appears
    // here without a change to this code, unless its key is in one of the two lists.
    for (const Field &field : form.fields()) {
        if (mainKeys.contains(field.key) || placedKeys.contains(field.key))
            continue;
        DraftControl *control = draft_inputs::input(form, field, update, {}, _detailsBody);
        _more.append(control);
        more->addWidget(control);
    }
    details->addWidget(_detailsBody);
    column->addWidget(_details);
    connect(toggle, &QToolButton::toggled, this, [this](bool open) {
        // The place is asked for again because the module may have moved, or gone, since the sheet
        // was built.
        if (const std::optional<ModulePlace> now = placeOf(*_fields.draft, _fields.moduleId))
            now->module->expanded = open;
        refresh();
    });
    refresh();
}

// The order matters: the change reaches the draft first, then the sheet is drawn from it, then the
// owner redraws its own view. An empty change is allowed and only redraws, which is how moveTo()
// uses it after moving the module itself.
void ModuleSheetBody::update(const std::function<void()> &change)
{
    if (change)
        change();
    refresh();
    if (_fields.changed)
        _fields.changed();
}

// Brings the sheet in line with the draft: the head is rebuilt, while the inputs are kept and only
// synced and shown or hidden, so typing is not interrupted by the loss of an input.
void ModuleSheetBody::refresh()
{
    const std::optional<ModulePlace> place = placeOf(*_fields.draft, _fields.moduleId);
    drawHead();
    if (!place) {
        // The module left the draft: nothing of it is shown any more.
        for (DraftControl *control : std::as_const(_main))
            control->hide();
        // Hiding the section also hides the inputs inside it, so they need no loop of their own.
        if (_details)
            _details->hide();
        return;
    }
    const FormDraft &form = place->module->form();
    for (DraftControl *control : std::as_const(_main)) {
        control->sync();
        // Which fields show can depend on other values of the form, so it is asked again after
        // each change.
        control->setVisible(form.shows(control->field()));
    }
    // The section with its toggle disappears when none of its fields apply; one visible field is
    // enough to keep it, even while folded.
    bool anyMore = false;
    for (DraftControl *control : std::as_const(_more)) {
        control->sync();
        const bool shows = form.shows(control->field());
        control->setVisible(shows);
        anyMore = anyMore || shows;
    }
    if (_details) {
        _details->setVisible(anyMore);
        _detailsBody->setVisible(place->module->expanded);
        _folded->setVisible(!place->module->expanded);
        _opened->setVisible(place->module->expanded);
    }
}

// Both arguments count from 0. A row outside the panel or a module that has gone is ignored, but
// the position is passed on unchecked: the callers keep it in range by disabling the arrows at the
// ends of the row. The queued redraw is dropped if the sheet is destroyed before it runs.
void ModuleSheetBody::moveTo(qsizetype rowIndex, qsizetype at)
{
    const std::optional<ModulePlace> place = placeOf(*_fields.draft, _fields.moduleId);
    if (!place || rowIndex < 0 || rowIndex >= qsizetype(_fields.draft->rows().size()))
        return;
    PanelRowDraft &row = *_fields.draft->rows().at(std::size_t(rowIndex));
    _fields.draft->move(*place->module, row, at);
    // The head is drawn again from a queued call: the button pressed belongs to it.
    QMetaObject::invokeMethod(
        this, [this] { update({}); }, Qt::QueuedConnection);
}

void ModuleSheetBody::drawHead()
{
    // Never called from a button of the head itself (moves come through a queued call).
    delete _head;
    // Cleared before the early return below, or the next call would delete the same widget twice.
    _head = nullptr;
    const std::optional<ModulePlace> place = placeOf(*_fields.draft, _fields.moduleId);
    if (!place)
        return;
    PanelDraft &draft = *_fields.draft;
    _head = new QWidget(this);
    _head->setObjectName(u"moduleHead"_s);
    auto *line = new QHBoxLayout(_head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(gap::medium);

    const EntityPtr preview = Entity::share(draft.preview(*place->module));
    // The colours come from the owner of the sheet, so the tile matches the board; without that
    // callback an empty set is used.
    const ProtectorColors colors = _fields.groups ? _fields.groups() : ProtectorColors {};
    auto *tile = new panel_drawing::ModuleTile(
        { .module = preview,
            .color = moduleColor(currentPalette(), *preview, colors),
            .zoom = 0.7 },
        _head);
    tile->setObjectName(u"sheetTile"_s);
    line->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(gap::tiny);
    const auto numbers = draft.numbers();
    const QString number
        = numbers.contains(_fields.moduleId) ? numbers.at(_fields.moduleId) : u""_s;
    // Joining only the parts that exist avoids a stray separator. Number Q2 on a breaker gives "Q2
    // · Disjoncteur"; without a number only the device name remains.
    QStringList title;
    if (!number.isEmpty())
        title.append(number);
    const QString device = panelDeviceLabel(preview->text("device"));
    if (!device.isEmpty())
        title.append(device);
    QLabel *titleLabel = plainLabel(title.join(u" · "_s), TextStyle::titleMedium, _head);
    titleLabel->setObjectName(u"moduleTitle"_s);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    const qsizetype count = qsizetype(place->row->modules.items().size());
    // Both indexes are raised by one for reading. Row index 0, index 1 in a row of four reads
    // "Rangée 1, position 2 sur 4"; there both arrows are enabled, as 1 is above 0 and below 3.
    QLabel *where = mutedLine(u"Rangée %1, position %2 sur %3"_s.arg(place->rowIndex + 1)
                                  .arg(place->index + 1)
                                  .arg(count),
        _head);
    where->setObjectName(u"modulePlace"_s);
    texts->addWidget(where);
    const auto protectors = draft.protectors();
    const auto protector = protectors.find(_fields.moduleId);
    // A module may be missing from the map or be listed without a protector; the line is left out
    // in both cases. A protector that has no number is named in general words.
    if (protector != protectors.end() && protector->second) {
        const auto numbered = numbers.find(*protector->second);
        const QString name = numbered != numbers.end() && !numbered->second.isEmpty()
            ? numbered->second
            : u"le différentiel"_s;
        QLabel *by = mutedLine(u"Protégé par %1 à sa gauche"_s.arg(name), _head);
        by->setObjectName(u"moduleProtector"_s);
        texts->addWidget(by);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(gap::small);
    QAbstractButton *left
        = makeIconButton(u"arrow_back"_s, u"Vers la gauche"_s, u"moveLeft"_s, _head);
    left->setProperty("outlined", true);
    left->setEnabled(place->index > 0);
    QAbstractButton *right
        = makeIconButton(u"arrow_forward"_s, u"Vers la droite"_s, u"moveRight"_s, _head);
    right->setProperty("outlined", true);
    right->setEnabled(place->index < count - 1);
    // Copied for the callbacks because the place itself ends with this function. They describe the
    // head as drawn now, which is why a move must be followed by a new head.
    const qsizetype rowIndex = place->rowIndex;
    const qsizetype index = place->index;
    connect(left, &QAbstractButton::clicked, this,
        [this, rowIndex, index] { moveTo(rowIndex, index - 1); });
    connect(right, &QAbstractButton::clicked, this,
        [this, rowIndex, index] { moveTo(rowIndex, index + 1); });
    buttons->addWidget(left);
    buttons->addWidget(right);
    // With a single row there is nowhere else to go, so the menu is not made.
    if (draft.rows().size() >= 2) {
        auto *rows = new MenuButton(u"swap_vert"_s, u"Changer de rangée"_s, _head);
        rows->setObjectName(u"changeRow"_s);
        rows->setIcon(icon(u"swap_vert", currentPalette().color(currentPalette().primary)));
        for (qsizetype other = 0; other < qsizetype(draft.rows().size()); ++other) {
            if (other == rowIndex)
                continue;
            rows->addItem(u"Rangée %1"_s.arg(other + 1), [this, other] {
                // The length of the target row is read when the entry is chosen, not when the menu
                // is built. A row of three modules gives position 3, just after its last one.
                const qsizetype end = qsizetype(
                    _fields.draft->rows().at(std::size_t(other))->modules.items().size());
                moveTo(other, end);
            });
        }
        buttons->addWidget(rows);
    }
    buttons->addStretch(1);
    texts->addLayout(buttons);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    _headSlot->addWidget(_head);
}

} // namespace toravel::setup
