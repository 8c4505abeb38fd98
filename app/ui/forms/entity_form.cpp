/*
 * Builds an entry form for one record, lets the user fill it, and hands the stored record back to
 * whoever opened it. A draft holds the field values: an edit in a control goes through
 * applyChange, which then resyncs the whole set of controls. Sharing rights and the chosen file
 * live in the form itself and join the draft's data in doSave. Saving and leaving are coroutines
 * that both end in close, which settles the FormOutcome before announcing closing. An opener calls
 * prepare first, then awaits show, which presents the form as a dialog or a full-screen page and
 * returns the outcome's record.
 */
#include "ui/forms/entity_form.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/field_error.h"
#include "core/panel.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "design.h"
#include "platform/plugin_registry.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/fit_scroll_area.h"
#include "ui/components/input_policy.h"
#include "ui/components/tiles.h"
#include "ui/forms/document_source.h"
#include "ui/forms/draft.h"
#include "ui/forms/draft_inputs.h"
#include "ui/forms/draft_values.h"
#include "ui/forms/form_inputs.h"
#include "ui/scope.h"

#include <QCoro/QCoroSignal>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;
using namespace draft_values;

// Ends the wait in entity_form::show, with the saved record or with nothing when the form was
// given up.
void FormOutcome::settle(std::optional<Entity> record)
{
    // The first answer wins. After close(copy), the form's destructor settles again with nullopt,
    // and that second call must not erase the saved record.
    if (done)
        return;
    // Set at once although the signal is queued, so show can tell that the answer is in without
    // depending on when the signal is delivered.
    done = true;
    saved = std::move(record);
    // Queued: the opener resumes from the event loop, never inside the form's own teardown.
    QMetaObject::invokeMethod(this, &FormOutcome::settled, Qt::QueuedConnection);
}

