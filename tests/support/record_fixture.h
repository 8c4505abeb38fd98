#pragma once

#include "core/controller/record_source.h"

#include <QHash>

#include <functional>

namespace toravel::test {

// An account held in memory for the tests of the household rules: records added by hand,
// one current household, the roles given, and a write path that applies copies in place
// (same position for a known id, appended otherwise) and remembers each batch.
class RecordFixture : public RecordSource {
public:
    explicit RecordFixture(
        QString userId = QStringLiteral("u1"), QString householdId = QStringLiteral("h1"));

    // Adds (or replaces) a record and returns it as stored.
    EntityPtr add(Entity entity);
    // A record of this household owned by the user, with the given id and data.
    EntityPtr add(const QString &kind, const QString &id, Json data);

    void setHousehold(std::optional<QString> id) { _householdId = std::move(id); }
    void setMine(bool mine) { _mine = mine; }
    void addMembership(const QString &householdId, const QString &userId, const QString &role,
        const QString &name = {});
    // Overrides the rights: by default every record is editable.
    void setEditable(std::function<bool(const Entity &)> rule) { _editable = std::move(rule); }
    // The next saveAll throws this sentence (once).
    void failNextSave(QString message) { _failNext = std::move(message); }

    const QList<QList<Entity>> &saved() const { return _saved; }

    const QList<EntityPtr> &entities() const override { return _entities; }
    QList<EntityPtr> list(const QString &kind) const override;
    EntityPtr find(const std::optional<QString> &id) const override;
    std::optional<QString> householdId() const override { return _householdId; }
    void setHouseholdSilently(std::optional<QString> id) override;
    // The households made current through setHouseholdSilently, in order.
    const QList<std::optional<QString>> &switches() const { return _switches; }
    // list() throws while that household is current, as an unreadable store would.
    void failListIn(std::optional<QString> householdId) { _failIn = std::move(householdId); }
    const Json &user() const override { return _user; }
    const QList<Json> &memberships() const override { return _memberships; }
    bool mine() const override { return _mine; }
    std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId = {}) const override;
    bool editable(const Entity &entity, const std::optional<QString> &userId = {}) const override;
    QCoro::Task<void> saveAll(QList<Entity> entities) override;
    void selectHousehold(const std::optional<QString> &id) override { _householdId = id; }

private:
    void put(EntityPtr entity);

    Json _user;
    std::optional<QString> _householdId;
    bool _mine = false;
    QList<EntityPtr> _entities;
    QList<Json> _memberships;
    std::function<bool(const Entity &)> _editable;
    QList<QList<Entity>> _saved;
    std::optional<QString> _failNext;
    QList<std::optional<QString>> _switches;
    std::optional<QString> _failIn;
};

} // namespace toravel::test
