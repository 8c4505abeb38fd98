/*
 * Works out when an upkeep line falls due, whether it is late, and how it is recorded as done. A
 * line may carry a date, a counter, both or neither; each is read from its JSON as an optional,
 * and the wording and the lateness test share those readings. The owner's counter goes through one
 * lazy reader, so a line without a counter costs no reading of the interventions. The public
 * functions take either an owner with a line or a to-do holding both, and pass them to the same
 * two helpers. Recording opens a prefilled intervention form and waits for its result.
 */
#include "ui/records/upkeep_due.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/todos.h"
#include "data/orvo_controller.h"
#include "ui/components/messenger.h"
#include "ui/components/page.h"
#include "ui/forms/fields.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace toravel::records {

using namespace Qt::StringLiterals;

namespace {

std::optional<QDate> dateOf(const Json &line)
{
    const QString text = dataText(line, "date");
    // Checked before parsing, so a missing or malformed date counts as no date and the line can
    // still be judged on its counter.
    if (!isIsoDate(text))
        return std::nullopt;
    return plainDate(text);
}

std::optional<double> counterOf(const Json &line)
{
    return decimalNumber(dataText(line, "counter"));
}

QString whole(double value)
{
    return format::grouped(QString::number(std::llround(value)));
}

// The owner's counter, read from the interventions only when a line has a counter to reach,
// and then once for both what a row says and its colour; not read at all when already known.
class OwnerCounter {
public:
    OwnerCounter(const RecordSource &source, const Entity &owner,
        std::optional<CounterReading> known = std::nullopt)
        : _source(source)
        , _owner(owner)
        , _value(known)
    {
    }

    std::optional<double> operator()() const
    {
        // Once filled, the value is kept whatever `highest` holds, so `mileage` runs at most once
        // per instance. A reading supplied at construction skips it altogether.
        if (!_value)
            _value = CounterReading { mileage(_source, _owner) };
        return _value->highest;
    }

private:
    // Held by reference: the reader must not outlive the source and the owner, which is why the
    // functions below only build it as a local or a temporary.
    const RecordSource &_source;
    const Entity &_owner;
    mutable std::optional<CounterReading> _value;
};

bool lateWith(const Json &line, QDate today, const OwnerCounter &owner)
{
    // A date still to come does not hide a counter already reached.
    if (const std::optional<QDate> date = dateOf(line); date && *date < today)
        return true;
    // Reached only when the date has not settled the matter. Equality counts as late here, while a
    // line dated today is not: a line at 120000 is late for a reading of 120000, but not for
    // 119999.
    const std::optional<double> counter = counterOf(line);
    const std::optional<double> reading = counter ? owner() : std::nullopt;
    return counter && reading && *counter <= *reading;
}

QString whenWith(
    const Entity &owner, const Json &line, const QDateTime &today, const OwnerCounter &counted)
{
    const QString unit = fields::counterUnit(&owner);
    const std::optional<QDate> date = dateOf(line);
    const std::optional<double> counter = counterOf(line);
    QStringList parts;
    if (date)
        parts.append(format::relativeDay(*date, today.date()));
    if (counter) {
        parts.append(u"à "_s + whole(*counter) + u" "_s + unit);
        // Without a reading for the owner, the target is still shown, but not the distance left.
        if (const std::optional<double> reading = counted()) {
            // The exact opposite of the test in `lateWith`, so "kilométrage atteint" appears just
            // when the counter makes the line late. The difference is rounded after the
            // subtraction: 120000 against 118500.4 leaves 1499.6, shown as 1500.
            parts.append(*counter > *reading
                    ? u"encore "_s + whole(*counter - *reading) + u" "_s + unit
                    : u"kilométrage atteint"_s);
        }
    }
    if (!date && !counter)
        parts.append(u"Sans échéance"_s);
    return parts.join(u" · "_s);
}

} // namespace

QString operationsLine(const Entity &intervention)
{
    QStringList labels;
    for (const Json &item : dataMaps(intervention.data(), "items")) {
        if (const QString label = dataText(item, "label"); !label.isEmpty())
            labels.append(label);
    }
    const QString title = titleText(intervention);
    // With no labels `all_of` is true, so the result is empty and no stray line feed is added.
    // Otherwise one label absent from the title is enough to list them all, those already in the
    // title included.
    const bool named = std::all_of(labels.cbegin(), labels.cend(),
        [&title](const QString &label) { return title.contains(label); });
    return named ? QString() : u"\n"_s + labels.join(u", ");
}

bool upkeepLate(const RecordSource &source, const Entity &owner, const Json &line, QDate today)
{
    return lateWith(line, today, OwnerCounter(source, owner));
}

QString upkeepWhen(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &today)
{
    return whenWith(owner, line, today, OwnerCounter(source, owner));
}

UpkeepTiming upkeepTiming(
    const RecordSource &source, const Entity &owner, const Json &line, const QDateTime &today)
{
    const OwnerCounter reading(source, owner);
    // Both calls get the same reader: if the wording had to read the counter, the lateness test
    // reuses that value.
    return { whenWith(owner, line, today, reading), lateWith(line, today.date(), reading) };
}

bool upkeepLate(const RecordSource &source, const Todo &todo, QDate today)
{
    return lateWith(
        *todo.upkeep(), today, OwnerCounter(source, *todo.entity(), todo.ownerCounter()));
}

UpkeepTiming upkeepTiming(const RecordSource &source, const Todo &todo, const QDateTime &today)
{
    const Entity &owner = *todo.entity();
    const OwnerCounter reading(source, owner, todo.ownerCounter());
    return { whenWith(owner, *todo.upkeep(), today, reading),
        lateWith(*todo.upkeep(), today.date(), reading) };
}

QCoro::Task<> recordUpkeep(PagePart from, EntityPtr owner, QList<Json> lines)
{
    const PageContext &page = from.context();
    if (!page.navigation || !owner || !from.widget())
        co_return;
    const QDate today = page.today().date();
    Json values { { "date", isoDate(today).toStdString() } };
    // A vehicle is referenced under its own key; the other kinds of owner go under `parentId`.
    values[owner->kind() == u"vehicle" ? "vehicleId" : "parentId"] = owner->id().toStdString();
    Json items = Json::array();
    QSet<QString> done;
    for (const Json &line : lines) {
        items.push_back(Json { { "id", (dataText(line, "id")).toStdString() },
            { "label", (dataText(line, "label")).toStdString() } });
        done.insert(dataText(line, "id"));
    }
    values["items"] = std::move(items);
    FormRequest request { .kind = u"intervention"_s, .values = std::move(values) };
    // Captured by value, because the form calls this when it saves, after the loop above is long
    // over. The ids in `done` tell the controller which lines the saved intervention settles.
    request.onSave = [ownerId = owner->id(), done](Entity intervention) {
        return [ownerId, done, intervention](OrvoController &controller) {
            return controller.recordMaintenance(ownerId, intervention, done);
        };
    };
    auto opening = page.navigation->openForm(from.widget(), std::move(request));
    const std::optional<Entity> saved = co_await opening;
    // The form may have been closed without saving, or the row's widget destroyed while it was
    // open; in both cases there is nothing to announce.
    if (!saved || !from.widget())
        co_return;
    const bool health = owner->kind() == u"person" || owner->kind() == u"pet";
    toast(from.widget(),
        health ? u"Noté dans le carnet de santé."_s : u"Noté dans le carnet d’entretien."_s);
}

} // namespace toravel::records
