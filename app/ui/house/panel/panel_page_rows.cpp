// The panel page's actions on rows and on the modules added to them. Each one reads the panel
// again when it saves and applies its change by row id, so that what another device changed
// meanwhile (a row added, the panel renamed) is kept.
#include "core/data_values.h"
#include "core/panel_arrangement.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/menu_button.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/panel/panel_page.h"
#include "ui/house/panel/panel_rows.h"
#include "ui/house/panel/panel_summary.h"
#include "ui/records/record_actions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

// Appends to the rows as they are stored when the task runs, not to those drawn on the page, so a
// row another device added in between stays in the list that is saved. Only the panel's id is
// captured, which leaves no older copy of the panel to write back.
void PanelPage::addRow(const Entity &panel)
{
    const QString id = panel.id();
    attempt([id](OrvoController &writable) -> QCoro::Task<> {
        const Entity current = records::storedForChange(writable, id);
        QList<Json> rows = panel_summary::rowsJson(writable, current);
        // The size is taken before the append, so it is the index the new row will have: with two
        // rows stored, newRow receives 2.
        rows.append(panel_summary::newRow(rows.size()));
        auto saving = saveRows(writable, current, rows);
        co_await saving;
    });
}

// Builds the menu of the row at `index`, which must be a valid position in `rows`. Each item leads
// to rowAction with the panel's id, the row's id and a fixed action word; the French text is only
// shown, so it can change without touching the dispatch.
QWidget *PanelPage::rowMenu(const Entity &panel, const QList<PanelRow> &rows, int index)
{
    auto *menu = new MenuButton(u"more_vert"_s, panel_rows::menuName(rows.at(index).label, index));
    menu->setObjectName(u"rowMenu"_s);
    QPointer<PanelPage> self(this);
    // Ids only: every row has such a menu, and the records are read when an item is chosen.
    const auto entry = [&, panelId = panel.id(), rowId = rows.at(index).id](
                           const QString &text, const QString &action) {
        // The item can outlive the page, hence the guarded pointer, tested at the click and again
        // when the coroutine starts. The strings are captured by value because `entry` and its
        // references are gone once the menu is returned.
        menu->addItem(text, [self, panelId, rowId, action] {
            if (!self)
                return;
            self->run([self, panelId, rowId, action]() -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto acting = self->rowAction(panelId, rowId, action);
                co_await acting;
            });
        });
    };
    entry(u"Ajouter un module"_s, u"add"_s);
    entry(u"Renommer"_s, u"rename"_s);
    // The first row cannot go up nor the last one down. With three rows, row 0 gets only
    // "Descendre", row 1 both and row 2 only "Monter"; a single row gets neither.
    if (index > 0)
        entry(u"Monter"_s, u"up"_s);
    if (index < rows.size() - 1)
        entry(u"Descendre"_s, u"down"_s);
    entry(u"Retirer la rangée"_s, u"delete"_s);
    return menu;
}

// Turns the ids kept by a menu item back into the current panel and row, then hands them to the
// method for the action word. The words must match those given in rowMenu; an unknown one does
// nothing.
QCoro::Task<> PanelPage::rowAction(QString panelId, QString rowId, QString action)
{
    const Entity panel = records::storedForChange(controller(), panelId);
    const QList<PanelRow> rows = rowsOf(controller(), panel);
    const auto found = std::find_if(
        rows.begin(), rows.end(), [&rowId](const PanelRow &row) { return row.id == rowId; });
    // A row removed meanwhile (on another device) takes no more actions.
    if (found == rows.end())
        co_return;
    const PanelRow row = *found;
    if (action == u"add") {
        auto adding = addModule(panel, row);
        co_await adding;
    } else if (action == u"rename") {
        auto renaming = renameRow(panel, row);
        co_await renaming;
    } else if (action == u"up" || action == u"down") {
        // Up is -1 and down is 1, as an offset in the list of rows. moveRow returns nothing to
        // await, so unlike the other actions this one can still be saving when the coroutine ends.
        moveRow(panel, row, action == u"up" ? -1 : 1);
    } else if (action == u"delete") {
        auto removing = removeRow(panel, row);
        co_await removing;
    }
}

