// The collision pass inside a physics update: piles of bomb bars (12 balls, 66 springs each) or of
// Drobbles (the player's 8-ball ring) resting on three platforms, stepped 8 substeps per update
// (gravity, springs, area elements, the collision pass, integration), on the calling thread and on
// pools of 1, 2, 3 and 7 workers. Reports the update's median and 99th percentile, the nanoseconds per
// ball-substep of the update and of the collision pass alone, and the largest ball speed afterwards
// (finite and small while the piles rest). The configurations' repetitions run interleaved at random
// (on a shared machine, load that comes and goes then falls on all of them alike), and a table of
// medians closes the run: the serial and pooled figures side by side, the calling thread's time in each
// part of the step at the largest size, then the speed goals beside what was measured.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/bench/BenchFlags.h"
#include "powder/bench/LineHandOver.h"
#include "powder/bench/PinnedPool.h"
#include "powder/bench/ProcessorPace.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

constexpr int kSubsteps = 8;
constexpr int kSettleSteps = 900;
constexpr int kSizes[] = {120, 500, 1000, 2000, 4000};
// 0: no pool (every pass on the calling thread).
constexpr int kWorkerCounts[] = {0, 1, 2, 3, 7};

// The goals: at 4,000 balls the whole update on 8 processors, the collision pass alone on one, the
// serial update per ball-substep; above 1,000 balls the update with 2 workers and the caller (three
// processors) against the serial one, with 1 worker (the stage region's own cost), and no worker count
// slower than serial.
constexpr double kGoalPooledUpdateUs = 1300.0;
constexpr double kGoalPassNs = 40.0;
constexpr double kGoalSerialUpdateNs = 60.0;
constexpr double kGoalTwoWorkerSpeedup = 1.6;
constexpr double kGoalOneWorkerSpeedup = 0.95;
constexpr int kGoalMinPooledBalls = 1000;

// One pool per worker count, started on first use as the game starts its pool.
CThreadWorkManager& PoolOf(int nWorkers)
{
    static std::map<int, std::unique_ptr<CThreadWorkManager>> pools;
    std::unique_ptr<CThreadWorkManager>& pPool = pools[nWorkers];
    if (!pPool)
    {
        pPool = std::make_unique<CThreadWorkManager>();
        StartPinnedPool(*pPool, nWorkers);
    }
    return *pPool;
}

double Percentile(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t i = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1));
    return samples[i];
}

double Median(std::vector<double> values)
{
    return values.empty() ? 0.0 : Percentile(std::move(values), 0.5);
}

struct TRun
{
    double fUpdateUs;
    double fUpdateNs;
    double fPassNs;
    // The calling thread's time in each part of the step, ns per ball-substep.
    std::array<double, kStepPartCount> afPartNs;
    // The share of the calling thread's time it spent alone, outside the pool's stage lists (0 serial).
    double fAloneShare;
};

// (balls, drobbles, workers) -> one entry per repetition.
using TKey = std::tuple<int, bool, int>;
std::map<TKey, std::vector<TRun>>& Runs()
{
    static std::map<TKey, std::vector<TRun>> runs;
    return runs;
}

double AloneShare(const TStepPartTimes& parts)
{
    std::int64_t nTotal = 0;
    for (std::int64_t nPart : parts.anNanoseconds)
        nTotal += nPart;
    if (nTotal <= 0 || parts.nStageListNanoseconds == 0)
        return 0.0;
    return static_cast<double>(nTotal - parts.nStageListNanoseconds) / static_cast<double>(nTotal);
}

