/*
 * Builds the search page, with a text field in the app bar and a body holding a notice and the
 * list of results. A text change runs search() at once while the page is visible and otherwise
 * asks for a refresh, which ends in the same search(). That method queries the controller, gives
 * the records to the model and decides whether the notice and the list show. A click or Enter on a
 * row goes through open(), which asks the model for the record behind it.
 */
#include "ui/records/search_page.h"

#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/page_body.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/records/record_routing.h"
#include "ui/records/search_lines.h"
#include "ui/records/search_results.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

// A list as tall as its rows: the page scrolls, not the list.
class FittedList : public QListView {
public:
    using QListView::QListView;

protected:
    // Enter opens the current result as a click does.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Without a current row the key falls through to the base class, since there is nothing to
        // open.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && currentIndex().isValid()) {
            Q_EMIT clicked(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }

public:
    QSize sizeHint() const override { return { QListView::sizeHint().width(), contentHeight() }; }
    // The minimum height is the full content height, so a layout cannot squeeze the list and hide
    // rows whose scroll bar is off; the zero width lets it narrow freely.
    QSize minimumSizeHint() const override { return { 0, contentHeight() }; }

private:
    int contentHeight() const
    {
        // Sums the heights the delegate gives: one heading of 40 and two results of 64 make 168.
        // The model is checked because a size may be asked before one is set.
        int height = 0;
        for (int row = 0; model() && row < model()->rowCount(); ++row)
            height += sizeHintForRow(row);
        return height;
    }
};

} // namespace

SearchPage::SearchPage(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"searchPage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppBar({}, this);
    _field = new SearchField(u"Un disjoncteur, une facture, une vanne…"_s);
    bar->setTitleWidget(_field);
    column->addWidget(bar);

    auto *body = new PageBody(980, this);
    body->setObjectName(u"searchBody"_s);
    _notice = plainLabel({}, TextStyle::bodyMedium);
    _notice->setObjectName(u"searchNotice"_s);
    _notice->setProperty("textStyle", u"muted"_s);
    _notice->setWordWrap(true);
    body->addWidget(_notice);
    _results = new SearchResults(this);
    _view = new FittedList;
    _view->setObjectName(u"searchResults"_s);
    _view->setModel(_results);
    _view->setItemDelegate(new SearchResultDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setMouseTracking(true);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->viewport()->setAutoFillBackground(false);
    _view->setAttribute(Qt::WA_TranslucentBackground);
    _view->setStyleSheet({});
    body->addWidget(_view);
    column->addWidget(body, 1);

    // Text set before the page is shown is searched once, as the page appears.
    connect(_field, &SearchField::textChanged, this, [this] {
        if (isVisible())
            search();
        else
            requestRefresh();
    });
    connect(
        _view, &QListView::clicked, this, [this](const QModelIndex &index) { open(index.row()); });
}

QString SearchPage::notice() const
{
    // Reads the label's own hidden flag, so the sentence is still returned while the page itself
    // is off screen.
    return _notice->isHidden() ? QString() : _notice->text();
}

void SearchPage::refresh()
{
    search();
}

void SearchPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    _field->edit()->setFocus(Qt::OtherFocusReason);
}

void SearchPage::search()
{
    const QString text = _field->text();
    const QList<EntityPtr> found = controller().search(text);
    // Taken once so that every row of this search is described against the same moment.
    const QDateTime today = this->today();
    _results->setRecords(found, [this, today](const Entity &record) {
        return describeResult(controller(), record, today);
    });
    // Text made only of spaces counts as empty and shows the hint.
    if (text.trimmed().isEmpty()) {
        _notice->setText(u"Cherchez un mot : « four », « cuisine », « vanne », « assurance », "
                         u"« 20 A »… La recherche porte sur toutes vos informations, même hors "
                         u"connexion."_s);
    } else {
        _notice->setText(found.isEmpty() ? u"Aucun résultat."_s : QString());
    }
    _notice->setHidden(_notice->text().isEmpty());
    _view->setHidden(found.isEmpty());
    // The size hint follows the rows, so the layout must be told to ask for it again after each
    // search.
    _view->updateGeometry();
}

void SearchPage::open(int row)
{
    // A heading has no record, so clicking one does nothing.
    if (const EntityPtr record = _results->recordAt(row))
        openEntity(this, context(), record, _field->text());
}

} // namespace toravel::records