// Asks for the new label in a dialog filled with the present one, then saves it under the row's
// id. The panel is read again after the dialog closes, since it may have changed while the dialog
// was open.
QCoro::Task<> PanelPage::renameRow(Entity panel, PanelRow row)
{
    const auto build = [](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setMinimumWidth(360);
        QVBoxLayout *column = dialogColumn(dialog, u"Renommer la rangée"_s, u"renameRowTitle"_s);
        QLineEdit *field = fields.first();
        field->setPlaceholderText(u"Rangée du haut, cuisine…"_s);
        column->addWidget(field);
        field->setFocus();
        field->selectAll();
        QPushButton *rename = addDialogActions(
            dialog, *column, u"Renommer"_s, u"renameRowCancel"_s, u"renameRowDone"_s)
                                  .action;
        QObject::connect(rename, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    };
    const QPointer<FieldsDialog> dialog = new FieldsDialog({ row.label }, build, this);
    auto closing = guarded(this, awaitDialog(dialog));
    const int result = co_await closing;
    // The dialog is a child of the page and may have been destroyed during the wait; the guarded
    // pointer is then null and there is no text to read.
    if (!dialog)
        co_return;
    // The text is copied out before the dialog is scheduled for deletion, which happens whether it
    // was accepted or cancelled.
    const QString label = dialog->texts().first().trimmed();
    dialog->deleteLater();
    // A label of spaces only is empty once trimmed and leaves the old one in place, while "
    // Cuisine " is saved as "Cuisine".
    if (result != QDialog::Accepted || label.isEmpty())
        co_return;
    auto saving = attempting(
        [id = panel.id(), rowId = row.id, label](OrvoController &writable) -> QCoro::Task<> {
            const Entity current = records::storedForChange(writable, id);
            const QList<Json> rows
                = panel_rows::renamed(panel_summary::rowsJson(writable, current), rowId, label);
            auto writing = saveRows(writable, current, rows);
            co_await writing;
        });
    co_await saving;
}

// Shifts the row by `by` places in the stored order, looking it up by id because its index may
// have changed since the menu was drawn.
void PanelPage::moveRow(const Entity &panel, const PanelRow &row, int by)
{
    attempt([id = panel.id(), rowId = row.id, by](OrvoController &writable) -> QCoro::Task<> {
        const Entity current = records::storedForChange(writable, id);
        const std::optional<QList<Json>> rows
            = panel_rows::moved(panel_summary::rowsJson(writable, current), rowId, by);
        // Without a new order there is nothing to save, and the modules are not renumbered either.
        if (!rows)
            co_return;
        // Read before the rows change: the marks then follow the new order of the rows.
        const bool automatic = autoNumbered(writable, current);
        auto writing = saveRows(writable, current, *rows);
        co_await writing;
        auto numbering = renumber(writable, current, automatic);
        co_await numbering;
    });
}

QCoro::Task<> PanelPage::removeRow(Entity panel, PanelRow row)
{
    // The row's modules are left as they are: they show in "À placer" from now on.
    auto removing = guarded(this,
        confirmedAttempt({ u"Retirer"_s, panel_rows::removalMessage(row.modules.size()),
                             panel_rows::removalTitle(row.label), true },
            [id = panel.id(), rowId = row.id](OrvoController &writable) -> QCoro::Task<> {
                const Entity current = records::storedForChange(writable, id);
                const QList<Json> rows
                    = panel_rows::without(panel_summary::rowsJson(writable, current), rowId);
                // Read while the row is still stored, as in moveRow: the numbering to continue is
                // the one that held before the removal.
                const bool automatic = autoNumbered(writable, current);
                auto writing = saveRows(writable, current, rows);
                co_await writing;
                auto numbering = renumber(writable, current, automatic);
                co_await numbering;
            }));
    co_await removing;
}

// Finds the row for a new module, asking only when there is a choice: one row is taken directly,
// several open a chooser.
QCoro::Task<> PanelPage::chooseRowAndAdd(Entity panel)
{
    const QList<PanelRow> rows = rowsOf(controller(), panel);
    if (rows.isEmpty()) {
        // A panel without rows gets its first one and the call ends there; no module form opens
        // until the user asks again.
        addRow(panel);
        co_return;
    }
    PanelRow chosen = rows.first();
    if (rows.size() > 1) {
        PanelContent content;
        content.title = u"Dans quelle rangée ?"_s;
        content.objectName = u"rowChooser"_s;
        const Domain &domain = domainOf(u"panel");
        for (qsizetype index = 0; index < rows.size(); ++index) {
            ItemTile *tile
                = choiceRow({ .title = rows.at(index).label,
                                .subtitle = u"%1 modules"_s.arg(rows.at(index).modules.size()),
                                .domain = domain,
                                .icon = u"electrical_services"_s },
                    QVariant(int(index)));
            tile->setObjectName(u"rowChoice"_s);
            content.body.append(tile);
        }
        // Qualified because the member PanelPage::showPanel would otherwise hide the free function
        // that opens the chooser.
        auto choosing = guarded(this, toravel::showPanel(this, std::move(content)));
        const std::optional<QVariant> answer = co_await choosing;
        if (!answer || !answer->canConvert<int>())
            co_return;
        const int index = answer->toInt();
        // The answer is an index into the `rows` read before the chooser opened, the same list its
        // tiles were made from, so it still names the row the user saw.
        if (index < 0 || index >= rows.size())
            co_return;
        chosen = rows.at(index);
    }
    auto adding = addModule(panel, chosen);
    co_await adding;
}

QCoro::Task<> PanelPage::addModule(Entity panel, PanelRow row, std::optional<qsizetype> at)
{
    // Without `at` the place is just past the last module: in a row of four, indexes 0 to 3, it is
    // 4.
    const qsizetype place = at.value_or(row.modules.size());
    // Read before the form opens, so that the new module cannot influence the answer; moveModule
    // receives it after the save.
    const bool automatic = autoNumbered(controller(), panel);
    FormRequest request;
    request.kind = u"circuit"_s;
    request.values
        = panel_rows::newModuleValues(controller(), _opening.homeId, panel, row.id, place);
    auto opening = guarded(this, navigation().openForm(this, std::move(request)));
    const std::optional<Entity> saved = co_await opening;
    // No entity comes back when the form ends without a save, and the panel is then left
    // untouched.
    if (!saved)
        co_return;
    // Placed among the modules as they are now, the panel and the new module read again.
    auto placing = attempting([id = panel.id(), module = *saved, rowId = row.id, place, automatic](
                                  OrvoController &writable) -> QCoro::Task<> {
        const Entity current = records::storedForChange(writable, id);
        // The stored module is preferred to the one the form returned, which serves only when the
        // lookup finds nothing.
        const EntityPtr stored = writable.find(module.id());
        auto moving
            = moveModule(writable, current, stored ? *stored : module, rowId, place, automatic);
        co_await moving;
    });
    co_await placing;
}

} // namespace toravel
