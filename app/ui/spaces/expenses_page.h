#pragma once

#include "core/expenses.h"
#include "ui/components/page.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class ChoiceChips;
class MonthBars;
class PageBody;

// One calendar year of expenses, as the page shows it.
struct ExpenseYear {
    QList<int> years; // the years with expenses, newest first
    int year = 0; // the year shown
    QList<Expense> expenses; // of that year, in the order read
    double total = 0;
    QList<double> months; // January to December
    QList<QPair<ExpenseKind, double>> kinds; // upkeep, works, care; those above zero
    QList<QPair<QString, double>> places; // by place title, "Sans lieu", largest first
};

namespace expenses_view {

// The year picked, else the newest year with expenses, else `currentYear`; places are summed
// only for the whole household.
ExpenseYear yearOf(
    const QList<Expense> &expenses, std::optional<int> picked, int currentYear, bool byPlace);

} // namespace expenses_view

// What was spent, one calendar year at a time: the total and the months, the split by kind
// and (for the whole household) by place, and the list. Reached from an expenses card.
class ExpensesPage : public Page {
    Q_OBJECT
public:
    ExpensesPage(PageContext context, std::optional<QString> placeId, QWidget *parent = nullptr);

    int shownYear() const { return _shown.year; }
    void pickYear(int year);
    MonthBars *bars() const { return _bars; }
    AppBar *bar() const { return _bar; }
    ChoiceChips *yearChips() const { return _yearChips; }

protected:
    void refresh() override;

private:
    QWidget *totalCard();
    QWidget *splitCard();
    QWidget *listCard();

    std::optional<QString> _placeId;
    std::optional<int> _picked;
    ExpenseYear _shown;
    AppBar *_bar;
    PageBody *_body;
    QWidget *_content = nullptr;
    ChoiceChips *_yearChips = nullptr;
    MonthBars *_bars = nullptr;
};

} // namespace toravel
