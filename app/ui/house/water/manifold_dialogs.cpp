/*
 * Runs the dialogs that create a manifold and edit its outlets and inlet, as coroutines that are
 * suspended while their window is open. createManifold(), editOutlet() and editManifoldInlet()
 * read the records and save; outletDialog() and chooseInlet() just ask, and return an answer or
 * none. The page or the record may go during the wait, so a dialog is held by a QPointer, checked
 * on return, read, and then let go with deleteLater(). Edits are applied to the manifold read
 * again through current(), and the writes go through attempting() on the part that asked.
 */
#include "ui/house/water/manifold_dialogs.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/plumbing.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/messenger.h"
#include "ui/components/tiles.h"
#include "ui/house/water/manifold_drawing.h"
#include "ui/house/water/plumbing_frame.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel::manifold {

namespace {

// The order carries meaning: sideSelector() and the dialogs take segment 0 for the left and 1 for
// the right.
const QStringList sides { u"Par la gauche"_s, u"Par la droite"_s };
const QStringList sourceChips { u"Compteur"_s, u"Vanne générale"_s, u"Adoucisseur"_s,
    u"Chauffe-eau"_s, u"Autre nourrice"_s };
const QStringList endChips { u"Bouchon"_s, u"Chauffe-eau"_s, u"Autre nourrice"_s, u"Extérieur"_s };

QLabel *caption(const QString &text, QWidget *buddy)
{
    QLabel *label = plainLabel(text, TextStyle::labelLarge);
    // The buddy ties the caption to its field, which lets assistive tools name the field by it.
    label->setBuddy(buddy);
    return label;
}

SegmentedSelector *sideSelector(bool right)
{
    auto *selector = new SegmentedSelector(sides, right ? 1 : 0, u"Arrivée de l’eau"_s);
    selector->setObjectName(u"inletSide"_s);
    // The arrows show the way the water flows, not the side it comes from: water arriving from the
    // left runs to the right, so segment 0 points forward.
    selector->segment(0)->setIcon(icon(u"arrow_forward"));
    selector->segment(1)->setIcon(icon(u"arrow_back"));
    return selector;
}

// A row of chips that puts its text into `field`, each checked while the field says it.
// `emptyChip` is the chip that stands for an empty field.
QWidget *chipRow(
    const QStringList &texts, QLineEdit *field, const QString &emptyChip, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *flow = new FlowLayout(row, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // Shared, because `follow` is copied into each chip's connection while the list is still being
    // filled. With a plain copy, the first chip's handler would know no chip but itself.
    auto chips = std::make_shared<QList<Chip *>>();
    const auto follow = [chips, field, emptyChip] {
        const QString typed = fold(field->text().trimmed());
        for (Chip *chip : std::as_const(*chips)) {
            // The chip that stands for an empty field is compared with emptiness and not with its
            // own words: for the inlet's far end, "Bouchon" is checked while nothing is typed. The
            // others are compared through fold() on both sides, after trimming.
            const bool on
                = chip->text() == emptyChip ? typed.isEmpty() : fold(chip->text()) == typed;
            chip->setChecked(on);
        }
    };
    for (const QString &text : texts) {
        auto *chip = new Chip(text, true, row);
        chip->setObjectName(name + u"Chip"_s);
        flow->addWidget(chip);
        chips->append(chip);
        // A tap on a chip already chosen leaves it chosen.
        QObject::connect(chip, &QAbstractButton::clicked, field, [field, text, emptyChip, follow] {
            field->setText(text == emptyChip ? QString() : text);
            // setText() emits nothing when the text is the same, yet the click has already flipped
            // the chip. This call sets the checks right in that case too.
            follow();
        });
    }
    QObject::connect(field, &QLineEdit::textChanged, row, follow);
    follow();
    return row;
}

QPlainTextEdit *textArea(const QString &name, const QString &hint, int minLines, int maxLines)
{
    auto *area = new QPlainTextEdit;
    area->setObjectName(name);
    area->setPlaceholderText(hint);
    // Tab moves to the next field instead of being typed into the text.
    area->setTabChangesFocus(true);
    const int line = area->fontMetrics().lineSpacing();
    // The height follows the font: with a line spacing of 20, 4 to 10 lines give a minimum of 96
    // and a maximum of 216.
    area->setMinimumHeight(line * minLines + 16);
    area->setMaximumHeight(line * maxLines + 16);
    return area;
}

QString noDestinationText()
{
    // Kept in one place because outletDialog() says it twice: as a refusal inside the window, and
    // as a toast once the window has closed.
    return u"Indiquez où va ce départ."_s;
}

// The manifold as stored now; none when it was removed meanwhile.
EntityPtr current(const OrvoController &controller, const QString &id)
{
    // The result is never null: a missing or deleted manifold throws a UserError instead, so
    // callers use the pointer without a test.
    const EntityPtr found = controller.find(id);
    if (!found || found->deleted())
        throw UserError(u"Cette nourrice n’existe plus."_s);
    return found;
}

} // namespace

QCoro::Task<> createManifold(PagePart from, QString homeId)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    QStringList waters;
    // The waters of the home's existing manifolds decide which choice is selected at first; the
    // user can still change it.
    for (const EntityPtr &manifold : manifoldsOf(page.controller(), homeId))
        waters.append(manifold->text("water"));
    const QString proposed = manifold_edit::defaultWater(waters);

