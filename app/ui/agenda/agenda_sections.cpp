/*
 * Turns records into rows and keeps two sections of the agenda up to date with them: the focus's
 * own day and the days after it. Both sections build their frame in the constructor and get their
 * content from a show method that can be called again, reusing the list widget where possible.
 * Rows come from itemRow in both, so an item looks the same in each. ComingDays may spread its
 * first filling over two turns of the event loop, holding the days in between.
 */
#include "ui/agenda/agenda_sections.h"

#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "design.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/records/todo_list.h"

#include <QLabel>

namespace toravel::agenda {

using namespace Qt::StringLiterals;

QFrame *card(QWidget *parent, const QString &objectName, int padding)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    auto *column = makeColumn(frame, gap::tiny);
    column->setContentsMargins(padding, padding, padding, padding);
    return frame;
}

// Tasks and documents are recognised by their kind, and whatever else comes in is drawn as an
// event. An event with an empty time is labelled as lasting the whole day, and its origin is named
// only when its source is "google".
records::TodoRow itemRow(const PageContext &page, const EntityPtr &item)
{
    if (item->kind() == u"task")
        return records::TodoRow::todoRow(page, Todo::ofTask(item));
    if (item->kind() == u"document") {
        return records::TodoRow::recordRow(item,
            { .title = agendaTitle(*item),
                .subtitle = u"Toute la journée · "_s + item->text("category"),
                .domain = domainOf(u"document"),
                .icon = u"badge"_s });
    }
    const QString time = item->text("time");
    const QString source = item->text("source") == u"google" ? u"Google Agenda"_s : QString();
    return records::TodoRow::recordRow(item,
        { .title = titleText(*item),
            .subtitle
            = format::joined({ time.isEmpty() ? u"Toute la journée"_s : format::timeRange(*item),
                item->text("location"), source }),
            .domain = domainOf(u"event") });
}

records::TodoList *itemList(
    const PageContext &page, const QString &name, const OpenItem &open, QWidget *parent)
{
    auto *list = new records::TodoList(page, name, parent);
    list->setOpener(open);
    return list;
}

DayList::DayList(PageContext page, OpenItem open, QWidget *parent)
    : QWidget(parent)
    , _page(std::move(page))
    , _open(std::move(open))
{
    setObjectName(u"dayList"_s);
    auto *column = makeColumn(this, gap::small);
    _title = plainLabel({}, TextStyle::titleMedium, this);
    _title->setObjectName(u"dayListTitle"_s);
    _title->setContentsMargins(gap::tiny, 0, 0, 0);
    column->addWidget(_title);
    _rows = card(this, u"dayItems"_s);
    column->addWidget(_rows);
}

// The card holds either the hint or the list, never both: each branch deletes the other's widget
// first. Both are QPointers, so a deleted one reads as null and is built again when needed.
void DayList::showDay(QDate day, const QList<EntityPtr> &items)
{
    _title->setText(format::capitalize(format::locale().toString(day, u"dddd d MMMM"_s)));
    if (items.isEmpty()) {
        delete _list;
        if (!_nothing) {
            _nothing = plainLabel(u"Rien de prévu."_s, TextStyle::bodySmall, _rows);
            _nothing->setObjectName(u"nothingPlanned"_s);
            _nothing->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
            _rows->layout()->addWidget(_nothing);
        }
        return;
    }
    delete _nothing;
    // What a reader hears of the list is the day: another day gets a list of its own.
    if (_list && _list->spokenName() != _title->text())
        delete _list;
    if (!_list) {
        _list = itemList(_page, _title->text(), _open, _rows);
        _list->setObjectName(u"dayRows"_s);
        _rows->layout()->addWidget(_list);
    }
    QList<records::TodoRow> shown;
    shown.reserve(items.size());
    for (const EntityPtr &item : items)
        shown.append(itemRow(_page, item));
    _list->setRows(std::move(shown));
}

ComingDays::ComingDays(PageContext page, const OpenItem &open, QWidget *parent)
    : QWidget(parent)
    , _page(std::move(page))
{
    setObjectName(u"comingDays"_s);
    auto *column = makeColumn(this, gap::small);
    column->setContentsMargins(0, gap::wide, 0, 0);
    auto *title = plainLabel(u"Les 30 jours suivants"_s, TextStyle::titleMedium, this);
    title->setContentsMargins(gap::tiny, 0, 0, 0);
    column->addWidget(title);
    QFrame *rows = card(this, u"comingItems"_s);
    _list = itemList(_page, title->text(), open, rows);
    _list->setObjectName(u"comingRows"_s);
    rows->layout()->addWidget(_list);
    column->addWidget(rows);
    // A timer rather than a posted call: the turn after the page is painted.
    _rest.setSingleShot(true);
    _rest.setInterval(0);
    // Reads _days and _today when it fires, not when it is started, so showDays must store both
    // before starting the timer.
    connect(&_rest, &QTimer::timeout, this, [this] { _list->setRows(rowsOf(_days, _today)); });
}

// Collects the days first, leaving out the empty ones, and touches the list only if something is
// left. The focus itself is not included, since the offsets run from 1 to daysAhead.
bool ComingDays::showDays(
    QDate focus, QDate today, const std::function<QList<EntityPtr>(QDate)> &itemsOn)
{
    QList<std::pair<QDate, QList<EntityPtr>>> days;
    for (int offset = 1; offset <= daysAhead; ++offset) {
        const QDate day = focus.addDays(offset);
        QList<EntityPtr> items = itemsOn(day);
        if (!items.isEmpty())
            days.append({ day, std::move(items) });
    }
    // A filling still waiting from an earlier call would replace the new rows with the old days,
    // so it is cancelled before either way out.
    _rest.stop();
    if (days.isEmpty())
        return false;
    // Filled the first time, the list lies below the focus's day: the days a screen may show
    // of it are laid out at once and the others once the page has appeared, on a turn of
    // their own. Filled again, it is filled whole, keeping the page's scroll.
    qsizetype first = days.size();
    if (_list->rows()->rowCount() == 0) {
        // Dividing by the lowest row height overestimates how many rows fit, so the first part
        // does not end above the bottom of the window: a height of 800 gives 800 / 24 + 1 = 34
        // rows.
        const qsizetype screenful = window()->height() / shortestRow + 1;
        qsizetype rows = 0;
        first = 0;
        while (first < days.size() && rows < screenful)
            rows += 1 + days.at(first++).second.size();
    }
    _list->setRows(rowsOf(days.first(first), today));
    // Days are left over only after a partial first filling. The timer later sets the complete
    // list, including the part already shown, rather than appending the remainder.
    if (first < days.size()) {
        _days = std::move(days);
        _today = today;
        _rest.start();
    }
    return true;
}

// Each heading is identified by its ISO day, while its text is relative to today and so can change
// for the same day.
QList<records::TodoRow> ComingDays::rowsOf(
    const QList<std::pair<QDate, QList<EntityPtr>>> &days, QDate today) const
{
    QList<records::TodoRow> shown;
    for (const auto &[day, items] : days) {
        shown.append(records::TodoRow::headingRow(
            isoDate(day), format::relativeDay(day.startOfDay(), today.startOfDay()), gap::small));
        for (const EntityPtr &item : items)
            shown.append(itemRow(_page, item));
    }
    return shown;
}

} // namespace toravel::agenda
