// The merge pass against the collision pass on the collision benchmark's pile of 500 Drobbles
// (4,000 balls) resting on three platforms, coloured so that every Drobble touches only Drobbles of
// other colours: the pass visits every overlapping pair and joins none. Reports the merge pass's
// median, one substep's collision pass (the median frame's pass time over its 8 substeps, measured
// on the same pile just before) and their ratio.
#include "powder/Physics/CollisionPass.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr int kSubsteps = 8;
constexpr int kPileBalls = 4000;
constexpr int kSettleSteps = 900;
constexpr int kPassFrames = 100;
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Median nanoseconds of one substep's collision pass over a number of frames.
double MedianCollisionPassPerSubstep(CCollisionScene& world, int nFrames)
{
    std::vector<double> samples;
    for (int i = 0; i < nFrames; ++i)
    {
        std::int64_t nPassNanoseconds = 0;
        world.Pass().SetTimer(&nPassNanoseconds);
        world.Run(kSubsteps);
        world.Pass().SetTimer(nullptr);
        samples.push_back(static_cast<double>(nPassNanoseconds) / kSubsteps);
    }
    return Median(samples);
}

void BM_MergePass(benchmark::State& state)
{
    CCollisionScene world(CCollisionScene::kLiveGroups);
    CGameScene& scene = world.Scene();
    BuildPiles(world, kPileBalls, true);
    world.Run(kSettleSteps);
    const double fPass = MedianCollisionPassPerSubstep(world, kPassFrames);
    // The pile stands still from here: the merge pass moves nothing and, with no joins, changes
    // nothing, so every pass meets the same pairs.
    ColourPilesApart(scene);
    const int nGroups = scene.m_Groups.GetSize();

    std::vector<double> mergeSamples;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        scene.MergeTouchingGroups();
        const auto stop = std::chrono::steady_clock::now();
        mergeSamples.push_back(
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()));
    }
    const double fMerge = Median(mergeSamples);
    state.counters["balls"] = static_cast<double>(world.Balls().GetSize());
    state.counters["joins"] = static_cast<double>(nGroups - scene.m_Groups.GetSize());
    state.counters["merge_pass_us"] = fMerge * 1e-3;
    state.counters["collision_pass_substep_us"] = fPass * 1e-3;
    state.counters["merge_to_pass"] = fMerge / fPass;
}

BENCHMARK(BM_MergePass)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
