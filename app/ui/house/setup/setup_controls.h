#pragma once

#include "core/entity.h"
#include "ui/house/setup/drafts.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// The controls every body of the set-up wizard is built from.
namespace toravel::setup {

class SetupPage;

// A step's introduction: muted, a little larger than body text.
QWidget *intro(const QString &text);
// A section title with a muted line under it.
QWidget *heading(const QString &title, const QString &subtitle);
// One chip per idea under a small label; with `more`, only the first four and a chip
// "Plus d’idées (<N>)" for the others.
QWidget *ideas(const QString &label, const QStringList &ideas, std::function<void(QString)> pick,
    std::function<void()> more = {});
QWidget *addButton(const QString &label, std::function<void()> onTap);
// The cells laid in a wrapping row; each takes the whole width when less than 440 is left.
QWidget *flow(const QList<QWidget *> &cells);
// The pill naming what is already noted; null for none.
QWidget *already(const QList<EntityPtr> &records);

// The input of one field of the line at a fixed width; null when the form has no such field
// or it is hidden for the current values.
QWidget *cell(SetupPage &page, ItemDraft &line, const QString &key, int width,
    const QString &label = {}, std::optional<QSet<QString>> careTypes = {});

struct CardOptions {
    QWidget *below = nullptr;
    QList<QWidget *> extra; // more controls under "Plus de détails"
    int extraFilled = 0; // how many of them count as filled
    QWidget *header = nullptr;
    QStringList hidden; // fields never shown
    std::function<void()> onRemove;
};
// The card of one line: its cells, `below`, then "Plus de détails".
QWidget *itemCard(SetupPage &page, ItemDraft &line, const QList<QWidget *> &cells,
    const QStringList &shown, CardOptions options = {});
// The text of the "Plus de détails" toggle for counts of fields filled and proposed.
QString detailsLabel(bool expanded, int filled, int proposed);

// The body of the home step.
QWidget *homeStep(SetupPage &page);

} // namespace toravel::setup
