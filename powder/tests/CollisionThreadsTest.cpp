#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Everything a ball carries from one substep to the next, and the pressure matrix, as raw bits.
struct TSnapshot
{
    std::vector<float> balls;
    std::vector<int> links;
    std::vector<float> pressure;
    std::vector<std::uint32_t> counts;
};

TSnapshot Take(CCollisionScene& world)
{
    TSnapshot s;
    for (CBasicBall* pBall : world.Balls())
    {
        const CBasicBall& b = *pBall;
        for (float f :
             {b.m_vPos.x, b.m_vPos.y, b.m_vVel.x, b.m_vVel.y, b.m_vForce.x, b.m_vForce.y, b.m_vPrevPos.x,
              b.m_vPrevPos.y, b.m_fStickyParam, b.m_fStickyTime, b.m_vRestLocal.x, b.m_vRestLocal.y})
            s.balls.push_back(f);
        s.links.push_back(world.Scene().m_LineObjects.Find(b.m_pStickyLine));
        s.links.push_back(world.Scene().m_LineObjects.Find(b.m_pRestLine));
    }
    for (float f : world.Scene().m_GroupPressure)
        s.pressure.push_back(f);
    for (CPowderGroup* pGroup : world.Scene().m_Groups)
    {
        std::uint32_t dwImpact = 0;
        std::memcpy(&dwImpact, &pGroup->m_fImpactLevel, sizeof(dwImpact));
        s.counts.push_back(dwImpact);
        s.counts.push_back(static_cast<std::uint32_t>(
            pGroup->m_bLineContact | (pGroup->m_bGroupContact << 1) | (pGroup->m_bSlideContact << 2)));
        for (CPowderBall* pPowder : pGroup->m_Powders)
        {
            s.counts.push_back(pPowder->m_dwNumStuck);
            s.counts.push_back(pPowder->m_dwFlags);
        }
    }
    return s;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A crowded scene of well over 120 balls: bomb bars and Drobble rings raining onto sticky platforms,
// slides and a ceiling, with coins among them, so that every shared result of the pass is exercised:
// pressure between and within groups, bindings, contact flags, pickups.
void BuildCrowd(CCollisionScene& world)
{
    world.AddFloor(100.0f, 1800.0f, 100.0f);
    world.AddLine({D3DXVECTOR2(1700.0f, 400.0f), D3DXVECTOR2(1100.0f, 250.0f)}, CCollisionScene::kSlide);
    world.AddBox(300.0f, 300.0f, 700.0f, 320.0f);
    world.AddCeiling(200.0f, 1800.0f, 900.0f);
    for (int i = 0; i < 24; ++i)
    {
        const float x = 250.0f + 60.0f * static_cast<float>(i);
        const float y = 450.0f + 37.0f * static_cast<float>(i % 5);
        const D3DXVECTOR2 v(static_cast<float>(i % 7) * 40.0f - 120.0f, i % 4 == 0 ? 900.0f : -200.0f);
        if (i % 3 == 0)
            world.AddDrobble(D3DXVECTOR2(x, y), v);
        else
            world.AddBomb(D3DXVECTOR2(x, y), v);
        if (i % 6 == 1)
            world.AddSingleBall(D3DXVECTOR2(x + 20.0f, 130.0f), JELLY_COIN);
    }
}

TSnapshot RunCrowd(CThreadWorkManager* pPool, int nSteps, bool& bUsedPool)
{
    CCollisionScene world;
    BuildCrowd(world);
    world.Pass().SetWorkManager(pPool);
    EXPECT_GT(world.Balls().GetSize(), 120);
    world.Run(nSteps);
    bUsedPool = world.Pass().LastRunUsedPool();
    return Take(world);
}

TEST(CollisionThreads, PoolPassEqualsTheSerialPassBitForBit)
{
    const int nSteps = 1000;
    // A pool that was never started takes no work: the pass then runs every slice on this thread.
    CThreadWorkManager idle;
    bool bUsedPool = true;
    const TSnapshot serial = RunCrowd(&idle, nSteps, bUsedPool);
    EXPECT_FALSE(bUsedPool);
    // The crowd did press on each other and bind: the comparison covers those results too.
    EXPECT_GT(std::count_if(serial.pressure.begin(), serial.pressure.end(), [](float f) { return f > 0.0f; }),
              2);
    EXPECT_GT(std::count_if(serial.links.begin(), serial.links.end(), [](int i) { return i == 3; }), 0)
        << "bound to or resting on the ceiling";

    for (std::uint32_t nProcessors : {2u, 8u})
    {
        CThreadWorkManager pool;
        pool.OverrideProcessorCount(nProcessors);
        ASSERT_EQ(1, pool.Initialize(64));
        ASSERT_EQ(nProcessors - 1, pool.GetNumThreads());
        const TSnapshot pooled = RunCrowd(&pool, nSteps, bUsedPool);
        pool.Shutdown();
        EXPECT_TRUE(bUsedPool);
        EXPECT_TRUE(SameBits(serial.balls, pooled.balls)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.links, pooled.links) << nProcessors - 1 << " workers";
        EXPECT_TRUE(SameBits(serial.pressure, pooled.pressure)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.counts, pooled.counts) << nProcessors - 1 << " workers";
    }
}

} // namespace
