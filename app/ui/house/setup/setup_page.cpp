/*
 * Runs the set-up wizard as one page whose _index picks the step, summaryPosition standing for the
 * closing summary. Steps edit drafts held by the page, and refresh() rebuilds the header, the body
 * and the bottom bar around them. Buttons, chips and Escape start coroutines that may ask first;
 * those that save write the records and mark the status before moving on or closing. _busy keeps a
 * second move from starting during a save, and _closed stops the drawing once the page has
 * answered. The opener is answered once through SetupOutcome, by close() or by the destructor.
 */
#include "ui/house/setup/setup_page.h"

#include "core/errors.h"
#include "core/panel.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/messenger.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/house/setup/item_steps.h"
#include "ui/house/setup/panel_draft.h"
#include "ui/house/setup/panel_step.h"
#include "ui/house/setup/plumbing_draft.h"
#include "ui/house/setup/plumbing_step.h"
#include "ui/house/setup/setup_controls.h"
#include "ui/house/setup/setup_summary.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace toravel::setup {

using namespace Qt::StringLiterals;

namespace {

constexpr int bodyWidth = 820;

struct StepInfo {
    QStringView key;
    QString title;
    QString kind; // the kind of the records it writes
    bool household = false; // counted over the household, not the home
};

// A step's place in this list is its position in the wizard, so summaryPosition must agree with
// the list's length. The list is static, so the pointers infoOf() returns stay valid.
const QList<StepInfo> &stepInfos()
{
    static const QList<StepInfo> infos {
        { u"home", u"La maison"_s, u"home"_s },
        { u"panel", u"Tableau électrique"_s, u"circuit"_s },
        { u"plumbing", u"Plomberie"_s, u"plumbing"_s },
        { u"equipment", u"Équipements"_s, u"equipment"_s },
        { u"garden", u"Jardin"_s, u"plant"_s },
        { u"reminders", u"Rappels d’entretien"_s, u"task"_s },
        { u"vehicles", u"Véhicules"_s, u"vehicle"_s, true },
        { u"pets", u"Animaux"_s, u"pet"_s, true },
    };
    return infos;
}

const StepInfo *infoOf(QStringView key)
{
    for (const StepInfo &info : stepInfos()) {
        if (info.key == key)
            return &info;
    }
    return nullptr;
}

// The values every new line of an item step starts from.
Json baseOf(const QString &step, const QString &homeId)
{
    // Vehicles and pets are counted over the household, so their lines start without a homeId; the
    // other steps tie each line to the home.
    if (step == u"reminders")
        return Json { { "homeId", homeId.toStdString() }, { "repeat", "yearly" } };
    if (step == u"vehicles")
        return Json { { "type", "Voiture" } };
    if (step == u"pets")
        return Json { { "species", "Chien" } };
    return Json { { "homeId", homeId.toStdString() } };
}

// The row of step chips: on a narrow window it scrolls, and keeps the current step's chip in
// view whenever it is laid out again.
class StepChips : public QScrollArea {
public:
    QPointer<QWidget> current;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The scroll area does not resize its row, so the row goes back to its natural size before
        // the current chip is brought into view.
        QScrollArea::resizeEvent(event);
        if (widget())
            widget()->adjustSize();
        if (current)
            ensureWidgetVisible(current, 24, 0);
    }
};

} // namespace

QString stepTitle(QStringView key)
{
    const StepInfo *info = infoOf(key);
    return info ? info->title : QString();
}

std::optional<int> stepPosition(QStringView key)
{
    for (qsizetype i = 0; i < stepInfos().size(); ++i) {
        if (stepInfos()[i].key == key)
            return int(i);
    }
    return std::nullopt;
}

// Only the first answer counts. `done` is set before the signal, so a handler that leads back here
// cannot send a second one.
void SetupOutcome::settle(std::optional<QString> result)
{
    if (done)
        return;
    done = true;
    homeId = std::move(result);
    Q_EMIT settled();
}

