/*
 * Builds records from their index alone, so two runs with the same count measure the same data,
 * and loads them into a vault by merging them as one snapshot. A benchmark opens the vault, stores
 * the records in it, then moves the vault into a controller. The asynchronous steps are waited for
 * here, so each helper returns with its work done.
 */
#pragma once

// A large account for the benchmarks: records of every kind with the links, coded fields and
// free texts real households give them, spread over three households.

#include "core/entity.h"
#include "data/orvo_controller.h"
#include "data/vault.h"
#include "platform/cipher_openssl.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

namespace toravel::bench {

inline const std::vector<std::string> &rooms()
{
    // The search benchmarks look for "Buanderie", so it has to stay in this list.
    static const std::vector<std::string> value { "Cuisine", "Salon", "Chambre", "Salle de bain",
        "Garage", "Buanderie", "Bureau", "Entrée", "Cellier", "Jardin" };
    return value;
}

// `count` records of all seventeen kinds in turn; ids "r<i>", households "h0" to "h2".
inline std::vector<Entity> sampleRecords(int count)
{
    std::vector<Entity> records;
    records.reserve(std::size_t(count));
    const auto id = [](int i) { return "r" + std::to_string(i); };
    for (int i = 0; i < count; ++i) {
        const std::string kind(kinds[std::size_t(i) % kinds.size()].toString().toStdString());
        // One turn of 17 records shares a room: records 34 to 50 all get index 2, "Chambre", and
        // the rooms start over after 170 records.
        const std::string room = rooms()[std::size_t(i / 17) % rooms().size()];
        // Links are offsets from the turn's first record, so they depend on the order and number
        // of the kinds. Record 40 has block 34 and links to home r35. A count that is no multiple
        // of 17 cuts the last turn short: at 10,000 it holds r9996 to r9999, while block + 4 names
        // r10000.
        const int block = i - i % 17; // the records of one turn link to this turn's home
        const std::string home = id(block + 1);
        Json data { { "title", kind + " " + room + " " + std::to_string(i) } };
        if (kind != "household" && kind != "home")
            data["homeId"] = home;
        data["notes"] = "Vu avec l’artisan le " + std::to_string(1 + i % 28)
            + " mars, penser à la facture et au carnet d’entretien.";
        if (kind == "vehicle") {
            data["type"] = "Voiture";
            data["todo"] = Json::array({ Json { { "id", "t1" }, { "label", "Vidange" } } });
        } else if (kind == "equipment") {
            data["circuitId"] = id(block + 4);
            // A record id and an outlet id joined by a slash, "r11/o1" in the first turn; "o1" is
            // the outlet id given to plumbing records below.
            data["supplies"] = Json::array({ id(block + 11) + "/o1" });
            data["brand"] = "Bosch";
        } else if (kind == "circuit") {
            data["device"] = "breaker";
            data["rating"] = 16;
            // Runs from Q0 to Q29. Circuits come 17 records apart, so thirty in a row get
            // different numbers.
            data["number"] = "Q" + std::to_string(i % 30);
            data["panelId"] = id(block + 10);
            data["loads"]
                = Json::array({ Json { { "id", "l1" }, { "label", "Prises" }, { "room", room } } });
        } else if (kind == "plant") {
            data["care"]
                = Json { { "prune", Json::array({ 3, 4 }) }, { "water", Json::array({ 7 }) } };
        } else if (kind == "intervention") {
            data["vehicleId"] = id(block + 2);
            data["date"] = "2025-03-14";
            data["items"] = Json::array({ Json { { "id", "t1" }, { "label", "Vidange" } } });
        } else if (kind == "task" || kind == "event") {
            data["date"] = "2025-04-01";
            data["parentId"] = id(block + 3);
        } else if (kind == "document") {
            data["mime"] = "application/pdf";
            data["size"] = 2048;
            data["sha256"] = std::string(64, 'a');
        } else if (kind == "plumbing") {
            data["point"] = "manifold";
            data["water"] = "cold";
            data["outlets"] = Json::array({ Json { { "id", "o1" }, { "label", room } } });
        } else if (kind == "project") {
            data["stage"] = "quote";
        } else if (kind == "pet") {
            data["species"] = "Chat";
            data["neutered"] = true;
        } else if (kind == "meter") {
            data["energy"] = "water";
        } else if (kind == "note") {
            data["checklist"] = Json::array({ Json { { "id", "b1" }, { "label", "Filtre" } } });
            data["status"] = "check";
        }
        std::optional<QString> household;
        // A household record belongs to no household. The others follow their index, not their
        // turn: r18 goes to h0, r19 to h1, r20 to h2.
        if (kind != "household")
            household = QStringLiteral("h%1").arg(i % 3);
        records.emplace_back(QString::fromStdString(id(i)), QString::fromStdString(kind),
            QStringLiteral("u1"), household, std::move(data), QStringLiteral("household"), 1, false,
            QStringList {}, QStringList {}, QStringLiteral("2026-01-01T00:00:00.000Z"));
    }
    return records;
}

inline std::unique_ptr<Vault> openVault(Database database)
{
    auto vault = std::make_unique<Vault>(std::move(database),
        std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), QByteArray(32, 'k')));
    QCoro::waitFor(vault->initialize());
    return vault;
}

// The records stored as the server's snapshot with these memberships.
inline void store(Vault &vault, const std::vector<Entity> &records, Json memberships)
{
    Json snapshot { { "version", "1" }, { "entities", Json::array() },
        { "memberships", std::move(memberships) } };
    for (const Entity &record : records)
        snapshot["entities"].push_back(record.toJson());
    // Waits for the merge, so the records are in place before a controller takes the vault.
    QCoro::waitFor(vault.merge(std::move(snapshot)));
}

// The records stored as the server's snapshot, the user admin of every household.
inline void store(Vault &vault, const std::vector<Entity> &records)
{
    Json memberships = Json::array();
    // The same three ids that sampleRecords hands out, and the user the search benchmarks open
    // their controller with.
    for (const char *household : { "h0", "h1", "h2" })
        memberships.push_back(Json { { "householdId", household }, { "userId", "u1" },
            { "name", "Ana" }, { "role", "admin" } });
    store(vault, records, std::move(memberships));
}

} // namespace toravel::bench
