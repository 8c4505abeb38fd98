/*
 * Shows one calendar year of expenses, for the household or a single place. On each refresh,
 * yearOf() reduces the full list to an ExpenseYear kept in _shown, and the three card builders
 * read nothing but that for their sums, so it has to be filled before they run. Picking a year
 * only records the choice and asks for another refresh. The content is rebuilt every time, except
 * the month chart, which moves from the old card to the new one.
 */
#include "ui/spaces/expenses_page.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/month_bars.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"
#include "ui/records/record_sheet.h"
#include "ui/spaces/expenses_card.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;
using namespace expenses_view;

namespace expenses_view {

// Works in two passes, because the year to sum is known only once all years are collected. With
// expenses in 2022 and 2024 and nothing picked, `years` is 2024, 2022 and the sums cover 2024
// alone.
ExpenseYear yearOf(
    const QList<Expense> &expenses, std::optional<int> picked, int currentYear, bool byPlace)
{
    ExpenseYear result;
    for (const Expense &expense : expenses) {
        const int year = expense.date.date().year();
        if (!result.years.contains(year))
            result.years.append(year);
    }
    std::sort(result.years.begin(), result.years.end(), std::greater<>());
    // A picked year is kept even when no expense falls in it: the sums then stay at zero and
    // `year` is not among `years`, a case refresh() allows for.
    result.year = picked ? *picked : result.years.isEmpty() ? currentYear : result.years.front();
    QHash<int, double> byKind;
    QHash<QString, double> byTitle;
    QStringList titles; // in order of first appearance, for a stable order of equal sums
    for (const Expense &expense : expenses) {
        if (expense.date.date().year() != result.year)
            continue;
        result.expenses.append(expense);
        result.total += expense.amount;
        byKind[int(expense.kind)] += expense.amount;
        // Sums are keyed by title, not by record, so two places with the same title share one sum.
        const QString title = expense.place ? titleText(*expense.place) : u"Sans lieu"_s;
        if (!byTitle.contains(title))
            titles.append(title);
        byTitle[title] += expense.amount;
    }
    QList<QDateTime> months;
    // One start per month, January first, so that index 0 of the totals is January.
    for (int month = 1; month <= 12; ++month)
        months.append(QDate(result.year, month, 1).startOfDay());
    result.months = totalsByMonth(result.expenses, months);
    // This list sets the order of the bars in the split. A kind whose sum is zero or below gets no
    // entry.
    for (const ExpenseKind kind : { ExpenseKind::upkeep, ExpenseKind::works, ExpenseKind::care }) {
        if (byKind.value(int(kind)) > 0)
            result.kinds.append({ kind, byKind.value(int(kind)) });
    }
    // Without `byPlace` the list stays empty, and that alone keeps the bars by place off a single
    // place's page.
    if (byPlace) {
        for (const QString &title : titles)
            result.places.append({ title, byTitle.value(title) });
        // Stable, so that equal sums stay in order of first appearance: 50, 80, 50 becomes 80,
        // then the two 50s as they came.
        std::stable_sort(result.places.begin(), result.places.end(),
            [](const auto &a, const auto &b) { return a.second > b.second; });
    }
    return result;
}

} // namespace expenses_view

namespace {

// Callers in this file pass a null parent: the frame gets one when it is added to the content's
// column. They fill it through its layout().
QFrame *card(QWidget *parent, int spacing = gap::small)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    column->setSpacing(spacing);
    return frame;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(u"divider"_s);
    return line;
}

} // namespace