// Chooses the starting step. A named step wins, and an unknown name falls back to the first; a
// home alone opens at the first later step that is not "done", or at the summary. With the panel
// done and the plumbing skipped it opens at index 2, as a skipped step is offered again.
SetupPage::SetupPage(PageContext context, SetupOpening opening, QWidget *parent)
    : Page(std::move(context), parent)
    , _opening(std::move(opening))
{
    setObjectName(u"setupPage"_s);
    const OrvoController &c = controller();
    EntityPtr stored = c.find(_opening.homeId);
    // The id of a deleted home, or of another kind of record, is treated as no home at all.
    if (stored && (stored->kind() != u"home" || stored->deleted()))
        stored = nullptr;
    _home = std::make_unique<HomeDraft>(c, stored, day());
    const StepStatuses statuses = setupStatus(c, stored.get());
    if (_opening.step) {
        _index = stepPosition(*_opening.step).value_or(0);
    } else if (_opening.homeId) {
        _index = summaryPosition;
        for (int i = 1; i < summaryPosition; ++i) {
            if (statuses.value(stepInfos()[i].key.toString()) != u"done") {
                _index = i;
                break;
            }
        }
    }
    if (_opening.only && _opening.step == u"equipment")
        equipmentItems().add();

    _layout = makeColumn(this);
    _body = new PageBody(bodyWidth);
    _layout->addWidget(_body, 1);
    setFocusPolicy(Qt::StrongFocus);
}

// The order matters: typedNotWritten() reads the drafts, so the message comes before they are
// disposed. It goes through the messenger kept by showEvent().
SetupPage::~SetupPage()
{
    // A page that goes without closing (the workspace dropped at a lock) still answers its
    // opener: the home exists once its step was saved, whatever the wizard held besides.
    // Gone without the user closing it (the account locked): the steps saved are kept, and
    // what was typed since is lost; the window says so rather than dropping it in silence.
    if (!_closed && _messenger && typedNotWritten())
        _messenger->show(u"Ce que vous aviez noté dans l’assistant sans l’enregistrer est perdu. "
                         u"Les étapes déjà enregistrées sont gardées."_s);
    if (_outcome && !_outcome->done) {
        // Read when the page goes, if the account is still open.
        const EntityPtr stored = context().hasController() ? controller().find(homeId()) : nullptr;
        _outcome->settle(
            stored && !stored->deleted() ? std::optional<QString>(homeId()) : std::nullopt);
    }
    _home->dispose();
    if (_panel)
        _panel->dispose();
    if (_water)
        _water->dispose();
    for (auto &[key, list] : _items)
        list->dispose();
}

QString SetupPage::stepKey() const
{
    return _index < summaryPosition ? stepInfos()[_index].key.toString() : QString();
}

bool SetupPage::homeSaved() const
{
    const EntityPtr stored = controller().find(homeId());
    return stored && !stored->deleted();
}

// Made on first use, so a null _panel means the step was never asked for; saveStep() and the
// destructor test for that.
PanelDraft &SetupPage::panel()
{
    if (!_panel)
        _panel = std::make_unique<PanelDraft>(controller(), homeId(), day());
    return *_panel;
}

PlumbingDraft &SetupPage::water()
{
    if (!_water)
        _water = std::make_unique<PlumbingDraft>(controller(), homeId(), day());
    return *_water;
}

// Creates the step's list the first time it is asked for. The list sits behind a unique_ptr, so
// the reference stays valid when other steps add theirs to the map.
ItemDrafts &SetupPage::items(const QString &step)
{
    auto found = _items.find(step);
    if (found == _items.end()) {
        const StepInfo *info = infoOf(step);
        found = _items
                    .emplace(step,
                        std::make_unique<ItemDrafts>(
                            controller(), info ? info->kind : step, baseOf(step, homeId()), day()))
                    .first;
    }
    return *found->second;
}

// Counts stored records, not lines being typed, which is how advancing() tells a step that is done
// from one passed over.
int SetupPage::filled(const QString &key) const
{
    const StepInfo *info = infoOf(key);
    if (!info)
        return 0;
    if (key == u"home")
        return homeSaved() ? 1 : 0;
    if (info->household) {
        int count = 0;
        for (const EntityPtr &record : controller().list(info->kind))
            count += record->deleted() ? 0 : 1;
        return count;
    }
    return int(inHome(controller(), info->kind, homeId()).size());
}

