/*
 * Shows the state of the account's changes as a column of rows and turns the clicks on them into
 * signals. Each refresh reads the controller and builds the rows anew, from top to bottom: the
 * state line, a fixed note, the buttons, the operations turned back, then the failed uploads. In
 * the demo the column ends after the note. Nothing is sent or changed here: whoever listens to the
 * signals does the work.
 */
#include "ui/settings/sync_section.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "data/sync_engine.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/rebuilt_column.h"
#include "ui/components/sync_status.h"
#include "ui/components/tiles.h"
#include "ui/settings/operation_issue.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

SyncSection::SyncSection(PageContext context, QWidget *parent)
    : Section(u"Synchronisation"_s, parent)
    , PageSection(*this, std::move(context))
{
    setObjectName(u"syncSection"_s);
    _rows = new RebuiltColumn(gap::small, this);
    addWidget(_rows);
}

// The first case that applies gives the line: demo, nothing to describe, the engine's error, then
// the general description.
QString SyncSection::stateText(const OrvoController &controller)
{
    if (controller.demo())
        return u"La démonstration fonctionne sans serveur."_s;
    const auto described = SyncStatus::describe(controller, currentPalette());
    // No description means there is nothing to report, which reads as up to date. The engine's
    // error is looked at only after this test.
    if (!described)
        return u"Tout est à jour sur le serveur."_s;
    // The engine may be null, and its error is optional. When there is one, its own words replace
    // the general status text.
    if (const SyncEngine *sync = controller.sync(); sync && sync->error())
        return *sync->error();
    return described->text;
}

void SyncSection::refresh()
{
    // Without a controller there is nothing to read, so the rows already shown stay as they are.
    if (!context().hasController())
        return;
    const OrvoController &controller = this->controller();
    _rows->rebuild([this, &controller](QWidget &parent, QVBoxLayout &column) {
        auto *state = plainLabel(stateText(controller), TextStyle::bodyMedium, &parent);
        state->setObjectName(u"syncState"_s);
        state->setWordWrap(true);
        column.addWidget(state);
        auto *note = plainLabel(u"Chaque modification est d’abord enregistrée, chiffrée, sur cet "
                                u"appareil. Elle part vers le serveur dès que la connexion le "
                                u"permet."_s,
            TextStyle::bodySmall, &parent);
        note->setWordWrap(true);
        column.addWidget(note);
        if (controller.demo())
            return;

        auto *buttons = makeRow(nullptr, gap::small);
        auto *now = makeButton(
            u"Synchroniser maintenant"_s, ButtonStyle::outlined, u"syncNow"_s, &parent);
        now->setIcon(icon(u"sync"));
        const SyncEngine *sync = controller.sync();
        // Disabled only while the engine is running. Without an engine the button stays enabled
        // and still emits its signal.
        now->setEnabled(!(sync && sync->running()));
        // Signal to signal: the click goes straight out as the section's own signal.
        connect(now, &QPushButton::clicked, this, &SyncSection::syncNow);
        buttons->addWidget(now);
        // Offered only when the engine reports that it is unauthorized; its filled style sets it
        // ahead of the outlined button beside it.
        if (sync && sync->unauthorized()) {
            auto *again
                = makeButton(u"Se reconnecter"_s, ButtonStyle::filled, u"signInAgain"_s, &parent);
            again->setIcon(icon(u"login"));
            connect(again, &QPushButton::clicked, this, &SyncSection::signInAgain);
            buttons->addWidget(again);
        }
        // Takes the spare width, so that the buttons stay together at the start of the row.
        buttons->addStretch(1);
        column.addLayout(buttons);

        for (const OperationPtr &operation : controller.turnedBackOperations()) {
            auto *issue = new OperationIssue(*operation, &parent);
            // The four answers leave with the id the issue gives, so the listener knows which
            // operation is meant without seeing this widget.
            connect(issue, &OperationIssue::keepMine, this, &SyncSection::keepMine);
            connect(issue, &OperationIssue::keepServer, this, &SyncSection::keepServer);
            connect(issue, &OperationIssue::correct, this, &SyncSection::correct);
            connect(issue, &OperationIssue::drop, this, &SyncSection::drop);
            column.addWidget(issue);
        }

        const Json &uploads = controller.uploads();
        // Only an object holds uploads under keys; with anything else the section ends here.
        if (!uploads.is_object())
            return;
        for (const auto &[key, upload] : uploads.items()) {
            const QString error = dataText(upload, "error");
            // An upload without an error text has not failed and gets no line.
            if (error.isEmpty())
                continue;
            // The upload's own id comes first, and its key stands in when that is empty: key "a1"
            // without an id looks up "a1", with the id "b2" it looks up "b2".
            const QString id = dataText(upload, "id");
            const EntityPtr record
                = controller.find(id.isEmpty() ? QString::fromStdString(key) : id);
            // A record that is not found still gets its line, under a general title, so the
            // failure is not lost.
            const QString title = record ? titleText(*record) : u"Document"_s;
            auto *line = plainLabel(title + u"\u00a0: "_s + error
                    + u" Le fichier reste sur cet appareil\u00a0; « Synchroniser maintenant » le "
                      u"renvoie."_s,
                TextStyle::bodySmall, &parent);
            line->setObjectName(u"uploadFailure"_s);
            line->setWordWrap(true);
            line->setContentsMargins(0, gap::medium, 0, 0);
            column.addWidget(line);
        }
    });
}

} // namespace toravel
