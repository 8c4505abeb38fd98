/*
 * Links an appliance to a module of the electrical panel, from the choice to the stored link.
 * PanelPage::connectAppliance() shows a sheet with a row for each candidate and one for a new
 * appliance, then waits. Each row answers with a text, either a record's id or "new", and that
 * text decides between opening a pre-filled form and linking the chosen record. The helpers in
 * link_equipment pick the candidates, describe them and prepare the form's values.
 */
#include "ui/house/panel/link_equipment.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/forms/fields.h"
#include "ui/house/panel/panel_page.h"
#include "ui/records/record_actions.h"
#include "ui/records/sheet_sections.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace toravel {

namespace link_equipment {

QList<EntityPtr> candidatesFor(const OrvoController &controller, const Entity &module)
{
    static const QSet<QString> powered { u"water_heater"_s, u"pump"_s, u"treatment"_s, u"other"_s };
    const QString homeId = module.text("homeId");
    QList<EntityPtr> all = inHome(controller, u"equipment"_s, homeId);
    // Plumbing points join the equipment only when their "point" is one of the four above; a pump
    // is offered, a point of another sort is not.
    for (const EntityPtr &point : inHome(controller, u"plumbing"_s, homeId)) {
        if (powered.contains(point->text("point")))
            all.append(point);
    }
    QList<EntityPtr> kept;
    for (const EntityPtr &candidate : std::as_const(all)) {
        // An appliance fed by a different module stays in the list, and subtitleOf() says which
        // one feeds it. Only those already on this module are dropped.
        if (!candidate->deleted() && candidate->text("circuitId") != module.id()
            && controller.editable(*candidate))
            kept.append(candidate);
    }
    return kept;
}

// An appliance in "Garage" with no live module reads "Garage"; with one, the module's name follows
// after " · ". A missing place is removed before joining, so no separator is left hanging.
QString subtitleOf(const OrvoController &controller, const Entity &candidate)
{
    QStringList parts { candidate.text("location") };
    const EntityPtr feeding = controller.find(candidate.text("circuitId"));
    if (feeding && !feeding->deleted())
        parts.append(u"aujourd’hui sur "_s + fields::moduleName(*feeding));
    parts.removeAll(QString());
    return parts.join(u" · ");
}

Json newApplianceValues(const Entity &module)
{
    Json values = Json::object();
    values["homeId"] = module.text("homeId").toStdString();
    values["circuitId"] = module.id().toStdString();
    // With two rooms there is no telling which one holds the appliance, so the place is left for
    // the user to fill in.
    if (const QStringList rooms = roomsOf(module); rooms.size() == 1)
        values["location"] = rooms.first().toStdString();
    return values;
}

} // namespace link_equipment

// The module is taken by value, as a reference might not last through the waits below.
QCoro::Task<> PanelPage::connectAppliance(Entity module)
{
    const QPointer<PanelPage> self(this);
    const QList<EntityPtr> candidates = link_equipment::candidatesFor(controller(), module);
    PanelContent content;
    content.title = u"Relier à "_s + fields::moduleName(module);
    content.objectName = u"linkSheet"_s;
    if (candidates.isEmpty()) {
        QWidget *none = records::mutedText(u"Aucun autre équipement dans cette maison."_s);
        none->setObjectName(u"noCandidate"_s);
        content.body.append(none);
    }
    for (const EntityPtr &candidate : candidates) {
        ItemTile *tile
            = choiceRow({ .title = titleText(*candidate),
                            .subtitle = link_equipment::subtitleOf(controller(), *candidate),
                            .domain = domainOf(candidate->kind()) },
                candidate->id());
        tile->setObjectName(u"candidate"_s);
        tile->setProperty("recordId", candidate->id());
        content.body.append(tile);
    }
    // Added whether or not there are candidates, so the sheet still offers a choice when the home
    // has no other appliance.
    ItemTile *fresh = choiceRow(
        { .title = u"Nouvel équipement"_s, .domain = domainOf(u"equipment"), .icon = u"add"_s },
        u"new"_s);
    fresh->setObjectName(u"newAppliance"_s);
    content.body.append(fresh);

    auto choosing = toravel::showPanel(this, std::move(content));
    const std::optional<QVariant> answer = co_await choosing;
    // Stops when the page has gone or the sheet was closed without a choice; from here on the page
    // is reached through `self`.
    if (!self || !answer)
        co_return;
    const QString chosen = answer->toString();
    // The module may have changed while the sheet was open, so its stored state is preferred, for
    // instance for the room given to the form. The copy passed in serves only when the record is
    // not found.
    const EntityPtr stored = self->controller().find(module.id());
    const Entity current = stored ? *stored : module;
    if (chosen == u"new") {
        // No link is written on this path: the module's id is already among the form's values, as
        // "circuitId".
        FormRequest request;
        request.kind = u"equipment"_s;
        request.values = link_equipment::newApplianceValues(current);
        auto opening = self->navigation().openForm(self, std::move(request));
        co_await opening;
        co_return;
    }
    auto linking = self->attempting([chosen, current](OrvoController &writable) -> QCoro::Task<> {
        // Both read again as they are stored now, so that neither loses a change made
        // meanwhile.
        const Entity appliance = records::storedForChange(writable, chosen);
        const EntityPtr breaker = writable.find(current.id());
        // The namespace is spelled out because a plain connect() would find QObject::connect
        // inside this member function.
        auto saving = toravel::connect(writable, appliance, breaker ? *breaker : current);
        co_await saving;
    });
    co_await linking;
}

} // namespace toravel