QString SetupPage::signatureOf(const QString &key) const
{
    const auto found = _items.find(key);
    return found == _items.end() ? QString() : found->second->signature();
}

// Compares the lines with the signature noted when the step was first shown or last saved. A step
// without an item list gives an empty string on both sides and counts as unchanged.
bool SetupPage::unsaved() const
{
    const QString key = stepKey();
    return !key.isEmpty() && signatureOf(key) != _entered.value(key);
}

bool SetupPage::typed() const
{
    for (const auto &[key, list] : _items) {
        for (const auto &line : list->items()) {
            if (line->written())
                return true;
        }
    }
    return false;
}

// Looks at the home, the panel and the item lists together, where unsaved() knows the current step
// only. It runs as the page goes, so it must also work with the account already closed. In the
// full wizard a list counts when it has changed and holds a written line, so a line added but left
// blank gives no warning.
bool SetupPage::typedNotWritten() const
{
    const bool open = context().hasController();
    const EntityPtr home = open ? controller().find(homeId()) : nullptr;
    if (!_home->form().untouched() && !(home && !home->deleted()))
        return true;
    // A panel drawn is written with its step, and only while the home has none.
    if (_panel && !_panel->empty() && open && panelsOf(controller(), homeId()).isEmpty())
        return true;
    for (const auto &[key, list] : _items) {
        if (_opening.only ? typed() : list->signature() != _entered.value(key)) {
            for (const auto &line : list->items()) {
                if (line->written())
                    return true;
            }
        }
    }
    return false;
}

// --- Moves ---------------------------------------------------------------------------------

void SetupPage::goTo(int position)
{
    run([this, position] { return goingTo(position); });
}

void SetupPage::advance(bool skip)
{
    run([this, skip] { return advancing(skip); });
}

void SetupPage::saveOnly()
{
    run([this] { return savingOnly(); });
}

void SetupPage::requestClose()
{
    run([this] { return closing(); });
}

// Answers true at once when there is nothing to ask about, so callers can await it in any case.
// Agreeing does not clear the drafts: the lines stay in their list while the page lives.
QCoro::Task<bool> SetupPage::mayLeave()
{
    const bool ask = _opening.only ? typed() : unsaved();
    if (!ask)
        co_return true;
    const QString where = _opening.only ? u"ici"_s : u"à cette étape"_s;
    auto asking = components::confirm(this, u"Abandonner"_s,
        u"Ce que vous avez noté %1 ne sera pas enregistré."_s.arg(where),
        u"Abandonner la saisie ?"_s, true);
    const bool agreed = co_await asking;
    co_return agreed;
}

// A click on the current step asks nothing and just redraws. Beyond the first step the home must
// be stored, because lines such as those of the garden carry its id: choosing the plumbing chip
// with an unsaved home leaves _index alone and shows the message.
QCoro::Task<> SetupPage::goingTo(int position)
{
    const QPointer<SetupPage> self(this);
    if (_busy || _closed)
        co_return;
    if (position != _index) {
        auto asking = mayLeave();
        const bool agreed = co_await asking;
        // The page may be destroyed while the question is open, so `self` is tested before any
        // member is touched.
        if (!self || !agreed)
            co_return;
    }
    if (position == 0 || homeSaved()) {
        _index = std::clamp(position, 0, summaryPosition);
        _error.clear();
    } else {
        _error = u"Commencez par nommer la maison."_s;
    }
    redraw();
}

// A record removed meanwhile (on another device, through the sync) is never written again
// under its id without a word: the server knows it as deleted, and the line would come back
// as a conflict the user never asked for. The user is told and decides.
void SetupPage::refuseRemoved(const QString &key) const
{
    // A record never stored is not a removed one: find() gives null for it, and a new home or line
    // passes.
    const auto removedMeanwhile = [this](const QString &id) {
        const EntityPtr stored = controller().find(id);
        return stored && stored->deleted();
    };
    if (removedMeanwhile(homeId()))
        throw FormatError(u"Cette maison a été supprimée entre-temps. Fermez l’assistant pour "
                          u"en décrire une nouvelle."_s);
    const auto found = _items.find(key);
    if (found == _items.end())
        return;
    for (const auto &line : found->second->items()) {
        if (line->written() && removedMeanwhile(line->id()))
            throw FormatError(u"« %1 » a été supprimé entre-temps. Retirez sa ligne, puis "
                              u"ajoutez-la de nouveau si besoin."_s.arg(line->line(u"title"_s)));
    }
}

