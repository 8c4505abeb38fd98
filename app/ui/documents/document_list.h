#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include "ui/components/headed_records.h"
#include "ui/components/record_list.h"

#include <QDate>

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

// A list of documents, under headings or not, drawn by one delegate: a row says under its title
// what the document is (its rubric and holder too with `showRubric`) and is marked once it is to
// be renewed or has expired. As tall as its rows so that the page scrolls it; a click on a
// document reports it.
class DocumentList : public RecordList {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int headingHeight = 36;

    DocumentList(const OrvoController &controller, bool showRubric, QWidget *parent = nullptr);

    HeadedRecordsModel *rowsModel() const { return _model; }
    void setRows(QList<HeadedRow> rows, QDate today);

private:
    HeadedRecordsModel *_model;
};

} // namespace toravel
