#pragma once

#include "core/expenses.h"
#include "design.h"
#include "ui/components/page_section.h"
#include "ui/components/section_column.h"

#include <QString>
#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class MonthBars;
class SectionCard;

namespace expenses_view {

// An amount in euros: 140 €, 189,90 €. Also the value format of the expense charts.
QString euros(double amount);
// The identity of spending, which is no kind of record: "Dépenses", its colour and euro sign.
const Domain &expensesDomain();
QColor kindColor(ExpenseKind kind);
QString kindIcon(ExpenseKind kind);

} // namespace expenses_view

// What the household, or one of its vehicles, people, pets or homes, has spent: this year,
// the last twelve months and their bars; it opens the detail by year. Its page refreshes it.
class ExpensesCard : public QWidget, public PageSection {
    Q_OBJECT
public:
    ExpensesCard(PageContext context, std::optional<QString> placeId, QWidget *parent = nullptr);

    void refresh() override;
    SectionCard *card() const;
    // Null while nothing was spent in the twelve months.
    MonthBars *bars() const;

protected:
    bool event(QEvent *event) override;

private:
    std::optional<QString> _placeId;
    QVBoxLayout *_column;
    // Kept from one refresh to the next, so that its selection stays.
    MonthBars *_bars = nullptr;
    // What the card shown was built from.
    SectionKey _shown;
    // The household's records of spending the card was worked out from, and on which day in
    // which colours: the same very records need no new sum.
    QList<EntityPtr> _read;
    SectionKey _readAround;
};

} // namespace toravel
