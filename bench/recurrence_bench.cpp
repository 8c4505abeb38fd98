// The occurrences of one month, asked by the agenda and by the notification plan, for series
// begun long ago beside the same series begun at the start of that month. Daily and weekly
// series start at the cycle that holds the month, so their age must cost nothing; monthly and
// yearly ones walk from their first date, at most twelve candidates a year, and are shown
// without a goal.

#include "core/recurrence.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

namespace {

using toravel::Json;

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
BENCHMARK_CAPTURE(occurrencesInAMonth, daily_this_month,
    R"({"date":"2026-11-01","repeat":"weekly","repeatUnit":"day"})");
BENCHMARK_CAPTURE(occurrencesInAMonth, weekly_three_days_since_2000,
    R"({"date":"2000-01-03","repeat":"weekly","weekdays":[1,3,5],"skipped":["2026-11-04"]})");
BENCHMARK_CAPTURE(occurrencesInAMonth, weekly_three_days_this_month,
    R"({"date":"2026-11-02","repeat":"weekly","weekdays":[1,3,5],"skipped":["2026-11-04"]})");
BENCHMARK_CAPTURE(
    occurrencesInAMonth, monthly_since_1950, R"({"date":"1950-01-31","repeat":"monthly"})");
BENCHMARK_CAPTURE(
    occurrencesInAMonth, yearly_since_1900, R"({"date":"1900-02-28","repeat":"yearly"})");

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    toravel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("daily series begun in 2000 to one begun this month",
        "occurrencesInAMonth/daily_since_2000", "occurrencesInAMonth/daily_this_month", 2);
    reporter.printRatio("weekly series begun in 2000 to one begun this month",
        "occurrencesInAMonth/weekly_three_days_since_2000",
        "occurrencesInAMonth/weekly_three_days_this_month", 2);
    benchmark::Shutdown();
    return 0;
}
