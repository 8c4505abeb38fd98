/*
 * Presents listed modules in two ways: cards grouped by room, and a table. For the cards,
 * roomGroups sorts the modules into named groups and roomsView turns each group into a card of
 * tiles. For the table, listHeadings and listCells supply texts that correspond by position, and
 * listView wraps a ModuleTable fed with the same list. Both views are built once from the list
 * given, are returned without a parent for the caller to place, and report a tap through a copied
 * callback.
 */
#include "ui/house/panel/panel_views.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/queries.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"
#include "ui/house/panel/module_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace toravel::panel_views {

namespace {

// Lower weights come first: real rooms at 0, then the group without a room at 1, and the spare
// modules last at 2.
int weightOf(const QString &name)
{
    if (name == spareGroup)
        return 2;
    if (name == noRoomGroup)
        return 1;
    return 0;
}

} // namespace

// A module serving several rooms appears once in each of their groups, so the group sizes can add
// up to more than the number of listed modules.
QList<RoomGroup> roomGroups(const QList<panel_summary::Listed> &listed)
{
    QList<RoomGroup> groups;
    // Appends to the group of that name, creating it on first use. The search is linear, and the
    // iterator is not used again after an append, which may move the groups in memory.
    const auto add = [&](const QString &name, const panel_summary::Listed &each) {
        const auto found = std::find_if(groups.begin(), groups.end(),
            [&](const RoomGroup &group) { return group.name == name; });
        if (found == groups.end())
            groups.append({ name, { each } });
        else
            found->modules.append(each);
    };
    for (const panel_summary::Listed &each : listed) {
        const QStringList rooms = roomsOf(*each.module);
        // A differential switch tied to no room is left out entirely, even when it is spare. One
        // that names rooms is grouped like other modules.
        if (each.module->text("device") == u"rcd" && rooms.isEmpty())
            continue;
        // Spare is tested before the rooms, so a spare module that still names a room goes only to
        // the spare group.
        if (isSpare(*each.module))
            add(spareGroup.toString(), each);
        else if (rooms.isEmpty())
            add(noRoomGroup.toString(), each);
        else {
            for (const QString &room : rooms)
                add(room, each);
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const RoomGroup &a, const RoomGroup &b) {
        const int left = weightOf(a.name);
        const int right = weightOf(b.name);
        // Names of equal weight compare by character code and not by the rules of a language, so
        // "Salon" comes before "Écurie". Only the groups are sorted; within each, modules keep the
        // order of the list.
        return left != right ? left < right : QString::compare(a.name, b.name) < 0;
    });
    return groups;
}

// The parts come in a fixed order: mark, rating, spare, loads, row, check. A module "Q4" rated 20
// with one load gives "Q4 · 20 A · Lave-linge · Rangée 1".
QString tileSubtitle(const panel_summary::Listed &listed)
{
    const Entity &module = *listed.module;
    QStringList parts { module.text("number") };
    if (const QString rating = module.text("rating"); !rating.isEmpty())
        parts.append(rating + u" A"_s);
    if (isSpare(module))
        parts.append(u"libre"_s);
    const QString title = fold(titleText(module));
    for (const Json &load : loadsOf(module)) {
        const QString label = dataText(load, "label");
        // A load already named in the title is not repeated: under the title "Four cuisine", the
        // load "Four" is dropped. Both sides are folded so that they compare alike, and an empty
        // label is dropped too, since every string contains the empty one.
        if (!title.contains(fold(label)))
            parts.append(label);
    }
    parts.append(listed.rowLabel);
    if (module.text("status") == u"check")
        parts.append(u"à vérifier"_s);
    parts.removeAll(QString());
    return parts.join(u" · ");
}

// Each heading names the cell at the same position in listCells; adding or moving a column means
// changing both lists together.
QStringList listHeadings()
{
    return { u"Repère"_s, u"Nom"_s, u"Alimente"_s, u"Calibre"_s, u"Protégé par"_s, u"Pièces"_s,
        u"Rangée"_s, u"État"_s };
}

