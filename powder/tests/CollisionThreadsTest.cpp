#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using TSnapshot = TCrowdSnapshot;

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TSnapshot RunCrowd(CThreadWorkManager* pPool, int nSteps, bool& bUsedPool)
{
    CCollisionScene world;
    BuildCrowd(world);
    world.Pass().SetWorkManager(pPool);
    // Every pass on the pool, however small the crowd.
    world.Scene().m_pPhysicsStep->SetPoolEveryPass(true);
    EXPECT_GT(world.Balls().GetSize(), 120);
    world.Run(nSteps);
    bUsedPool = world.Pass().LastRunUsedPool();
    return TakeCrowdSnapshot(world);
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

    for (std::uint32_t nProcessors : {2u, 3u, 4u, 8u})
    {
        CThreadWorkManager pool;
        pool.OverrideProcessorCount(nProcessors);
        ASSERT_EQ(1, pool.Initialize(64));
        ASSERT_EQ(nProcessors - 1, pool.GetNumThreads());
        const TSnapshot pooled = RunCrowd(&pool, nSteps, bUsedPool);
        EXPECT_TRUE(bUsedPool);
        EXPECT_GT(pool.GetSlicesRunByWorkers(), 0u) << nProcessors - 1 << " workers took no slice";
        EXPECT_TRUE(SameBits(serial.balls, pooled.balls)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.links, pooled.links) << nProcessors - 1 << " workers";
        EXPECT_TRUE(SameBits(serial.pressure, pooled.pressure)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.counts, pooled.counts) << nProcessors - 1 << " workers";
        pool.Shutdown();
    }
}

} // namespace
