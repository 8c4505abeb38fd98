/*
 * Builds a started controller over an in-memory vault filled with sample records. The order
 * matters: the vault is initialized first, then OrvoController::started() runs fill() before
 * start(), so the first read already finds the records. openDemonstration() differs from
 * openSampleHousehold() only by its options.
 */
#include "data/demonstration.h"

#include "core/demo_data.h"
#include "data/orvo_controller.h"
#include "data/secure_random.h"
#include "data/sqlite.h"
#include "data/vault.h"
#include "data/vault_cipher.h"
#include "platform/cipher_openssl.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

QCoro::Task<void> fill(OrvoController *controller, QDateTime now)
{
    Vault &vault = controller->vault();
    // Stored as the server's copies would be: no validation and no pending operation.
    const QList<Entity> records = demoEntities(now);
    std::optional<QString> householdId;
    for (const Entity &record : records) {
        // The first household met gives the id that the memberships are built on; later ones are
        // stored but not used for this.
        if (!householdId && record.kind() == u"household"_s)
            householdId = record.id();
        QCoro::Task<void> storing = vault.put(bucket::records, record.id(), record.toJson());
        co_await std::move(storing);
    }
    // Thrown inside the preparation, so started() shuts the controller down, closing its vault,
    // and passes the error on.
    if (!householdId)
        throw StateError(u"Impossible de préparer la démonstration."_s);
    Json memberships = Json::array();
    for (const Json &membership : demoMemberships(*householdId))
        memberships.push_back(membership);
    QCoro::Task<void> storing
        = vault.put(bucket::meta, u"memberships"_s, Json { { "value", memberships } });
    co_await std::move(storing);
}

} // namespace

QCoro::Task<std::unique_ptr<OrvoController>> openDemonstration(QDateTime now)
{
    ControllerOptions options;
    options.demo = true;
    return openSampleHousehold(std::move(now), std::move(options));
}

QCoro::Task<std::unique_ptr<OrvoController>> openSampleHousehold(
    QDateTime now, ControllerOptions options)
{
    std::unique_ptr<Vault> vault;
    {
        QByteArray key = secureRandomBytes(Cipher::keySize);
        auto cipher = std::make_unique<VaultCipher>(std::make_shared<OpenSslCipher>(), key);
        wipe(key);
        vault = std::make_unique<Vault>(Database::openInMemory(), std::move(cipher));
    }
    QCoro::Task<void> initializing = vault->initialize();
    co_await std::move(initializing);

    // The lambda keeps its own copy of the date, and fill() takes it by value, so neither depends
    // on this frame's variable. The controller belongs to started() until it is yielded back.
    auto starting = OrvoController::started(
        std::make_unique<OrvoController>(std::move(vault), demoUser(), nullptr, options),
        [now](OrvoController &controller) { return fill(&controller, now); });
    co_return co_await std::move(starting);
}

} // namespace toravel
