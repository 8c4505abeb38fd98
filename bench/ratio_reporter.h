#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace toravel::bench {

// One goal as scripts read it: "<what> ratio: <x> (goal: at most <y>)".
inline void printGoal(const char *what, double ratio, double goal)
{
    std::printf("%s ratio: %.2f (goal: at most %g)\n", what, ratio, goal);
}

// Prints the runs as usual and keeps each one's real time per iteration, so a benchmark can
// print how it compares with its baseline at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            _seconds[run.benchmark_name()]
                = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named run; absent when it did not run. Run with
    // --benchmark_repetitions, the median of the repetitions, which one slow turn on a busy
    // machine does not move.
    std::optional<double> seconds(const std::string &name) const
    {
        auto found = _seconds.find(name + "_median");
        if (found == _seconds.end())
            found = _seconds.find(name);
        if (found == _seconds.end() || found->second <= 0)
            return std::nullopt;
        return found->second;
    }

    // measure / baseline, when both ran.
    std::optional<double> ratio(const std::string &measure, const std::string &baseline) const
    {
        const auto m = seconds(measure), b = seconds(baseline);
        if (!m || !b)
            return std::nullopt;
        return *m / *b;
    }

    // The closing line of one goal, which scripts read: "<what> ratio: <x> (goal: at most <y>)".
    // Nothing when either run did not run.
    void printRatio(const char *what, const std::string &measure, const std::string &baseline,
        double goal) const
    {
        if (const auto r = ratio(measure, baseline))
            printGoal(what, *r, goal);
    }

    // A figure with no goal, in a form that no script takes for one.
    void printFigure(
        const char *what, const std::string &measure, const std::string &baseline) const
    {
        if (const auto r = ratio(measure, baseline))
            std::printf("%s: %.2f times the baseline (no goal)\n", what, *r);
    }

private:
    std::map<std::string, double> _seconds;
};

} // namespace toravel::bench
