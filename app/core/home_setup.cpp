/*
 * Reads and updates the step statuses stored in a home's data: setupOf gives them as stored,
 * setupStatus overlays what the records show, and markStep saves one change.
 */
#include "core/home_setup.h"

#include "core/data_values.h"

namespace toravel::setup {

using namespace Qt::StringLiterals;

StepStatuses setupOf(const Entity *home)
{
    StepStatuses statuses;
    if (home == nullptr)
        return statuses;
    const Json *setup = dataValue(home->data(), "setup");
    if (setup == nullptr || !setup->is_object())
        return statuses;
    for (const auto &[key, value] : setup->items())
        statuses.insert(QString::fromStdString(key), plainText(value));
    return statuses;
}

StepStatuses setupStatus(const RecordSource &source, const Entity *home)
{
    StepStatuses statuses = setupOf(home);
    // This replaces a stored "skipped" in the result only; once the last vehicle is gone, the
    // stored status shows again.
    if (!source.list(u"vehicle"_s).isEmpty())
        statuses.insert(u"vehicles"_s, u"done"_s);
    if (!source.list(u"pet"_s).isEmpty())
        statuses.insert(u"pets"_s, u"done"_s);
    return statuses;
}

QCoro::Task<void> markStep(RecordSource &source, QString homeId, QString step, QString status)
{
    const EntityPtr home = source.find(homeId);
    if (!home)
        co_return;
    Json data = home->data();
    // contains comes first because operator[] would insert a null for a missing key. A "setup"
    // that is not a map is replaced by an empty one.
    Json setup
        = data.contains("setup") && data["setup"].is_object() ? data["setup"] : Json::object();
    setup[step.toStdString()] = status.toStdString();
    data["setup"] = std::move(setup);
    auto saving = source.saveAll({ home->copy({ .data = std::move(data) }) });
    co_await saving;
}

} // namespace toravel::setup
