/*
 * Builds the water step of the wizard as widgets laid over a `PlumbingDraft`: cards for the valve,
 * meter and heater, a block for each manifold, then cards for the further points. Taps lead to
 * callbacks that change the draft and then ask for a redraw. Outlets and inlets are edited in
 * dialogs run as coroutines, so the wizard may have closed or moved on by the time an answer
 * comes. For that reason the coroutines carry a `StepHost` and test `shown()` both before a dialog
 * opens and after it closes.
 */
#include "ui/house/setup/plumbing_step.h"

#include "core/data_values.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/setup/setup_controls.h"
#include "ui/house/setup/setup_page.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/manifold_drawing.h"
#include "ui/house/water/manifold_geometry.h"
#include "ui/house/water/manifold_inlet.h"
#include "ui/house/water/plumbing_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace toravel::setup {

namespace {

constexpr int questionWidth = 300;
constexpr int manifoldPlaceWidth = 320;
constexpr int typeWidth = 210;
constexpr int pointFieldWidth = 220;

// One question of a key point: the field and the text asked in place of its label.
struct Question {
    QString key;
    QString label;
};

// What the step's actions need once a dialog has closed. The draft belongs to the wizard and
// is released when it closes, so nothing is touched unless the wizard still shows this step.
struct StepHost {
    QPointer<SetupPage> wizard;
    std::function<void()> redraw;