// Writes one step and leaves marking and moving to the caller. Failures, those of refuseRemoved()
// included, come out at the caller's co_await and become the error under the step. A step whose
// draft was never made, or that builds no record, ends without a write.
QCoro::Task<> SetupPage::saveStep(const QString &key)
{
    const OrvoController &c = controller();
    refuseRemoved(key);
    if (key == u"home") {
        auto saving = part().attemptingInline(
            [home = _home.get()](OrvoController &writable) { return home->save(writable); });
        co_await saving;
        co_return;
    }
    QList<Entity> records;
    if (key == u"panel") {
        // A panel is written only for a home that has none, so going through the step again does
        // not add a second one.
        if (!_panel || _panel->empty() || !panelsOf(c, homeId()).isEmpty())
            co_return;
        records = _panel->build();
    } else if (key == u"plumbing") {
        if (!_water)
            co_return;
        records = _water->build();
    } else {
        const auto found = _items.find(key);
        if (found == _items.end())
            co_return;
        const ItemDrafts &lines = *found->second;
        if (key == u"equipment")
            records = buildEquipment(c, lines);
        else if (key == u"garden")
            records = buildPlants(c, lines);
        else if (key == u"reminders")
            records = buildReminders(c, lines);
        else if (key == u"vehicles")
            records = buildVehicles(c, lines);
        else if (key == u"pets")
            records = buildPets(c, lines);
    }
    if (records.isEmpty())
        co_return;
    auto saving = part().attemptingInline(
        [records](OrvoController &writable) { return writable.saveAll(records); });
    co_await saving;
}

// Not a coroutine itself: it returns the task, so the arguments are copied into the closure to
// outlive this call.
QCoro::Task<> SetupPage::markedStep(const QString &key, const QString &status) const
{
    return part().attemptingInline([homeId = homeId(), key, status](OrvoController &controller) {
        return markStep(controller, homeId, key, status);
    });
}

void SetupPage::failed(std::exception_ptr failure)
{
    _error = components::failureText(failure);
}

// Moves one step forward, saving first or, with `skip`, asking about unsaved lines instead. The
// index changes only after both the save and the mark have succeeded, so a failure keeps the user
// on the step with the error and the lines still there.
QCoro::Task<> SetupPage::advancing(bool skip)
{
    const QPointer<SetupPage> self(this);
    if (_busy || _closed || _index >= summaryPosition)
        co_return;
    if (skip) {
        auto asking = mayLeave();
        const bool agreed = co_await asking;
        if (!self || !agreed)
            co_return;
    }
    const QString key = stepKey();
    _busy = true;
    _error.clear();
    // Drawn while busy, so that the buttons show disabled during the save, and again at the end.
    redraw();
    try {
        if (!skip) {
            auto saving = guarded<void>(this, saveStep(key));
            co_await saving;
            // What was just saved becomes the new reference, so coming back and leaving again asks
            // nothing.
            _entered[key] = signatureOf(key);
        }
        if (key != u"home") {
            // Pressing "Suivant" in the garden with no plant stored gives a count of 0 and the
            // mark "skipped"; one plant gives "done". Passing the step marks it "skipped" even
            // when records exist.
            const QString status = skip || filled(key) < 1 ? u"skipped"_s : u"done"_s;
            auto marking = guarded<void>(this, markedStep(key, status));
            co_await marking;
        }
        _index += 1;
    } catch (const PageClosed &) {
        // Let through untouched, because failed() and the lines after the handlers write members
        // of the page.
        throw;
    } catch (...) {
        failed(std::current_exception());
    }
    _busy = false;
    redraw();
}

