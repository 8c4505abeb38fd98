#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "ui/components/tiles.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class ChipRow;
class DocumentList;
class OrvoController;

namespace documents_page {

// The rubrics' names in order.
QStringList rubricNames();
// The icon of a rubric (a folder for any other name).
QString rubricIcon(const QString &rubric);
// "Aucun document", "1 document", "3 documents".
QString countText(qsizetype count);
// The household's documents filed under each rubric, most recently updated first.
QHash<QString, QList<EntityPtr>> byRubric(
    const RecordSource &source, const QList<EntityPtr> &documents);
// Every document of the household, most recently updated first.
QList<EntityPtr> allDocuments(const RecordSource &source);
// The important papers in holder order (the household's holders first, then other names, then
// papers for nobody), each group under its heading ("Pour tout le foyer" for nobody).
QList<QPair<QString, QList<EntityPtr>>> byHolder(
    const RecordSource &source, const QList<EntityPtr> &papers);

} // namespace documents_page

// A row of the rubric list: its badge, name and count; a chevron when it opens the rubric's
// page, a highlight when it is the chosen one.
class RubricRow : public TapRow {
    Q_OBJECT
public:
    RubricRow(const QString &rubric, qsizetype count, std::optional<bool> chosen,
        std::function<void()> onTap, QWidget *parent = nullptr);

    QString rubric() const { return _rubric; }
    std::optional<bool> chosen() const { return _chosen; }
    void setCount(qsizetype count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _rubric;
    std::optional<bool> _chosen;
    QLabel *_count;
};

// The documents of one rubric under their category chips; the important papers grouped by
// holder. An empty rubric shows its hint and the action that imports the first document.
class RubricDocuments : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString rubric;
        QList<EntityPtr> documents; // the rubric's, most recent first
        QDate today;
        std::optional<QString> filter; // the category chosen; none for all
    };
    RubricDocuments(const OrvoController &controller, Fields fields, QWidget *parent = nullptr);

    ChipRow *chips() const { return _chips; }
    DocumentList *list() const { return _list; }
    // The categories offered as chips (after "Tous"); empty when fewer than two are present.
    const QStringList &categories() const { return _categories; }
    // Shows the documents again in place when the rubric, its filter and its chips stay as
    // they are; false when the view must be built again.
    bool refill(const OrvoController &controller, const Fields &fields);

Q_SIGNALS:
    void filterChosen(const std::optional<QString> &category);
    void opened(const QString &id);
    void importRequested(const QString &rubric);

private:
    QString _rubric;
    std::optional<QString> _filter;
    ChipRow *_chips = nullptr;
    DocumentList *_list = nullptr;
    QStringList _categories;
};

} // namespace toravel
