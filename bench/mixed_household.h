#pragma once

// One household as a family fills it over the years, at any size: a quarter of tasks (a third
// repeated, some done, some in someone else's charge), events over two years around today,
// documents, notes, upkeep interventions, appliances, and people, pets, vehicles, plants, works
// projects, manifolds and meters; two homes, the first with a 12 × 18 electrical panel. Built
// from the record's number alone, so that every run sees the same records.

#include "core/entity.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace toravel::bench::household {

// The household's id; the user "u1" is its admin, "u2" a member.
inline const QString &id()
{
    static const QString value = QStringLiteral("h1");
    return value;
}

// The day the household is looked at: events run a year on either side of it.
inline const QDateTime &now()
{
    static const QDateTime value(QDate(2026, 3, 18), QTime(9, 0));
    return value;
}

// The first record of each listed kind; the first home is the main one, which has the panel.
inline QString first(const char *kind)
{
    return QString::fromLatin1(kind) + QStringLiteral("-0");
}

constexpr int panelRows = 12;
constexpr int panelModules = 18;

namespace detail {

inline std::string day(int offset)
{
    return isoDate(now().date().addDays(offset)).toStdString();
}

inline const char *pick(const std::vector<const char *> &values, int i)
{
    return values[std::size_t(i) % values.size()];
}

inline const std::vector<const char *> &rooms()
{
    static const std::vector<const char *> value { "Cuisine", "Salon", "Chambre", "Salle de bain",
        "Garage", "Buanderie", "Bureau", "Entrée", "Cellier", "Jardin" };
    return value;
}

inline const std::vector<const char *> &firstNames()
{
    static const std::vector<const char *> value { "Camille", "Paul", "Léa", "Hugo", "Inès",
        "Louis", "Jade", "Nathan" };
    return value;
}

class Builder {
public:
    std::vector<Entity> records;

    std::string add(const char *kind, int number, Json data)
    {
        const QString id = QString::fromLatin1(kind) + u'-' + QString::number(number);
        const bool top = std::string_view(kind) == "household";
        records.emplace_back(top ? household::id() : id, QString::fromLatin1(kind),
            QStringLiteral("u1"), top ? std::nullopt : std::optional<QString>(household::id()),
            std::move(data), QStringLiteral("household"), 1, false, QStringList {}, QStringList {},
            QStringLiteral("2026-01-01T00:00:00.000Z"));
        return records.back().id().toStdString();
    }
};

// How many of each kind `count` records hold, the fixed part (household, homes, panel) first.
struct Counts {
    int tasks, events, documents, notes, interventions, equipment, persons, pets, vehicles, plants,
        projects, manifolds, meters;
};

inline Counts countsFor(int count)
{
    const int fixed = 3 + 1 + panelRows * panelModules;
    const int spread = std::max(0, count - fixed);
    const auto share
        = [spread](int perThousand) { return std::max(1, spread * perThousand / 1000); };
    Counts counts { 0, share(180), share(140), share(100), share(100), share(80), share(30),
        share(20), share(20), share(30), share(20), share(15), share(15) };
    const int others = counts.events + counts.documents + counts.notes + counts.interventions
        + counts.equipment + counts.persons + counts.pets + counts.vehicles + counts.plants
        + counts.projects + counts.manifolds + counts.meters;
    counts.tasks = std::max(1, count - fixed - others); // about a quarter
    return counts;
}

} // namespace detail

inline QString mainHome()
{
    return first("home");
}
inline QString panel()
{
    return first("panel");
}

