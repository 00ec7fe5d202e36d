#include "lockfree/bench/BenchHarness.h"

#include <cstdio>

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
        const auto slash = name.find('/');
        const std::string prefix = name.substr(0, slash);
        const std::string suffix = slash == std::string::npos ? "" : name.substr(slash);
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
}

int RunWithRatios(int argc, char** argv, const std::string& subject,
                  const std::vector<std::string>& baselines)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    RatioReporter reporter(subject, baselines);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace lockfree::bench
