#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/panel_arrangement.h"
#include "ui/forms/text_editor.h"
#include "ui/house/setup/drafts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The electrical panel the user draws in the set-up wizard, held in memory until the step is
// saved: its name and place, and rows of modules from left to right. A module holds no row,
// position, mark or protector of its own: all of them follow from where it sits when needed,
// so moving a module updates them all.
namespace toravel::setup {

// One row: a short id and its modules left to right. A row is named by its place.
struct PanelRowDraft {
    PanelRowDraft(const RecordSource &source, QString id, Json base, QDate today)
        : id(std::move(id))
        , modules(source, QStringLiteral("circuit"), std::move(base), today)
    {
    }

    QString id;
    ItemDrafts modules;
};

class PanelDraft {
public:
    // Three empty rows under a new panel id.
    PanelDraft(const RecordSource &source, QString homeId, QDate today);

    const QString &homeId() const { return _homeId; }
    const QString &panelId() const { return _panelId; }
    TextEditor &title() { return _title; }
    TextEditor &location() { return _location; }
    const std::vector<std::unique_ptr<PanelRowDraft>> &rows() const { return _rows; }
    // The modules that left the draft with their row.
    const QStringList &removedIds() const { return _removedIds; }

    // No row holds a module.
    bool empty() const;
    // Marks counted over the whole panel: Q for breakers, ID for residual-current switches,
    // KM for contactors.
    std::map<QString, QString> numbers() const;
    // The switch left of each module it can protect in its row (none when there is no switch).
    std::map<QString, std::optional<QString>> protectors() const;
    // The record the module would become, to draw it; never stored. A form that cannot be
    // collected yet draws from its raw values.
    Entity preview(const ItemDraft &module) const;

    PanelRowDraft &addRow();
    // A module of that device with its usual width (a residual-current switch also 40 A and 30 mA),
    // at the end of the row or at `at`.
    ItemDraft &addModule(
        PanelRowDraft &row, const QString &device, std::optional<qsizetype> at = {});
    // Puts the module into the row at `at`, kept within the row.
    void move(const ItemDraft &module, PanelRowDraft &row, qsizetype at);
    PanelRowDraft *rowOf(const ItemDraft &module) const;
    void removeModule(const ItemDraft &module);
    // The row goes with its modules.
    void removeRow(const PanelRowDraft &row);
    // One place up (-1) or down (+1), kept within the rows.
    void moveRow(const PanelRowDraft &row, int delta);

    // The panel, its modules in board order, then the deletions. Fails with a module form's
    // sentence; the draft stays as it was.
    QList<Entity> build() const;
    void dispose();

private:
    BoardOrder layout() const;
    qsizetype indexOf(const PanelRowDraft &row) const;

    const RecordSource &_source;
    QDate _today;
    QString _homeId;
    QString _panelId;
    TextEditor _title;
    TextEditor _location;
    std::vector<std::unique_ptr<PanelRowDraft>> _rows;
    QStringList _removedIds;
};

} // namespace toravel::setup
