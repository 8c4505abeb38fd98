#pragma once

#include "core/controller/record_index.h"
#include "core/controller/record_source.h"

#include <QList>

#include <optional>

namespace toravel {

// What an account holds at one moment, kept apart from it so that a rule can read it on a
// worker thread while the account moves on: the records themselves are shared, never copied,
// and never change. It writes nothing.
class HeldRecords : public RecordSource {
public:
    explicit HeldRecords(const RecordSource &source);

    const QList<EntityPtr> &entities() const override { return _records; }
    QList<EntityPtr> list(const QString &kind) const override;
    Derived derived(const QString &key, const std::function<Derived()> &build) const override;
    EntityPtr find(const std::optional<QString> &id) const override;
    std::optional<QString> householdId() const override { return _householdId; }
    void setHouseholdSilently(std::optional<QString> id) override { _householdId = std::move(id); }
    const Json &user() const override { return _user; }
    const QList<Json> &memberships() const override { return _memberships; }
    bool mine() const override { return _mine; }
    std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId = {}) const override;
    bool editable(const Entity &entity, const std::optional<QString> &userId = {}) const override;
    // Refused: what is held apart is only read (std::logic_error).
    QCoro::Task<void> saveAll(QList<Entity> entities) override;
    void selectHousehold(const std::optional<QString> &id) override { _householdId = id; }

private:
    QList<EntityPtr> _records;
    RecordIndex _index { _records };
    std::optional<QString> _householdId;
    Json _user;
    QList<Json> _memberships;
    bool _mine;
};

} // namespace toravel