    // The dialog is a child of the widget that asked and is destroyed along with it. The QPointer
    // then turns null, which is what the test after the wait looks for.
    const QPointer<QDialog> dialog = new QDialog(from.widget());
    dialog->setObjectName(u"newManifold"_s);
    dialog->setFixedWidth(440);
    QVBoxLayout *column = dialogColumn(*dialog, u"Nouvelle nourrice"_s, u"newManifoldTitle"_s);
    auto *water = new ChoiceChips(
        { u"Eau froide"_s, u"Eau chaude"_s }, proposed == u"hot" ? 1 : 0, u"Eau"_s);
    water->setObjectName(u"manifoldWater"_s);
    column->addWidget(water);
    auto *place = new QLineEdit;
    place->setObjectName(u"manifoldPlace"_s);
    place->setPlaceholderText(u"Cave, cellier…"_s);
    column->addWidget(caption(u"Où se trouve-t-elle ?"_s, place));
    column->addWidget(place);
    column->addWidget(plainLabel(u"L’eau arrive, face à la nourrice :"_s));
    SegmentedSelector *side = sideSelector(false);
    column->addWidget(side);
    QPlainTextEdit *lines
        = textArea(u"manifoldOutlets"_s, u"Un par ligne :\nCuisine\nSalle de bain\nWC"_s, 4, 10);
    column->addWidget(caption(u"Départs, de gauche à droite"_s, lines));
    column->addWidget(lines);
    QPushButton *create = addDialogActions(
        *dialog, *column, u"Créer"_s, u"newManifoldCancel"_s, u"newManifoldCreate"_s)
                              .action;
    QObject::connect(create, &QPushButton::clicked, dialog, &QDialog::accept);

    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    // A dialog destroyed during the wait took its fields with it: reading `water` or `place` past
    // this point would touch freed memory.
    if (!dialog)
        co_return;
    // The number is the position in the list of choices above, where 1 is "Eau chaude". No choice
    // counts as cold.
    const QString chosen = water->current().value_or(0) == 1 ? u"hot"_s : u"cold"_s;
    const QString location = place->text();
    const bool right = side->current() == 1;
    const QString outlets = lines->toPlainText();
    dialog->deleteLater();
    // The fields were read before this test, so the dialog is released in one place whether the
    // user accepted or cancelled. The controller is tested again because it may have gone while
    // the dialog was open.
    if (result != QDialog::Accepted || !page.hasController())
        co_return;
    const OrvoController &controller = page.controller();
    // The record is complete before the attempt starts, and the save below carries its own copy,
    // so it needs nothing from the dialog.
    Entity made = Entity::create(u"plumbing"_s, dataText(controller.user(), "id"),
        manifold_edit::newManifoldData(homeId, chosen, location, right, outlets),
        NewEntity { controller.householdId(), u"household"_s });
    auto saving = from.attempting([made](OrvoController &writable) { return writable.save(made); });
    co_await saving;
}