    // The pointer turns null when the page is destroyed, so it is tested first; the other two
    // calls need a living wizard.
    bool shown() const { return wizard && !wizard->isClosed() && wizard->stepKey() == u"plumbing"; }
};

// The pointer is lent by the draft and may not outlast the wait for a dialog, so callers keep the
// id and search again. Null means that the line is gone.
Line *lineWithId(ManifoldDraft &draft, const QString &id)
{
    for (const auto &line : draft.lines().lines()) {
        if (line->id() == id)
            return line.get();
    }
    return nullptr;
}

// The line's texts and valve state take the outlet's.
void apply(Line &line, const Json &outlet)
{
    // A column the line has no editor for is passed over. The valve state is no text, so it goes
    // to the line's choices, where `outlets` and `build` read it.
    for (const char *column : { "label", "rooms", "notes" }) {
        if (TextEditor *editor = line.text(QString::fromLatin1(column)))
            editor->setText(dataText(outlet, column));
    }
    line.choices()["closed"] = dataFlag(outlet, "closed");
}

// The inlet as the manifold's form says now.
ManifoldInlet inletOfDraft(const ManifoldDraft &draft)
{
    // Works on a copy, so setting the water here leaves the form's own values alone.
    Json values = draft.item().form().values();
    values["water"] = draft.water().toStdString();
    return inletOf(values);
}

// The outlet at `lineId` (none: a new one, named `room` when given) through the outlet dialog,
// then the answer applied to the lines.
QCoro::Task<> edit(StepHost host, ManifoldDraft *draft, std::optional<QString> lineId, QString room,
    QStringList destinations)
{
    if (!host.shown())
        co_return;
    Json outlet = Json::object();
    std::optional<int> index;
    if (lineId) {
        Line *line = lineWithId(*draft, *lineId);
        if (!line)
            co_return;
        // The position among the lines is also the position in `outlets()`, which has one entry
        // for each line, blank ones included.
        index = int(draft->lines().indexOf(*line));
        outlet = draft->outlets().at(*index);
        // `outlets()` carries no notes, so the dialog gets them from the line.
        outlet["notes"] = (*line)[u"notes"_s].toStdString();
    } else if (!room.isEmpty()) {
        outlet["label"] = room.toStdString();
    }
    auto asking = manifold::outletDialog(
        host.wizard, int(draft->lines().lines().size()), outlet, destinations, index);
    // The draft can be changed or released during this wait. The host is tested before the draft
    // is used, and the line is looked up anew by its id, because the earlier pointer may no longer
    // be valid.
    const std::optional<manifold_edit::OutletAnswer> answer = co_await asking;
    if (!answer || !host.shown())
        co_return;
    Lines &lines = draft->lines();
    Line *line = lineId ? lineWithId(*draft, *lineId) : nullptr;
    // Saving a line that has vanished meanwhile applies nothing; only a call without `lineId` adds
    // a line.
    if (answer->action == u"save") {
        if (!lineId)
            line = &lines.add(); // a fresh whole id; the one the dialog proposes is not kept
        if (line)
            apply(*line, answer->outlet);
    } else if (line && answer->action == u"delete") {
        lines.remove(*line);
    } else if (line && (answer->action == u"left" || answer->action == u"right")) {
        // Positions count from the left: a line at 2 is sent to 1 for "left" and to 3 for "right".
        const qsizetype at = lines.indexOf(*line);
        lines.move(*line, answer->action == u"left" ? at - 1 : at + 1);
    }
    host.redraw();
}

// Where the water comes from and where the collector leads, through the inlet dialog.
QCoro::Task<> editInlet(StepHost host, ManifoldDraft *draft)
{
    if (!host.shown())
        co_return;
    auto asking = manifold::chooseInlet(
        host.wizard, inletOfDraft(*draft), draft->outlets(), draft->water());
    const std::optional<ManifoldInlet> answer = co_await asking;
    if (!answer || !host.shown())
        co_return;
    // This is a reference to the form's live values, written key by key, so keys absent from the
    // inlet data stay as they are.
    Json &values = draft->item().form().values();
    const Json inlet = inletData(*answer);
    for (const auto &[key, value] : inlet.items())
        values[key] = value;
    host.redraw();
}

// With a summary, the title takes the medium title style and the badge is centred on the height;
// without one, the title has the label style and stands alone in the text column.
QWidget *cardHeader(QWidget *badge, const QString &title, QLabel *summary = nullptr)
{
    auto *box = new QWidget;
    QHBoxLayout *row = makeRow(box, 12);
    row->addWidget(badge, 0, summary ? Qt::AlignVCenter : Qt::AlignLeft);
    auto *texts = new QWidget;
    QVBoxLayout *column = makeColumn(texts, 2);
    QLabel *name = plainLabel(title, summary ? TextStyle::titleMedium : TextStyle::labelLarge);
    name->setObjectName(u"cardTitle"_s);
    name->setWordWrap(true);
    column->addWidget(name);
    if (summary)
        column->addWidget(summary);
    row->addWidget(texts, 1);
    return box;
}

// One of the three points that matter in a leak: its questions, then its other fields.
QWidget *keyPoint(SetupPage &wizard, ItemDraft &point, const QString &title, const QString &glyph,
    const QList<Question> &questions, const QStringList &hidden)
{
    const Palette &palette = currentPalette();
    auto *badge = new QLabel;
    badge->setPixmap(icon(glyph, domainOf(u"plumbing").colorIn(palette)).pixmap(22, 22));
    QList<QWidget *> cells;
    QStringList shown;
    // Each question's key also goes into `shown`, by which the card can tell the fields asked here
    // from the others it offers.
    for (const Question &question : questions) {
        cells.append(cell(wizard, point, question.key, questionWidth, question.label));
        shown.append(question.key);
    }
    QWidget *card = itemCard(
        wizard, point, cells, shown, { .header = cardHeader(badge, title), .hidden = hidden });
    card->setObjectName(u"keyPoint"_s);
    card->setProperty("point", title);
    return card;
}

// The chips outlive this call, so each click handler holds its own copy of `pick` and of the
// destination.
QWidget *destinationChips(const QStringList &destinations, std::function<void(QString)> pick)
{
    auto *chips = new QWidget;
    chips->setObjectName(u"outletDestinations"_s);
    auto *layout = new FlowLayout(chips, 8, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor ink = QColor::fromRgba(currentPalette().primary);
    for (const QString &destination : destinations) {
        auto *chip = new Chip(destination);
        chip->setObjectName(u"destination"_s);
        chip->setIcon(icon(u"add"_s, ink));
        QObject::connect(
            chip, &QPushButton::clicked, chip, [pick, destination] { pick(destination); });
        layout->addWidget(chip);
    }
    return chips;
}

// One manifold: header, place, the drawing whose taps edit the outlets and the inlet, the
// destinations proposed, then its other fields.
QWidget *manifoldBlock(SetupPage &wizard, const StepHost &host, ManifoldDraft &draft,
    const RecordSource &source, const QString &homeId)
{
    const Palette &palette = currentPalette();
    const QColor water = manifold_geometry::waterColor(palette, draft.water());
    const QStringList destinations = outletDestinations(source, homeId, draft.water() == u"cold");
    ManifoldDraft *manifold = &draft;
    // Shared way into `edit`: a tapped outlet passes its line id, the + passes neither id nor
    // room, and a destination chip passes only the room. The draft is held by pointer, which is
    // why `edit` begins with the host's test.
    const auto editing
        = [host, manifold, destinations](std::optional<QString> lineId, QString room) {
              components::launch(host.wizard, [=]() -> QCoro::Task<> {
                  auto running = edit(host, manifold, lineId, room, destinations);
                  co_await running;
              });
          };

    QLabel *summary = plainLabel(manifoldSummary(draft), TextStyle::bodySmall);
    summary->setObjectName(u"manifoldSummary"_s);
    summary->setWordWrap(true);
    QWidget *header = cardHeader(new IconBadge({ .icon = u"water_drop"_s,
                                     .color = water,
                                     .background = palette.tintOf(water),
                                     .size = 40 }),
        manifoldTitle(draft.water()), summary);

    auto *below = new QWidget;
    QVBoxLayout *column = makeColumn(below, 10);
    auto *panel = new PlumbingFrame(
        { .fill = [](const Palette &p) { return p.color(p.background); }, .radius = 14 });
    panel->setObjectName(u"manifoldPanel"_s);
    QVBoxLayout *inside = makeColumn(panel, 0);
    inside->setContentsMargins(8, 8, 8, 8);
    // The drawing receives a snapshot of the inlet and outlets, so a later change of the draft
    // needs a redraw to show.
    ManifoldDrawingData data;
    data.water = draft.water();
    data.inlet = inletOfDraft(draft);
    data.outlets = draft.outlets();
    // The drawing reports a position, turned at once into the line's id, because positions may
    // shift while the dialog is open. A negative index is ruled out before the cast to an unsigned
    // type.
    data.onOutlet = [manifold, editing](qsizetype index) {
        const auto &lines = manifold->lines().lines();
        if (index >= 0 && std::size_t(index) < lines.size())
            editing(lines[std::size_t(index)]->id(), {});
    };
    data.onAdd = [editing] { editing(std::nullopt, {}); };
    data.onInlet = [host, manifold] {
        components::launch(host.wizard, [=]() -> QCoro::Task<> {
            auto running = editInlet(host, manifold);
            co_await running;
        });
    };
    auto *drawing = new ManifoldDrawing(std::move(data));
    drawing->setObjectName(u"manifoldDrawing"_s);
    inside->addWidget(drawing);
    column->addWidget(panel);
    QLabel *hint = plainLabel(u"Touchez un départ pour le décrire, + pour en ajouter un, un bout "
                              u"du collecteur pour dire d’où vient l’eau."_s,
        TextStyle::bodySmall);
    hint->setObjectName(u"manifoldHint"_s);
    hint->setWordWrap(true);
    column->addWidget(hint);
    if (!destinations.isEmpty())
        column->addWidget(destinationChips(
            destinations, [editing](const QString &room) { editing(std::nullopt, room); }));

    ItemDraft &item = draft.item();
    QWidget *place
        = cell(wizard, item, u"location"_s, manifoldPlaceWidth, u"Où se trouve-t-elle ?"_s);
    // `point` and `water` are hidden because they decide which block the record belongs to: the
    // draft finds a stored manifold by these two values.
    QWidget *card = itemCard(wizard, item, { place }, { u"location"_s },
        { .below = below, .header = header, .hidden = { u"point"_s, u"water"_s } });
    card->setObjectName(u"manifoldBlock"_s);
    card->setProperty("water", draft.water());
    return card;
}

// One further point: its type, name, place and what it cuts, then its other fields.
QWidget *pointType(SetupPage &wizard, const StepHost &host, ItemDrafts &others, ItemDraft &point)
{
    auto *type = new CaptionedDropDown(u"Type"_s, true);
    type->setObjectName(u"pointType"_s);
    CaptionedDropDown::Items items;
    for (const Labelled &row : otherPointTypes().rows())
        items.append({ row.key, row.label });
    type->setItems(items, point.line(u"point"_s));
    type->setProperty("cellWidth", typeWidth);
    type->setFixedWidth(typeWidth);
    ItemDraft *line = &point;
    // The handler keeps a pointer into the draft, so it tests the host first. If the form has no
    // `point` field, nothing is chosen and the redraw still runs.
    QObject::connect(type, &CaptionedDropDown::chosen, type, [host, line](const QString &key) {
        if (!host.shown())
            return;
        if (const Field *field = line->form().field(u"point"_s))
            line->form().choose(*field, Json(key.toStdString()));
        host.redraw();
    });
    const QList<QWidget *> cells { type, cell(wizard, point, u"title"_s, pointFieldWidth, u"Nom"_s),
        cell(wizard, point, u"location"_s, pointFieldWidth, u"Où ?"_s),
        cell(wizard, point, u"serves"_s, pointFieldWidth) };
    ItemDrafts *list = &others;
    // After `remove` the point may no longer exist, so nothing reads `line` from there on.
    // `PlumbingDraft::build` ends with the ids this list reports as removed.
    QWidget *card
        = itemCard(wizard, point, cells, { u"point"_s, u"title"_s, u"location"_s, u"serves"_s },
            { .hidden = { u"water"_s }, .onRemove = [host, list, line] {
                 if (!host.shown())
                     return;
                 list->remove(*line);
                 host.redraw();
             } });
    card->setObjectName(u"otherPoint"_s);
    return card;
}

} // namespace

// Only "hot" gives the hot label; any other value, an empty one included, is titled as cold.
QString manifoldTitle(const QString &water)
{
    return u"Nourrice "_s + waterLabels().label(water == u"hot" ? u"hot"_s : u"cold"_s).toLower();
}

QString manifoldSummary(const ManifoldDraft &draft)
{
    // Counts lines without a label too, which `ManifoldDraft::build` leaves out, so the number can
    // be higher than what gets saved. Three lines fed from the left read "3 départs · eau arrivant
    // par la gauche".
    const std::size_t count = draft.lines().lines().size();
    const QString outlets = count == 0 ? u"Aucun départ"_s
        : count == 1                   ? u"1 départ"_s
                                       : u"%1 départs"_s.arg(count);
    const QString side = inletOfDraft(draft).fromRight() ? u"par la droite"_s : u"par la gauche"_s;
    return outlets + u" · eau arrivant "_s + side;
}

// The callbacks set up here keep pointers into `draft`, so it has to stay alive while the wizard
// shows this step. `redraw` is moved into the host, and the callbacks take copies of that host.
QWidget *plumbingStepContent(SetupPage &owner, const PageContext &page, PlumbingDraft &draft,
    const QString &homeId, std::function<void()> redraw, QWidget *parent)
{
    SetupPage *wizard = &owner;
    const StepHost host { wizard, std::move(redraw) };
    const RecordSource &source = page.controller();

    auto *box = new QWidget(parent);
    box->setObjectName(u"plumbingStep"_s);
    QVBoxLayout *column = makeColumn(box, 14);
    column->addWidget(intro(u"En cas de fuite, savoir où couper l’eau fait gagner de précieuses "
                            u"minutes. Notez ce que vous savez, le reste peut attendre : « Plus "
                            u"de détails » donne tous les champs de chaque point."_s));
    column->addWidget(keyPoint(*wizard, draft.valve(), u"Vanne d’arrêt générale"_s, u"water_drop"_s,
        { { u"location"_s, u"Où se trouve-t-elle ?"_s }, { u"serves"_s, u"Ce qu’elle coupe"_s } },
        { u"point"_s, u"water"_s }));
    // The meter hides `energy` instead of `point` and `water`: the draft sets it to "water" for a
    // new meter.
    column->addWidget(keyPoint(*wizard, draft.meter(), u"Compteur d’eau"_s, u"speed"_s,
        { { u"location"_s, u"Où se trouve-t-il ?"_s } }, { u"energy"_s }));
    column->addWidget(keyPoint(*wizard, draft.heater(), u"Chauffe-eau"_s, u"hot_tub"_s,
        { { u"location"_s, u"Où se trouve-t-il ?"_s }, { u"reference"_s, u"Marque, capacité"_s } },
        { u"point"_s, u"water"_s }));

    column->addWidget(heading(u"Nourrices"_s,
        u"La nourrice répartit l’eau vers chaque pièce, avec une vanne par départ. Notez les "
        u"départs de gauche à droite."_s));
    column->addWidget(manifoldBlock(*wizard, host, draft.cold(), source, homeId));
    column->addWidget(manifoldBlock(*wizard, host, draft.hot(), source, homeId));

    column->addWidget(heading(
        u"Autres points"_s, u"Robinets d’arrêt, robinet extérieur, purges, adoucisseur…"_s));
    ItemDrafts &others = draft.others();
    for (const auto &point : others.items())
        column->addWidget(pointType(*wizard, host, others, *point));
    // The idea hands back a label while the draft stores a key, so the table is searched for the
    // matching row. The first match wins, and a label found nowhere adds nothing. The captured
    // `others` refers to the draft's own list, not to a local that ends with this call.
    column->addWidget(
        ideas(u"Ajouter"_s, otherPointTypes().labels(), [host, &others](QString label) {
            if (!host.shown())
                return;
            for (const Labelled &row : otherPointTypes().rows()) {
                if (row.label == label) {
                    others.add(Json { { "point", row.key.toStdString() } });
                    break;
                }
            }
            host.redraw();
        }));
    return box;
}

} // namespace toravel::setup