// Saves the step and closes with the home's id. Unlike advancing() it marks nothing as skipped:
// with no record stored, the status stays as it was.
QCoro::Task<> SetupPage::savingOnly()
{
    const QPointer<SetupPage> self(this);
    if (_busy || _closed)
        co_return;
    const QString key = stepKey();
    _busy = true;
    _error.clear();
    redraw();
    try {
        auto saving = guarded<void>(this, saveStep(key));
        co_await saving;
        if (filled(key) > 0) {
            auto marking = guarded<void>(this, markedStep(key, u"done"_s));
            co_await marking;
        }
        _busy = false;
        // The last use of the page here: close() pops it, so the coroutine returns without
        // redrawing.
        close(homeId());
        co_return;
    } catch (const PageClosed &) {
        throw;
    } catch (...) {
        failed(std::current_exception());
    }
    _busy = false;
    redraw();
}

QCoro::Task<> SetupPage::closing()
{
    const QPointer<SetupPage> self(this);
    if (_busy || _closed)
        co_return;
    auto asking = mayLeave();
    const bool agreed = co_await asking;
    // _busy and _closed are read again because a save may have begun, or the page closed, while
    // the question was open.
    if (!self || !agreed || _busy || _closed)
        co_return;
    // A one-step page closed without saving reports no home; the full wizard reports it once
    // stored, even with later steps unfinished.
    if (_opening.only)
        close(std::nullopt);
    else
        close(homeSaved() ? std::optional<QString>(homeId()) : std::nullopt);
}

// _closed comes first, so that refresh(), the window filter and the destructor's warning all stand
// down; the opener is then answered before the page is popped.
void SetupPage::close(std::optional<QString> result)
{
    _closed = true;
    if (_outcome)
        _outcome->settle(std::move(result));
    navigation().pop(this);
}

void SetupPage::showEvent(QShowEvent *event)
{
    if (!_messenger)
        _messenger = Messenger::of(this);
    // The filter is installed once, however often the page is shown, and not at all when the page
    // is its own window.
    if (!_windowWatched && window() != this) {
        _windowWatched = true;
        window()->installEventFilter(this);
    }
    Page::showEvent(event);
}

// Closing the window with lines not yet written asks first, as leaving the step does; a
// save under way finishes before the window may go.
bool SetupPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == window() && !_closed && !_windowLeft
        && isVisible() && (_busy || (_opening.only ? typed() : unsaved()))) {
        // Ignoring the event keeps the window open. During a save that is all that happens and the
        // user has to close again; otherwise the question decides.
        event->ignore();
        if (!_busy)
            run([this] { return closingWindow(); });
        return true;
    }
    return Page::eventFilter(watched, event);
}

QCoro::Task<> SetupPage::closingWindow()
{
    const QPointer<SetupPage> self(this);
    auto asking = mayLeave();
    const bool agreed = co_await asking;
    if (!self || !agreed || _busy)
        co_return;
    // Set before close(), which sends a new close event through eventFilter(); without it the same
    // question would come back.
    _windowLeft = true;
    window()->close();
}

void SetupPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}

// --- Drawing -------------------------------------------------------------------------------

void SetupPage::redraw()
{
    requestRefresh();
}

// One callback serves two kinds of edit. Given a change, it applies it and rebuilds the step;
// given an empty one, as for a keystroke, it only syncs the controls and runs the registered
// refreshers, so the field being typed in is not replaced.
DraftUpdate SetupPage::update()
{
    return [self = QPointer<SetupPage>(this)](const DraftChange &change) {
        if (!self)
            return;
        if (change) {
            change();
            self->redraw();
            return;
        }
        for (DraftControl *control : self->findChildren<DraftControl *>())
            control->sync();
        // The loop runs over a copy, so a refresher that registers another cannot upset it.
        const auto keystrokes = self->_keystrokes;
        for (const auto &refresh : keystrokes)
            refresh();
    };
}

// Lasts until the next refresh(), which clears the list because the widgets it serves are rebuilt;
// a control registers again at each drawing.
void SetupPage::onKeystroke(std::function<void()> refresh)
{
    _keystrokes.push_back(std::move(refresh));
}

