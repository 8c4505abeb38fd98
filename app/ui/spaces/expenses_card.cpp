/*
 * Sums up spending and shows it as a card with a text line and monthly bars. A refresh goes from
 * records to expenses, then to totals by month, and ends in a new section card. Two comparisons
 * can stop it early: one on the records read, for the household only, and one on the figures about
 * to be shown. The chart is kept from one section card to the next, so it has to leave the old
 * card before that one is replaced.
 */
#include "ui/spaces/expenses_card.h"

#include "core/format.h"
#include "data/orvo_controller.h"
#include "ui/components/layouts.h"
#include "ui/components/month_bars.h"
#include "ui/components/painted.h"
#include "ui/components/section_column.h"
#include "ui/components/tiles.h"

#include <QVBoxLayout>

#include <numeric>

namespace toravel {

using namespace Qt::StringLiterals;

namespace expenses_view {

QString euros(double amount)
{
    // Two decimals are fixed before formatting: 189.9 goes in as "189.90".
    return format::amount(QString::number(amount, 'f', 2));
}

const Domain &expensesDomain()
{
    static const Domain domain { u"Dépenses"_s, 0xFF6B5B95, 0xFFECE8F4, u"euro_symbol"_s };
    return domain;
}

QColor kindColor(ExpenseKind kind)
{
    // Without a default, a compiler that checks enum switches can point out a kind added later;
    // care leaves the switch for the final return.
    switch (kind) {
    case ExpenseKind::upkeep:
        return QColor::fromRgba(Palette::light().primary);
    case ExpenseKind::works:
        return QColor::fromRgba(0xFF9A4A24);
    case ExpenseKind::care:
        break;
    }
    return QColor::fromRgba(0xFFA63D6F);
}

QString kindIcon(ExpenseKind kind)
{
    switch (kind) {
    case ExpenseKind::upkeep:
        return u"build"_s;
    case ExpenseKind::works:
        return u"construction"_s;
    case ExpenseKind::care:
        break;
    }
    return u"healing"_s;
}

} // namespace expenses_view

using namespace expenses_view;

ExpensesCard::ExpensesCard(PageContext context, std::optional<QString> placeId, QWidget *parent)
    : QWidget(parent)
    , PageSection(*this, std::move(context))
    , _placeId(std::move(placeId))
{
    setObjectName(u"expensesCard"_s);
    _column = makeColumn(this);
}

SectionCard *ExpensesCard::card() const
{
    return qobject_cast<SectionCard *>(content());
}

MonthBars *ExpensesCard::bars() const
{
    // A chart whose parent is still this widget is only parked here, not shown in a section card.
    return _bars && _bars->parent() != this ? _bars : nullptr;
}

bool ExpensesCard::event(QEvent *event)
{
    return polishWithoutStyleSheet(this, event) || QWidget::event(event);
}

void ExpensesCard::refresh()
{
    if (!context().hasController())
        return;
    const QDateTime today = context().today();
    // The household's spending reads the repairs and the projects alone, and a record is never
    // changed in place: while they are the very same, nothing the card shows changed. A place's
    // spending also follows its records moved elsewhere, so it is always worked out again.
    if (!_placeId) {
        QList<EntityPtr> read
            = controller().list(u"intervention"_s) + controller().list(u"project"_s);
        SectionKey around;
        around.add(&currentPalette()).add(isoDate(today.date()));
        if (card() && read == _read && around == _readAround)
            return;
        // Stored before the figures are compared, so even a refresh that ends there lets the next
        // one stop sooner.
        _read = std::move(read);
        _readAround = around;
    }
    const QList<Expense> spent = expenses(controller(), _placeId);
    const QList<QDateTime> months = monthsUntil(today.date());
    const QList<double> totals = totalsByMonth(spent, months);
    // The calendar year and the twelve months differ: in March, an expense of last November counts
    // in the second sum only.
    double year = 0;
    for (const Expense &expense : spent) {
        if (expense.date.date().year() == today.date().year())
            year += expense.amount;
    }
    const double twelve = std::accumulate(totals.begin(), totals.end(), 0.0);

    // Built again only when what it shows changed: a save elsewhere leaves it as it stands.
    SectionKey shown;
    // Amounts are compared as rounded to cents. Emptiness is added apart, since old spending also
    // gives a year of 0.00 but another subtitle.
    shown.add(qint64(spent.isEmpty())).add(QString::number(year, 'f', 2));
    shown.add(&currentPalette()).add(isoDate(today.date()));
    for (const double total : totals)
        shown.add(QString::number(total, 'f', 2));
    if (card() && shown == _shown)
        return;
    _shown = shown;

    MonthBarsData data;
    for (const QDateTime &month : months)
        data.periods.append(month.date());
    data.values = totals;
    data.color = expensesDomain().colorIn(currentPalette());
    data.format = euros;
    data.height = 90;
    if (!_bars)
        _bars = new MonthBars(data, this);
    else
        _bars->setData(data);
    // The chart outlives the card built around it.
    _bars->setParent(this);
    // Stays hidden here unless the twelve months hold an amount.
    _bars->hide();

    SectionCard::Fields fields;
    fields.domain = expensesDomain();
    fields.title = u"Dépenses"_s;
    if (spent.isEmpty()) {
        fields.subtitle
            = u"Les montants du carnet d’entretien et des travaux terminés s’additionnent ici."_s;
    } else {
        fields.subtitle = euros(year) + u" en "_s + QString::number(today.date().year()) + u" · "_s
            + euros(twelve) + u" sur 12 mois"_s;
        fields.linkLabel = u"Détail"_s;
        // The tap may come after this widget is gone, hence the guarded pointer and the copied
        // place.
        fields.onTap = [navigation = context().navigation, self = QPointer<ExpensesCard>(this),
                           place = _placeId] {
            if (self && navigation)
                navigation->push(self, Route::expenses(place));
        };
    }
    // With older spending only, the card keeps its subtitle and link but has no bars.
    if (twelve > 0) {
        fields.child = _bars;
        _bars->show();
    }
    auto *card = new SectionCard(std::move(fields), this);
    card->setObjectName(u"expensesSection"_s);
    replaceContent(*_column, card);
}

} // namespace toravel