QCoro::Task<std::optional<manifold_edit::OutletAnswer>> outletDialog(QWidget *context, int count,
    Json outlet, QStringList suggestions, std::optional<int> index, QStringList appliances)
{
    // Needed after the wait, for the toast: the widget may be gone by then.
    const QPointer<QWidget> caller(context);
    const QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(u"outletDialog"_s);
    dialog->setFixedWidth(480);
    // Positions count from 0 in the code and from 1 for the user: index 2 is titled "Départ 3". No
    // index means an outlet not made yet, which also leaves out the position and delete buttons
    // below.
    QVBoxLayout *column = dialogColumn(*dialog,
        index ? u"Départ "_s + QString::number(*index + 1) : u"Nouveau départ"_s, u"outletTitle"_s);

    auto *label = new QLineEdit(dataText(outlet, "label"));
    label->setObjectName(u"outletLabel"_s);
    label->setPlaceholderText(u"Cuisine, salle de bain…"_s);
    column->addWidget(caption(u"Vers où ? *"_s, label));
    column->addWidget(label);
    column->addWidget(chipRow(suggestions, label, {}, u"destinations"_s));

    auto *rooms = new QLineEdit(dataText(outlet, "rooms"));
    rooms->setObjectName(u"outletRooms"_s);
    rooms->setPlaceholderText(u"Évier, lave-vaisselle…"_s);
    column->addWidget(caption(u"Ce qu’il alimente"_s, rooms));
    column->addWidget(rooms);
    // The fixtures of the destination typed, each toggling its name in the field above.
    auto *fixtures = new QWidget;
    fixtures->setObjectName(u"fixtures"_s);
    auto *fixtureFlow = new FlowLayout(fixtures, 6, 6);
    fixtureFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fixtures);
    const auto showFixtures = [fixtures, fixtureFlow, label, rooms] {
        while (QLayoutItem *item = fixtureFlow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Without a destination there are no fixtures to offer, and the row is hidden so that it
        // takes no room in the column.
        const QString destination = label->text().trimmed();
        fixtures->setVisible(!destination.isEmpty());
        if (destination.isEmpty())
            return;
        for (const QString &fixture : fixturesFor(destination)) {
            auto *chip = new Chip(fixture, true, fixtures);
            chip->setObjectName(u"fixtureChip"_s);
            // The text of the field decides the check, so a fixture that was typed by hand or
            // stored earlier also shows as chosen.
            chip->setChecked(manifold_edit::hasFixture(rooms->text(), fixture));
            fixtureFlow->addWidget(chip);
            QObject::connect(chip, &QAbstractButton::clicked, rooms, [rooms, fixture](bool on) {
                rooms->setText(manifold_edit::toggledFixture(rooms->text(), fixture, on));
            });
        }
    };
    QObject::connect(label, &QLineEdit::textChanged, fixtures, showFixtures);
    QObject::connect(rooms, &QLineEdit::textChanged, fixtures, showFixtures);
    showFixtures();

    QPlainTextEdit *notes = textArea(u"outletNotes"_s, {}, 2, 4);
    notes->setPlainText(dataText(outlet, "notes"));
    column->addWidget(caption(u"Notes"_s, notes));
    column->addWidget(notes);
    // The appliances are shown for information and are not part of the answer; the link is set
    // from the appliance's own record, as the text for an empty list explains.
    QLabel *fed = plainLabel(appliances.isEmpty()
            ? u"Pour relier un lave-linge ou un lave-vaisselle à ce départ, choisissez-le dans "
              u"« Arrivée d’eau » sur la fiche de l’équipement."_s
            : u"Branché ici : "_s + appliances.join(u", "),
        TextStyle::bodySmall);
    fed->setObjectName(u"outletAppliances"_s);
    fed->setFont(interfaceFont(13));
    fed->setWordWrap(true);
    column->addWidget(fed);

    auto *valveRow = new QHBoxLayout;
    auto *valveTexts = new QVBoxLayout;
    valveTexts->addWidget(plainLabel(u"Vanne fermée"_s, TextStyle::bodyLarge));
    valveTexts->addWidget(
        plainLabel(u"Par exemple un robinet extérieur purgé pour l’hiver"_s, TextStyle::bodySmall));
    valveRow->addLayout(valveTexts, 1);
    auto *closed = new Switch(u"Vanne fermée"_s);
    closed->setObjectName(u"outletClosed"_s);
    closed->setChecked(dataFlag(outlet, "closed"));
    valveRow->addWidget(closed);
    column->addLayout(valveRow);

    if (index) {
        auto *position = new QHBoxLayout;
        position->addWidget(plainLabel(u"Position"_s, TextStyle::labelLarge), 1);
        QAbstractButton *left
            = makeIconButton(u"arrow_back"_s, u"Vers la gauche"_s, u"outletLeft"_s);
        QAbstractButton *right
            = makeIconButton(u"arrow_forward"_s, u"Vers la droite"_s, u"outletRight"_s);
        // The ends have nowhere to go: among 3 outlets, index 0 cannot move left and index 2
        // cannot move right, since 2 + 1 is not below 3. A single outlet has both buttons
        // disabled.
        left->setEnabled(*index > 0);
        right->setEnabled(*index + 1 < count);
        // done() closes the window with a code of its own, which the switch after the wait turns
        // into an action. The raw pointer holds because the dialog is also the connection's
        // context: the connection ends with it.
        QObject::connect(
            left, &QAbstractButton::clicked, dialog, [d = dialog.data()] { d->done(leftCode); });
        QObject::connect(
            right, &QAbstractButton::clicked, dialog, [d = dialog.data()] { d->done(rightCode); });
        position->addWidget(left);
        position->addWidget(right);
        column->addLayout(position);
    }

    auto *buttons = new QHBoxLayout;
    if (index) {
        QPushButton *remove = makeButton(u"Supprimer"_s, ButtonStyle::danger, u"outletDelete"_s);
        QObject::connect(
            remove, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(deleteCode); });
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    const DialogActions actions
        = addDialogActions(*dialog, *column, u"Enregistrer"_s, u"outletCancel"_s, u"outletSave"_s);
    // Refused before closing, so that nothing typed is lost.
    QObject::connect(
        actions.action, &QPushButton::clicked, dialog, [d = dialog.data(), label, actions] {
            if (label->text().trimmed().isEmpty())
                showRefusal(actions, noDestinationText(), label);
            else
                d->done(saveCode);
        });
    // A new outlet with no destination starts in the field that must be filled; otherwise the
    // focus is left as it is.
    if (!index && label->text().trimmed().isEmpty())
        label->setFocus();
    // The fixture chips change with the text: the window follows.
    QObject::connect(
        label, &QLineEdit::textChanged, dialog, [d = dialog.data()] { fitToContent(*d); });

    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return std::nullopt;
    // Whatever the button, the result is built from the fields while they still exist. The outlet
    // as it was opened goes in as the base.
    const Json edited = manifold_edit::outletResult(
        outlet, label->text(), rooms->text(), notes->toPlainText(), closed->isChecked());
    dialog->deleteLater();
    QString action;
    switch (result) {
    case saveCode:
        action = u"save"_s;
        break;
    case deleteCode:
        action = u"delete"_s;
        break;
    case leftCode:
        action = u"left"_s;
        break;
    case rightCode:
        action = u"right"_s;
        break;
    default:
        // Cancel, Escape and closing the window end here, as does a code with no case above: no
        // answer, so nothing is written.
        co_return std::nullopt;
    }
    // The test in the window looks at the field, this one at the label that would be stored.
    // Moving or deleting an outlet needs no label and passes.
    if (action == u"save" && dataText(edited, "label").isEmpty()) {
        if (caller)
            toast(caller, noDestinationText());
        co_return std::nullopt;
    }
    co_return manifold_edit::OutletAnswer { action, edited };
}

