#include "ui/agenda/agenda_sections.h"

#include "core/data_values.h"
#include "core/day_layout.h"
#include "core/deadlines.h"
#include "core/format.h"
#include "design.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/records/todo_tile.h"

#include <QLabel>

namespace toravel::agenda {

using namespace Qt::StringLiterals;

namespace {

} // namespace

QFrame *card(QWidget *parent, const QString &objectName, int padding)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    auto *column = makeColumn(frame, gap::tiny);
    column->setContentsMargins(padding, padding, padding, padding);
    return frame;
}

QWidget *itemRow(
    const PageContext &page, const EntityPtr &item, const OpenItem &open, QWidget *parent)
{
    if (item->kind() == u"task")
        return new records::TodoTile(page, Todo::ofTask(item), true, parent);
    const auto tap = [open, item] {
        if (open)
            open(item);
    };
    if (item->kind() == u"document") {
        auto *row = new ItemTile({ .title = agendaTitle(*item),
                                     .subtitle = u"Toute la journée · "_s + item->text("category"),
                                     .domain = domainOf(u"document"),
                                     .icon = u"badge"_s,
                                     .onTap = tap },
            parent);
        row->setObjectName(u"documentRow"_s);
        return row;
    }
    const QString time = item->text("time");
    const QString source = item->text("source") == u"google" ? u"Google Agenda"_s : QString();
    auto *row
        = new ItemTile({ .title = titleText(*item),
                           .subtitle = format::joined(
                               { time.isEmpty() ? u"Toute la journée"_s : format::timeRange(*item),
                                   item->text("location"), source }),
                           .domain = domainOf(u"event"),
                           .onTap = tap },
            parent);
    row->setObjectName(u"eventRow"_s);
    return row;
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
    for (const EntityPtr &item : items)
        rows->layout()->addWidget(itemRow(page, item, open, rows));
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
    bool any = false;
    for (int offset = 1; offset <= daysAhead; ++offset) {
        const QDate day = focus.addDays(offset);
        const QList<EntityPtr> items = itemsOn(day);
        if (items.isEmpty())
            continue;
        any = true;
        auto *heading = plainLabel(
            format::relativeDay(day.startOfDay(), today.startOfDay()), TextStyle::bodyMedium, rows);
        heading->setObjectName(u"comingDay"_s);
        heading->setFont(interfaceFont(13, QFont::Bold));
        heading->setProperty("textStyle", u"muted"_s);
        heading->setContentsMargins(gap::small, gap::small, gap::small, 0);
        rows->layout()->addWidget(heading);
        for (const EntityPtr &item : items)
            rows->layout()->addWidget(itemRow(page, item, open, rows));
    }
    if (!any) {
        delete section;
        return nullptr;
    }
    column->addWidget(rows);
    return section;
}

} // namespace toravel::agenda
