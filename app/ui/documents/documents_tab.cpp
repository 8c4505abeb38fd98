/*
 * Shows the documents filed by rubric, as a tab and as a page for a single rubric. Both keep a
 * fixed frame (bar, body, import button) and let refresh() fill it: user actions only change
 * state, such as the search text, the chosen rubric or a filter, and then call requestRefresh().
 * The tab's refresh() picks one of three contents (search results, wide or narrow layout) and
 * replaces the previous one, unless the wide view can be refilled in place. Imports go through
 * importDocument(), and a click on a document goes to navigation().
 */
#include "ui/documents/documents_tab.h"

#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/page_body.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/documents/document_list.h"
#include "ui/documents/rubric_documents.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/form_inputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

namespace documents_page {

// Opens the document form with the category preset to the first one of `rubric`. Without a rubric,
// or with one that is unknown or has no categories, the values stay an empty object and no
// category is preset.
void importDocument(Page &page, const std::optional<QString> &rubric)
{
    Json values = Json::object();
    for (const Rubric &known : rubrics()) {
        if (rubric && known.name == *rubric && !known.categories.isEmpty())
            values["category"] = known.categories.front().toStdString();
    }
    openForm(&page, page.context(), { .kind = u"document"_s, .values = std::move(values) });
}

} // namespace documents_page

namespace {

// The widest the search field grows; the wide layout's list and rubric stand within it.
constexpr int searchWidth = 980;

// The count is left out when it is zero as well as when none is given: 3 adds " (3)" to the title,
// 0 adds nothing.
QLabel *heading(const QString &title, std::optional<qsizetype> count, QWidget *parent)
{
    QString text = title;
    if (count && *count > 0)
        text += u" (%1)"_s.arg(*count);
    auto *label = plainLabel(text, TextStyle::titleMedium, parent);
    label->setObjectName(u"heading"_s);
    return label;
}

// The frame comes with its column already installed, so callers add their rows through
// layout()->addWidget(); rows touch each other, with a small margin only above the first and below
// the last.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    column->setSpacing(0);
    return frame;
}

} // namespace

DocumentsTab::DocumentsTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"documentsTab"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(u"Documents"_s, this);
    for (QWidget *action : navigation().rootActions())
        _bar->addAction(action);
    outer->addWidget(_bar);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(gap::large, gap::tiny, gap::large, gap::small);
    _search = new SearchField(
        frenchSpacing(u"Chercher : passeport, facture, assurance, 2025…"_s), this);
    _search->setObjectName(u"documentSearch"_s);
    _search->setMaximumWidth(searchWidth);
    searchRow->addWidget(_search);
    outer->addLayout(searchRow);
    // Holds one widget at a time, the content that refresh() builds; its stretch gives that
    // content all the height left under the search field.
    _column = new QVBoxLayout;
    _column->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_column, 1);
    connect(_search, &SearchField::textChanged, this, [this] { requestRefresh(); });
    auto *fab = new ExtendedFab(u"upload"_s, u"Importer"_s, this);
    // importRubric() is asked at the click, not now, so the import follows the rubric and layout
    // of that moment.
    connect(fab, &QAbstractButton::clicked, this,
        [this] { documents_page::importDocument(*this, importRubric()); });
}

void DocumentsTab::chooseRubric(const QString &rubric)
{
    // Tapping the rubric already shown changes nothing and so keeps its category filter.
    if (rubric == _rubric)
        return;
    _rubric = rubric;
    // A fresh view of the rubric: its filter starts again at all categories.
    _filters.remove(rubric);
    requestRefresh();
}

// In the wide layout a rubric is always chosen, and it is used even while search results cover it.
// The narrow layout has no chosen rubric, so the form opens without a category.
std::optional<QString> DocumentsTab::importRubric() const
{
    return _wide ? std::optional(_rubric) : std::nullopt;
}

void DocumentsTab::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Only crossing the threshold asks for a refresh, not every resize. The test must agree with
    // components::isWide(), from which refresh() sets _wide: otherwise they would differ for good
    // and each resize would ask again.
    if ((window()->width() >= components::wideWidth) != _wide)
        requestRefresh();
}

