/*
 * Builds the card of things to do for one owner and rebuilds it whole at each refresh, from the
 * owner found in the controller at that moment. Tapping an item's text edits it, its close button
 * removes it, and its box changes a selection of ids that outlives the rebuilt widgets. Editing
 * and recording start from the owner last shown, which refresh stores, while removal goes back to
 * the id and reads the list again. Until a refresh has found the owner, removal and recording do
 * nothing.
 */
#include "ui/spaces/upkeep_section.h"

#include "core/assignees.h"
#include "core/data_values.h"
#include "core/format.h"
#include "core/record_reading.h"
#include "core/todos.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/records/section_rows.h"
#include "ui/records/upkeep_due.h"
#include "ui/spaces/upkeep_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace upkeep {

// Both ids are taken by value because a coroutine keeps its own copy of such parameters across the
// suspension at co_await; the source is only referenced and has to outlive the task.
QCoro::Task<> removeItem(RecordSource &source, QString ownerId, QString itemId)
{
    const EntityPtr owner = source.find(ownerId);
    if (!owner || owner->deleted())
        co_return;
    QList<Json> items = upkeepOf(*owner);
    const qsizetype before = items.size();
    // With items a and b, removing b takes the size from 2 to 1 and the list of a alone is saved.
    // An unchanged size means that no item had this id, and nothing is written.
    items.removeIf([&itemId](const Json &item) { return dataText(item, "id") == itemId; });
    if (items.size() == before)
        co_return;
    auto saving = saveUpkeep(source, *owner, std::move(items));
    co_await saving;
}

} // namespace upkeep

UpkeepSection::UpkeepSection(PageContext context, QString ownerId, QWidget *parent)
    : QWidget(parent)
    , PageSection(*this, std::move(context))
    , _ownerId(std::move(ownerId))
{
    setObjectName(u"upkeepSection"_s);
    _column = makeColumn(this);
}

SectionCard *UpkeepSection::card() const
{
    return qobject_cast<SectionCard *>(content());
}

// The card is rebuilt even when the set did not change, since the hint and the recording button
// depend on it. An id that is not in the owner's list is dropped again by refresh.
void UpkeepSection::setTicked(const QString &id, bool ticked)
{
    if (ticked)
        _selected.insert(id);
    else
        _selected.remove(id);
    refresh();
}

