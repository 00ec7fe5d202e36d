// The round flow's share of an update: the logic tick and the score boards against the scene update
// of the same level with 1,000 balls in Drobbles.
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <cfloat>

namespace
{

constexpr int kBallsPerDrobble = 8;
constexpr int kSceneBalls = 1000;

void AddDrobbles(CCollisionScene& world)
{
    for (int i = 0; i < kSceneBalls / kBallsPerDrobble; ++i)
    {
        const D3DXVECTOR2 vAt(40.0f + 30.0f * static_cast<float>(i % 60),
                              60.0f + 30.0f * static_cast<float>(i / 60));
        if (!world.AddDrobble(vAt))
            break;
    }
}

// The comparator: one scene update's clock and physics of the level.
void BM_SceneUpdate1000(benchmark::State& state)
{
    CCollisionScene world;
    world.Scene().m_bContactPasses = 0;
    AddDrobbles(world);
    for (auto _ : state)
    {
        world.RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["balls"] = world.Balls().GetSize();
}
BENCHMARK(BM_SceneUpdate1000)->Unit(benchmark::kMicrosecond);

// The logic tick (census of every powder, targets, settle countdown) and the boards' update (stars,
// resting text, ticker) of a round that keeps running, on the same level.
void BM_RoundLogicAndBoards(benchmark::State& state)
{
    CCollisionScene world;
    AddDrobbles(world);
    CGameScene& scene = world.Scene();
    scene.m_nGameMode = GAME_MODE_FREESTYLE;
    for (int i = 0; i < 2; ++i)
    {
        auto* pRound = new CGameRound();
        CRoundTarget target;
        target.m_nType = 1;
        target.m_nCount = 1;
        pRound->m_Targets.Add(target);
        scene.m_Rounds.Add(pRound);
    }
    scene.m_pCurrentRound = scene.m_Rounds[0];
    scene.m_pStuntTracker = new CScoreCombo();
    scene.m_pScoreBoard = new CScoreBoard();
    scene.m_nScore = 1234567;
    for (auto _ : state)
    {
        scene.m_fSettleCountdown = 1.0f;
        scene.m_fSceneTime += 1.0f / 60.0f;
        scene.m_fRealTime += 1.0f / 60.0f;
        scene.UpdateRoundLogic();
        scene.m_pScoreBoard->Update();
        benchmark::ClobberMemory();
    }
    state.counters["powders"] = scene.m_Powders.GetSize();
}
BENCHMARK(BM_RoundLogicAndBoards)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
