/*
 * Assembles a home's emergency sheet from records kept for other purposes. emergencyOf calls one
 * line builder each for water, electricity and gas, then adds the contacts, the people, the pets
 * and the numbers to dial. Titles and details are texts taken at that moment, so a sheet has to be
 * built again to show a later change. saveContacts is the one function here that writes to the
 * source.
 */
#include "core/emergency.h"

#include "core/data_values.h"
#include "core/family.h"
#include "core/format.h"
#include "core/meters.h"
#include "core/panel.h"
#include "core/plumbing.h"
#include "core/queries.h"
#include "core/vocabulary.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// The parts that are not blank, as written, joined with " · ".
QString joined(const QStringList &parts)
{
    // Blank parts go before the join so that no separator dangles: "cave" with an empty note gives
    // "cave", not "cave · ".
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(u" · "_s);
}

QList<EmergencyLine> meterLines(
    const RecordSource &source, const QString &homeId, const QString &energy)
{
    QList<EmergencyLine> lines;
    for (const EntityPtr &meter : metersOf(source, homeId)) {
        // The energy code must match exactly; a home without such a meter adds no line.
        if (meter->text("energy") == energy)
            lines.append({ titleText(*meter), meter->text("location") });
    }
    return lines;
}

// The breaker feeding a point, as the sheet names it.
QString circuitWords(const RecordSource &source, const Entity &point)
{
    // A breaker that is not found or is deleted gives an empty text, which joined then leaves out
    // of the water heater's detail.
    const EntityPtr circuit = source.find(point.text("circuitId"));
    if (!circuit || circuit->deleted())
        return {};
    // The number wins over the title: number 7 gives "disjoncteur 7", and the quoted title is used
    // only when there is no number.
    const QString number = circuit->text("number");
    if (!number.isEmpty())
        return u"disjoncteur "_s + number;
    return u"disjoncteur « "_s + titleText(*circuit) + u" »"_s;
}

QList<EmergencyLine> waterLines(const RecordSource &source, const QString &homeId)
{
    // The points are read once and filtered by type for each group below, which fixes the order of
    // the sheet: main valves, meters, manifolds, then water heaters.
    const QList<EntityPtr> points = inHome(source, u"plumbing"_s, homeId);
    const auto pointsOf = [&](QStringView type) {
        QList<EntityPtr> found;
        for (const EntityPtr &point : points) {
            if (point->text("point") == type)
                found.append(point);
        }
        return found;
    };
    QList<EmergencyLine> lines;
    for (const EntityPtr &valve : pointsOf(u"main_valve"))
        lines.append(
            { titleText(*valve), joined({ valve->text("location"), valve->text("notes") }) });
    // A home whose water meter is still a plumbing point shows that point, not its meters.
    const QList<EntityPtr> meterPoints = pointsOf(u"meter");
    for (const EntityPtr &meter : meterPoints)
        lines.append({ titleText(*meter), meter->text("location") });
    if (meterPoints.isEmpty())
        lines.append(meterLines(source, homeId, u"water"_s));
    for (const EntityPtr &manifold : manifoldsOf(source, homeId))
        lines.append({ titleText(*manifold),
            joined({ manifold->text("location"), u"coupe pièce par pièce"_s }) });
    for (const EntityPtr &heater : pointsOf(u"water_heater"))
        lines.append({ titleText(*heater),
            joined({ heater->text("location"), circuitWords(source, *heater) }) });
    return lines;
}

QList<EmergencyLine> electricityLines(const RecordSource &source, const QString &homeId)
{
    QList<EmergencyLine> lines;
    // Looked up once for all panels, and in lower case because it normally follows the location
    // within the detail.
    const QString mainSwitch = deviceLabels().label(u"main"_s).toLower();
    for (const EntityPtr &panel : panelsOf(source, homeId)) {
        QStringList parts { panel->text("location") };
        for (const PanelRow &row : rowsOf(source, *panel)) {
            // Each main switch found adds its own part, so a panel with two of them names both
            // rows. A panel with none still gets its line, with the location alone.
            for (const EntityPtr &module : row.modules) {
                if (module->text("device") == u"main")
                    parts.append(mainSwitch + u" en "_s + row.label.toLower());
            }
        }
        lines.append({ titleText(*panel), joined(parts) });
    }
    return lines + meterLines(source, homeId, u"electricity"_s);
}

QList<EmergencyLine> gasLines(const RecordSource &source, const Entity &home)
{
    QList<EmergencyLine> lines;
    // The gas valve is a plain text of the home and not a record, hence the fixed title. Without
    // it the gas meters are still listed.
    const QString valve = home.text("gasValve");
    if (!valve.isEmpty())
        lines.append({ u"Robinet de gaz"_s, valve });
    return lines + meterLines(source, home.id(), u"gas"_s);
}

} // namespace

