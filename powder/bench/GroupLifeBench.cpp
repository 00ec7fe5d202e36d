// What the groups' own rules add to a scene update: one pile of 500 Drobbles (8 balls each) resting on
// the collision benchmark's platforms, stepped frame by frame with the game's group rules (per-step
// update with trail, slide and action reactions, and the per-frame contact analysis) switched on and
// off in turn. Off, a group only works out its centre and velocity, as the physics-only groups of the
// collision benchmark do: that is the comparator, on the same pile in the same run. A second case
// keeps every Drobble in a mid-air action, so the action reaction runs in every step. Reports both
// medians in nanoseconds per ball-substep and the share the rules add.
#include "powder/Bodies/PowderGroup.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr int kSubsteps = 8;
constexpr int kPileBalls = 4000;
constexpr int kSettleSteps = 900;
constexpr int kPlainMidAirAction = 3;

bool gRulesOn = true;

// A live group whose rules the benchmark switches off for the comparator's frames.
class CSwitchableGroup final : public CPowderGroup
{
public:
    void UpdateMeasures() override
    {
        if (gRulesOn)
            CPowderGroup::UpdateMeasures();
        else
            UpdateCenterAndVelocity();
    }
    void UpdateRules() override
    {
        if (gRulesOn)
            CPowderGroup::UpdateRules();
    }
    void AnalyseContacts() override
    {
        if (gRulesOn)
            CPowderGroup::AnalyseContacts();
    }
};

std::unique_ptr<CPowderGroup> MakeSwitchableGroup()
{
    return std::make_unique<CSwitchableGroup>();
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double TimeFrame(CCollisionScene& world, bool bRulesOn)
{
    gRulesOn = bRulesOn;
    const auto start = std::chrono::steady_clock::now();
    world.Run(kSubsteps);
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

// A Drobble whose plain mid-air action has ended starts the next one, so the reaction runs in every
// step, through its rise and its fall. Not acted: the action is never spent.
void KeepActing(CCollisionScene& world)
{
    for (CPowderGroup* pGroup : world.Scene().m_Groups)
    {
        if (pGroup->m_nActionMode != 0)
            continue;
        pGroup->m_nActionMode = kPlainMidAirAction;
        pGroup->m_fActionTime = 0.0f;
        pGroup->m_vPrevVelocity = D3DXVECTOR2(0.0f, 0.0f);
    }
}

void BM_GroupLifeUpdate(benchmark::State& state)
{
    const bool bActing = state.range(0) != 0;
    CCollisionScene world(&MakeSwitchableGroup);
    CRecordingStuntFeed stunts;
    world.Scene().m_pStuntFeed = &stunts;
    BuildPiles(world, kPileBalls, true);
    world.Run(kSettleSteps);
    const double fBallSteps = static_cast<double>(world.Balls().GetSize()) * kSubsteps;

    std::vector<double> offSamples;
    std::vector<double> onSamples;
    for (auto _ : state)
    {
        if (bActing)
            KeepActing(world);
        onSamples.push_back(TimeFrame(world, true));
        offSamples.push_back(TimeFrame(world, false));
    }
    gRulesOn = true;
    const double fOff = Median(offSamples) / fBallSteps;
    const double fOn = Median(onSamples) / fBallSteps;
    state.counters["drobbles"] = static_cast<double>(world.Scene().m_Groups.GetSize());
    state.counters["physics_only_ns_per_ball_step"] = fOff;
    state.counters["live_ns_per_ball_step"] = fOn;
    state.counters["added_percent"] = (fOn / fOff - 1.0) * 100.0;
    state.SetLabel(bActing ? "mid-air actions" : "resting");
    world.Scene().m_pStuntFeed = nullptr;
}

BENCHMARK(BM_GroupLifeUpdate)
    ->ArgNames({"acting"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

} // namespace

BENCHMARK_MAIN();
