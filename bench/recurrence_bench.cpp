#include "core/recurrence.h"

#include <benchmark/benchmark.h>

namespace {

using toravel::Json;

// The agenda asks for one month at a time; the notification plan for about three months.
void occurrencesInAMonth(benchmark::State &state, const char *rule)
{
    const Json data = Json::parse(rule);
    const QDate from(2026, 11, 1);
    const QDate to(2026, 11, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(toravel::occurrences(data, from, to));
}

BENCHMARK_CAPTURE(occurrencesInAMonth, daily_since_2000,
    R"({"date":"2000-01-01","repeat":"weekly","repeatUnit":"day"})");
BENCHMARK_CAPTURE(occurrencesInAMonth, weekly_three_days_since_2000,
    R"({"date":"2000-01-03","repeat":"weekly","weekdays":[1,3,5],"skipped":["2026-11-04"]})");
BENCHMARK_CAPTURE(
    occurrencesInAMonth, monthly_since_1950, R"({"date":"1950-01-31","repeat":"monthly"})");
BENCHMARK_CAPTURE(
    occurrencesInAMonth, yearly_since_1900, R"({"date":"1900-02-28","repeat":"yearly"})");

} // namespace

BENCHMARK_MAIN();
