#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page.h"
#include "ui/components/tiles.h"

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QFrame;
class QPushButton;
QT_END_NAMESPACE

namespace toravel::records {

// A section card of a record page: its header, then its rows, then its buttons at the foot.
// The card takes the rows and the buttons over.
struct RowsCard {
    Domain domain = domainOf(u"");
    QString title;
    QString subtitle;
    QList<QWidget *> rows;
    QList<QWidget *> actions;
    QString objectName;
};
SectionCard *rowsCard(RowsCard fields, QWidget *parent = nullptr);

// A text button at the foot of a section card.
QPushButton *addButton(const QString &text, const QString &objectName,
    std::function<void()> onClick, const QString &icon = QStringLiteral("add"));
// A row of a maintenance log or a health book: the intervention's title, then the non-empty
// `parts` joined and the operations its title does not name; it opens the intervention.
QWidget *historyRow(Page *page, const Entity &intervention, const QString &icon, QStringList parts);
// The card of a record's facts as of `today`.
QFrame *factsCard(
    const RecordSource &source, const Entity &record, const QDateTime &today, QWidget *parent);
// The reminders of a record not yet done, the record named by their `key`: undated first, then
// by date.
QList<EntityPtr> openReminders(const RecordSource &source, const QString &key, const QString &id);

// The "Documents" card of a record: each paper with its category and year, opening it; the
// import button opens the form of a new document with `values`.
SectionCard *documentsCard(Page *page, const QList<EntityPtr> &documents,
    const QString &emptySubtitle, Json values, QWidget *parent = nullptr);

} // namespace toravel::records
