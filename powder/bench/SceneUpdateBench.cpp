#include "powder/App/GameLevelData.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int kShapeRing7 = 0;
constexpr int kSubsteps = 8;

// A body without the per-step game rules of a group (launches, actions, talents): the update's own
// work on it is what is measured.
class RulelessGroup : public CPowderGroup
{
public:
    void Update() override {}
};

// A level world of seven-ball Drobbles on a grid of the 1920 x 1080 level, no lines, stepped without
// its contact passes. Each built group stands in the active list as a rule-less body until the world
// is torn down.
class DrobbleWorld
{
public:
    explicit DrobbleWorld(int nBalls)
    {
        m_Scene.m_pLevelData = &m_Level;
        m_Scene.m_bContactPasses = 0;
        const int nBodies = nBalls / 8;
        m_Scene.m_PowderPool.Init(nBodies, 1);
        m_Scene.m_GroupPool.Init(nBodies, 1);
        for (int i = 0; i < nBodies; ++i)
        {
            CPowderBall* pPowder = m_Scene.m_PowderPool.Allocate(1);
            if (!pPowder)
                break;
            pPowder->Reset();
            const D3DXVECTOR2 vAt(40.0f + 30.0f * static_cast<float>(i % 60),
                                  60.0f + 30.0f * static_cast<float>(i / 60));
            if (!pPowder->BuildShape(vAt, D3DXVECTOR2(), JELLY_DROBBLE, kShapeRing7, 0))
                break;
            StandIn(m_Scene.m_Groups.GetSize() - 1, *pPowder);
        }
    }
    ~DrobbleWorld()
    {
        for (std::size_t i = 0; i < m_Bodies.size(); ++i)
        {
            m_Scene.m_Groups[static_cast<int>(i)] = m_Built[i];
            m_Powders[i]->m_pGroup = m_Built[i];
            m_Bodies[i]->m_Balls.Resize(0);
        }
        m_Scene.m_pLevelData = nullptr;
    }
    DrobbleWorld(const DrobbleWorld&) = delete;
    DrobbleWorld& operator=(const DrobbleWorld&) = delete;

    CGameScene& Scene() { return m_Scene; }
    int BallCount() const { return m_Scene.m_pPhysics->m_Balls.GetSize(); }

private:
    void StandIn(int nIndex, CPowderBall& powder)
    {
        CPowderGroup* pBuilt = m_Scene.m_Groups[nIndex];
        auto pBody = std::make_unique<RulelessGroup>();
        for (int i = 0; i < pBuilt->m_Balls.GetSize(); ++i)
            pBody->m_Balls.Add(pBuilt->m_Balls[i]);
        m_Scene.m_Groups[nIndex] = pBody.get();
        powder.m_pGroup = pBody.get();
        m_Built.push_back(pBuilt);
        m_Powders.push_back(&powder);
        m_Bodies.push_back(std::move(pBody));
    }

    CGameLevelData m_Level;
    CGameScene m_Scene;
    std::vector<CPowderGroup*> m_Built;
    std::vector<CPowderBall*> m_Powders;
    std::vector<std::unique_ptr<RulelessGroup>> m_Bodies;
};

// One scene update's clock and physics (8 substeps, no contact passes) for the given number of balls.
void BM_SceneUpdate(benchmark::State& state)
{
    DrobbleWorld world(static_cast<int>(state.range(0)));
    CGameScene& scene = world.Scene();
    const int nBalls = world.BallCount();
    for (auto _ : state)
    {
        scene.UpdatePhysicsFrame();
        benchmark::ClobberMemory();
    }
    state.counters["balls"] = nBalls;
    state.counters["time_per_ball_substep"] =
        benchmark::Counter(static_cast<double>(nBalls) * kSubsteps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneUpdate)->Arg(120)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