EmergencySheet emergencyOf(const RecordSource &source, const EntityPtr &home)
{
    EmergencySheet sheet;
    sheet.home = home;
    // Without a home everything stays empty, the national numbers included, since they are only
    // filled in at the end.
    if (!home)
        return sheet;
    sheet.water = waterLines(source, home->id());
    sheet.electricity = electricityLines(source, home->id());
    sheet.gas = gasLines(source, *home);
    sheet.contacts = contactsOf(*home);
    for (const EntityPtr &person : people(source)) {
        // The health lines are built only to see whether there are any; the sheet keeps the
        // person's record, not the lines.
        if (!personEmergencyLines(*person).isEmpty())
            sheet.people.append(person);
    }
    sheet.pets = source.list(u"pet"_s);
    // Pets of equal title keep the order of the source. Titles compare by character code, not by
    // language rules: "Zoé" comes before "chat", and "Élan" after both.
    std::stable_sort(
        sheet.pets.begin(), sheet.pets.end(), [](const EntityPtr &left, const EntityPtr &right) {
            return titleText(*left) < titleText(*right);
        });
    sheet.instructions = home->text("instructions");
    sheet.numbers = emergencyNumbers(home->text("address"));
    return sheet;
}

QList<Json> contactsOf(const Entity &home)
{
    return dataMaps(home.data(), "contacts");
}

QCoro::Task<void> saveContacts(
    RecordSource &source, const Entity &home, const QList<Json> &contacts)
{
    // Starts from the whole data map, so the home's other members survive; only "contacts" is
    // replaced.
    Json data = home.data();
    data["contacts"] = jsonList(contacts);
    return source.saveAll({ home.copy({ .data = std::move(data) }) });
}

QList<EmergencyNumber> emergencyNumbers(const QString &address)
{
    QList<EmergencyNumber> numbers {
        { u"Urgences"_s, u"112"_s, u"Numéro européen, de tout téléphone"_s },
        { u"SAMU"_s, u"15"_s, u"Urgence médicale"_s },
        { u"Pompiers"_s, u"18"_s, u"Incendie, accident, fuite de gaz"_s },
        { u"Police, gendarmerie"_s, u"17"_s, u"Danger, agression"_s },
        { u"Urgence par SMS"_s, u"114"_s, u"Personnes sourdes ou muettes"_s },
        { u"Urgence sécurité gaz"_s, u"0 800 47 33 33"_s, u"GRDF · gratuit, 24 h/24"_s },
    };
    if (const std::optional<QString> local = enedisNumber(address))
        numbers.append({ u"Dépannage électricité"_s, *local, u"Enedis · 24 h/24"_s });
    return numbers;
}

std::optional<QString> enedisNumber(const QString &address)
{
    // Without Unicode properties, \d and \b are ASCII: "é44000" still holds the group 44000.
    static const QRegularExpression postcode(u"\\b\\d{5}\\b"_s);
    // The last group wins because a postcode follows the street: "10115 route de Paris, 44000
    // Nantes" gives 44000. A run of six digits is no match, as the boundaries must enclose exactly
    // five.
    QString last;
    for (auto matches = postcode.globalMatch(address); matches.hasNext();)
        last = matches.next().captured();
    if (last.isEmpty())
        return std::nullopt;
    const int department = last.left(2).toInt();
    // Accepts 01 to 95 except 20, so 20000, 97400 and 00100 give no number.
    if (department < 1 || department > 95 || department == 20)
        return std::nullopt;
    // The leading zero lost by the conversion is put back: 01000 gives 1, then "01" at the end of
    // the number.
    return u"09 72 67 50 "_s + QString::number(department).rightJustified(2, u'0');
}

QStringList petEmergencyLines(const Entity &pet)
{
    // The order is fixed and an empty text adds no line, so a pet with none of the four yields an
    // empty list.
    QStringList lines;
    if (const QString vet = pet.text("vet"); !vet.isEmpty())
        lines.append(u"Vétérinaire : "_s + format::oneLine(vet));
    if (const QString chip = pet.text("chip"); !chip.isEmpty())
        lines.append(u"Identification : "_s + chip);
    if (const QString food = pet.text("food"); !food.isEmpty())
        lines.append(u"Alimentation : "_s + food);
    if (const QString insurance = pet.text("insurance"); !insurance.isEmpty())
        lines.append(u"Assurance : "_s + insurance);
    return lines;
}

} // namespace toravel