// `count` records in all (at least the fixed part: household, homes, panel and its modules).
inline std::vector<Entity> records(int count)
{
    using namespace detail;
    const Counts n = countsFor(count);
    Builder out;
    out.records.reserve(std::size_t(count));
    out.add("household", 0, Json { { "title", "Famille Martin" } });
    const std::string home = out.add("home", 0,
        Json { { "title", "Maison des Tilleuls" }, { "type", "Maison" },
            { "address", "12 rue des Tilleuls, 44000 Nantes" } });
    out.add("home", 1,
        Json { { "title", "Maison de campagne" }, { "type", "Résidence secondaire" },
            { "address", "Lieu-dit la Croix Verte, 49350 Gennes" } });

    // The panel: twelve rows of eighteen one-slot modules, a differential heading each six.
    Json rows = Json::array();
    for (int row = 0; row < panelRows; ++row)
        rows.push_back(Json { { "id", "r" + std::to_string(row + 1) },
            { "label", "Rangée " + std::to_string(row + 1) } });
    const std::string board = out.add("panel", 0,
        Json { { "title", "Tableau principal" }, { "homeId", home },
            { "location", "Entrée, placard sous l’escalier" }, { "rows", rows } });
    std::vector<std::string> circuits;
    std::string protector;
    for (int index = 0; index < panelRows * panelModules; ++index) {
        const int place = index % panelModules;
        const bool rcd = place % 6 == 0;
        const char *room = pick(rooms(), index);
        Json data { { "title", rcd ? std::string("Différentiel") : std::string("Prises ") + room },
            { "homeId", home }, { "panelId", board },
            { "rowId", "r" + std::to_string(index / panelModules + 1) }, { "position", place },
            { "status", index % 37 == 5 ? "check" : "ok" }, { "device", rcd ? "rcd" : "breaker" },
            { "modules", 1 }, { "rating", rcd ? "40" : "16" },
            { "number", (rcd ? "ID" : "Q") + std::to_string(index + 1) } };
        if (rcd) {
            data["sensitivity"] = "30";
        } else {
            data["protectedBy"] = protector;
            data["rooms"] = room;
            data["loads"]
                = Json::array({ Json { { "id", "l1" }, { "label", "Prises" }, { "room", room } } });
        }
        const std::string made = out.add("circuit", index, std::move(data));
        if (rcd)
            protector = made;
        else
            circuits.push_back(made);
    }

    std::vector<std::string> manifolds, persons, pets, vehicles, plants, equipment;
    for (int i = 0; i < n.manifolds; ++i) {
        Json outlets = Json::array();
        for (int k = 0; k < 6; ++k)
            outlets.push_back(
                Json { { "id", "o" + std::to_string(k + 1) }, { "label", pick(rooms(), i + k) } });
        manifolds.push_back(out.add("plumbing", i,
            Json { { "title", i % 2 ? "Nourrice eau chaude" : "Nourrice eau froide" },
                { "homeId", home }, { "point", "manifold" }, { "water", i % 2 ? "hot" : "cold" },
                { "location", pick(rooms(), i) }, { "status", "ok" }, { "outlets", outlets } }));
    }
    for (int i = 0; i < n.meters; ++i) {
        Json readings = Json::array();
        for (int k = 0; k < 12; ++k)
            readings.push_back(Json { { "id", "m" + std::to_string(k) },
                { "date", day(-30 * (12 - k)) }, { "value", 17000 + 300 * k } });
        out.add("meter", i,
            Json { { "title", "Compteur " + std::to_string(i + 1) }, { "homeId", home },
                { "energy", pick({ "electricity", "water", "gas" }, i) },
                { "unit", pick({ "kWh", "m³", "m³" }, i) }, { "readings", readings } });
    }
    for (int i = 0; i < n.persons; ++i)
        persons.push_back(out.add("person", i,
            Json { { "title", std::string(pick(firstNames(), i)) + " " + std::to_string(i) },
                { "born", day(-365 * (5 + i % 60)) }, { "bloodType", "O+" },
                { "todo",
                    Json::array({ Json { { "id", "t1" }, { "label", "Rappel DTP" },
                        { "date", day(i % 120) } } }) } }));
    for (int i = 0; i < n.pets; ++i)
        pets.push_back(out.add("pet", i,
            Json { { "title", "Moka " + std::to_string(i) },
                { "species", pick({ "Chien", "Chat" }, i) }, { "born", day(-365 * (1 + i % 12)) },
                { "todo",
                    Json::array({ Json { { "id", "t1" }, { "label", "Vermifuge" },
                        { "date", day(i % 90) } } }) } }));
    for (int i = 0; i < n.vehicles; ++i)
        vehicles.push_back(out.add("vehicle", i,
            Json { { "title", "Voiture " + std::to_string(i + 1) },
                { "type", pick({ "Voiture", "Moto" }, i) }, { "brand", "Peugeot" },
                { "counter", std::to_string(40000 + 1000 * i) }, { "unit", "km" },
                { "registered", day(-365 * (1 + i % 10)) },
                { "todo",
                    Json::array({ Json { { "id", "t1" }, { "label", "Vidange" },
                                      { "counter", std::to_string(50000 + 1000 * i) } },
                        Json { { "id", "t2" }, { "label", "Pneus" },
                            { "date", day(i % 60) } } }) } }));
    for (int i = 0; i < n.plants; ++i)
        plants.push_back(out.add("plant", i,
            Json { { "title", pick({ "Olivier", "Rosier", "Lavande", "Laurier" }, i) },
                { "homeId", home }, { "location", pick(rooms(), i) },
                { "care",
                    Json { { "prune", Json::array({ 1 + i % 12, 1 + (i + 4) % 12 }) },
                        { "water", Json::array({ 6, 7, 8 }) } } } }));
    for (int i = 0; i < n.projects; ++i)
        out.add("project", i,
            Json { { "title", "Travaux " + std::to_string(i + 1) }, { "homeId", home },
                { "stage", pick({ "idea", "quote", "planned", "done" }, i) },
                { "location", pick(rooms(), i) }, { "budget", std::to_string(1000 + 100 * i) } });
    for (int i = 0; i < n.equipment; ++i) {
        Json data {
            { "title",
                std::string(pick(
                    { "Four", "Lave-linge", "Chaudière", "Réfrigérateur", "Lave-vaisselle" }, i))
                    + " " + std::to_string(i + 1) },
            { "homeId", i % 10 == 9 ? "home-1" : home }, { "location", pick(rooms(), i) },
            { "brand", pick({ "Bosch", "Samsung", "Miele" }, i) },
            { "purchased", day(-30 * (1 + i % 100)) }
        };
        if (i % 3 == 0)
            data["warranty"] = day(-200 + i % 900);
        if (i % 2 == 0)
            data["circuitId"] = circuits[std::size_t(i) % circuits.size()];
        if (i % 5 == 0 && !manifolds.empty())
            data["supplies"]
                = Json::array({ manifolds[std::size_t(i) % manifolds.size()] + "/o1" });
        equipment.push_back(out.add("equipment", i, std::move(data)));
    }
    for (int i = 0; i < n.interventions; ++i) {
        Json data { { "title", pick({ "Révision", "Entretien annuel", "Visite", "Taille" }, i) },
            { "date", day(-(i * 7) % 730) }, { "amount", std::to_string(40 + i % 200) },
            { "garage", "Garage du Centre" } };
        switch (i % 5) {
        case 0:
            data["vehicleId"] = vehicles[std::size_t(i) % vehicles.size()];
            data["counter"] = std::to_string(30000 + 100 * i);
            data["items"] = Json::array({ Json { { "id", "t1" }, { "label", "Vidange" } } });
            break;
        case 1:
            data["parentId"] = equipment[std::size_t(i) % equipment.size()];
            break;
        case 2:
            data["parentId"] = persons[std::size_t(i) % persons.size()];
            break;
        case 3:
            data["parentId"] = pets[std::size_t(i) % pets.size()];
            break;
        default:
            data["parentId"] = plants[std::size_t(i) % plants.size()];
            data["careType"] = "prune";
            break;
        }
        out.add("intervention", i, std::move(data));
    }
    for (int i = 0; i < n.documents; ++i) {
        const char *category = pick({ "Identité", "Santé", "Assurances", "Impôts", "Factures",
                                        "Garanties et notices", "Véhicule", "Maison" },
            i);
        Json data { { "title", std::string(category) + " " + std::to_string(i + 1) },
            { "category", category }, { "year", 2010 + i % 17 }, { "name", "scan.pdf" },
            { "size", 120000 + i }, { "mime", "application/pdf" },
            { "sha256", std::string(64, 'a') } };
        if (i % 8 < 2) {
            data["holder"] = pick(firstNames(), i);
            data["expires"] = day(-100 + (i * 13) % 1500);
        }
        out.add("document", i, std::move(data));
    }
    for (int i = 0; i < n.notes; ++i) {
        Json data { { "title", "Note " + std::to_string(i + 1) },
            { "color", pick({ "yellow", "pink", "blue", "green", "default" }, i) },
            { "pinned", i % 20 == 0 } };
        if (i % 3 == 0) {
            data["mode"] = "list";
            data["checklist"] = Json::array({ Json { { "id", "n1" }, { "label", "Pain" } },
                Json { { "id", "n2" }, { "label", "Lait" }, { "done", true } },
                Json { { "id", "n3" }, { "label", "Pommes" } } });
        } else {
            data["mode"] = "text";
            data["text"] = "Penser à rappeler l’artisan pour le devis, et à comparer avec "
                           "celui de l’an dernier.\nGarder la facture dans le classeur.";
        }
        out.add("note", i, std::move(data));
    }
    for (int i = 0; i < n.events; ++i) {
        Json data { { "title", pick({ "Dentiste", "Réunion d’école", "Dîner", "Cuisiniste" }, i) },
            { "date", day(-365 + (i * 730) / std::max(1, n.events)) } };
        if (i % 4 != 0) {
            data["time"] = std::to_string(8 + i % 12) + ":30";
            data["endTime"] = std::to_string(9 + i % 12) + ":30";
        }
        if (i % 10 == 0)
            data["repeat"] = pick({ "weekly", "monthly", "yearly" }, i / 10);
        if (i % 3 == 0)
            data["reminders"] = Json::array({ 30, 1440 });
        out.add("event", i, std::move(data));
    }
    for (int i = 0; i < n.tasks; ++i) {
        Json data { { "title", pick({ "Arroser", "Vidanger", "Payer la cantine", "Ramonage" }, i) },
            { "date", day(-60 + i % 240) }, { "done", i % 5 == 4 } };
        data["repeat"] = i % 3 == 0 ? pick({ "weekly", "monthly", "yearly" }, i / 3) : "none";
        if (i % 4 == 0)
            data["time"] = "08:30";
        if (i % 7 == 0) {
            data["assignee"] = "Paul";
            data["assigneeId"] = "u2";
        }
        switch (i % 4) {
        case 0:
            data["homeId"] = home;
            break;
        case 1:
            data["vehicleId"] = vehicles[std::size_t(i) % vehicles.size()];
            break;
        case 2:
            data["parentId"] = pets[std::size_t(i) % pets.size()];
            break;
        default:
            break;
        }
        out.add("task", i, std::move(data));
    }
    return std::move(out.records);
}

// The memberships the snapshot gives the household.
inline Json memberships()
{
    return Json::array({ Json { { "householdId", id().toStdString() }, { "userId", "u1" },
                             { "name", "Ana" }, { "role", "admin" } },
        Json { { "householdId", id().toStdString() }, { "userId", "u2" }, { "name", "Paul" },
            { "role", "member" } } });
}

} // namespace toravel::bench::household
