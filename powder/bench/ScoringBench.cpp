#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyFactory.h"
#include "powder/Trophies/TrophyList.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/scenes/ScoringScenario.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kBallsPerDrobble = 8;
constexpr int kSceneBalls = 1000;
constexpr int kOpenStunts = 50;
constexpr int kStoredStunts = 500;
constexpr int kPops = 300;
constexpr int kFinishedTrackers = 20;

// The comparator: one scene update's clock and physics of 1,000 balls in Drobbles on the level.
void BM_SceneUpdate1000(benchmark::State& state)
{
    CCollisionScene world;
    world.Scene().m_bContactPasses = 0;
    for (int i = 0; i < kSceneBalls / kBallsPerDrobble; ++i)
    {
        const D3DXVECTOR2 vAt(40.0f + 30.0f * static_cast<float>(i % 60),
                              60.0f + 30.0f * static_cast<float>(i / 60));
        if (!world.AddDrobble(vAt))
            break;
    }
    for (auto _ : state)
    {
        world.RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["balls"] = world.Balls().GetSize();
}
BENCHMARK(BM_SceneUpdate1000)->Unit(benchmark::kMicrosecond);

// The scoring side of one update: the tracker's update over 50 open and 500 stored stunts after 300
// pops, and the frame update of three trophies that count stunts over 20 finished trackers.
void BM_ScoringUpdate(benchmark::State& state)
{
    CScoringScenario run(GAME_MODE_COMBO_RUSH);
    run.FillTrackers(kOpenStunts, kStoredStunts, kFinishedTrackers);
    CGameScene& scene = run.Scene();
    // Long open stunts and trophies far out of reach: every update does the whole work.
    CTrophyList& trophies = run.Manager().trophies;
    trophies.DeleteAll();
    for (int nType : {1, 2, 3})
        trophies.Add(CreateTrophy(nType, 1000000));
    CPowderBall* pPopped = run.AddBody(D3DXVECTOR2(700.0f, 700.0f));
    pPopped->m_bPopSound = 0;
    for (auto _ : state)
    {
        CScoreCombo& tracker = *scene.m_pStuntTracker;
        for (int i = 0; i < kPops; ++i)
            tracker.RegisterPop(pPopped);
        tracker.Update();
        trophies.FrameUpdateAll();
        benchmark::ClobberMemory();
    }
    state.counters["stunts"] = kOpenStunts + kStoredStunts;
}
BENCHMARK(BM_ScoringUpdate)->Unit(benchmark::kMicrosecond);

// One stunt count over the finished trackers and the current one, per stored stunt.
void BM_CountStunts(benchmark::State& state)
{
    CScoringScenario run(GAME_MODE_FREESTYLE);
    run.FillTrackers(0, kStoredStunts, kFinishedTrackers);
    CGameScene& scene = run.Scene();
    const int nStored = kStoredStunts + (kStoredStunts / kFinishedTrackers) * kFinishedTrackers;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CountStunts(SCORE_SPLIT));
    state.counters["ns_per_stunt"] =
        benchmark::Counter(static_cast<double>(nStored),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CountStunts);

} // namespace

BENCHMARK_MAIN();
