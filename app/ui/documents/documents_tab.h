#pragma once

#include "core/entity.h"
#include "ui/components/page.h"
#include "ui/documents/rubric_documents.h"

#include <QHash>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class PageBody;
class SearchField;

namespace documents_page {

// Opens the entry form for a new document over `page`, its category the first of the rubric
// when a known rubric is given.
void importDocument(Page &page, const std::optional<QString> &rubric);

} // namespace documents_page

// The Documents tab: every document of the household by rubric, searchable by words. Wide, the
// rubrics in a side list beside the chosen one; narrow, the important papers first, the latest
// additions and the other rubrics, each opening its page.
class DocumentsTab : public Page {
    Q_OBJECT
public:
    explicit DocumentsTab(PageContext context, QWidget *parent = nullptr);

    SearchField *search() const { return _search; }
    QString chosenRubric() const { return _rubric; }
    void chooseRubric(const QString &rubric);
    // The import of the floating button: the chosen rubric when wide, none when narrow.
    std::optional<QString> importRubric() const;
    bool wideLayout() const { return _wide; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    using Filed = QHash<QString, QList<EntityPtr>>;

    QWidget *buildSearch(const QList<EntityPtr> &documents);
    QWidget *buildWide(const Filed &filed);
    QWidget *buildNarrow(const QList<EntityPtr> &documents, const Filed &filed);
    RubricDocuments::Fields rubricFields(const QString &rubric, const Filed &filed) const;
    // The rubric's list, built inside `body`'s content, which it is added to.
    RubricDocuments *rubricView(const QString &rubric, const Filed &filed, PageBody *body);
    // Brings the wide layout shown up to date in place; false when it must be built again.
    bool refreshWide(const Filed &filed);

    AppBar *_bar;
    SearchField *_search;
    QVBoxLayout *_column;
    QWidget *_content = nullptr;
    // The wide layout's rubric rows and the chosen rubric's documents, while it is shown.
    QList<RubricRow *> _rubricRows;
    RubricDocuments *_wideView = nullptr;
    QString _rubric = QStringLiteral("Papiers importants");
    QHash<QString, std::optional<QString>> _filters;
    bool _wide = false;
};

// The page of one rubric, pushed from the narrow tab.
class RubricPage : public Page {
    Q_OBJECT
public:
    RubricPage(PageContext context, QString rubric, QWidget *parent = nullptr);

protected:
    void refresh() override;

private:
    QString _rubric;
    PageBody *_body;
    RubricDocuments *_content = nullptr;
    std::optional<QString> _filter;
};

} // namespace toravel