void UpkeepSection::refresh()
{
    if (!context().hasController())
        return;
    const OrvoController &source = controller();
    const EntityPtr found = source.find(_ownerId);
    // A missing or deleted owner leaves the last card, the stored owner and the ticks as they
    // were.
    if (!found || found->deleted())
        return;
    _owner = found;
    const Entity &owner = *_owner;
    const QDateTime today = context().today();
    const QList<Json> items = upkeepOf(owner);
    // An item removed or recorded elsewhere leaves the selection.
    QSet<QString> present;
    for (const Json &item : items)
        present.insert(dataText(item, "id"));
    // With a and b ticked and a gone from the list, only b stays selected. This has to come before
    // the rows, which read the selection for their boxes, and before the test for the hint.
    _selected.intersect(present);
    const bool editable = source.editable(owner);
    const upkeep::OwnerTexts texts = upkeep::textsFor(owner);
    const Palette &palette = currentPalette();

    records::RowsCard fields;
    fields.domain = domainOf(owner.kind());
    fields.title = texts.title;
    fields.objectName = u"upkeepCard"_s;
    fields.subtitle = items.isEmpty() ? texts.emptySubtitle : u"%1 à prévoir"_s.arg(items.size());
    QList<Json> ticked;
    for (const Json &item : items) {
        const QString id = dataText(item, "id");
        const QString label = dataText(item, "label");
        auto *row = new QWidget;
        row->setObjectName(u"upkeepItem"_s);
        auto *line = makeRow(row, gap::small);
        auto *tick = new QCheckBox(row);
        tick->setObjectName(u"upkeepTick"_s);
        tick->setAccessibleName(u"Sélectionner "_s + label);
        // Set before the signal is connected, so restoring a tick is not taken for a click and
        // does not start another rebuild.
        tick->setChecked(_selected.contains(id));
        tick->setEnabled(editable);
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            // Rebuilt on the next turn: the box that was clicked is still in its signal.
            QMetaObject::invokeMethod(
                this, [this, id, on] { setTicked(id, on); }, Qt::QueuedConnection);
        });
        if (_selected.contains(id))
            ticked.append(item);
        line->addWidget(tick, 0, Qt::AlignVCenter);

        auto *text = new TapRow(editable ? std::function<void()>([this, item] { edit(item); })
                                         : std::function<void()>());
        text->setObjectName(u"upkeepText"_s);
        text->setAccessibleName(label);
        auto *texts = makeColumn(text, 2);
        texts->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
        auto *title = plainLabel(label, TextStyle::bodyLarge, text);
        title->setObjectName(u"upkeepLabel"_s);
        title->setFont(interfaceFont(15, QFont::DemiBold));
        title->setWordWrap(true);
        texts->addWidget(title);
        // The second line joins when the item falls due, who is in charge and the note. An empty
        // person or note is left out, so that no separator stands beside nothing.
        const records::UpkeepTiming timing = records::upkeepTiming(source, owner, item, today);
        QStringList parts { timing.when };
        if (const std::optional<QString> who = inChargeOf(source, item, owner);
            who && !who->isEmpty())
            parts.append(*who);
        if (const QString note = dataText(item, "note"); !note.isEmpty())
            parts.append(note);
        const bool late = timing.late;
        auto *when = new ElidedLabel(parts.join(u" · "_s), 2, text);
        when->setObjectName(late ? u"upkeepLate"_s : u"upkeepWhen"_s);
        when->setFont(interfaceFont(13));
        when->setColor(palette.color(late ? palette.danger : palette.muted));
        texts->addWidget(when);
        line->addWidget(text, 1);

        if (editable) {
            QAbstractButton *remove
                = makeIconButton(u"close"_s, u"Retirer "_s + label, u"upkeepRemove"_s, row);
            connect(remove, &QAbstractButton::clicked, this, [this, id] { this->remove(id); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        fields.rows.append(row);
    }
    // The first tick takes this hint away and brings the recording button below.
    if (!items.isEmpty() && editable && _selected.isEmpty()) {
        auto *hint = plainLabel(texts.hint, TextStyle::bodySmall);
        hint->setObjectName(u"upkeepHint"_s);
        hint->setFont(interfaceFont(13));
        hint->setWordWrap(true);
        hint->setContentsMargins(gap::small, gap::tiny, gap::small, 0);
        fields.rows.append(hint);
    }
    if (editable) {
        QPushButton *add = makeButton(u"Ajouter"_s, ButtonStyle::text, u"upkeepAdd"_s);
        add->setIcon(icon(u"add"_s, palette.color(palette.primary)));
        connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
        fields.actions.append(add);
    }
    if (!ticked.isEmpty()) {
        QPushButton *done = makeButton(
            u"Noter comme fait (%1)"_s.arg(ticked.size()), ButtonStyle::filled, u"upkeepDone"_s);
        done->setIcon(icon(u"check"_s, palette.color(palette.onPrimary)));
        connect(done, &QPushButton::clicked, this, [this] { recordTicked(); });
        fields.actions.append(done);
    }
    replaceContent(*_column, records::rowsCard(std::move(fields), this));
}

// No item means a new one. The captures are copies, so a refresh that replaces the stored owner
// while the dialog is open does not change what the task was given.
void UpkeepSection::edit(std::optional<Json> item)
{
    run([from = part(), owner = _owner, item] { return upkeep::editUpkeep(from, owner, item); });
}

void UpkeepSection::remove(const QString &id)
{
    if (!_owner)
        return;
    // Captures only the ids, so the removal works on the list found when it runs, not on the one
    // shown.
    attempt([ownerId = _ownerId, id](OrvoController &controller) {
        return upkeep::removeItem(controller, ownerId, id);
    });
}

void UpkeepSection::recordTicked()
{
    if (!_owner)
        return;
    QList<Json> ticked;
    // Filters the list as shown, so the items are passed on in its order, whatever order they were
    // ticked in.
    for (const Json &item : upkeepOf(*_owner)) {
        if (_selected.contains(dataText(item, "id")))
            ticked.append(item);
    }
    run([from = part(), owner = _owner, ticked] {
        return records::recordUpkeep(from, owner, ticked);
    });
}

} // namespace toravel