void SetupPage::refresh()
{
    if (_closed)
        return;
    _keystrokes.clear();
    const QString key = stepKey();
    // Noted on the first visit only. Someone who left the step without saving and comes back still
    // has those lines in the draft, and they must go on counting as unsaved.
    if (!_opening.only && !key.isEmpty() && !_entered.contains(key))
        _entered.insert(key, signatureOf(key));
    // An unset property reads as 0, the same as the first step, so missing content is what marks
    // the first drawing. Only a move scrolls back to the top; redrawing the same step does not.
    const bool moved = property("drawnIndex").toInt() != _index || !_content;
    setProperty("drawnIndex", _index);

    delete _header;
    _header = header();
    _layout->insertWidget(0, _header);

    auto *content = new QWidget(_body->contentParent());
    content->setObjectName(u"stepContent"_s);
    QVBoxLayout *column = makeColumn(content, 14);
    column->setContentsMargins(0, 16, 0, 24);
    column->addWidget(stepBody());
    if (!_error.isEmpty()) {
        QLabel *error = plainLabel(_error, TextStyle::bodyMedium);
        error->setObjectName(u"stepError"_s);
        error->setWordWrap(true);
        error->setProperty("textStyle", u"danger"_s);
        column->addWidget(error);
    }
    column->addStretch();
    _body->replace(_content, content);
    if (moved)
        _body->verticalScrollBar()->setValue(0);

    delete _bottom;
    _bottom = bottomBar();
    _layout->addWidget(_bottom);
}

QWidget *SetupPage::header()
{
    auto *box = new QWidget;
    box->setObjectName(u"setupHeader"_s);
    QVBoxLayout *column = makeColumn(box, 8);
    column->setContentsMargins(12, 10, 16, 8);
    QHBoxLayout *top = makeRow(nullptr, 8);
    QAbstractButton *closeButton = makeIconButton(
        u"close"_s, _opening.only ? u"Fermer"_s : u"Terminer plus tard"_s, u"closeSetup"_s);
    closeButton->setEnabled(!_busy);
    connect(closeButton, &QAbstractButton::clicked, this, [this] { requestClose(); });
    top->addWidget(closeButton);
    QString title;
    if (_opening.only)
        title = stepKey() == u"equipment" ? u"Ajouter des équipements"_s : stepTitle(stepKey());
    else if (_index >= summaryPosition)
        title = u"Récapitulatif"_s;
    else
        title = u"Étape %1 sur %2 · %3"_s.arg(_index + 1)
                    .arg(summaryPosition)
                    .arg(stepTitle(stepKey()));
    QLabel *label = plainLabel(title, TextStyle::titleLarge);
    label->setObjectName(u"setupTitle"_s);
    top->addWidget(label, 1);
    column->addLayout(top);
    if (_opening.only)
        return box;

    const Palette &palette = currentPalette();
    auto *progress = new QProgressBar;
    progress->setObjectName(u"setupProgress"_s);
    progress->setRange(0, summaryPosition);
    // Shows the steps behind, not the one in hand: empty at the first step and full at the
    // summary.
    progress->setValue(_index);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    progress->setStyleSheet(
        u"QProgressBar { background: %1; border: none; border-radius: 2px; }"
        u"QProgressBar::chunk { background: %2; border-radius: 2px; }"_s.arg(
            palette.color(palette.line).name(), palette.color(palette.primary).name()));
    column->addWidget(progress);

    const StepStatuses statuses = setupStatus(controller(), controller().find(homeId()).get());
    auto *chips = new QWidget;
    QHBoxLayout *row = makeRow(chips, 8);
    QPointer<QWidget> current;
    for (int i = 0; i < summaryPosition; ++i) {
        const QString key = stepInfos()[i].key.toString();
        const QString status = statuses.value(key);
        QString glyph = u"radio_button_unchecked"_s;
        // The home's chip follows the stored record, as that step gets no status; the others
        // follow their mark, and a step with neither mark keeps the empty circle.
        if (i == 0 ? homeSaved() : status == u"done")
            glyph = u"check"_s;
        else if (status == u"skipped")
            glyph = u"redo"_s;
        auto *chip = new Chip(stepTitle(key), true);
        chip->setObjectName(u"stepChip"_s);
        chip->setProperty("step", key);
        chip->setProperty("glyph", glyph);
        chip->setIcon(icon(glyph, palette.color(palette.primary)));
        chip->setChecked(i == _index);
        chip->setEnabled(!_busy);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (i == _index)
            current = chip;
        connect(chip, &QPushButton::clicked, this, [this, i] {
            goTo(i);
            redraw(); // a refused move puts the chip's check back
        });
        row->addWidget(chip);
    }
    row->addStretch();
    auto *scroller = new StepChips;
    scroller->setObjectName(u"stepChips"_s);
    scroller->setWidget(chips);
    // The row keeps its own width, wider than the window when narrow, and scrolls.
    scroller->setWidgetResizable(false);
    chips->adjustSize();
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(chips->sizeHint().height() + 4);
    column->addWidget(scroller);
    scroller->current = current;
    return box;
}