void BM_CollisionUpdate(benchmark::State& state)
{
    SetFloatingPointControlMode(false);
    const int nWanted = static_cast<int>(state.range(0));
    const int nWorkers = static_cast<int>(state.range(1));
    const bool bDrobbles = state.range(2) != 0;
    CCollisionScene world;
    BuildPiles(world, nWanted, bDrobbles);
    // A pool that was never started takes no work, so every pass stays on this thread.
    world.Pass().SetWorkManager(&PoolOf(nWorkers));
    world.Run(kSettleSteps);
    const double fBallSteps = static_cast<double>(world.Balls().GetSize()) * kSubsteps;

    std::vector<double> samples;
    std::int64_t nPassNanoseconds = 0;
    world.Pass().SetTimer(&nPassNanoseconds);
    TStepPartTimes parts;
    world.PhysicsStep().SetPartTimer(&parts);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.Run(kSubsteps);
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()));
    }
    world.PhysicsStep().SetPartTimer(nullptr);
    const double fMedian = Percentile(samples, 0.5);
    const double fAllBallSteps = static_cast<double>(samples.size()) * fBallSteps;
    TRun run{fMedian * 1e-3,
             fMedian / fBallSteps,
             static_cast<double>(nPassNanoseconds) / fAllBallSteps,
             {},
             AloneShare(parts)};
    for (int k = 0; k < kStepPartCount; ++k)
        run.afPartNs[static_cast<std::size_t>(k)] =
            static_cast<double>(parts.anNanoseconds[k]) / fAllBallSteps;
    Runs()[{nWanted, bDrobbles, nWorkers}].push_back(run);
    state.counters["balls"] = static_cast<double>(world.Balls().GetSize());
    state.counters["median_us"] = run.fUpdateUs;
    state.counters["p99_us"] = Percentile(samples, 0.99) * 1e-3;
    state.counters["update_ns_per_ball_step"] = run.fUpdateNs;
    state.counters["pass_ns_per_ball_step"] = run.fPassNs;
    const float fMaxSpeed = world.MaxBallSpeed();
    state.counters["max_speed"] = static_cast<double>(fMaxSpeed);
    state.counters["finite"] = std::isfinite(fMaxSpeed) ? 1.0 : 0.0;
    state.SetLabel(nWorkers > 0 && world.Pass().LastRunUsedPool() ? "pool" : "serial");
    world.Pass().SetTimer(nullptr);
}