QStringList listCells(const RecordSource &source, const panel_summary::Listed &listed)
{
    const Entity &module = *listed.module;
    QString feeds;
    // A spare module shows only that word: its loads and linked appliances are not looked up.
    if (isSpare(module)) {
        feeds = u"Libre"_s;
    } else {
        QStringList names;
        for (const Json &load : loadsOf(module))
            names.append(dataText(load, "label"));
        // Names gather in order: the module's own loads, then linked equipment, then linked
        // plumbing. Removing duplicates keeps the first of each, so this order survives; the
        // comparison is exact, so "Four" and "four" would both stay.
        for (const char *kind : { "equipment", "plumbing" }) {
            for (const EntityPtr &appliance :
                linked(source, QString::fromLatin1(kind), u"circuitId"_s, module.id()))
                names.append(titleText(*appliance));
        }
        // A load is often named after the appliance linked to it: said once is enough.
        names.removeDuplicates();
        feeds = names.join(u", ");
    }
    // Rating and sensitivity share one cell: 40 and 30 give "40 A · 30 mA", and a missing one
    // leaves no separator behind.
    QStringList rating;
    if (const QString value = module.text("rating"); !value.isEmpty())
        rating.append(value + u" A"_s);
    if (const QString value = module.text("sensitivity"); !value.isEmpty())
        rating.append(value + u" mA"_s);
    const QString protectorId = module.text("protectedBy");
    // The id may be empty or point to a record that is gone. Either way the pointer is null and
    // the cell below stays empty.
    const EntityPtr protector = protectorId.isEmpty() ? nullptr : source.find(protectorId);
    // Any status other than "check", an empty one included, reads as "Renseigné".
    return { module.text("number"), titleText(module), feeds, rating.join(u" · "),
        protector ? protector->text("number") : QString(), roomsOf(module).join(u", "),
        listed.rowLabel, module.text("status") == u"check" ? u"À vérifier"_s : u"Renseigné"_s };
}

namespace {

// A room's card: 460 wide where there is room, as wide as the window allows on a narrower
// one.
class RoomCard : public QFrame {
public:
    using QFrame::QFrame;

    // The height is asked for at the width being proposed. Where the content's height depends on
    // its width, the column's plain size hint could belong to another width and leave the card too
    // tall or too short. A card without a layout yet reports height 0.
    QSize sizeHint() const override
    {
        const QLayout *column = layout();
        if (!column)
            return { cardWidth, 0 };
        return { cardWidth,
            column->hasHeightForWidth() ? column->heightForWidth(cardWidth)
                                        : column->sizeHint().height() };
    }

private:
    static constexpr int cardWidth = 460;
};

} // namespace

QWidget *roomsView(const QList<panel_summary::Listed> &listed, Tap onTap)
{
    const QList<RoomGroup> groups = roomGroups(listed);
    // This tests the groups and not the list, so a list holding only differential switches without
    // rooms also shows the hint.
    if (groups.isEmpty()) {
        auto *hint = new EmptyHint(nothingFound.toString());
        hint->setObjectName(u"nothingFound"_s);
        return hint;
    }
    const Palette &palette = currentPalette();
    auto *view = new QWidget;
    view->setObjectName(u"roomsView"_s);
    auto *flow = new FlowLayout(view, gap::medium, gap::medium);
    flow->setContentsMargins(0, 0, 0, 0);
    // Cards of one line stand at the top of their line, as the longer ones beside them.
    flow->setAlignment(Qt::AlignTop);
    for (const RoomGroup &group : groups) {
        auto *card = new RoomCard(view);
        card->setObjectName(u"roomCard"_s);
        card->setProperty("card", true);
        auto *column = new QVBoxLayout(card);
        column->setSpacing(gap::tiny);
        auto *header = new QHBoxLayout;
        auto *mark = new QLabel(card);
        mark->setPixmap(icon(u"meeting_room", palette.color(palette.muted)).pixmap(20, 20));
        header->addWidget(mark);
        QLabel *name = plainLabel(group.name, TextStyle::titleMedium, card);
        name->setObjectName(u"roomName"_s);
        header->addWidget(name, 1);
        column->addLayout(header);
        for (const panel_summary::Listed &each : group.modules) {
            // `each` refers into the local groups, which are gone by the time a tile is tapped, so
            // the lambda captures its own copy of the pointer and of the callback.
            const EntityPtr module = each.module;
            auto *tile = new ItemTile({ .title = titleText(*module),
                                          .subtitle = tileSubtitle(each),
                                          .domain = domainOf(u"panel"),
                                          .onTap =
                                              [onTap, module] {
                                                  if (onTap)
                                                      onTap(module);
                                              } },
                card);
            tile->setObjectName(u"roomModule"_s);
            column->addWidget(tile);
        }
        flow->addWidget(card);
    }
    return view;
}

QWidget *listView(const RecordSource &source, const QList<panel_summary::Listed> &listed, Tap onTap)
{
    auto *card = new QFrame;
    card->setObjectName(u"listView"_s);
    card->setProperty("card", true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(gap::tiny, gap::tiny, gap::tiny, gap::tiny);
    auto *table = new ModuleTable(card);
    table->setModules(source, listed);
    // With the table as context object, the connection ends when the table is destroyed, and the
    // callback it holds goes with it.
    QObject::connect(table, &ModuleTable::opened, table, [onTap](const EntityPtr &module) {
        if (onTap)
            onTap(module);
    });
    column->addWidget(table);
    return card;
}

} // namespace toravel::panel_views