QCoro::Task<> editOutlet(PagePart from, QString manifoldId, std::optional<int> index)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    const EntityPtr opened = current(page.controller(), manifoldId);
    const Entity &manifold = *opened;
    const QList<Json> outlets = outletsOf(manifold);
    // The position comes from a drawing that may be older than the record: with 3 outlets now
    // stored, index 3 ends here without a dialog.
    if (index && (*index < 0 || *index >= outlets.size()))
        co_return;
    const Json outlet = index ? outlets.at(*index) : Json::object();
    // The id is what identifies the outlet from here on. The position is good for this reading
    // alone, since outlets may be moved or removed while the dialog is open. No id means a new
    // outlet.
    const std::optional<QString> editedId
        = index ? std::optional<QString>(dataText(outlet, "id")) : std::nullopt;
    const QString reference = supplyReference(manifold.id(), editedId.value_or(QString()));
    // The last argument is true for anything but "hot", so a manifold with no water recorded is
    // treated as cold.
    const QStringList suggestions = outletDestinations(
        page.controller(), manifold.text("homeId"), manifold.text("water") != u"hot");
    QStringList appliances;
    // A new outlet has no id that an appliance could refer to, so its list stays empty.
    if (editedId) {
        for (const EntityPtr &appliance : fedBy(page.controller(), reference))
            appliances.append(titleText(*appliance));
    }
    auto asking
        = outletDialog(from.widget(), int(outlets.size()), outlet, suggestions, index, appliances);
    const std::optional<manifold_edit::OutletAnswer> answer = co_await asking;
    if (!answer)
        co_return;
    // Applied to the manifold as stored now, outlet by id: what another device changed while
    // the dialog was open stays.
    auto saving = from.attempting([manifoldId, editedId, answer = *answer](
                                      OrvoController &controller) {
        // Read inside the attempt, so a manifold removed meanwhile raises its UserError there,
        // before anything is written. saveAll() takes the writes together, as one answer may touch
        // several records.
        const EntityPtr now = current(controller, manifoldId);
        return controller.saveAll(manifold_edit::outletWrites(controller, *now, editedId, answer));
    });
    co_await saving;
}

