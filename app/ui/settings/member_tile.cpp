/*
 * Builds one row for a person of the household from the JSON of the membership: avatar, name, role
 * and, where allowed, a menu of actions. The row changes nothing itself: the menu entries all end
 * in the one signal `chosen`, whose text tells the receiver what was asked.
 */
#include "ui/settings/member_tile.h"

#include "core/data_values.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/menu_button.h"
#include "ui/components/tiles.h"
#include "ui/settings/household_roles.h"
#include <QMenu>

#include <QLabel>

namespace toravel {

using namespace Qt::StringLiterals;

QString MemberTile::nameOf(const Json &membership)
{
    const QString name = dataText(membership, "name");
    return name.isEmpty() ? u"Sans nom"_s : name;
}

MemberTile::MemberTile(const Json &membership, bool manage, bool self, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"member:"_s + dataText(membership, "userId"));
    const QString name = nameOf(membership);
    const HouseholdRole role = householdRole(dataText(membership, "role"));
    auto *row = makeRow(this, gap::medium);
    row->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    // Takes the name as stored, not `name`, so the placeholder "Sans nom" is not passed on as if
    // it were a person's name.
    row->addWidget(new Avatar(dataText(membership, "name"), 40, this));
    auto *texts = makeColumn(nullptr, 2);
    auto *title = plainLabel(name + (self ? u" (vous)"_s : QString()), TextStyle::bodyLarge, this);
    title->setObjectName(u"memberName"_s);
    texts->addWidget(title);
    auto *roleRow = makeRow(nullptr, gap::tiny);
    roleRow->addWidget(new Glyph(role.icon, &Palette::muted, 15, this));
    auto *roleLabel = plainLabel(role.label, TextStyle::bodySmall, this);
    roleLabel->setObjectName(u"memberRole"_s);
    roleRow->addWidget(roleLabel);
    roleRow->addStretch(1);
    texts->addLayout(roleRow);
    row->addLayout(texts, 1);
    // The row ends here for a viewer who doesn't manage the household and for the user's own row.
    if (!manage || self)
        return;
    auto *menu = new MenuButton(u"more_vert"_s, u"Rôle de "_s + name, this);
    menu->setObjectName(u"memberMenu"_s);
    // A tool tip can be read as rich text, so markup in a name is escaped rather than interpreted.
    menu->setToolTip((u"Rôle de "_s + name).toHtmlEscaped());
    for (const HouseholdRole &offered : householdRoles()) {
        // The checked state is ignored: picking the role already held emits it too, so the
        // receiver must accept an unchanged value. `value` is copied because `offered` ends with
        // the loop.
        menu->addCheckable(offered.label, offered.value == role.value,
            [this, value = offered.value](bool) { Q_EMIT chosen(value); });
    }
    if (role.value != u"admin"_s)
        menu->addItem(
            u"Lui transmettre l’administration"_s, [this] { Q_EMIT chosen(u"handOver"_s); });
    menu->itemMenu()->addSeparator();
    menu->addDanger(u"Retirer du foyer"_s, [this] { Q_EMIT chosen(u"remove"_s); });
    row->addWidget(menu);
}

} // namespace toravel