// No place id means the whole household. Only the bar and the body are made here; the cards wait
// for refresh().
ExpensesPage::ExpensesPage(PageContext context, std::optional<QString> placeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _placeId(std::move(placeId))
{
    setObjectName(u"expensesPage"_s);
    auto *column = makeColumn(this);
    _bar = new AppBar(u"Dépenses du foyer"_s, this);
    column->addWidget(_bar);
    _body = new PageBody(860, this);
    column->addWidget(_body, 1);
}

// The choice outlives later refreshes, as nothing resets it. shownYear() follows only once
// refresh() has run.
void ExpensesPage::pickYear(int year)
{
    _picked = year;
    requestRefresh();
}

void ExpensesPage::refresh()
{
    // Null without a place id, and also when the id is not found; both give the household's title.
    const EntityPtr place = _placeId ? controller().find(*_placeId) : nullptr;
    _bar->setTitle(place ? u"Dépenses · "_s + titleText(*place) : u"Dépenses du foyer"_s);
    // Places are told apart only on the household's page.
    const bool household = !place;
    _shown = yearOf(expenses(controller(), _placeId), _picked, today().date().year(), household);

    // The chart lives on from one refresh to the next (its selection with it): out of the old
    // content before that goes.
    if (_bars)
        _bars->setParent(this);
    auto *content = new QWidget;
    auto *column = makeColumn(content, gap::medium);
    // The old chips go with the old content below. Without this reset, yearChips() would return a
    // dangling pointer whenever fewer than two years remain.
    _yearChips = nullptr;
    if (_shown.years.size() >= 2) {
        QStringList labels;
        for (const int year : _shown.years)
            labels.append(QString::number(year));
        // Gives -1 when the picked year has no expenses: with 2024 and 2022 listed and 2023 shown,
        // no chip is selected.
        const qsizetype shown = _shown.years.indexOf(_shown.year);
        _yearChips = new ChoiceChips(labels,
            shown < 0 ? std::nullopt : std::optional<int>(int(shown)), u"Année"_s, false, content);
        _yearChips->setObjectName(u"yearChips"_s);
        // The chips were built from _shown.years in the same order, so the index serves for both.
        // An empty index leaves the year as it is.
        connect(_yearChips, &ChoiceChips::chosen, this, [this](std::optional<int> index) {
            if (index && *index < _shown.years.size())
                pickYear(_shown.years.at(*index));
        });
        column->addWidget(_yearChips);
    }
    column->addWidget(totalCard());
    if (QWidget *split = splitCard())
        column->addWidget(split);
    column->addWidget(listCard());
    // The chart already sits in the new content, so it survives this. On the first refresh
    // _content is null and nothing is deleted.
    delete _content;
    _content = content;
    _body->addWidget(_content);
}

QWidget *ExpensesPage::totalCard()
{
    QFrame *box = card(nullptr, gap::tiny);
    box->setObjectName(u"yearCard"_s);
    auto *caption = plainLabel(u"En "_s + QString::number(_shown.year), TextStyle::bodyMedium, box);
    caption->setProperty("textStyle", u"muted"_s);
    caption->setFont(interfaceFont(13));
    box->layout()->addWidget(caption);
    auto *total = plainLabel(euros(_shown.total), TextStyle::headlineSmall, box);
    total->setObjectName(u"yearTotal"_s);
    box->layout()->addWidget(total);
    // Periods and values are matched by position, so both run from January to December.
    MonthBarsData data;
    for (int month = 1; month <= 12; ++month)
        data.periods.append(QDate(_shown.year, month, 1));
    data.values = _shown.months;
    data.color = expensesDomain().colorIn(currentPalette());
    data.format = euros;
    data.height = 120;
    // Made once, then only given new data, which is what lets the selection last. Adding it to the
    // layout below moves it from the page into this card.
    if (!_bars)
        _bars = new MonthBars(data);
    else
        _bars->setData(data);
    // layout() returns a plain QLayout, which has no addSpacing(), hence the explicit spacer item.
    box->layout()->addItem(
        new QSpacerItem(0, gap::small, QSizePolicy::Minimum, QSizePolicy::Fixed));
    box->layout()->addWidget(_bars);
    return box;
}

QWidget *ExpensesPage::splitCard()
{
    // A single kind or place would only repeat the total, so a group needs two. With neither group
    // there is no card, and the caller must expect null.
    const bool kinds = _shown.kinds.size() >= 2;
    const bool places = _shown.places.size() >= 2;
    if (!kinds && !places)
        return nullptr;
    const Palette &palette = currentPalette();
    QFrame *box = card(nullptr, gap::medium);
    box->setObjectName(u"splitCard"_s);
    box->layout()->addWidget(plainLabel(u"Répartition"_s, TextStyle::titleMedium, box));
    // A fraction of the year's total: 50 out of 200 gives 0.25. A total of zero or less gives 0
    // rather than a division by zero.
    const auto share = [this](double sum) { return _shown.total > 0 ? sum / _shown.total : 0.0; };
    if (kinds) {
        for (const auto &[kind, sum] : _shown.kinds) {
            auto *bar = new ShareBar(
                label(kind), euros(sum), share(sum), palette.accent(kindColor(kind)), box);
            bar->setObjectName(u"kindShare"_s);
            box->layout()->addWidget(bar);
        }
    }
    if (kinds && places)
        box->layout()->addWidget(divider(box));
    if (places) {
        for (const auto &[title, sum] : _shown.places) {
            auto *bar = new ShareBar(title, euros(sum), share(sum),
                palette.accent(QColor::fromRgba(expensesDomain().color)), box);
            bar->setObjectName(u"placeShare"_s);
            box->layout()->addWidget(bar);
        }
    }
    return box;
}

// Rows keep the order in which yearOf() met the expenses; nothing is sorted here. The card is
// shown for an empty year too, with a line saying so.
QWidget *ExpensesPage::listCard()
{
    QFrame *box = card(nullptr, gap::tiny);
    box->setObjectName(u"expenseList"_s);
    const qsizetype count = _shown.expenses.size();
    auto *heading = plainLabel(
        format::counted(count, u"dépense"_s, u"dépenses"_s), TextStyle::titleMedium, box);
    heading->setObjectName(u"expenseCount"_s);
    box->layout()->addWidget(heading);
    if (count == 0) {
        auto *none = plainLabel(u"Rien de noté cette année."_s, TextStyle::bodyMedium, box);
        none->setProperty("textStyle", u"muted"_s);
        box->layout()->addWidget(none);
    }
    // On the page of one place its title would be the same in every row. The test matches the one
    // for the household in refresh().
    const bool showPlace = !_placeId || !controller().find(*_placeId);
    for (const Expense &expense : _shown.expenses) {
        QStringList parts { format::shortDate(isoDate(expense.date.date())) };
        if (showPlace && expense.place)
            parts.append(titleText(*expense.place));
        parts.append(label(expense.kind));
        auto *amount = plainLabel(euros(expense.amount), TextStyle::bodyLarge);
        amount->setFont(interfaceFont(15, QFont::Bold));
        ItemTile::Fields fields;
        fields.title = titleText(*expense.source);
        fields.subtitle = parts.join(u" · "_s);
        // The place decides the domain when there is one, otherwise the record the expense comes
        // from. `source` is read unchecked, so every expense must carry one.
        fields.domain = domainOf(expense.place ? expense.place->kind() : expense.source->kind());
        fields.icon = kindIcon(expense.kind);
        fields.trailing = amount;
        // The source is captured by value, since the next refresh replaces the list being walked
        // here.
        fields.onTap = [this, source = expense.source] { records::openSheet(part(), source); };
        auto *tile = new ItemTile(std::move(fields), box);
        tile->setObjectName(u"expenseTile"_s);
        box->layout()->addWidget(tile);
    }
    return box;
}

} // namespace toravel
