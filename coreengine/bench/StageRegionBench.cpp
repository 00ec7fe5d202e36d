// The hand-over from one stage to the next inside a stage region, as the physics update makes it some
// hundred times per update: lists of 64 stages whose blocks do nothing (one block per thread), run in a
// region held across the lists, on pools of 1, 2, 3 and 7 workers; beside it the same lists with a
// region opened for each list (the workers join anew every time) and on the calling thread alone. The
// configurations' repetitions run interleaved at random and the closing table compares medians, with
// the goal (at most 2 us per stage in a held region) beside what was measured.
#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kStagesPerList = 64;
constexpr int kWorkerCounts[] = {0, 1, 2, 3, 7};
constexpr double kGoalHandOverUs = 2.0;

enum EMode : int
{
    kHeldRegion = 0,
    kRegionPerList = 1,
};

CThreadWorkManager& PoolOf(int nWorkers)
{
    static std::map<int, std::unique_ptr<CThreadWorkManager>> pools;
    std::unique_ptr<CThreadWorkManager>& pPool = pools[nWorkers];
    if (!pPool)
    {
        pPool = std::make_unique<CThreadWorkManager>();
        if (nWorkers > 0)
        {
            pPool->OverrideProcessorCount(static_cast<uint32_t>(nWorkers + 1));
            pPool->Initialize(64);
        }
    }
    return *pPool;
}

int EmptyBlock(uint32_t, uint32_t, void*)
{
    return 0;
}

// (workers, mode) -> microseconds per stage, one entry per repetition.
std::map<std::pair<int, int>, std::vector<double>>& Results()
{
    static std::map<std::pair<int, int>, std::vector<double>> results;
    return results;
}

void BM_StageHandOver(benchmark::State& state)
{
    const int nWorkers = static_cast<int>(state.range(0));
    const auto mode = static_cast<EMode>(state.range(1));
    CThreadWorkManager& pool = PoolOf(nWorkers);
    const auto nBlocks = static_cast<uint32_t>(nWorkers + 1);
    std::vector<TWorkStage> stages(kStagesPerList, TWorkStage{&EmptyBlock, nullptr, nBlocks});
    const bool bHeld = mode == kHeldRegion && pool.EnterRegion();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        pool.RunStages(stages.data(), kStagesPerList);
    const auto stop = std::chrono::steady_clock::now();
    if (bHeld)
        pool.LeaveRegion();
    const double fUsPerStage = std::chrono::duration<double, std::micro>(stop - start).count() /
                               (static_cast<double>(state.iterations()) * kStagesPerList);
    Results()[{nWorkers, mode}].push_back(fUsPerStage);
    state.counters["us_per_stage"] = fUsPerStage;
    state.SetLabel(mode == kHeldRegion ? "held region" : "region per list");
}

BENCHMARK(BM_StageHandOver)
    ->ArgsProduct({{std::begin(kWorkerCounts), std::end(kWorkerCounts)}, {kHeldRegion, kRegionPerList}})
    ->ArgNames({"workers", "per_list"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintTable()
{
    std::printf("\nStage hand-over, median us per stage (%d empty stages per list, one block per thread)\n",
                kStagesPerList);
    std::printf("  %8s %14s %16s   %s\n", "workers", "held region", "region per list", "goal (held)");
    for (int nWorkers : kWorkerCounts)
    {
        const double fHeld = Median(Results()[{nWorkers, kHeldRegion}]);
        const double fPerList = Median(Results()[{nWorkers, kRegionPerList}]);
        if (fHeld <= 0.0)
            continue;
        std::printf("  %8d %14.3f %16.3f   <= %.1f us %s\n", nWorkers, fHeld, fPerList, kGoalHandOverUs,
                    nWorkers == 0              ? "(calls only)"
                    : fHeld <= kGoalHandOverUs ? "met"
                                               : "NOT met");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> defaults = {"--benchmark_repetitions=5",
                                         "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args(argv, argv + argc);
    for (std::string& flag : defaults)
    {
        const std::size_t nName = flag.find('=');
        const bool bGiven =
            std::any_of(args.begin() + 1, args.end(),
                        [&](const char* pArg) { return std::strncmp(pArg, flag.c_str(), nName) == 0; });
        if (!bGiven)
            args.push_back(flag.data());
    }
    int nArgs = static_cast<int>(args.size());
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
