#include "core/controller/record_source.h"
#include "core/reminders.h"
#include "core/todos.h"

#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using toravel::Entity;
using toravel::EntityPtr;
using toravel::Json;

// An account held in memory, indexed by household and kind the way the controller's lists are.
class Account : public toravel::RecordSource {
public:
    Account()
        : _user(Json { { "id", "u1" }, { "name", "Camille" } })
    {
    }

    void add(Entity entity)
    {
        auto shared = Entity::share(std::move(entity));
        _byId.insert(shared->id(), shared);
        const QString household = shared->kind() == u"household"
            ? QString()
            : shared->householdId().value_or(QString());
        _lists[household + u'/' + shared->kind()].append(shared);
        _entities.append(std::move(shared));
    }
    void addMember(const QString &household)
    {
        _memberships.append(Json { { "householdId", household.toStdString() }, { "userId", "u1" },
            { "name", "Camille" }, { "role", "admin" } });
        _memberships.append(Json { { "householdId", household.toStdString() }, { "userId", "u2" },
            { "name", "Paul" }, { "role", "member" } });
    }

    const QList<EntityPtr> &entities() const override { return _entities; }
    QList<EntityPtr> list(const QString &kind) const override
    {
        const QString household
            = kind == u"household" ? QString() : _householdId.value_or(QString());
        return _lists.value(household + u'/' + kind);
    }
    EntityPtr find(const std::optional<QString> &id) const override
    {
        return id ? _byId.value(*id) : nullptr;
    }
    std::optional<QString> householdId() const override { return _householdId; }
    void setHouseholdSilently(std::optional<QString> id) override { _householdId = std::move(id); }
    void selectHousehold(const std::optional<QString> &id) override { _householdId = id; }
    const Json &user() const override { return _user; }
    const QList<Json> &memberships() const override { return _memberships; }
    bool mine() const override { return false; }
    std::optional<QString> roleIn(const std::optional<QString> &householdId,
        const std::optional<QString> &userId) const override
    {
        const std::string who = userId.value_or(u"u1"_s).toStdString();
        for (const Json &membership : _memberships) {
            if (householdId && membership["householdId"] == householdId->toStdString()
                && membership["userId"] == who)
                return QString::fromStdString(membership["role"].get<std::string>());
        }
        return std::nullopt;
    }
    bool editable(const Entity &, const std::optional<QString> &) const override { return true; }
    QCoro::Task<void> saveAll(QList<Entity>) override { co_return; }

private:
    Json _user;
    std::optional<QString> _householdId;
    QList<EntityPtr> _entities;
    QHash<QString, EntityPtr> _byId;
    QHash<QString, QList<EntityPtr>> _lists;
    QList<Json> _memberships;
};

std::string day(int offset)
{
    return toravel::isoDate(QDate(2026, 11, 2).addDays(offset)).toStdString();
}