namespace {

struct Titles {
    const char16_t *created;
    const char16_t *edited;
};

const QHash<QString, Titles> &titles()
{
    static const QHash<QString, Titles> table {
        { u"household"_s, { u"Nouveau foyer", u"Modifier le foyer" } },
        { u"home"_s, { u"Nouvelle maison", u"Modifier la maison" } },
        { u"vehicle"_s, { u"Nouveau véhicule", u"Modifier le véhicule" } },
        { u"equipment"_s, { u"Nouvel équipement", u"Modifier l’équipement" } },
        { u"panel"_s, { u"Nouveau tableau", u"Modifier le tableau" } },
        { u"circuit"_s, { u"Nouveau module", u"Modifier le module" } },
        { u"plumbing"_s, { u"Nouveau point de plomberie", u"Modifier le point" } },
        { u"plant"_s, { u"Nouvelle plante", u"Modifier la plante" } },
        { u"task"_s, { u"Nouveau rappel", u"Modifier le rappel" } },
        { u"event"_s, { u"Nouvel événement", u"Modifier l’événement" } },
        { u"intervention"_s, { u"Nouvelle intervention", u"Modifier l’intervention" } },
        { u"document"_s, { u"Nouveau document", u"Modifier le document" } },
        { u"project"_s, { u"Nouveaux travaux", u"Modifier les travaux" } },
        { u"pet"_s, { u"Nouvel animal", u"Modifier l’animal" } },
        { u"person"_s, { u"Nouvelle personne", u"Modifier la fiche" } },
    };
    return table;
}

// The empty kind stands both for an empty id and for a record not found, so callers can compare
// the result with a kind's name without checking for null.
QString kindOf(const RecordSource &source, const QString &id)
{
    if (id.isEmpty())
        return {};
    const EntityPtr record = source.find(id);
    return record ? record->kind() : QString();
}

// The sentence of a failure, without the type's name some failures carry before it.
QString sentenceOf(std::exception_ptr failure)
{
    // The prefix is looked for anywhere in the text and its first occurrence is cut out; whatever
    // stands before it stays. "FormatError: Fichier vide" becomes "Fichier vide".
    QString text = components::failureText(failure);
    const QString prefix = u"FormatError: "_s;
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

// The name of a file without its last "." and what follows it.
QString titleOfFile(const QString &name)
{
    // Only the last dot counts: "notice.v2.pdf" gives "notice.v2" and "notice" stays whole. A name
    // such as ".pdf" gives the empty text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

} // namespace

// Picks the heading from the kind, except that an intervention is also named after what it is
// attached to. With a pet as parentId, a new one reads "Nouveau soin"; with a vehicleId, or a home
// as parent, "Nouvel entretien"; otherwise the table's "Nouvelle intervention".
QString EntityForm::titleFor(
    const RecordSource &source, const QString &kind, bool edited, const Json &values)
{
    if (kind == u"intervention"_s) {
        const QString parent = kindOf(source, textOf(valueAt(values, u"parentId"_s)));
        // Tested before the vehicle, so a pet or person as parent decides the wording even when
        // vehicleId is set as well.
        if (parent == u"pet"_s || parent == u"person"_s)
            return edited ? u"Modifier le soin"_s : u"Nouveau soin"_s;
        if (!valueAt(values, u"vehicleId"_s).is_null() || parent == u"home"_s)
            return edited ? u"Modifier l’entretien"_s : u"Nouvel entretien"_s;
    }
    // A kind without a row still gets a usable heading, the bare verb or adjective, so a new kind
    // does not break the form.
    const auto row = titles().constFind(kind);
    if (row == titles().constEnd())
        return edited ? u"Modifier"_s : u"Nouveau"_s;
    return QString::fromUtf16(edited ? row->edited : row->created);
}

// Builds the widgets from top to bottom, then fills them. The draft comes first because the title
// and the inputs read it; a file handed over in the request comes last because choose needs the
// message label and the source widget.
EntityForm::EntityForm(PageContext context, FormRequest request, QWidget *parent)
    : Page(std::move(context), parent)
    , _request(std::move(request))
{
    setObjectName(u"entityForm"_s);
    // Tab in reading order; Return in a field moves on to the next one.
    input::makeScope(this);
    const Page &page = *this;
    _draft = std::make_unique<FormDraft>(
        page.controller(), _request.kind, _request.entity, _request.values, today().date());
    const EntityPtr &entity = _request.entity;
    // An existing record keeps its own visibility. A new document starts private, and any other
    // new record starts open to the household.
    _visibility = entity                 ? entity->visibility()
        : _request.kind == u"document"_s ? u"private"_s
                                         : u"household"_s;
    // Working copies: the rows below change these lists, and the record receives them in doSave,
    // so giving up the form leaves the record's rights as they were.
    if (entity) {
        _readers = entity->readers();
        _writers = entity->writers();
    }
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(appBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(gap::wide, 0, gap::small, 0);
    _title = plainLabel(
        titleFor(page.controller(), _request.kind, entity != nullptr, _draft->values()),
        TextStyle::titleLarge, bar);
    _title->setObjectName(u"formTitle"_s);
    barRow->addWidget(_title, 1);
    _closeButton = makeIconButton(u"close"_s, u"Fermer"_s, u"formClose"_s, bar);
    input::markCloses(_closeButton);
    barRow->addWidget(_closeButton);
    outer->addWidget(bar);

    auto *content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(gap::wide, gap::tiny, gap::wide, gap::large);
    _column->setSpacing(gap::large);
    _scroll = new FitScrollArea(content, this);
    _scroll->setObjectName(u"formScroll"_s);
    outer->addWidget(_scroll, 1);

    // The inputs do not write to the draft on their own account: they hand their change to this
    // function, so that the other controls are brought up to date after it.
    const DraftUpdate updater = [this](const DraftChange &change) { applyChange(change); };
    // The draft's field order is the order on screen. A file field gets a DocumentSource in place
    // of a DraftControl, so control() does not find it.
    for (const Field &field : _draft->fields()) {
        if (field.input == Input::file) {
            // An edited document keeps its file: only a new one is chosen.
            if (entity)
                continue;
            auto *box = new QWidget(content);
            box->setObjectName(u"input_file"_s);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(gap::small);
            std::shared_ptr<FilePicker> picker;
            // The scope around the widget is preferred, with the page context's scope as the
            // fallback. When neither has plugins, picker stays null and is passed on as such.
            if (Scope *scope = Scope::maybeOf(this); scope && scope->plugins())
                picker = scope->plugins()->filePicker();
            else if (const Scope *given = Page::context().scope; given && given->plugins())
                picker = given->plugins()->filePicker();
            _source = new capture::DocumentSource(
                [this, picker] {
                    // The window's scope, when the form has one by now, is the one to ask.
                    std::shared_ptr<FilePicker> chooser = picker;
                    if (Scope *scope = Scope::maybeOf(this); scope && scope->plugins())
                        chooser = scope->plugins()->filePicker();
                    return capture::pickDocumentFile(chooser);
                },
                box);
            boxColumn->addWidget(_source);
            // Stays empty until compare finds a document with the same content, and then holds the
            // notice about it.
            _keptHolder = new QWidget(box);
            new QVBoxLayout(_keptHolder);
            _keptHolder->layout()->setContentsMargins(0, 0, 0, 0);
            boxColumn->addWidget(_keptHolder);
            _column->addWidget(box);
            connect(_source, &capture::DocumentSource::chosen, this,
                [this](const documents::DocumentFile &file) { choose(file); });
            // The message label is created further down. This is sound because the lambda reads
            // the member when the signal arrives, by which time the constructor has finished.
            connect(_source, &capture::DocumentSource::failed, this, [this](const QString &text) {
                _message->setText(text);
                _message->show();
            });
            continue;
        }
        DraftControl *control = draft_inputs::input(*_draft, field, updater, {}, content);
        control->setParent(content);
        _controls.append(control);
        _column->addWidget(control);
    }

    _visibilityBox = new QWidget(content);
    _visibilityBox->setObjectName(u"visibility"_s);
    auto *visibilityColumn = new QVBoxLayout(_visibilityBox);
    visibilityColumn->setContentsMargins(0, 0, 0, 0);
    _visibilityList = new CaptionedDropDown(u"Qui peut le voir ?"_s, false, _visibilityBox);
    _visibilityList->setItems(
        { { u"household"_s, u"Tout le foyer"_s }, { u"private"_s, u"Moi uniquement"_s },
            { u"selected"_s, u"Certaines personnes"_s } },
        _visibility);
    visibilityColumn->addWidget(_visibilityList);
    _memberRows = new QWidget(_visibilityBox);
    new QVBoxLayout(_memberRows);
    _memberRows->layout()->setContentsMargins(0, 0, 0, 0);
    visibilityColumn->addWidget(_memberRows);
    _column->addWidget(_visibilityBox);
    // The list's choice is kept in _visibility, which is what doSave reads; the rebuild then adds
    // or removes the member rows to match.
    connect(_visibilityList, &CaptionedDropDown::chosen, this, [this](const QString &value) {
        _visibility = value;
        showVisibility();
    });

    _column->addStretch(1);

    // A refused save is told where it is seen: just above the button, whatever the scroll.
    auto *foot = new QWidget(this);
    auto *footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(gap::wide, gap::medium, gap::wide, gap::large);
    footColumn->setSpacing(gap::small);
    _message = plainLabel({}, TextStyle::bodyMedium, foot);
    _message->setObjectName(u"formMessage"_s);
    _message->setProperty("textStyle", u"danger"_s);
    _message->setWordWrap(true);
    _message->hide();
    footColumn->addWidget(_message);
    _saveButton = makeButton(u"Enregistrer"_s, ButtonStyle::filled, u"formSave"_s, foot);
    _saveButton->setMinimumHeight(44);
    // Return in a field saves, as in any desktop form; a refusal names the field to correct.
    _saveButton->setDefault(true);
    footColumn->addWidget(_saveButton);
    outer->addWidget(foot);

    connect(_closeButton, &QAbstractButton::clicked, this, &EntityForm::requestLeave);
    // Runs the coroutine through run, as requestLeave does for leaving. Clicks during a save are
    // turned away by save itself.
    connect(_saveButton, &QPushButton::clicked, this, [this] { run([this] { return save(); }); });

    syncAll();
    showVisibility();
    if (_request.file)
        choose(*_request.file);
}

// Covers the ways out that bypass close. After a normal close the outcome is already settled and
// this changes nothing.
EntityForm::~EntityForm()
{
    // The form went without closing (its window or the account went): nothing was saved.
    if (_outcome)
        _outcome->settle(std::nullopt);
    // The controls are bound to the draft's editors: they go first.
    qDeleteAll(_controls);
    // The explicit deletion matters: left to QWidget, the child controls would be destroyed after
    // this class's members, when the draft they are bound to is gone.
    _controls.clear();
}

QString EntityForm::title() const
{
    return _title->text();
}

// isHidden looks at the label's own hidden flag, not at whether it is on screen, so a message
// counts even while the form itself is not shown.
QString EntityForm::message() const
{
    return _message->isHidden() ? QString() : _message->text();
}

// Returns null when no control has this key, which refuse relies on when a failure names a field
// the form does not present.
DraftControl *EntityForm::control(const QString &key) const
{
    for (DraftControl *control : _controls) {
        if (control->field().key == key)
            return control;
    }
    return nullptr;
}

void EntityForm::setOutcome(FormOutcome *outcome)
{
    _outcome = outcome;
}

void EntityForm::refresh()
{
    // The records changed (a room, a member, a breaker): the choices follow.
    syncAll();
    showVisibility();
}

// An empty function is accepted and amounts to a plain resync.
void EntityForm::applyChange(const std::function<void()> &change)
{
    if (change)
        change();
    syncAll();
}

// Goes over the whole list after a single change because one value can decide whether another
// field is shown. Hidden controls are synced too, so they are current when they reappear.
void EntityForm::syncAll()
{
    for (DraftControl *control : std::as_const(_controls)) {
        control->setVisible(_draft->shows(control->field()));
        control->sync();
    }
}

// The memberships of the current household other than the user's own. Without a current household
// the list is empty, which in turn hides the visibility box.
QList<Json> EntityForm::others() const
{
    const OrvoController &source = controller();
    QList<Json> found;
    const std::optional<QString> household = source.householdId();
    for (const Json &membership : source.memberships()) {
        if (!household || dataText(membership, "householdId") != *household)
            continue;
        if (dataText(membership, "userId") == source.userId())
            continue;
        found.append(membership);
    }
    return found;
}

// A record being created counts as the user's own, so its sharing can be set before it exists.
bool EntityForm::owner() const
{
    return !_request.entity || _request.entity->ownerId() == controller().userId();
}

// Rebuilds the sharing box from _visibility, _readers and _writers. It is hidden for a household
// record and when there is nobody to share with; _visibility keeps its value then and is still
// saved.
void EntityForm::showVisibility()
{
    const QList<Json> members = others();
    const bool shown = _request.kind != u"household"_s && !members.isEmpty();
    _visibilityBox->setVisible(shown);
    if (!shown)
        return;
    // Someone who does not own the record sees who may read it, but cannot change the list, the
    // checks or the switches.
    const bool mine = owner();
    _visibilityList->box()->setEnabled(mine);
    _visibilityList->setItems(
        { { u"household"_s, u"Tout le foyer"_s }, { u"private"_s, u"Moi uniquement"_s },
            { u"selected"_s, u"Certaines personnes"_s } },
        _visibility);
    // Never called from within a row's own signal (a check waits for the next turn).
    qDeleteAll(_memberRows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // The old rows are already gone here, so leaving "selected" empties the area. The two lists
    // are kept, so coming back to "selected" before saving shows the same people checked.
    if (_visibility != u"selected"_s)
        return;
    for (const Json &member : members) {
        const QString id = dataText(member, "userId");
        QString name = dataText(member, "name");
        if (name.isEmpty())
            name = id;
        auto *row = new QWidget(_memberRows);
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        auto *check = new QCheckBox(name, row);
        check->setObjectName(u"reader_"_s + id);
        check->setChecked(_readers.contains(id));
        check->setEnabled(mine);
        rowColumn->addWidget(check);
        // clicked follows the user's action and not setChecked, so building the row cannot alter
        // the lists.
        connect(check, &QCheckBox::clicked, this, [this, id](bool on) {
            if (on) {
                if (!_readers.contains(id))
                    _readers.append(id);
            } else {
                _readers.removeAll(id);
                // Reading is the condition for writing: unchecking a reader also takes away the
                // right to modify. Checking the same person again gives back reading alone.
                _writers.removeAll(id);
            }
            // The rebuild deletes the very check box that is emitting this signal, so it waits for
            // the event loop. Naming the form as context drops the call if the form goes first.
            QTimer::singleShot(0, this, [this] { showVisibility(); });
        });
        if (_readers.contains(id)) {
            auto *rights = new QWidget(row);
            auto *rightsRow = new QHBoxLayout(rights);
            rightsRow->setContentsMargins(gap::wide, 0, 0, 0);
            rightsRow->addWidget(plainLabel(u"Peut modifier"_s, TextStyle::bodySmall, rights), 1);
            auto *writes = new Switch(u"Peut modifier"_s, rights);
            writes->setObjectName(u"writer_"_s + id);
            writes->setCheckable(true);
            writes->setChecked(_writers.contains(id));
            writes->setEnabled(mine);
            rightsRow->addWidget(writes);
            rowColumn->addWidget(rights);
            // Connected after setChecked, so putting the switch in its initial state does not pass
            // through this handler.
            connect(writes, &QAbstractButton::toggled, this, [this, id](bool on) {
                if (on && !_writers.contains(id))
                    _writers.append(id);
                if (!on)
                    _writers.removeAll(id);
            });
        }
        _memberRows->layout()->addWidget(row);
    }
}

// Takes in a file from the request or from the source widget. What was known about the previous
// file is cleared before the new comparison is scheduled.
void EntityForm::choose(documents::DocumentFile file)
{
    // A file handed over past the limit is refused here; the one chosen before stays.
    if (file.bytes.size() > documents::maxSize) {
        _message->setText(documents::refusalText(documents::Refusal::tooLarge));
        _message->show();
        return;
    }
    // The file's name only fills a blank title. Choosing "facture.pdf" gives "facture"; choosing
    // "notice.pdf" afterwards leaves "facture", since the title is no longer blank.
    if (TextEditor *title = _draft->text(u"title"_s); title && title->trimmed().isEmpty())
        title->setText(titleOfFile(file.name));
    _file = std::move(file);
    _message->hide();
    _duplicate.reset();
    _keepAnyway = false;
    _compared = false;
    if (_source)
        _source->setFile(_file);
    if (_kept)
        _kept->deleteLater();
    syncAll();
    compare();
}

// Looks for a stored document with the same content as the chosen file and shows a notice if there
// is one.
void EntityForm::compare()
{
    // Tells a stale callback from the current one. If file A takes number 1 and file B takes 2
    // before the callback runs, A's callback finds 1 against 2 and stops.
    const int generation = ++_fileGeneration;
    // After the current turn, so choosing shows at once; dropped when another file came since.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != _fileGeneration || !_file || _closed)
            return;
        // Documents are matched by the fingerprint of their bytes, so the same content under
        // another name is still found. The search stops at the first match.
        const QString sha = documents::fingerprint(_file->bytes);
        EntityPtr found;
        for (const EntityPtr &document : controller().list(u"document"_s)) {
            if (document->text("sha256") == sha) {
                found = document;
                break;
            }
        }
        _duplicate = found;
        _compared = true;
        if (!found || !_keptHolder)
            return;
        _kept = new capture::AlreadyKept(*found, _keptHolder);
        _keptHolder->layout()->addWidget(_kept);
        connect(_kept, &capture::AlreadyKept::keepRequested, this, [this] {
            _keepAnyway = true;
            if (_kept)
                _kept->deleteLater();
        });
        connect(_kept, &capture::AlreadyKept::openRequested, this, [this, found] {
            // Navigation and id are taken before close, because closing can bring down the form
            // and this handler with it. After that call nothing of the form is used.
            Navigation &navigation = this->navigation();
            const QString id = found->id();
            close(std::nullopt);
            navigation.openRecord(id);
        });
    });
}

// Escape takes the same path as the close button, so it cannot skip the question about unsaved
// input.
void EntityForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestLeave();
        return;
    }
    Page::keyPressEvent(event);
}

