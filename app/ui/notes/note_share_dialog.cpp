#include "ui/notes/note_share_dialog.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace toravel::notes_ui {

using namespace Qt::StringLiterals;

NoteShareDialog::NoteShareDialog(Sharing sharing, QList<Member> members, QWidget *parent)
    : QDialog(parent)
    , _sharing(std::move(sharing))
    , _members(std::move(members))
{
    setObjectName(u"noteShareDialog"_s);
    setFixedWidth(420);
    QVBoxLayout *column
        = dialogColumn(*this, frenchSpacing(u"Qui voit cette note ?"_s), u"shareTitle"_s);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *inner = makeColumn(content, gap::small);
    _choices = new RadioChoices({},
        { { u"private"_s, u"Moi uniquement"_s }, { u"household"_s, u"Tout le foyer"_s },
            { u"selected"_s, u"Certaines personnes"_s } },
        _sharing.visibility, content);
    _choices->setObjectName(u"shareChoices"_s);
    inner->addWidget(_choices);
    _people = new QWidget(content);
    _people->setObjectName(u"sharePeople"_s);
    _peopleColumn = makeColumn(_people, gap::tiny);
    inner->addWidget(_people);
    inner->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    const DialogActions actions
        = addDialogActions(*this, *column, u"Enregistrer"_s, u"shareCancel"_s, u"shareSave"_s);
    connect(actions.action, &QPushButton::clicked, this, &QDialog::accept);
    connect(_choices, &RadioChoices::chosen, this, [this](const QString &value) {
        _sharing.visibility = value;
        rebuildMembers();
    });
    rebuildMembers();
}

Sharing NoteShareDialog::chosen() const
{
    if (_sharing.visibility == u"selected")
        return _sharing;
    return { _sharing.visibility, {}, {} };
}

void NoteShareDialog::rebuildMembers()
{
    while (QLayoutItem *item = _peopleColumn->takeAt(0)) {
        // Never from within a row's own signal: the rows are rebuilt on a later turn.
        delete item->widget();
        delete item;
    }
    _people->setVisible(_sharing.visibility == u"selected");
    if (_sharing.visibility != u"selected")
        return;
    for (const Member &member : std::as_const(_members)) {
        const bool reads = _sharing.readers.contains(member.userId);
        const bool writes = _sharing.writers.contains(member.userId);
        auto *row = new QWidget(_people);
        row->setObjectName(u"shareMember"_s);
        auto *line = makeRow(row, gap::small);
        auto *tick = new QCheckBox(row);
        tick->setObjectName(u"shareReader"_s);
        tick->setAccessibleName(member.name);
        tick->setChecked(reads);
        line->addWidget(tick, 0, Qt::AlignTop);
        auto *texts = makeColumn(nullptr, 2);
        texts->addWidget(plainLabel(member.name, TextStyle::bodyLarge, row));
        if (reads) {
            auto *right = plainLabel(writes ? u"Peut la modifier"_s : u"Peut seulement la lire"_s,
                TextStyle::bodySmall, row);
            right->setObjectName(u"shareRight"_s);
            texts->addWidget(right);
        }
        line->addLayout(texts, 1);
        if (reads) {
            auto *toggle = new Switch(u"Peut la modifier"_s, row);
            toggle->setObjectName(u"shareWriter"_s);
            toggle->setCheckable(true);
            toggle->setChecked(writes);
            line->addWidget(toggle, 0, Qt::AlignVCenter);
            connect(toggle, &QAbstractButton::clicked, this, [this, id = member.userId](bool on) {
                _sharing.writers.removeAll(id);
                if (on)
                    _sharing.writers.append(id);
                QMetaObject::invokeMethod(
                    this, &NoteShareDialog::rebuildMembers, Qt::QueuedConnection);
            });
        }
        // A chosen person may change the note unless told otherwise.
        connect(tick, &QCheckBox::clicked, this, [this, id = member.userId](bool on) {
            _sharing.readers.removeAll(id);
            _sharing.writers.removeAll(id);
            if (on) {
                _sharing.readers.append(id);
                _sharing.writers.append(id);
            }
            QMetaObject::invokeMethod(this, &NoteShareDialog::rebuildMembers, Qt::QueuedConnection);
        });
        _peopleColumn->addWidget(row);
    }
}

} // namespace toravel::notes_ui