QCoro::Task<std::optional<ManifoldInlet>> chooseInlet(
    QWidget *context, ManifoldInlet inlet, QList<Json> outlets, QString water)
{
    const QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(u"inletDialog"_s);
    dialog->setFixedWidth(520);
    QVBoxLayout *column = dialogColumn(*dialog, u"Arrivée et sens de l’eau"_s, u"inletTitle"_s);
    QLabel *ask = plainLabel(u"Regardez la nourrice en face : de quel côté l’eau arrive-t-elle ?"_s,
        TextStyle::bodySmall);
    ask->setWordWrap(true);
    column->addWidget(ask);
    SegmentedSelector *side = sideSelector(inlet.fromRight());
    column->addWidget(side);

    // Each question stands above its chips: the field below them is named by it.
    const QString fromQuestion = u"D’où vient l’eau ?"_s;
    column->addWidget(plainLabel(fromQuestion, TextStyle::titleMedium));
    auto *from = new QLineEdit(inlet.from);
    from->setObjectName(u"inletFrom"_s);
    // A plain label has no buddy here, so the question is given to the field as its accessible
    // name.
    from->setAccessibleName(fromQuestion);
    from->setPlaceholderText(u"Arrivée depuis"_s);
    column->addWidget(chipRow(sourceChips, from, {}, u"sources"_s));
    column->addWidget(from);
    const QString toQuestion = u"Et à l’autre bout ?"_s;
    column->addWidget(plainLabel(toQuestion, TextStyle::titleMedium));
    auto *to = new QLineEdit(inlet.to);
    to->setObjectName(u"inletTo"_s);
    to->setAccessibleName(toQuestion);
    to->setPlaceholderText(u"Continue vers (vide : bouchon)"_s);
    column->addWidget(chipRow(endChips, to, u"Bouchon"_s, u"ends"_s));
    column->addWidget(to);

    // The live preview, compact, without taps.
    auto *preview = new PlumbingFrame(
        { .fill = [](const Palette &palette) { return palette.color(palette.background); },
            .radius = 12 });
    preview->setObjectName(u"inletPreview"_s);
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(12, 12, 12, 4);
    column->addWidget(preview);
    QList<Json> shown = outlets;
    if (shown.isEmpty()) {
        for (int n = 0; n < 3; ++n)
            shown.append(Json { { "id", "p" + std::to_string(n) }, { "label", "Départ" } });
    }
    // Each change of a field or of the side throws the old drawing away and makes a new one. The
    // widgets are captured as pointers and read at each run, while the outlets and the water are
    // copies that stay fixed.
    const auto redraw = [previewColumn, side, from, to, shown, water] {
        while (QLayoutItem *item = previewColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        ManifoldDrawingData data;
        data.water = water;
        data.inlet = ManifoldInlet { from->text().trimmed(),
            side->current() == 1 ? u"right"_s : u"left"_s, to->text().trimmed() };
        data.outlets = shown;
        data.compact = true;
        previewColumn->addWidget(new ManifoldDrawing(std::move(data)));
    };
    QObject::connect(from, &QLineEdit::textChanged, preview, redraw);
    QObject::connect(to, &QLineEdit::textChanged, preview, redraw);
    QObject::connect(side, &SegmentedSelector::chosen, preview, redraw);
    // The connections fire on changes alone, so the first drawing has to be asked for.
    redraw();

    QPushButton *save
        = addDialogActions(*dialog, *column, u"Enregistrer"_s, u"inletCancel"_s, u"inletSave"_s)
              .action;
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);

    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return std::nullopt;
    // Built by the same rules as the preview, so what is saved is what was last drawn. An empty
    // `to` is kept empty and stands for the plug.
    const ManifoldInlet chosen { from->text().trimmed(),
        side->current() == 1 ? u"right"_s : u"left"_s, to->text().trimmed() };
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<> editManifoldInlet(PagePart from, QString manifoldId)
{
    if (!from.widget())
        co_return;
    const PageContext &page = from.context();
    const EntityPtr manifold = current(page.controller(), manifoldId);
    auto asking = chooseInlet(
        from.widget(), inletOf(manifold->data()), outletsOf(*manifold), manifold->text("water"));
    const std::optional<ManifoldInlet> answer = co_await asking;
    // The answer may come after the page or its controller has gone; both are needed below, so the
    // edit is then dropped.
    if (!answer || !from.widget() || !page.hasController())
        co_return;
    // The record from before the dialog served to fill it. The inlet is set on the data as stored
    // now, so outlets changed during the wait are kept; had the manifold been removed, this call
    // throws and nothing is saved.
    const EntityPtr now = current(page.controller(), manifoldId);
    Entity changed
        = now->copy(EntityChanges { .data = manifold_edit::withInlet(now->data(), *answer) });
    auto saving = from.attempting(
        [changed](OrvoController &controller) { return controller.save(changed); });
    co_await saving;
}

} // namespace toravel::manifold
