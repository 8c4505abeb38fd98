/*
 * Edits one note, as text or as a list of boxes, and saves it without being asked to. The fields
 * and `_lines` hold what is on screen, `_base` the record it came from, and `_changed` says that
 * something is still to be saved. Typing goes through later(), which waits for a pause, and clicks
 * through now(), which saves at once. Both lead to save(), which composes a record, merges it with
 * the stored copy and makes it the new base. The store is followed only while nothing is unsaved,
 * and coroutines hold the page by QPointer because it may close while they wait.
 */
#include "ui/notes/note_page.h"

#include "core/data_values.h"
#include "core/logging.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/messenger.h"
#include "ui/components/page_body.h"
#include "ui/components/record_page.h"
#include "ui/components/slices.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/notes/note_cards.h"
#include "ui/notes/note_colors.h"
#include "ui/notes/note_line_row.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;
using notes_ui::NoteLineRow;

namespace {

// False for a missing key and for a value of another type, on which get<bool>() would throw.
bool dataFlag(const Json &data, const char *key)
{
    const auto found = data.find(key);
    return found != data.end() && found->is_boolean() && found->get<bool>();
}

std::string jsonText(const Json &value)
{
    // With the replace handler, bytes that are not valid UTF-8 become a replacement character; by
    // default dump() would throw on them, and a mere comparison would fail.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A note that holds nothing the user wrote: such a note is never created.
bool emptyNote(const Json &data)
{
    const auto text = data.find("text");
    const bool noText = text == data.end() || !text->is_string()
        || QString::fromStdString(text->get<std::string>()).trimmed().isEmpty();
    // "autoTitle" is set only when the title field is blank, so a typed title alone makes a note.
    // A colour or a pin does not: pinning a blank new note creates nothing.
    return dataFlag(data, "autoTitle") && noText && boxesOf(data).empty();
}

// Waits for what a closing page left to save. The save has started by then, while the page
// was still there; the task holds nothing of the page and runs on after it and its widgets are
// gone, with nobody left to tell of a failure.
QCoro::Task<> logUnsaved(QCoro::Task<> saving)
{
    // Nobody awaits this task, so a failure that got out of it would go unseen.
    try {
        co_await saving;
    } catch (const std::exception &failure) {
        qCWarning(lcUi) << "note left unsaved:" << failure.what();
    } catch (...) {
        qCWarning(lcUi) << "note left unsaved";
    }
}

void setTextKeepingCursor(QPlainTextEdit *field, const QString &text)
{
    // setPlainText() also clears the undo history, so a field that already reads so is left alone.
    if (field->toPlainText() == text)
        return;
    const int position = field->textCursor().position();
    field->setPlainText(text);
    QTextCursor cursor = field->textCursor();
    // A cursor at 40 in a text replaced by one of 25 characters goes to 25; setPosition() refuses
    // a place past the end.
    cursor.setPosition(std::min(position, int(text.size())));
    field->setTextCursor(cursor);
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

NotePage::NotePage(
    PageContext context, std::optional<QString> id, const QString &mode, QWidget *parent)
    : Page(std::move(context), parent)
    , _deferredKey(u"note-editor-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(u"notePage"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Single-shot and started again by each edit, so it fires once, when the typing has paused for
    // `saveDelay`.
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(saveDelay);
    connect(&_saveTimer, &QTimer::timeout, this, &NotePage::startSave);

    buildBar();
    buildBody();

    // The page's own save runs whenever the controller runs its deferred writes.
    Page::context().deferWrite(
        _deferredKey, [page = QPointer<NotePage>(this)] { return saveOf(page); });
    // An id that finds nothing, or a record of another kind, opens a new note: `_base` stays empty
    // until the first save.
    const EntityPtr stored = id ? controller().find(*id) : nullptr;
    if (stored && stored->kind() == u"note"_s) {
        load(*stored);
    } else {
        _mode = mode == u"list"_s ? mode : u"text"_s;
        _focusPending = true;
    }
}

NotePage::~NotePage()
{
    // From here on neither the timer nor, once withdrawn, the deferred write can call back into a
    // page being destroyed. The record composed below is merged with `show` off, so that the
    // merged copy is not loaded into fields about to go.
    _saveTimer.stop();
    if (!Page::context().hasController())
        return;
    Page::context().withdrawDeferredWrite(_deferredKey);
    // Composed and started now, while the fields and the page still stand; written on by a
    // task that needs none of them.
    if (std::optional<Entity> record = pendingRecord(false))
        logUnsaved(part().attemptingInline(
            [record](OrvoController &controller) { return controller.save(*record); }));
}

void NotePage::buildBar()
{
    auto *column = toravel::makeColumn(this);
    _bar = new AppBar({}, this);
    _bar->setObjectName(u"noteBar"_s);
    column->addWidget(_bar);

    _pin = makeIconButton(u"push_pin"_s, u"Épingler en tête"_s, u"notePin"_s, this);
    // The change only flips the state. The button's icon and tooltip follow in showState(), which
    // now() runs right after it.
    connect(_pin, &QAbstractButton::clicked, this, [this] { now([this] { _pinned = !_pinned; }); });
    _bar->addAction(_pin);

    _modeButton = makeIconButton(u"checklist"_s, u"Faire une liste"_s, u"noteMode"_s, this);
    connect(_modeButton, &QAbstractButton::clicked, this, &NotePage::switchMode);
    _bar->addAction(_modeButton);

    _colors = new MenuButton(u"palette"_s, u"Couleur"_s, this);
    _colors->setObjectName(u"noteColor"_s);
    // An empty key stands for no colour; composedData() then writes no "color" at all.
    const auto choose = [this](const QString &key) { now([this, key] { _color = key; }); };
    _colors->addItem(u"Sans couleur"_s, [choose] { choose({}); });
    for (const notes_ui::NoteColor &color : notes_ui::noteColors()) {
        QAction *item
            = _colors->addItem(color.domain.label, [choose, key = color.key] { choose(key); });
        item->setObjectName(u"color_"_s + color.key);
        item->setIcon(
            icon(u"circle"_s, currentPalette().accent(QColor::fromRgba(color.domain.color))));
    }
    _bar->addAction(_colors);

    _share = makeIconButton(u"lock"_s, u"Partager"_s, u"noteShare"_s, this);
    connect(_share, &QAbstractButton::clicked, this,
        [this] { run([page = QPointer<NotePage>(this)] { return askSharing(page); }); });
    _bar->addAction(_share);

    // Left empty here: its items depend on the mode, the ticked boxes and whether there is a
    // record to delete, so rebuildMenu() fills it.
    _more = new MenuButton(u"more_vert"_s, u"Plus"_s, this);
    _more->setObjectName(u"noteMore"_s);
    _bar->addAction(_more);
}

void NotePage::buildBody()
{
    _body = new PageBody(760, this);
    _body->setObjectName(u"noteBody"_s);
    layout()->addWidget(_body);

    _gone = plainLabel(RecordPage::goneText(), TextStyle::bodyLarge);
    _gone->setObjectName(u"noteGone"_s);
    _gone->setWordWrap(true);
    _gone->setContentsMargins(0, gap::small, 0, gap::large);
    _body->addWidget(_gone);

    _title = new QLineEdit;
    _title->setObjectName(u"noteTitle"_s);
    _title->setProperty("bare", true);
    _title->setPlaceholderText(u"Titre"_s);
    _title->setAccessibleName(u"Titre"_s);
    _title->setFont(textFont(TextStyle::headlineSmall));
    connect(_title, &QLineEdit::textEdited, this, &NotePage::later);
    _body->addWidget(_title);
    // 16 under the title, with the 12 the column puts between its children; before the
    // column's closing stretch.
    _body->column()->insertSpacing(_body->column()->count() - 1, gap::large - gap::medium);

    _text = new QPlainTextEdit;
    _text->setObjectName(u"noteText"_s);
    _text->setProperty("bare", true);
    _text->setPlaceholderText(u"Écrivez ici…"_s);
    _text->setAccessibleName(u"Texte de la note"_s);
    _text->setFont(textFont(TextStyle::bodyLarge));
    // No bars are needed, as fitText() makes the field as tall as its text and the page does the
    // scrolling.
    _text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _text->setTabChangesFocus(true);
    // Unlike textEdited of the line edits, textChanged also fires when the program sets the text.
    // `_loading` tells the two apart, or opening a note would count as a change; the height is
    // fitted in both cases.
    connect(_text, &QPlainTextEdit::textChanged, this, [this] {
        fitText();
        if (!_loading)
            later();
    });
    _body->addWidget(_text);

    _list = new QWidget;
    _list->setObjectName(u"noteList"_s);
    _listColumn = toravel::makeColumn(_list, 2);
    // A note of a usual length has all its boxes at once.
    _slices = new Slices(boxesAtOnce, this);
    // More boxes to show means rows still to be made, which placeRows() does.
    connect(_slices, &Slices::grown, this, &NotePage::placeRows);

    // This row and the header of the done boxes are made once and kept; placeRows() only takes
    // them out of the layout and puts them back elsewhere.
    _addRow = new QWidget(_list);
    _addRow->setObjectName(u"noteAddRow"_s);
    auto *adding = toravel::makeRow(_addRow, gap::small);
    adding->addWidget(new Glyph(u"add"_s, &Palette::muted, 24, _addRow));
    _addField = new QLineEdit(_addRow);
    _addField->setObjectName(u"noteAddField"_s);
    _addField->setProperty("bare", true);
    _addField->setPlaceholderText(u"Ajouter un élément"_s);
    _addField->setAccessibleName(u"Ajouter un élément"_s);
    connect(_addField, &QLineEdit::returnPressed, this, [this] { add(_addField->text()); });
    adding->addWidget(_addField, 1);
    QAbstractButton *enter
        = makeIconButton(u"keyboard_return"_s, u"Ajouter"_s, u"noteAdd"_s, _addRow);
    connect(enter, &QAbstractButton::clicked, this, [this] { add(_addField->text()); });
    adding->addWidget(enter);

    _doneHeader = new QWidget(_list);
    _doneHeader->setObjectName(u"noteDoneHeader"_s);
    auto *header = toravel::makeColumn(_doneHeader, gap::small);
    header->setContentsMargins(0, gap::small, 0, gap::tiny);
    header->addWidget(divider(_doneHeader));
    _doneCount = plainLabel({}, TextStyle::bodySmall, _doneHeader);
    _doneCount->setObjectName(u"noteDoneCount"_s);
    header->addWidget(_doneCount);
    _body->addWidget(_list);
    // Comes last because it needs the slices, the adding row and the header. With no lines yet it
    // places the adding row and hides the header.
    placeRows();
}

QStringList NotePage::lineIds() const
{
    QStringList ids;
    for (const Line &line : _lines)
        ids.append(line.id);
    return ids;
}

NoteLineRow *NotePage::row(const QString &id) const
{
    // Null for a box whose slice has not been shown yet, so callers must test the result.
    const auto found = _rows.find(id);
    return found == _rows.end() ? nullptr : found->second;
}

bool NotePage::gone() const
{
    return _base && _base->deleted();
}

bool NotePage::owned() const
{
    // A note not saved yet belongs to whoever is writing it.
    return !_base || _base->ownerId() == controller().userId();
}

bool NotePage::editable() const
{
    if (!Page::context().hasController())
        return false;
    // A note deleted meanwhile takes no more typing: it would be saved into a record that
    // stays deleted, and lost although every save succeeded.
    if (_base)
        return !_base->deleted() && controller().editable(*_base);
    // There is no record to ask about yet, so the user's role in the current household decides.
    return controller().roleIn(controller().householdId()) != u"reader"_s;
}

QList<notes_ui::Member> NotePage::otherMembers() const
{
    QList<notes_ui::Member> members;
    const QString me = controller().userId();
    for (const Json &membership : controller().memberships()) {
        const QString household = plainText(membership.value("householdId", Json()));
        const QString user = plainText(membership.value("userId", Json()));
        // The memberships may span several households; only this one's count, without the user
        // himself and without entries that name nobody.
        if (household != controller().householdId() || user.isEmpty() || user == me)
            continue;
        const auto name = membership.find("name");
        const QString shown = name != membership.end() && name->is_string()
            ? QString::fromStdString(name->get<std::string>())
            : QString();
        // A member without a usable name is shown by his id, so that he can still be chosen.
        members.append({ user, shown.isEmpty() ? user : shown });
    }
    return members;
}

// --- Loading and composing -------------------------------------------------------------------

void NotePage::load(const Entity &note)
{
    // The base is set first: setLines() below may make rows, and each asks editable(), which reads
    // it.
    _base = Entity::share(note);
    const Json &data = note.data();
    // While this is on, setting the text marks nothing as changed and starts no save.
    _loading = true;
    // An automatic title leaves the field empty. Put into it, the next save would take it for a
    // typed one, and it would stop following the contents.
    notes_ui::setTextKeepingCursor(
        _title, dataFlag(data, "autoTitle") ? QString() : titleText(note));
    setTextKeepingCursor(_text, note.text("text"));
    // Any mode other than "list", a missing one included, is edited as text.
    _mode = note.text("mode") == u"list"_s ? u"list"_s : u"text"_s;
    const auto color = data.find("color");
    _color = color != data.end() && color->is_string() ? note.text("color") : QString();
    _pinned = dataFlag(data, "pinned");
    _visibility = note.visibility();
    _readers = note.readers();
    _writers = note.writers();
    setLines(boxesOf(data));
    _loading = false;
}

void NotePage::setLines(const std::vector<Box> &boxes)
{
    std::vector<Line> lines;
    QSet<QString> kept;
    for (const Box &box : boxes) {
        // Each row is known by its box's id: a box without one, or with one already taken,
        // gets its own.
        QString id = box.id;
        // Boxes with the ids "a", "a" and "" keep "a" for the first and get new ids for the other
        // two; otherwise two boxes would share one row.
        if (id.isEmpty() || kept.contains(id))
            id = newBoxId();
        kept.insert(id);
        // A row that stays gets its new label in place, which keeps the focus and the cursor in
        // it. A box without a row gets one in placeRows(), if its turn comes.
        if (NoteLineRow *existing = row(id))
            existing->setLabel(box.label);
        lines.push_back({ id, box.label, box.done });
    }
    for (auto at = _rows.begin(); at != _rows.end();) {
        if (kept.contains(at->first)) {
            ++at;
            continue;
        }
        // deleteLater() waits for the event loop, so the row is hidden now or it would stay
        // visible outside the layout until then.
        at->second->hide();
        at->second->deleteLater();
        at = _rows.erase(at);
    }
    // Replaced before placeRows(), which lays out what `_lines` holds.
    _lines = std::move(lines);
    placeRows();
}

NoteLineRow *NotePage::addLineRow(const QString &id, const QString &label)
{
    auto *line = new NoteLineRow(id, label, _list);
    line->setEditable(editable());
    // The widget belongs to `_list`; the map only finds it by id, so whoever deletes a row must
    // take it out of the map too.
    _rows[id] = line;
    connect(line, &NoteLineRow::edited, this, &NotePage::later);
    // The handlers keep the id and not a place in `_lines`, which setLines() replaces and removals
    // shorten.
    connect(line, &NoteLineRow::ticked, this, [this, id](bool done) {
        now([this, id, done] {
            for (Line &each : _lines) {
                if (each.id == id)
                    each.done = done;
            }
        });
    });
    connect(line, &NoteLineRow::removeRequested, this, [this, id] {
        now([this, id] {
            std::erase_if(_lines, [&id](const Line &each) { return each.id == id; });
            // The row is the sender of the signal being handled, so it must not be deleted on the
            // spot. It leaves the map at once, and showState() then lays out the rest without it.
            if (NoteLineRow *gone = row(id)) {
                _rows.erase(id);
                gone->hide();
                gone->deleteLater();
            }
        });
    });
    return line;
}

void NotePage::placeRows()
{
    // Laid out again in place: no row changes parent, so the one being typed in keeps its
    // focus and cursor when boxes move between the open and the done parts.
    while (QLayoutItem *item = _listColumn->takeAt(0))
        delete item;
    // The boxes of the slices shown, the open ones first, then those given a row already (a
    // box just added); a row left out is hidden.
    qsizetype shown = _slices->shown(qsizetype(_lines.size()));
    QSet<NoteLineRow *> placed;
    const auto place = [&](const Line &line) {
        NoteLineRow *existing = row(line.id);
        if (!existing && shown <= 0)
            return;
        // May go below zero, as a box that has a row is placed whatever is left. With room for 2
        // and only the third of four boxes having a row, the first two take it to 0, the third to
        // -1, and the fourth is left out.
        --shown;
        NoteLineRow *made = existing ? existing : addLineRow(line.id, line.label);
        made->setDone(line.done);
        _listColumn->addWidget(made);
        placed.insert(made);
    };
    qsizetype done = 0;
    for (const Line &line : _lines) {
        if (!line.done)
            place(line);
    }
    // This order is the page from top to bottom: open boxes, the adding row, the header, then the
    // done boxes.
    _listColumn->addWidget(_addRow);
    _listColumn->addWidget(_doneHeader);
    for (const Line &line : _lines) {
        if (line.done) {
            place(line);
            // Counts a done box even when place() left it out, so the header gives the whole
            // number and not just the rows shown.
            ++done;
        }
    }
    for (const auto &[id, line] : _rows)
        line->setVisible(placed.contains(line));
    _doneHeader->setVisible(done > 0);
    _doneCount->setText(notes_ui::checkedCount(done));
    _slices->follow(_list);
}

Json NotePage::composedData() const
{
    // Starts from an empty object, so what is not written below is absent: a list carries no
    // "text", a text no "checklist", and a note without pin or colour has neither key.
    Json data = Json::object();
    data["mode"] = _mode.toStdString();
    if (_mode == u"list"_s) {
        std::vector<Box> boxes;
        for (const Line &line : _lines) {
            // A row shown holds what was typed since; a box never shown, what was loaded.
            const NoteLineRow *shown = row(line.id);
            const QString label = (shown ? shown->label() : line.label).trimmed();
            // A box with a blank label is not saved, though its row stays on screen to be filled
            // in.
            if (!label.isEmpty())
                boxes.push_back({ .done = line.done, .id = line.id, .label = label });
        }
        data["checklist"] = boxesData(boxes);
    } else if (const QString text = _text->toPlainText(); !text.trimmed().isEmpty()) {
        // Kept exactly as typed; the trimming above only decides whether there is a text at all.
        data["text"] = text.toStdString();
    }
    if (!_color.isEmpty())
        data["color"] = _color.toStdString();
    if (_pinned)
        data["pinned"] = true;
    const QString title = _title->text().trimmed();
    if (title.isEmpty()) {
        // noteTitle() works from the data composed so far, so the mode and the contents must
        // already be in it. The flag makes load() leave the title field empty next time.
        data["title"] = noteTitle(data).toStdString();
        data["autoTitle"] = true;
    } else {
        data["title"] = title.toStdString();
    }
    return data;
}

// --- Following the store and showing ---------------------------------------------------------

void NotePage::followStore()
{
    // With an edit unsaved, loading the stored copy would overwrite it; pendingRecord() brings the
    // two together at the next save instead.
    if (!_base || _changed)
        return;
    const EntityPtr stored = controller().find(_base->id());
    if (!stored)
        return;
    // Only other data refills the fields. A new revision whose data reads the same just moves the
    // base, which leaves what is on screen alone. The revisions are compared first, which spares
    // writing out both records when nothing moved.
    if (stored->revision() != _base->revision()
        && jsonText(stored->data()) != jsonText(_base->data()))
        load(*stored);
    else
        _base = stored;
}

void NotePage::refresh()
{
    followStore();
    showState();
}

void NotePage::showState()
{
    const bool canEdit = editable();
    _gone->setVisible(gone());
    _pin->setVisible(canEdit);
    _pin->setToolTip(_pinned ? u"Ne plus épingler"_s : u"Épingler en tête"_s);
    _pin->setAccessibleName(_pin->toolTip());
    const Palette &palette = currentPalette();
    _pin->setIcon(icon(u"push_pin"_s, _pinned ? palette.color(palette.primary) : QColor()));
    _modeButton->setVisible(canEdit);
    const bool list = _mode == u"list"_s;
    _modeButton->setIcon(icon(list ? u"notes"_s : u"checklist"_s));
    _modeButton->setToolTip(list ? u"Écrire en texte"_s : u"Faire une liste"_s);
    _modeButton->setAccessibleName(_modeButton->toolTip());
    _colors->setVisible(canEdit);
    // Offered only to the owner, and only when the household has someone else to share with.
    _share->setVisible(canEdit && owned() && !otherMembers().isEmpty());
    _share->setIcon(icon(notes_ui::sharingIcon(_visibility)));
    const bool anyDone
        = std::any_of(_lines.begin(), _lines.end(), [](const Line &line) { return line.done; });
    // Shown under the conditions by which rebuildMenu() adds items, so the button does not open an
    // empty menu; the two must be changed together.
    _more->setVisible(canEdit && ((list && anyDone) || _base));
    // On a later turn: this may run from one of the menu's own items, which clearing the menu
    // would delete under it.
    QMetaObject::invokeMethod(this, &NotePage::rebuildMenu, Qt::QueuedConnection);

    _title->setReadOnly(!canEdit);
    _text->setReadOnly(!canEdit);
    _text->setVisible(!list);
    _list->setVisible(list);
    _addRow->setVisible(canEdit);
    // The rows there already are told here; those that placeRows() makes next ask editable() for
    // themselves in addLineRow().
    for (const auto &[id, line] : _rows)
        line->setEditable(canEdit);
    placeRows();
    applyTint();
}

void NotePage::rebuildMenu()
{
    QMenu *menu = _more->itemMenu();
    menu->clear();
    // Worked out again, since this runs on a later turn than showState() and the boxes may have
    // changed in between.
    const bool anyDone
        = std::any_of(_lines.begin(), _lines.end(), [](const Line &line) { return line.done; });
    if (_mode == u"list"_s && anyDone) {
        _more
            ->addItem(u"Tout décocher"_s,
                [this] {
                    now([this] {
                        for (Line &line : _lines)
                            line.done = false;
                    });
                })
            ->setObjectName(u"uncheckAll"_s);
        _more
            ->addItem(u"Retirer les cases cochées"_s,
                [this] {
                    now([this] {
                        for (const Line &line : _lines) {
                            // The rows go first, while `_lines` still tells which boxes are done.
                            // A done box never shown has no row to delete.
                            if (NoteLineRow *done = line.done ? row(line.id) : nullptr) {
                                _rows.erase(line.id);
                                done->hide();
                                done->deleteLater();
                            }
                        }
                        std::erase_if(_lines, [](const Line &line) { return line.done; });
                    });
                })
            ->setObjectName(u"removeChecked"_s);
    }
    // A note never saved has no record to delete.
    if (_base) {
        _more
            ->addDanger(u"Supprimer la note"_s,
                [this] { run([page = QPointer<NotePage>(this)] { return askDeletion(page); }); })
            ->setObjectName(u"deleteNote"_s);
    }
}

void NotePage::applyTint()
{
    const notes_ui::NoteColor *color = notes_ui::noteColorOf(_color);
    // Written as "#rrggbb" for the style sheet. Empty means no colour, and an empty sheet gives
    // the page back its theme.
    const QString tint
        = color ? color->domain.tintIn(currentPalette()).name(QColor::HexRgb) : QString();
    if (tint == _tint)
        return;
    _tint = tint;
    // The note's colour behind the whole page, its bar included; the theme's otherwise.
    setStyleSheet(tint.isEmpty()
            ? QString()
            : u"#notePage, #notePage QScrollArea#noteBody, "
              u"#notePage QScrollArea#noteBody > QWidget > QWidget { background: %1; }"_s.arg(
                  tint));
}

void NotePage::fitText()
{
    // At least 8 lines, and as many as the text takes: the page scrolls, never the field.
    const QFontMetrics metrics(_text->font());
    // A paragraph counts once for each line it wraps to, and at least once when empty or not laid
    // out yet. One wrapped over 3 lines and an empty one give 3 + 1 = 4, so the field still takes
    // its 8.
    int lines = 0;
    for (QTextBlock block = _text->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const QMargins margins = _text->contentsMargins();
    // With 10 lines of 20, no contents margins and a document margin of 4, the height is 200 + 2 *
    // 4 + 8 = 216.
    _text->setFixedHeight(std::max(lines, 8) * metrics.lineSpacing() + margins.top()
        + margins.bottom() + 2 * int(_text->document()->documentMargin()) + 8);
}

void NotePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Fitted again because the wrapping depends on the width, which may not have been settled
    // before the page is shown.
    fitText();
    if (!_focusPending)
        return;
    // Cleared so that showing the page again later does not take the focus away from where the
    // user left it.
    _focusPending = false;
    // A new note is written at once: its first field takes the keyboard.
    QTimer::singleShot(0, this, [this] {
        if (!editable())
            return;
        if (_mode == u"list"_s)
            _addField->setFocus();
        else
            _text->setFocus();
    });
}

void NotePage::changeEvent(QEvent *event)
{
    // The tint of the note's colour differs between the light and dark themes. The page's
    // own style sheet changes its palette too: the tint is set again only when it differs,
    // or each refresh would set it and so ask for the next refresh, for ever.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

// --- Changes and saving ----------------------------------------------------------------------

void NotePage::later()
{
    if (_loading)
        return;
    const QDateTime at = context().now();
    // Holds the time of the first unsaved change and not of the last, so the longest wait is
    // measured from the oldest typing at risk.
    if (!_changed)
        _pendingSince = at;
    _changed = true;
    // Someone who never pauses would otherwise keep it all unwritten until he stops.
    if (std::chrono::milliseconds(_pendingSince.msecsTo(at)) >= longestWait) {
        startSave();
        return;
    }
    // Starting a running timer begins its delay afresh, so each key pushes the save back.
    _saveTimer.start();
}

void NotePage::now(const std::function<void()> &change)
{
    change();
    // Set before the save starts, or pendingRecord() would find nothing to save. The change itself
    // has run by then, so both the display and the record include it.
    _changed = true;
    showState();
    startSave();
}

void NotePage::startSave()
{
    // A QCoro task runs at once up to its first wait, so the record is already composed when this
    // returns. Dropping the task does not stop it, and save() tells the user of a failure.
    saveOf(QPointer<NotePage>(this));
}

QCoro::Task<> NotePage::saveOf(QPointer<NotePage> page)
{
    // The controller may run a deferred write when the page has closed; its destructor has then
    // already started saving what was left.
    if (!page)
        co_return;
    auto saving = page->save();
    co_await saving;
}

std::optional<Entity> NotePage::pendingRecord(bool show)
{
    if (!_changed || !editable())
        return std::nullopt;
    Json data = composedData();
    // Applies only to a note never saved: one that exists and is then emptied is saved empty
    // rather than skipped.
    if (!_base && emptyNote(data))
        return std::nullopt;
    // Lists of chosen people go with "selected" alone; on a saved note any other visibility
    // empties both, so no earlier choice lingers in the record.
    const bool selected = _visibility == u"selected"_s;
    if (!_base) {
        Entity created = Entity::create(u"note"_s, controller().userId(), std::move(data),
            NewEntity { .householdId = controller().householdId(), .visibility = _visibility });
        return created.copy({ .readers = _readers, .writers = _writers });
    }
    Entity record = _base->copy({ .data = std::move(data),
        .readers = selected ? _readers : QStringList(),
        .visibility = _visibility,
        .writers = selected ? _writers : QStringList() });
    // A newer copy from another device since the base: both changes, merged.
    const EntityPtr stored = controller().find(_base->id());
    Entity merged = joinedWith(*_base, record, stored.get());
    // Usually the merge gives back the record composed and the fields stay untouched. When it
    // brought something in, the fields take it now, or the next save would compose a record
    // without it.
    if (show && jsonText(merged.toJson()) != jsonText(record.toJson()))
        load(merged);
    return merged;
}

QCoro::Task<> NotePage::save()
{
    // This save covers what the timer was waiting for.
    _saveTimer.stop();
    std::optional<Entity> record = pendingRecord(true);
    // `_changed` is left as it is, so a new note still blank is looked at again by the next save.
    if (!record)
        co_return;
    // Cleared before the wait: a change made meanwhile is saved by a save of its own, and the
    // base is already the record, so a second save never creates the note twice.
    _changed = false;
    _base = Entity::share(*record);
    // What is needed after the wait is kept in locals, which live with the coroutine; the page may
    // be gone by then.
    const QPointer<NotePage> self(this);
    const PageContext page = Page::context();
    const QString id = record->id();
    std::optional<QString> failure;
    try {
        auto saving = part().attemptingInline(
            [record](OrvoController &controller) { return controller.save(*record); });
        co_await saving;
    } catch (...) {
        failure = components::failureText(std::current_exception());
    }
    // No member may be touched before this test.
    if (!self)
        co_return;
    if (failure) {
        // The edit stays in the fields and goes with the next save, not with the next key.
        self->_changed = true;
        self->_pendingSince = self->context().now();
        toast(self, *failure);
        co_return;
    }
    const EntityPtr stored = page.hasController() ? page.controller().find(id) : nullptr;
    // The store's own copy becomes the base, so that followStore() compares like with like at the
    // next refresh; if it holds none, the record sent serves.
    self->_base = stored ? stored : Entity::share(*record);
    self->requestRefresh();
}

// --- Actions ---------------------------------------------------------------------------------

void NotePage::add(const QString &text)
{
    const QString label = text.trimmed();
    // A refused text stays in the field, since only a successful add clears it.
    if (label.isEmpty() || !editable())
        return;
    now([this, label] {
        const QString id = newBoxId();
        // The row is made here rather than left to placeRows(): a box with a row is placed even
        // past the slices shown, so the one just added appears at once.
        addLineRow(id, label);
        _lines.push_back({ id, label, false });
    });
    _addField->clear();
    // Ready for the next item, so that several can be typed in a row.
    _addField->setFocus();
}

void NotePage::switchMode()
{
    now([this] {
        // Converts what is on screen and not the stored record, so typing not saved yet goes
        // along. The function of the namespace must be named in full, as this method hides it.
        const Json data = toravel::switchMode(
            composedData(), _mode == u"list"_s ? QStringView(u"text") : QStringView(u"list"));
        // Filling the text field would otherwise count as typing and call later().
        _loading = true;
        _mode = plainText(data.value("mode", Json("text")));
        const auto text = data.find("text");
        _text->setPlainText(text != data.end() && text->is_string()
                ? QString::fromStdString(text->get<std::string>())
                : QString());
        setLines(boxesOf(data));
        _loading = false;
    });
}

QCoro::Task<> NotePage::askSharing(QPointer<NotePage> page)
{
    if (!page)
        co_return;
    // The dialog is a child of the page and is destroyed with it, so both pointers are tested
    // again after the wait.
    QPointer<notes_ui::NoteShareDialog> dialog = new notes_ui::NoteShareDialog(
        { page->_visibility, page->_readers, page->_writers }, page->otherMembers(), page);
    auto closing = awaitDialog(dialog);
    const int result = co_await closing;
    if (!dialog)
        co_return;
    // Taken before the dialog is let go, and whether or not it was accepted; the test below
    // decides if it is used.
    const notes_ui::Sharing chosen = dialog->chosen();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !page)
        co_return;
    // Capturing locals by reference is sound here because now() runs the change before it returns.
    page->now([&page, &chosen] {
        page->_visibility = chosen.visibility;
        page->_readers = chosen.readers;
        page->_writers = chosen.writers;
    });
}

QCoro::Task<> NotePage::askDeletion(QPointer<NotePage> page)
{
    if (!page || !page->_base)
        co_return;
    // A copy, so the removal has its note even if the page closes or the base moves while the user
    // is being asked.
    const Entity note = *page->_base;
    auto removing = page->confirmedAttempt(
        { u"Supprimer"_s, titleText(note), frenchSpacing(u"Supprimer cette note ?"_s), true },
        [page, note](OrvoController &controller) {
            // What was still being typed goes with the note.
            if (page) {
                // Otherwise the timer, or the destructor once the page is popped, would save the
                // note again after its removal.
                page->_saveTimer.stop();
                page->_changed = false;
            }
            return controller.remove(note);
        });
    const bool confirmed = co_await removing;
    // The page may have closed during the wait, and then there is nothing to pop.
    if (confirmed && page)
        page->navigation().pop(page);
}

} // namespace toravel