// Settles the layout first, then the content. _wide is written only here, so it tells which layout
// was last built, and resizeEvent() and importRubric() rely on that.
void DocumentsTab::refresh()
{
    _wide = components::isWide(this);
    const QList<EntityPtr> documents = documents_page::allDocuments(controller());
    // A field holding only blanks does not count as a search, in keeping with matching(), which
    // would find nothing for it.
    const bool searching = !fold(_search->text()).trimmed().isEmpty();
    // Search results are not grouped, so the filing by rubric is skipped for them.
    const Filed filed = searching ? Filed() : documents_page::byRubric(controller(), documents);
    if (!searching && _wide && refreshWide(filed))
        return;
    // These point into the content about to be deleted. Clearing them first leaves no dangling
    // pointers, lets buildWide() fill them afresh, and makes refreshWide() refuse after a search
    // or a narrow layout, so that the wide content is built again.
    _rubricRows.clear();
    _wideView = nullptr;
    // Each content is built inside the page: a tree built apart is styled again, widget by
    // widget, once it is moved in.
    QWidget *content = nullptr;
    if (searching)
        content = buildSearch(documents);
    else if (_wide)
        content = buildWide(filed);
    else
        content = buildNarrow(documents, filed);
    // A refresh always comes on a turn of its own, never from within the content's signals.
    delete _content;
    _content = content;
    _column->addWidget(_content);
}

// Updates the wide content without rebuilding its widgets; false sends refresh() on to a full
// rebuild. The title and the selected row are set only in buildWide(), so this way suits a refresh
// in which the chosen rubric stays the same.
bool DocumentsTab::refreshWide(const Filed &filed)
{
    if (!_wideView || !_wideView->refill(controller(), rubricFields(_rubric, filed)))
        return false;
    // Every row is recounted, not just the chosen one, since a change of category can move a
    // document between rubrics. A rubric absent from `filed` counts 0.
    for (RubricRow *row : std::as_const(_rubricRows))
        row->setCount(filed.value(row->rubric()).size());
    return true;
}

// One flat list without headings, in the order of `documents`. The results may come from several
// rubrics, so the rows are asked to name theirs.
QWidget *DocumentsTab::buildSearch(const QList<EntityPtr> &documents)
{
    const OrvoController &source = controller();
    const QList<EntityPtr> found = documents_page::matching(source, documents, _search->text(),
        [&source](const EntityPtr &record) { return source.searchable(record); });
    auto *body = new PageBody(980, this);
    QFrame *box = card(body);
    if (found.isEmpty()) {
        auto *none = new EmptyHint(u"Aucun document ne correspond."_s, {}, {}, box);
        none->setContentsMargins(gap::large, 0, gap::large, 0);
        box->layout()->addWidget(none);
    } else {
        auto *list = new DocumentList(source, true, box);
        QList<HeadedRow> rows;
        for (const EntityPtr &document : found)
            rows.append({ .record = document });
        list->setRows(rows, today().date());
        connect(list, &DocumentList::opened, this,
            [this](const QString &id) { navigation().openRecord(id); });
        box->layout()->addWidget(list);
    }
    body->addWidget(box);
    return body;
}

// A rubric without documents gives an empty list and one without a stored choice an empty filter,
// so neither needs an entry beforehand.
RubricDocuments::Fields DocumentsTab::rubricFields(const QString &rubric, const Filed &filed) const
{
    return { .rubric = rubric,
        .documents = filed.value(rubric),
        .today = today().date(),
        .filter = _filters.value(rubric) };
}

// The view is created inside the body's inner widget but not yet laid out: the caller must still
// pass it to body->addWidget().
RubricDocuments *DocumentsTab::rubricView(const QString &rubric, const Filed &filed, PageBody *body)
{
    auto *view = new RubricDocuments(controller(), rubricFields(rubric, filed), body->widget());
    connect(view, &RubricDocuments::filterChosen, this,
        [this, rubric](const std::optional<QString> &category) {
            // Kept in the tab and not in the view, so the choice survives when the view is
            // rebuilt; rubricFields() hands it back at the next refresh.
            _filters[rubric] = category;
            requestRefresh();
        });
    connect(view, &RubricDocuments::opened, this,
        [this](const QString &id) { navigation().openRecord(id); });
    connect(view, &RubricDocuments::importRequested, this,
        [this](const QString &rubric) { documents_page::importDocument(*this, rubric); });
    return view;
}

