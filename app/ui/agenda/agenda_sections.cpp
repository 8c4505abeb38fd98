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

QWidget *dayList(const PageContext &page, QDate day, const QList<EntityPtr> &items,
    const OpenItem &open, QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(u"dayList"_s);
    auto *column = makeColumn(list, gap::small);
    auto *title = plainLabel(format::capitalize(format::locale().toString(day, u"dddd d MMMM"_s)),
        TextStyle::titleMedium, list);
    title->setObjectName(u"dayListTitle"_s);
    title->setContentsMargins(gap::tiny, 0, 0, 0);
    column->addWidget(title);
    QFrame *rows = card(list, u"dayItems"_s);
    if (items.isEmpty()) {
        auto *nothing = plainLabel(u"Rien de prévu."_s, TextStyle::bodySmall, rows);
        nothing->setObjectName(u"nothingPlanned"_s);
        nothing->setContentsMargins(gap::small, gap::small, gap::small, gap::small);
        rows->layout()->addWidget(nothing);
    }
    if (!items.isEmpty()) {
        QList<records::TodoRow> shown;
        for (const EntityPtr &item : items)
            shown.append(itemRow(page, item));
        records::TodoList *view = itemList(page, title->text(), open, rows);
        view->setObjectName(u"dayRows"_s);
        view->setRows(std::move(shown));
        rows->layout()->addWidget(view);
    }
    column->addWidget(rows);
    return list;
}

QWidget *comingDays(const PageContext &page, QDate focus, QDate today,
    const std::function<QList<EntityPtr>(QDate)> &itemsOn, const OpenItem &open, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(u"comingDays"_s);
    auto *column = makeColumn(section, gap::small);
    column->setContentsMargins(0, gap::wide, 0, 0);
    auto *title = plainLabel(u"Les 30 jours suivants"_s, TextStyle::titleMedium, section);
    title->setContentsMargins(gap::tiny, 0, 0, 0);
    column->addWidget(title);
    QFrame *rows = card(section, u"comingItems"_s);
    QList<records::TodoRow> shown;
    bool any = false;
    for (int offset = 1; offset <= daysAhead; ++offset) {
        const QDate day = focus.addDays(offset);
        const QList<EntityPtr> items = itemsOn(day);
        if (items.isEmpty())
            continue;
        any = true;
        shown.append(records::TodoRow::headingRow(
            isoDate(day), format::relativeDay(day.startOfDay(), today.startOfDay()), gap::small));
        for (const EntityPtr &item : items)
            shown.append(itemRow(page, item));
    }
    if (!any) {
        delete section;
        return nullptr;
    }
    records::TodoList *view = itemList(page, title->text(), open, rows);
    view->setObjectName(u"comingRows"_s);
    view->setRows(std::move(shown));
    rows->layout()->addWidget(view);
    column->addWidget(rows);
    return section;
}

} // namespace toravel::agenda
