#pragma once

#include "data/api.h"
#include "data/orvo_controller.h"
#include "support/fake_server.h"

#include "vault_fixture.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>

#include <array>
#include <optional>

namespace toravel::test {

// A controller over a vault on a temporary file, signed in as "u1" ("Ana"), with or without the
// fake server behind it. Records and memberships are seeded straight into the vault, as the
// snapshot merge stores them (unvalidated).
class ControllerTest : public VaultTest {
protected:
    void build(bool withServer = false)
    {
        std::unique_ptr<NativeApi> api;
        if (withServer) {
            server.emplace();
            server->addUser("u1", "Ana");
            server->addHousehold("h1", "u1");
            api = std::make_unique<NativeApi>(server->origin());
            api->setToken(QString::fromStdString(server->addSession("u1")));
        }
        controller = std::make_unique<OrvoController>(
            open(), Json { { "id", "u1" }, { "name", "Ana" } }, std::move(api));
        QObject::connect(controller.get(), &OrvoController::changed, [this] { ++changes; });
    }

    Vault &vault() { return controller->vault(); }

    static Entity record(const char *id, const char *kind, Json data = Json::object(),
        const char *owner = "u1", const char *visibility = "household",
        const char *household = "h1", QStringList writers = {}, qint64 revision = 1)
    {
        if (!data.contains("title"))
            data["title"] = std::string("Titre ") + id;
        std::optional<QString> householdId;
        if (std::string_view(kind) != "household")
            householdId = QString::fromUtf8(household);
        return Entity(QString::fromUtf8(id), QString::fromUtf8(kind), QString::fromUtf8(owner),
            householdId, std::move(data), QString::fromUtf8(visibility), revision, false, {},
            std::move(writers));
    }

    // A PDF document of h1 describing `bytes`.
    static Entity documentFor(const char *id, const QByteArray &bytes)
    {
        return record(id, "document",
            { { "mime", "application/pdf" }, { "size", bytes.size() },
                { "sha256",
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() } });
    }

    void put(const Entity &entity)
    {
        await(vault().put(QStringLiteral("records"), entity.id(), entity.toJson()));
    }
    void putRaw(const char *id, Json map)
    {
        await(vault().put(QStringLiteral("records"), QString::fromUtf8(id), std::move(map)));
    }
    // Each membership as {household, user, role}.
    void members(std::initializer_list<std::array<const char *, 3>> rows)
    {
        Json list = Json::array();
        for (const auto &row : rows)
            list.push_back(Json { { "householdId", row[0] }, { "userId", row[1] },
                { "name", row[1] }, { "role", row[2] } });
        await(vault().put(
            QStringLiteral("meta"), QStringLiteral("memberships"), Json { { "value", list } }));
    }
    void read() { await(controller->refresh(true).result()); }

    EntityPtr find(const char *id) const { return controller->find(QString::fromUtf8(id)); }

    // Holds the vault's queue for a moment, so that what is queued next waits.
    static QCoro::Task<void> holdQueue()
    {
        QCoro::Task<> pausing = QCoro::sleepFor(std::chrono::milliseconds(30));
        co_await std::move(pausing);
    }

    std::optional<FakeServer> server;
    std::unique_ptr<OrvoController> controller;
    int changes = 0;
};

// The French sentence of a failure, or "" when the call succeeded.
template <typename T> QString failureOf(QCoro::Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace toravel::test