// 2,000 records: tasks (a third repeated, some in someone else's charge), events (a quarter
// weekly), vehicles, pets and persons with upkeep lines, appliances with warranties and
// services, papers, plants and the interventions that record services, counters and cares.
void fill(Account &account, const QString &household)
{
    account.add(Entity(household, u"household"_s, u"u1"_s, std::nullopt,
        Json { { "title", "Foyer" } }, u"household"_s));
    account.addMember(household);
    int serial = 0;
    const auto add = [&](const char *kind, Json data) {
        account.add(Entity(household + u'-' + QString::number(serial++), QString::fromLatin1(kind),
            u"u1"_s, household, std::move(data), u"household"_s));
    };
    const auto id = [&](int back) {
        return (household + u'-' + QString::number(serial - back)).toStdString();
    };

    for (int i = 0; i < 600; ++i) {
        Json data { { "title", "Tâche" }, { "date", day(i % 120 - 20) } };
        if (i % 3 == 0)
            data["repeat"] = "weekly";
        if (i % 4 == 0)
            data["time"] = "08:30";
        if (i % 7 == 0) {
            data["assignee"] = "Paul";
            data["assigneeId"] = "u2";
        }
        add("task", std::move(data));
    }
    for (int i = 0; i < 400; ++i) {
        Json data { { "title", "Rendez-vous" }, { "date", day(i % 100 - 30) }, { "time", "18:00" },
            { "reminders", { 30, 1440 } } };
        if (i % 4 == 0)
            data["repeat"] = "weekly";
        add("event", std::move(data));
    }
    for (int i = 0; i < 100; ++i) {
        add("vehicle",
            Json { { "title", "Voiture" }, { "type", "Voiture" }, { "registered", day(-1400 + i) },
                { "counter", 10000 + i * 100 },
                { "todo",
                    Json::array({ Json { { "id", "a" }, { "label", "Vidange" },
                                      { "counter", 12000 + i * 100 } },
                        Json { { "id", "b" }, { "label", "Pneus" }, { "date", day(i % 60) } },
                        Json { { "id", "c" }, { "label", "Lavage" }, { "date", day(i % 60 + 5) },
                            { "assignee", "Paul" }, { "assigneeId", "u2" } } }) } });
        for (int k = 0; k < 2; ++k)
            add("intervention",
                Json { { "title", "Plein" }, { "vehicleId", id(1 + k) },
                    { "counter", 11000 + i * 100 + k }, { "date", day(-k * 30) } });
    }
    for (int i = 0; i < 100; ++i) {
        add(i % 2 ? "pet" : "person",
            Json { { "title", "Minou" },
                { "todo",
                    Json::array({ Json {
                        { "id", "v" }, { "label", "Vaccin" }, { "date", day(i % 60 + 3) } } }) } });
    }
    for (int i = 0; i < 200; ++i) {
        add("equipment",
            Json { { "title", i % 2 ? "Chaudière" : "Four" }, { "warranty", day(i % 90) },
                { "purchased", day(-700 + i) } });
        add("intervention",
            Json { { "title", "Entretien annuel" }, { "parentId", id(1) },
                { "date", day(-300 + i) } });
    }
    for (int i = 0; i < 150; ++i)
        add("document",
            Json { { "title", i % 3 ? "Passeport" : "Assurance" }, { "holder", i % 10 },
                { "expires", day(i * 3) } });
    for (int i = 0; i < 150; ++i) {
        add("plant",
            Json { { "title", "Rosier" },
                { "care", Json { { "prune", { 11, 12, 1, 2 } }, { "water", { 5, 6, 7, 8 } } } } });
        add("intervention",
            Json { { "careType", "prune" }, { "parentId", id(1) }, { "date", day(-10) } });
    }
}

Account &account()
{
    static Account *shared = [] {
        auto *made = new Account;
        for (const QString &household : { u"h1"_s, u"h2"_s, u"h3"_s })
            fill(*made, household);
        made->setHouseholdSilently(u"h1"_s);
        return made;
    }();
    return *shared;
}

const QDateTime now(QDate(2026, 11, 2), QTime(7, 45));

// One pass of the to-do list over the three households.
void todosOfEveryHousehold()
{
    Account &records = account();
    for (const QString &household : { u"h1"_s, u"h2"_s, u"h3"_s }) {
        records.setHouseholdSilently(household);
        benchmark::DoNotOptimize(toravel::todos(records, now));
    }
    records.setHouseholdSilently(u"h1"_s);
}

void todosPass(benchmark::State &state)
{
    for (auto _ : state)
        todosOfEveryHousehold();
}
BENCHMARK(todosPass)->Unit(benchmark::kMillisecond);

// The whole plan, beside one pass of the to-do list over the same records: planning 60 days
// ahead must stay a bounded number of passes, never grow with the days times the records.
void alertsEverywhere(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(toravel::alertsEverywhere(account(), now));
}
BENCHMARK(alertsEverywhere)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("60-day plan to one to-do pass", "alertsEverywhere", "todosPass", 5);
    benchmark::Shutdown();
    return 0;
}
