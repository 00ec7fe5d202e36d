/*
 * Gathers the items-per-second figure of the reported runs into a table keyed by configuration and
 * then by container, and turns it into ratios once the runs are over. RunWithRatios drives this:
 * it fills in default flags, lets the benchmark library parse them and passes it a RatioReporter.
 * The library calls ReportRuns as results arrive and Finalize at the end, which reads what m_rates
 * holds by then.
 */
#include "lockfree/bench/BenchHarness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lockfree::bench
{

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
        // With repetitions only the median speaks for a configuration.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (run.error_occurred || (aggregate && run.aggregate_name != "median"))
        {
            continue;
        }
        const auto rate = run.counters.find("items_per_second");
        if (rate == run.counters.end())
        {
            continue;
        }
        const std::string name = run.run_name.str();
        // The split is at the first slash: "LfHashTable/threads:2" gives the prefix "LfHashTable"
        // and the suffix "/threads:2". A name without a slash becomes all prefix, with an empty
        // suffix.
        const auto slash = name.find('/');
        const std::string prefix = name.substr(0, slash);
        const std::string suffix = slash == std::string::npos ? "" : name.substr(slash);
        // Single repetitions pass the filter above too, so this must overwrite: the median arrives
        // after them under the same run name and replaces their rate.
        m_rates[suffix][prefix] = rate->second.value;
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\nItems per second of %s as a ratio of each comparison:\n", m_subject.c_str());
    for (const auto& [suffix, rates] : m_rates)
    {
        const auto subject = rates.find(m_subject);
        if (subject == rates.end())
        {
            continue;
        }
        std::printf("  %-40s %8.2f M/s", suffix.c_str(), subject->second / 1e6);
        for (const std::string& baseline : m_baselines)
        {
            const auto other = rates.find(baseline);
            if (other != rates.end() && other->second > 0.0)
            {
                std::printf("  %s %.2fx (%.2f M/s)", baseline.c_str(), subject->second / other->second,
                            other->second / 1e6);
            }
        }
        std::printf("\n");
    }
    if (m_goals.empty())
    {
        return;
    }
    std::printf("\nGoals (median items per second of %s against each comparison):\n", m_subject.c_str());
    for (const RatioGoal& goal : m_goals)
    {
        for (const auto& [suffix, rates] : m_rates)
        {
            const auto subject = rates.find(m_subject);
            const auto other = rates.find(goal.baseline);
            // The goal's text may match anywhere in the suffix, so one goal prints a line for each
            // matching configuration, and none where either rate is missing.
            if (suffix.find(goal.where) == std::string::npos || subject == rates.end() ||
                other == rates.end() || other->second <= 0.0)
            {
                continue;
            }
            const double ratio = subject->second / other->second;
            // The verdict uses the unrounded ratio: 1.996 against a goal of 2 prints as 2.00x and
            // still counts as NOT met.
            std::printf("  %-24s vs %-12s measured %5.2fx  goal >= %.2fx  %s\n", goal.where.c_str(),
                        goal.baseline.c_str(), ratio, goal.ratio, ratio >= goal.ratio ? "met" : "NOT met");
        }
    }
}

int RunWithRatios(int argc, char** argv, const std::string& subject,
                  const std::vector<std::string>& baselines, const std::vector<RatioGoal>& goals)
{
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag)
    {
        return std::any_of(args.begin(), args.end(),
                           [flag](const char* arg)
                           { return std::strncmp(arg, flag, std::strlen(flag)) == 0; });
    };
    // The argument list stores bare pointers into these two strings, so they must outlive the
    // parsing below.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions"))
    {
        args.push_back(repetitions.data());
    }
    if (!given("--benchmark_enable_random_interleaving"))
    {
        args.push_back(interleave.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    {
        return 1;
    }
    RatioReporter reporter(subject, baselines, goals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace lockfree::bench
