#pragma once

#include "ui/components/page.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QListView;
QT_END_NAMESPACE

namespace toravel {

class SearchField;

namespace records {

class SearchResults;

// The search of every household of the account, as the user types: the records found grouped
// by domain, each with a line of facts; a click opens the record (another household's is made
// current first). It reads the records held in memory, so it works offline, and each keystroke
// searches at once through the controller's kept search texts.
class SearchPage : public Page {
    Q_OBJECT
public:
    explicit SearchPage(PageContext context, QWidget *parent = nullptr);

    SearchField *field() const { return _field; }
    QListView *resultsView() const { return _view; }
    SearchResults *results() const { return _results; }
    // The sentence shown instead of results (the hint or "Aucun résultat."), empty when none.
    QString notice() const;

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    void search();
    void open(int row);

    SearchField *_field;
    QLabel *_notice;
    QListView *_view;
    SearchResults *_results;
};

} // namespace records
} // namespace toravel