QWidget *DocumentsTab::buildWide(const Filed &filed)
{
    // The list and the rubric stand between the search field's edges: as wide as it is at most
    // and centred as it is.
    auto *wide = new QWidget(this);
    auto *outer = new QHBoxLayout(wide);
    outer->setContentsMargins(gap::large, 0, gap::large, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(wide);
    inner->setMaximumWidth(searchWidth);
    outer->addStretch(1);
    // With a stretch of 1000 against 1 on each side, the middle takes nearly all the width until
    // it reaches its maximum, and the rest is then shared equally. For 1180 pixels between the
    // margins it stops at 980, with 100 on either side.
    outer->addWidget(inner, 1000);
    outer->addStretch(1);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *side = new QScrollArea(inner);
    side->setObjectName(u"rubricList"_s);
    side->setFixedWidth(300);
    side->setFrameShape(QFrame::NoFrame);
    side->setWidgetResizable(true);
    auto *sideContent = new QWidget(side);
    auto *sideColumn = new QVBoxLayout(sideContent);
    sideColumn->setContentsMargins(0, 0, 0, gap::large);
    QFrame *rubricsCard = card(sideContent);
    for (const QString &rubric : documents_page::rubricNames()) {
        // The selected state is fixed as the row is built. The tap runs chooseRubric(), which only
        // requests a refresh, so the row is not deleted while its own callback is running.
        _rubricRows.append(new RubricRow(
            rubric, filed.value(rubric).size(), rubric == _rubric,
            [this, rubric] { chooseRubric(rubric); }, rubricsCard));
        rubricsCard->layout()->addWidget(_rubricRows.last());
    }
    sideColumn->addWidget(rubricsCard);
    // Keeps the card at the top at its natural height when the rubrics do not fill the side.
    sideColumn->addStretch(1);
    side->setWidget(sideContent);
    row->addWidget(side);

    auto *body = new PageBody(760, inner);
    auto *title = plainLabel(_rubric, TextStyle::headlineSmall, body);
    title->setObjectName(u"rubricTitle"_s);
    body->addWidget(title);
    // Remembered so that the next refresh can refill this view through refreshWide().
    _wideView = rubricView(_rubric, filed, body);
    body->addWidget(_wideView);
    row->addWidget(body, 1);
    return wide;
}

// Three sections: the first rubric in full, a few recent documents once there are enough, and the
// other rubrics as rows that open their own page.
QWidget *DocumentsTab::buildNarrow(const QList<EntityPtr> &documents, const Filed &filed)
{
    // The first rubric name has a special place here, so the list of names must not be empty; the
    // rubrics section below skips it with mid(1).
    const QString papers = documents_page::rubricNames().front();
    auto *body = new PageBody(980, this);

    auto *papersHeading = new QWidget(body);
    auto *headingRow = new QHBoxLayout(papersHeading);
    headingRow->setContentsMargins(0, gap::small, 0, 0);
    headingRow->addWidget(heading(papers, filed.value(papers).size(), papersHeading), 1);
    QPushButton *add = makeButton(u"Ajouter"_s, ButtonStyle::text, u"addPaper"_s, papersHeading);
    add->setIcon(icon(u"add"_s));
    connect(add, &QPushButton::clicked, this,
        [this, papers] { documents_page::importDocument(*this, papers); });
    headingRow->addWidget(add);
    body->addWidget(papersHeading);
    body->addWidget(rubricView(papers, filed, body));

    // Five documents show no recent section, six show one with three rows. These are simply the
    // first three of `documents`, so the heading is true only while that list begins with the
    // newest.
    if (documents.size() > 5) {
        body->addWidget(heading(u"Ajoutés récemment"_s, std::nullopt, body));
        QFrame *recent = card(body);
        recent->setObjectName(u"recent"_s);
        auto *list = new DocumentList(controller(), true, recent);
        QList<HeadedRow> rows;
        for (const EntityPtr &document : documents.mid(0, 3))
            rows.append({ .record = document });
        list->setRows(rows, today().date());
        connect(list, &DocumentList::opened, this,
            [this](const QString &id) { navigation().openRecord(id); });
        recent->layout()->addWidget(list);
        body->addWidget(recent);
    }

    body->addWidget(heading(u"Rubriques"_s, std::nullopt, body));
    QFrame *others = card(body);
    others->setObjectName(u"rubrics"_s);
    bool any = false;
    for (const QString &rubric : documents_page::rubricNames().mid(1)) {
        const qsizetype count = filed.value(rubric).size();
        // Empty rubrics get no row here, whereas the wide layout lists them too.
        if (count == 0)
            continue;
        any = true;
        // No selected state is passed, since a tap leaves for another page. These rows are not
        // kept in _rubricRows, as the narrow content is rebuilt at each refresh.
        others->layout()->addWidget(new RubricRow(
            rubric, count, std::nullopt,
            [this, rubric] { navigation().push(this, Route::rubric(rubric)); }, others));
    }
    // Depends on the other rubrics alone: the hint also appears when the first rubric has
    // documents. Its button presets no category, because no rubric has been chosen.
    if (!any) {
        auto *hint = new EmptyHint(
            frenchSpacing(
                u"Factures, notices, contrats et attestations (PDF ou photo) se rangent ici par "
                u"rubrique : maison, factures et garanties, véhicules, animaux. Ils restent "
                u"disponibles hors connexion."_s),
            u"Importer un document"_s,
            [this] { documents_page::importDocument(*this, std::nullopt); }, others);
        hint->setContentsMargins(gap::large, 0, gap::large, 0);
        others->layout()->addWidget(hint);
    }
    body->addWidget(others);
    return body;
}

// --- RubricPage ------------------------------------------------------------------------------

RubricPage::RubricPage(PageContext context, QString rubric, QWidget *parent)
    : Page(std::move(context), parent)
    , _rubric(std::move(rubric))
{
    // Only the frame is built here; the rubric's documents arrive with refresh().
    setObjectName(u"rubricPage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Reads the member, as the parameter of nearly the same name has already been moved from.
    outer->addWidget(new AppBar(_rubric, this));
    _body = new PageBody(980, this);
    outer->addWidget(_body, 1);
    auto *fab = new ExtendedFab(u"upload"_s, u"Importer"_s, this);
    connect(fab, &QAbstractButton::clicked, this,
        [this] { documents_page::importDocument(*this, _rubric); });
}

// Files all documents again and keeps this page's rubric; if that has none, the view gets an empty
// list.
void RubricPage::refresh()
{
    const auto filed
        = documents_page::byRubric(controller(), documents_page::allDocuments(controller()));
    RubricDocuments::Fields fields { .rubric = _rubric,
        .documents = filed.value(_rubric),
        .today = today().date(),
        .filter = _filter };
    // `fields` is not moved here, because when the refill is refused the constructor below still
    // needs it.
    if (_content && _content->refill(controller(), fields))
        return;
    auto *view = new RubricDocuments(controller(), std::move(fields));
    connect(
        view, &RubricDocuments::filterChosen, this, [this](const std::optional<QString> &category) {
            // A single filter is enough for a page with one rubric. Held by the page, it passes to
            // the next view through `fields`.
            _filter = category;
            requestRefresh();
        });
    connect(view, &RubricDocuments::opened, this,
        [this](const QString &id) { navigation().openRecord(id); });
    connect(view, &RubricDocuments::importRequested, this,
        [this](const QString &rubric) { documents_page::importDocument(*this, rubric); });
    // A refresh always comes on a turn of its own, never from within the content's signals.
    delete _content;
    // Must follow the delete at once, or the next refresh would try to refill a view that is gone.
    _content = view;
    _body->addWidget(view);
}

} // namespace toravel
