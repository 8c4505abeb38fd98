#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include "ui/components/record_list.h"
#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

namespace toravel {

class OrvoController;

// Where a document stands with its end of validity.
enum class Expiry { none, renew, expired };

namespace documents_page {

// "Expiré" once the end of validity is past, "À renouveler" from the renewal date up to and
// including the last day of validity, else nothing.
Expiry expiryOf(const Entity &document, QDate today);
// The row's subtitle: rubric, category, holder, validity, year, place and the state of its
// file on this device, each once.
QString subtitleOf(
    const OrvoController &controller, const Entity &document, bool showRubric, QDate today);
// The documents whose search text holds every word of the query (folded), in their order.
QList<EntityPtr> matching(const RecordSource &source, const QList<EntityPtr> &documents,
    const QString &query, const std::function<QString(const EntityPtr &)> &searchText);

} // namespace documents_page

// One row of a list of documents: a document, or the heading of a group.
struct DocumentRow {
    EntityPtr document; // null for a heading
    QString heading;
    bool showRubric = false;
};

// The rows of a list of documents. Subtitles and marks are worked out when a row is first
// shown, so a list of ten thousand documents costs only the rows on screen.
class DocumentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ExpiryRole, HeadingRole, PdfRole, IdRole };

    DocumentListModel(const OrvoController &controller, QObject *parent = nullptr);

    void setRows(QList<DocumentRow> rows, QDate today);
    const QList<DocumentRow> &rows() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    const OrvoController &_controller;
    QList<DocumentRow> _rows;
    QDate _today;
    mutable QHash<int, QString> _subtitles;
};

// A list of documents drawn by one delegate, as tall as its rows so that the page scrolls it;
// a click on a document reports it.
class DocumentList : public RecordList {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int headingHeight = 36;

    DocumentList(const OrvoController &controller, QWidget *parent = nullptr);

    DocumentListModel *rowsModel() const { return _model; }
    void setRows(QList<DocumentRow> rows, QDate today);

private:
    DocumentListModel *_model;
};

} // namespace toravel