BENCHMARK(BM_CollisionUpdate)
    ->ArgsProduct({{std::begin(kSizes), std::end(kSizes)},
                   {std::begin(kWorkerCounts), std::end(kWorkerCounts)},
                   {0, 1}})
    ->ArgNames({"balls", "workers", "drobbles"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

TRun MedianRun(const TKey& key)
{
    const auto it = Runs().find(key);
    if (it == Runs().end())
        return {0.0, 0.0, 0.0, {}, 0.0};
    std::vector<double> us, ns, pass, alone;
    std::array<std::vector<double>, kStepPartCount> parts;
    for (const TRun& run : it->second)
    {
        us.push_back(run.fUpdateUs);
        ns.push_back(run.fUpdateNs);
        pass.push_back(run.fPassNs);
        alone.push_back(run.fAloneShare);
        for (std::size_t k = 0; k < parts.size(); ++k)
            parts[k].push_back(run.afPartNs[k]);
    }
    TRun median{Median(us), Median(ns), Median(pass), {}, Median(alone)};
    for (std::size_t k = 0; k < parts.size(); ++k)
        median.afPartNs[k] = Median(parts[k]);
    return median;
}

const char* Verdict(bool bMet)
{
    return bMet ? "met" : "NOT met";
}

void PrintTable(bool bDrobbles)
{
    std::printf("\n%s piles: median update in us (x the serial update), serial ns per ball-substep; goals: "
                "2 workers >= %.1fx, 1 worker >= %.2fx above %d balls, 7 workers <= %.0f us at 4000\n",
                bDrobbles ? "Drobble" : "Bomb-bar", kGoalTwoWorkerSpeedup, kGoalOneWorkerSpeedup,
                kGoalMinPooledBalls, kGoalPooledUpdateUs);
    std::printf("  %6s %10s %9s %9s", "balls", "serial us", "ns/ball", "pass ns");
    for (int nWorkers : kWorkerCounts)
    {
        if (nWorkers > 0)
            std::printf("  %13d w", nWorkers);
    }
    std::printf("\n");
    for (int nBalls : kSizes)
    {
        const TRun serial = MedianRun({nBalls, bDrobbles, 0});
        if (serial.fUpdateUs <= 0.0)
            continue;
        std::printf("  %6d %10.1f %9.1f %9.1f", nBalls, serial.fUpdateUs, serial.fUpdateNs, serial.fPassNs);
        for (int nWorkers : kWorkerCounts)
        {
            if (nWorkers == 0)
                continue;
            const TRun pooled = MedianRun({nBalls, bDrobbles, nWorkers});
            if (pooled.fUpdateUs > 0.0)
                std::printf("  %8.1f %5.2fx", pooled.fUpdateUs, serial.fUpdateUs / pooled.fUpdateUs);
            else
                std::printf("  %15s", "-");
        }
        std::printf("\n");
    }
}

// Where the update's time goes at the largest size: the calling thread's time in each part of the step
// (each part's median over the repetitions).
void PrintParts(bool bDrobbles)
{
    constexpr int nBalls = kSizes[std::size(kSizes) - 1];
    static constexpr const char* kPartNames[kStepPartCount] = {"rules",   "forces",   "bodies",     "groups",
                                                               "solvers", "contacts", "integration"};
    std::printf(
        "\n%s piles, %d balls: the calling thread's ns per ball-substep in each part of the step "
        "(on the pool the bodies and the groups' sums and measures count with the forces, the springs "
        "with the contacts, the contacts' logs mostly with the integration), and the share "
        "of its time it spent alone, between the pool's stage lists\n",
        bDrobbles ? "Drobble" : "Bomb-bar", nBalls);
    std::printf("  %7s", "workers");
    for (const char* pName : kPartNames)
        std::printf(" %11s", pName);
    std::printf(" %11s %7s\n", "update", "alone");
    for (int nWorkers : kWorkerCounts)
    {
        const TRun run = MedianRun({nBalls, bDrobbles, nWorkers});
        if (run.fUpdateUs <= 0.0)
            continue;
        std::printf("  %7d", nWorkers);
        for (double fNs : run.afPartNs)
            std::printf(" %11.1f", fNs);
        std::printf(" %11.1f", run.fUpdateNs);
        if (nWorkers > 0)
            std::printf(" %6.1f%%\n", 100.0 * run.fAloneShare);
        else
            std::printf(" %7s\n", "-");
    }
}

void PrintGoals()
{
    const TRun serial = MedianRun({4000, false, 0});
    const TRun pooled = MedianRun({4000, false, 7});
    std::printf("\nGoals (bomb-bar piles), measured beside each:\n");
    if (pooled.fUpdateUs > 0.0)
        std::printf("  4000 balls, whole update, 7 workers:     %8.1f us    goal <= %.0f us   %s\n",
                    pooled.fUpdateUs, kGoalPooledUpdateUs, Verdict(pooled.fUpdateUs <= kGoalPooledUpdateUs));
    if (serial.fUpdateUs > 0.0)
    {
        std::printf(
            "  4000 balls, serial update:               %8.1f ns    goal <= %.0f ns per ball-substep   %s\n",
            serial.fUpdateNs, kGoalSerialUpdateNs, Verdict(serial.fUpdateNs <= kGoalSerialUpdateNs));
        std::printf(
            "  4000 balls, collision pass on one core:  %8.1f ns    goal <= %.0f ns per ball-substep   %s\n",
            serial.fPassNs, kGoalPassNs, Verdict(serial.fPassNs <= kGoalPassNs));
    }
    for (int nBalls : kSizes)
    {
        const TRun serialRun = MedianRun({nBalls, false, 0});
        if (nBalls <= kGoalMinPooledBalls || serialRun.fUpdateUs <= 0.0)
            continue;
        auto speedup = [&](int nWorkers)
        {
            const TRun pool = MedianRun({nBalls, false, nWorkers});
            return pool.fUpdateUs > 0.0 ? serialRun.fUpdateUs / pool.fUpdateUs : 0.0;
        };
        if (const double fTwo = speedup(2); fTwo > 0.0)
            std::printf("  %4d balls, 2 workers against serial:    %8.2fx     goal >= %.2fx  %s\n", nBalls,
                        fTwo, kGoalTwoWorkerSpeedup, Verdict(fTwo >= kGoalTwoWorkerSpeedup));
        if (const double fOne = speedup(1); fOne > 0.0)
            std::printf("  %4d balls, 1 worker against serial:     %8.2fx     goal >= %.2fx  %s\n", nBalls,
                        fOne, kGoalOneWorkerSpeedup, Verdict(fOne >= kGoalOneWorkerSpeedup));
        double fSlowest = 0.0;
        int nSlowest = 0;
        for (int nWorkers : kWorkerCounts)
        {
            const double f = nWorkers > 0 ? speedup(nWorkers) : 0.0;
            if (f > 0.0 && (nSlowest == 0 || f < fSlowest))
            {
                fSlowest = f;
                nSlowest = nWorkers;
            }
        }
        if (nSlowest > 0)
            std::printf("  %4d balls, slowest pool (%d workers):    %8.2fx     goal >= 1.00x  %s\n", nBalls,
                        nSlowest, fSlowest, Verdict(fSlowest >= 1.0));
    }
    std::printf("Processors: %u. Goals assume a quiet machine with 8 processors.\n",
                std::max(1u, std::thread::hardware_concurrency()));
    PrintLineHandOvers(MeasureLineHandOvers());
    PrintProcessorPaces(MeasureProcessorPaces());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> storage;
    std::vector<char*> args =
        WithDefaultFlags(argc, argv, storage,
                         {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_report_aggregates_only=true"});
    int nArgs = static_cast<int>(args.size());
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable(false);
    PrintTable(true);
    PrintParts(false);
    PrintParts(true);
    PrintGoals();
    return 0;
}
