// A 31-bomb chain on the collision benchmark's pile of 500 Drobbles (4,000 balls, coloured so that
// nothing joins), played in whole headless game frames: the bombs are lit together above the top
// pile, join one chain, detonate, pop, burst and break apart while the pile rests. Reports the worst
// frame, the median frame of the same run and their ratio.
#include "powder/Bodies/PowderBall.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

constexpr int kPileBalls = 4000;
constexpr int kSettleSteps = 900;
constexpr int kBombs = 31;
constexpr float kFirstBombX = 150.0f;
constexpr float kBombSpacing = 54.0f;
constexpr float kBombRowY = 900.0f;
constexpr float kLitHitTimer = 3.0f;
// Long enough for the chain's staged pops and the break-ups after them.
constexpr int kFramesWatched = 360;

double TimeFrame(CCollisionScene& world)
{
    const auto start = std::chrono::steady_clock::now();
    world.RunFrame();
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

int CountBombGroups(const CGameScene& scene)
{
    int n = 0;
    for (const CPowderGroup* pGroup : scene.m_Groups)
        n += pGroup->m_nJellyType == JELLY_BOMB ? 1 : 0;
    return n;
}

void BM_BombChainOnPile(benchmark::State& state)
{
    std::vector<double> frames;
    int nBombsLeft = 0;
    for (auto _ : state)
    {
        CRecordingStuntFeed stunts;
        CCollisionScene world(CCollisionScene::kGameFrames);
        // After the scene: a scene made while a game manager runs would load the palette files.
        CRecordingGameManager manager;
        world.Scene().m_pStuntFeed = &stunts;
        BuildPiles(world, kPileBalls, true);
        ColourPilesApart(world.Scene());
        world.Run(kSettleSteps);
        for (int i = 0; i < kBombs; ++i)
        {
            CPowderGroup* pBomb =
                world.AddBomb(D3DXVECTOR2(kFirstBombX + kBombSpacing * static_cast<float>(i), kBombRowY));
            if (pBomb)
                pBomb->m_Powders[0]->m_fHitTimer = kLitHitTimer;
        }
        for (int f = 0; f < kFramesWatched; ++f)
            frames.push_back(TimeFrame(world));
        nBombsLeft = CountBombGroups(world.Scene());
        world.Scene().m_pStuntFeed = nullptr;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double fMedian = sorted[sorted.size() / 2];
    const double fWorst = sorted.back();
    state.counters["median_frame_us"] = fMedian * 1e-3;
    state.counters["worst_frame_us"] = fWorst * 1e-3;
    state.counters["worst_to_median"] = fWorst / fMedian;
    state.counters["bombs_left"] = nBombsLeft;
}

BENCHMARK(BM_BombChainOnPile)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