QWidget *SetupPage::stepBody()
{
    const QString key = stepKey();
    if (key.isEmpty())
        return summaryStep(*this);
    if (key == u"home")
        return homeStep(*this);
    if (key == u"panel") {
        // The callback may be run after the page is gone, so it holds a guarded pointer.
        const QPointer<SetupPage> self(this);
        return panelStepContent(
            context(), panel(), homeId(),
            [self] {
                if (self)
                    self->redraw();
            },
            nullptr);
    }
    if (key == u"plumbing") {
        // Its inputs report their keystrokes to this page, and its dialogs belong to it.
        const QPointer<SetupPage> self(this);
        return plumbingStepContent(
            *this, context(), water(), homeId(),
            [self] {
                if (self)
                    self->redraw();
            },
            this);
    }
    return itemStep(*this, key);
}

// Takes one of three forms: a single save button for a one-step page, the way to the home at the
// summary, and otherwise back, skip and next. The first step has neither back nor skip, since
// nothing precedes it and the later steps need a stored home.
QWidget *SetupPage::bottomBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"setupBottom"_s);
    QHBoxLayout *row = makeRow(bar, 8);
    row->setContentsMargins(16, 10, 16, 14);
    const QString busyText = u"Enregistrement…"_s;
    if (_opening.only && _index < summaryPosition) {
        row->addStretch();
        QPushButton *save
            = makeButton(_busy ? busyText : u"Enregistrer"_s, ButtonStyle::filled, u"saveOnly"_s);
        save->setEnabled(!_busy);
        connect(save, &QPushButton::clicked, this, [this] { saveOnly(); });
        row->addWidget(save);
        return bar;
    }
    if (_index >= summaryPosition) {
        row->addStretch();
        QPushButton *see = makeButton(u"Voir ma maison"_s, ButtonStyle::filled, u"seeHome"_s);
        connect(see, &QPushButton::clicked, this, [this] {
            if (_busy || _closed)
                return;
            // Whatever opened the wizard (the list of homes, another home's page), the home it
            // describes is what the button shows.
            const QString home = homeId();
            // The id and the navigation are taken before close(), which pops this page, so the
            // last call needs no member of it.
            Navigation &to = navigation();
            close(home);
            to.openHome(home);
        });
        row->addWidget(see);
        return bar;
    }
    if (_index > 0) {
        QAbstractButton *back
            = makeIconButton(u"arrow_back"_s, u"Étape précédente"_s, u"previousStep"_s);
        back->setEnabled(!_busy);
        connect(back, &QAbstractButton::clicked, this, [this] { goTo(_index - 1); });
        row->addWidget(back);
    }
    row->addStretch();
    if (_index > 0) {
        QPushButton *pass = makeButton(u"Passer"_s, ButtonStyle::text, u"skipStep"_s);
        pass->setEnabled(!_busy);
        connect(pass, &QPushButton::clicked, this, [this] { advance(true); });
        row->addWidget(pass);
    }
    const QString label = _busy         ? busyText
        : _index == summaryPosition - 1 ? u"Terminer"_s
                                        : u"Suivant"_s;
    QPushButton *next = makeButton(label, ButtonStyle::filled, u"nextStep"_s);
    next->setEnabled(!_busy);
    connect(next, &QPushButton::clicked, this, [this] { advance(); });
    row->addWidget(next);
    return bar;
}

} // namespace toravel::setup
