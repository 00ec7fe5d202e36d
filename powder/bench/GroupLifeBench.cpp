// What the groups' own rules add to a scene update: the same pile of 500 Drobbles (8 balls each)
// resting on the collision benchmark's platforms, once in physics-only groups (the comparator) and once
// in the game's live groups (per-step update with trail, slide and action reactions, and the per-frame
// contact analysis), one after the other in one run. A second case keeps every live
// Drobble in a mid-air action, so the action reaction runs in every step. Reports both updates' median
// nanoseconds per ball-substep and the share the live rules add.
#include "powder/Bodies/PowderGroup.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingStuntFeed.h"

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
constexpr int kPlainMidAirAction = 3;
constexpr int kComparatorFrames = 200;

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double TimeFrame(CCollisionScene& world)
{
    const auto start = std::chrono::steady_clock::now();
    world.Run(kSubsteps);
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

// Every Drobble restarts a plain mid-air action, so its reaction runs through every step of the frame
// (the action's rise and fall last longer than one frame). Not acted: the action is never spent.
void KeepActing(CCollisionScene& world)
{
    for (CPowderGroup* pGroup : world.Scene().m_Groups)
    {
        pGroup->m_nActionMode = kPlainMidAirAction;
        pGroup->m_fActionTime = 0.0f;
        pGroup->m_vPrevVelocity = D3DXVECTOR2(0.0f, 0.0f);
    }
}

// Median nanoseconds of a frame of the physics-only pile; one scene lives at a time, so the comparator
// is stepped to its end before the live pile is built.
double MedianPhysicsOnlyFrame(int nFrames)
{
    CCollisionScene base;
    BuildPiles(base, kPileBalls, true);
    base.Run(kSettleSteps);
    std::vector<double> samples;
    for (int i = 0; i < nFrames; ++i)
        samples.push_back(TimeFrame(base));
    return Median(samples);
}

void BM_GroupLifeUpdate(benchmark::State& state)
{
    const bool bActing = state.range(0) != 0;
    const double fBaseFrame = MedianPhysicsOnlyFrame(kComparatorFrames);
    CCollisionScene live(CCollisionScene::kLiveGroups);
    CRecordingStuntFeed stunts;
    live.Scene().m_pStuntFeed = &stunts;
    BuildPiles(live, kPileBalls, true);
    live.Run(kSettleSteps);
    const double fBallSteps = static_cast<double>(live.Balls().GetSize()) * kSubsteps;

    std::vector<double> liveSamples;
    for (auto _ : state)
    {
        if (bActing)
            KeepActing(live);
        liveSamples.push_back(TimeFrame(live));
    }
    const double fBase = fBaseFrame / fBallSteps;
    const double fLive = Median(liveSamples) / fBallSteps;
    state.counters["drobbles"] = static_cast<double>(live.Scene().m_Groups.GetSize());
    state.counters["physics_only_ns_per_ball_step"] = fBase;
    state.counters["live_ns_per_ball_step"] = fLive;
    state.counters["added_percent"] = (fLive / fBase - 1.0) * 100.0;
    state.SetLabel(bActing ? "mid-air actions" : "resting");
    live.Scene().m_pStuntFeed = nullptr;
}

BENCHMARK(BM_GroupLifeUpdate)
    ->ArgNames({"acting"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

} // namespace

BENCHMARK_MAIN();