void EntityForm::requestLeave()
{
    run([this] { return leave(); });
}

// Does nothing during a save, so the form cannot be abandoned halfway through a write. An
// untouched draft closes without a question.
QCoro::Task<> EntityForm::leave()
{
    if (_saving || _closed)
        co_return;
    if (!_draft->untouched()) {
        // The form can be destroyed while the question is open. The pointer is checked before any
        // member is touched after the wait.
        QPointer<EntityForm> self(this);
        auto asking = components::confirm(this, u"Abandonner"_s,
            u"Ce que vous avez saisi ne sera pas enregistré."_s, u"Abandonner la saisie ?"_s, true);
        const bool giveUp = co_await asking;
        if (!self || !giveUp)
            co_return;
    }
    close(std::nullopt);
}

// The single way to finish, whether saved or given up; repeated calls do nothing. The outcome is
// settled before closing is emitted, so whoever reacts to that signal finds the answer already in
// place.
void EntityForm::close(std::optional<Entity> saved)
{
    if (_closed)
        return;
    _closed = true;
    if (_outcome)
        _outcome->settle(std::move(saved));
    Q_EMIT closing();
}

// Wraps doSave with the busy state and the handling of failures. The flag is set before the first
// suspension, so a second Return or click finds it and returns.
QCoro::Task<> EntityForm::save()
{
    if (_saving || _closed)
        co_return;
    QPointer<EntityForm> self(this);
    _saving = true;
    _saveButton->setText(u"Enregistrement…"_s);
    _saveButton->setEnabled(false);
    _closeButton->setEnabled(false);
    if (_source)
        _source->setBusy(true);
    _message->hide();
    std::exception_ptr failure;
    try {
        auto saving = doSave();
        co_await saving;
    } catch (...) {
        // The failure is kept rather than handled here, so the check that the form still exists
        // comes before any widget is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _saving = false;
    _saveButton->setText(u"Enregistrer"_s);
    _saveButton->setEnabled(true);
    _closeButton->setEnabled(true);
    if (_source)
        _source->setBusy(false);
    if (failure) {
        bool closed = false;
        // Rethrown to sort it by type: PageClosed means the page went away during the work, so it
        // is not reported as a refusal.
        try {
            std::rethrow_exception(failure);
        } catch (const PageClosed &) {
            closed = true;
        } catch (...) {
        }
        if (!closed)
            refuse(failure);
    }
}

void EntityForm::refuse(std::exception_ptr failure)
{
    _message->setText(sentenceOf(failure));
    _message->show();
    // The field at fault, when the refusal names one, comes into view with the focus.
    QString key;
    // The message is already showing, so a failure that is not a FieldError simply leaves the key
    // empty and the focus where it was.
    try {
        std::rethrow_exception(failure);
    } catch (const FieldError &error) {
        key = error.field();
    } catch (...) {
    }
    DraftControl *faulty = key.isEmpty() ? nullptr : control(key);
    // A field the draft currently hides cannot be scrolled to or focused; the message alone then
    // tells the refusal.
    if (!faulty || faulty->isHidden())
        return;
    _scroll->ensureWidgetVisible(faulty, 0, gap::large);
    input::focusStart(faulty);
}

// Assembles the record from draft, file and rights, writes it, then closes with what was written.
// Exceptions pass through to save, which leaves the form open with its input.
QCoro::Task<> EntityForm::doSave()
{
    QPointer<EntityForm> self(this);
    const OrvoController &reader = controller();
    Json data = _draft->collect();
    const QString kind = _request.kind;
    if (kind == u"document"_s) {
        if (_file) {
            // The file's own entries are laid over the draft's, so on a shared key the description
            // of the actual file wins.
            const Json described = documents::documentData(*_file);
            for (const auto &[key, value] : described.items())
                data[key] = value;
        } else if (!_request.entity) {
            // Only a new document must bring a file; an edited one has no file field and keeps the
            // file it has.
            throw FormatError(u"Choisissez le fichier à conserver."_s);
        }
    }
    // A new household is created without a household id, as it does not belong to another one.
    // Other new records join the current household.
    const Entity record = _request.entity
        ? *_request.entity
        : Entity::create(kind, reader.userId(), Json::object(),
            { .householdId = kind == u"household"_s ? std::nullopt : reader.householdId() });
    // The lists are written only for "selected". People checked before switching to "private" or
    // "household" are therefore not saved as readers or writers.
    const bool selected = _visibility == u"selected"_s;
    const Entity copy = record.copy({ .data = data,
        .readers = selected ? _readers : QStringList(),
        .visibility = _visibility,
        .writers = selected ? _writers : QStringList() });

    // A request with its own onSave takes over the storing entirely: the breaker update, the
    // file's bytes and the household selection below are then skipped, but the form still closes
    // with the copy.
    if (_request.onSave) {
        auto handing = guarded(this, part().attemptingInline(_request.onSave(copy)));
        co_await handing;
    } else {
        QList<Entity> list { copy };
        const QString circuitId = copy.text("circuitId");
        if (!circuitId.isEmpty()) {
            // Naming a circuit can also change that circuit's record. When it exists and the user
            // may edit it, the changed breaker goes into the same list, to be handed over in one
            // call.
            const EntityPtr breaker = reader.find(circuitId);
            if (breaker && reader.editable(*breaker)) {
                if (std::optional<Entity> fed = nowFeeding(*breaker, copy))
                    list.append(*fed);
            }
        }
        // The optional separates "no file" from "an empty file": a chosen file of zero bytes still
        // goes to saveDocument.
        std::optional<QByteArray> bytes;
        if (_file)
            bytes = _file->bytes;
        auto saving = guarded(this, part().attemptingInline([list, bytes](OrvoController &writer) {
            return bytes ? writer.saveDocument(list, *bytes) : writer.saveAll(list);
        }));
        co_await saving;
        // Runs once the save has succeeded, so the household being selected is already stored.
        // Editing a household selects it too.
        if (kind == u"household"_s) {
            auto selecting = part().attemptingInline(
                [id = copy.id()](OrvoController &writer) -> QCoro::Task<> {
                    writer.selectHousehold(id);
                    co_return;
                });
            co_await selecting;
        }
    }
    // The form may have gone during the writes; its destructor has then already settled the
    // outcome with nothing.
    if (self)
        close(copy);
}

// --- Opening ---------------------------------------------------------------------------------

namespace {

// The largest a form shown as a dialog may be.
constexpr QSize formLimit { 580, 820 };

// The dialog that holds the form on a wide window: every way out goes through the form's
// leaving check.
class FormDialog : public QDialog {
public:
    FormDialog(EntityForm *form, QWidget *parent)
        : QDialog(parent)
        , _form(form)
    {
        setObjectName(u"entityFormDialog"_s);
        setWindowTitle(form->title());
        auto *layout = new QVBoxLayout(this);
        // The dialog's own edge stays in sight around the form.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(form);
        // As it opens it takes the height its fields need within this limit and the window:
        // a form of one field is a small dialog.
        setMaximumSize(formLimit);
        resize(formLimit);
        // done is called directly because reject is overridden to ask first. The code is Accepted
        // even when the form was given up; the outcome, not the dialog's result, tells whether a
        // record was saved.
        connect(form, &EntityForm::closing, this, [this] { done(QDialog::Accepted); });
    }

    // The base version is not called: the dialog stays open until the form agrees to leave and
    // emits closing.
    void reject() override
    {
        if (_form)
            _form->requestLeave();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Refused in the first place because the answer may come later, after the user has replied
        // to the question.
        event->ignore();
        reject();
    }

private:
    QPointer<EntityForm> _form;
};

} // namespace

namespace entity_form {

// To be awaited before a form is built: except for the household form itself, it makes sure there
// is a household for the new record to join. False means the page is gone and no form should be
// opened.
QCoro::Task<bool> prepare(PagePart from, QString kind)
{
    if (!from.widget() || !from.context().hasController())
        co_return false;
    if (kind != u"household"_s) {
        auto making = from.attemptingInline(
            [](OrvoController &controller) { return ensureHousehold(controller); });
        co_await making;
    }
    // Checked again because the page or its controller may have disappeared during the wait.
    co_return from.widget() && from.context().hasController();
}

QCoro::Task<std::optional<Entity>> show(QWidget *from, Navigation *navigation, EntityForm *form)
{
    // The outcome belongs to this coroutine, not to the form. It is released with deleteLater
    // because the coroutine may be resumed from within the outcome's own signal.
    const std::unique_ptr<FormOutcome, void (*)(FormOutcome *)> outcome(
        new FormOutcome, [](FormOutcome *object) { object->deleteLater(); });
    // Attached before the form is shown, so however early it closes there is a place for its
    // answer.
    form->setOutcome(outcome.get());
    if (components::isWide(from) || !navigation) {
        auto *dialog = new FormDialog(form, from);
        // The dialog is a child of the opening widget and can be destroyed with it during the
        // wait, hence the check before deleting it.
        QPointer<QDialog> held(dialog);
        auto showing = awaitDialog(dialog);
        co_await showing;
        if (held)
            held->deleteLater();
    } else {
        // The form takes the page's place: once it goes, the keyboard goes back to what opened
        // it (else where the page starts), not to whatever follows in the chain of the window.
        QWidget *focused = QApplication::focusWidget();
        // A focused widget in another window is not a place to return to; the opening widget takes
        // its place.
        const QPointer<QWidget> opener
            = focused && focused->window() == from->window() ? focused : from;
        QPointer<EntityForm> page(form);
        QObject::connect(form, &EntityForm::closing, form, [navigation, page, opener] {
            if (!page)
                return;
            // Read before the pop, which can move the focus. No focus at all counts as being in
            // the form; a focus elsewhere is left alone.
            QWidget *focus = QApplication::focusWidget();
            const bool keyboardInForm = !focus || page->isAncestorOf(focus);
            navigation->pop(page);
            if (!keyboardInForm)
                return;
            // Removing the page may have passed the focus to some neighbour; that is cleared
            // before the opener gets it back.
            if (QWidget *movedTo = QApplication::focusWidget())
                movedTo->clearFocus();
            input::focusBack(opener);
        });
        navigation->pushFullScreen(form);
        input::focusStart(form);
    }
    // The signal may have been delivered before this point, for instance while the dialog was
    // ending, and waiting for it then would never finish. The flag is therefore tested first.
    if (!outcome->done) {
        auto settling = qCoro(outcome.get(), &FormOutcome::settled);
        co_await settling;
    }
    co_return outcome->saved;
}

} // namespace entity_form
} // namespace toravel
