// The collision pass inside a physics update: piles of bomb bars (12 balls, 66 springs each) or of
// Drobbles (the player's 8-ball ring) resting on three platforms, stepped
// 8 substeps per update (gravity, springs, area elements, the collision pass, integration), serial and
// on the worker pool. Reports the update's median and 99th percentile, the nanoseconds per
// ball-substep of the update and of the collision pass alone, and the largest ball speed afterwards
// (finite and small while the piles rest).
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr int kSubsteps = 8;
constexpr int kSettleSteps = 900;

CThreadWorkManager& RunningPool()
{
    CThreadWorkManager& pool = GetThreadWorkManager();
    if (!pool.IsRunning())
    {
        CThreadWorkManager::SetThreadInitCallback(&SetThreadFloatingPoint);
        pool.Initialize(256);
    }
    return pool;
}

double Percentile(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t i = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1));
    return samples[i];
}

void BM_CollisionUpdate(benchmark::State& state)
{
    SetFloatingPointControlMode(false);
    const int nWanted = static_cast<int>(state.range(0));
    const bool bPool = state.range(1) != 0;
    const bool bDrobbles = state.range(2) != 0;
    CCollisionScene world;
    BuildPiles(world, nWanted, bDrobbles);
    // A pool that was never started takes no work, so the pass stays on this thread.
    CThreadWorkManager idle;
    world.Pass().SetWorkManager(bPool ? &RunningPool() : &idle);
    world.Run(kSettleSteps);
    const double fBallSteps = static_cast<double>(world.Balls().GetSize()) * kSubsteps;

    std::vector<double> samples;
    std::int64_t nPassNanoseconds = 0;
    world.Pass().SetTimer(&nPassNanoseconds);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.Run(kSubsteps);
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()));
    }
    const double fMedian = Percentile(samples, 0.5);
    state.counters["balls"] = static_cast<double>(world.Balls().GetSize());
    state.counters["springs"] = static_cast<double>(world.Scene().m_pPhysics->m_Springs.GetSize());
    state.counters["elements"] = static_cast<double>(world.Scene().m_pPhysics->m_Elements.GetSize());
    state.counters["median_us"] = fMedian * 1e-3;
    state.counters["p99_us"] = Percentile(samples, 0.99) * 1e-3;
    state.counters["update_ns_per_ball_step"] = fMedian / fBallSteps;
    state.counters["pass_ns_per_ball_step"] =
        static_cast<double>(nPassNanoseconds) / (static_cast<double>(samples.size()) * fBallSteps);
    const float fMaxSpeed = world.MaxBallSpeed();
    state.counters["max_speed"] = static_cast<double>(fMaxSpeed);
    state.counters["finite"] = std::isfinite(fMaxSpeed) ? 1.0 : 0.0;
    state.SetLabel(bPool && world.Pass().LastRunUsedPool() ? "pool" : "serial");
    world.Pass().SetTimer(nullptr);
}

BENCHMARK(BM_CollisionUpdate)
    ->ArgsProduct({{120, 500, 1000, 2000, 4000}, {0, 1}, {0, 1}})
    ->ArgNames({"balls", "pool", "drobbles"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

} // namespace

BENCHMARK_MAIN();
