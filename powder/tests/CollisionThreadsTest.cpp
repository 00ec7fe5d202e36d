#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/tests/SolverColorsCheck.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using TSnapshot = TCrowdSnapshot;

// What each body's own work of a step leaves in the body (its centre, its hit timer) and each group's
// in the group (its centre and mean velocity), and what the collision pass's logs leave in them (contact
// flags, stuck balls, impact level), as raw bits (the counts and flags as floats, exactly). The crowd's
// test compares the pressure matrix: the piles' bodies rest apart.
std::vector<float> TakeBodySnapshot(CCollisionScene& world)
{
    std::vector<float> bodies;
    for (CPowderBall* pPowder : world.Scene().m_Powders)
    {
        for (float f :
             {pPowder->m_vCenter.x, pPowder->m_vCenter.y, pPowder->m_fHitTimer,
              static_cast<float>(pPowder->m_dwNumStuck), static_cast<float>(pPowder->m_bTouchedLine),
              static_cast<float>(pPowder->m_bTouchedGroup)})
            bodies.push_back(f);
    }
    for (CPowderGroup* pGroup : world.Scene().m_Groups)
    {
        for (float f :
             {pGroup->m_vCentre.x, pGroup->m_vCentre.y, pGroup->m_vVelocity.x, pGroup->m_vVelocity.y,
              pGroup->m_fImpactLevel, static_cast<float>(pGroup->m_bLineContact),
              static_cast<float>(pGroup->m_bSlideContact), static_cast<float>(pGroup->m_bGroupContact)})
            bodies.push_back(f);
    }
    return bodies;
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

// How often a pooled run is repeated while no worker has taken a slice.
constexpr int kRunsForWorkers = 5;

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
        // On a loaded machine the workers may sleep through a whole run of small passes while this
        // thread takes every slice: run again until a worker has taken part, so that a split is compared.
        TSnapshot pooled;
        for (int nRun = 0; nRun < kRunsForWorkers && pool.GetSlicesRunByWorkers() == 0; ++nRun)
            pooled = RunCrowd(&pool, nSteps, bUsedPool);
        EXPECT_TRUE(bUsedPool);
        EXPECT_GT(pool.GetSlicesRunByWorkers(), 0u)
            << nProcessors - 1 << " workers took no slice in " << kRunsForWorkers << " runs";
        EXPECT_TRUE(SameBits(serial.balls, pooled.balls)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.links, pooled.links) << nProcessors - 1 << " workers";
        EXPECT_TRUE(SameBits(serial.pressure, pooled.pressure)) << nProcessors - 1 << " workers";
        EXPECT_EQ(serial.counts, pooled.counts) << nProcessors - 1 << " workers";
        pool.Shutdown();
    }
}

// Smaller piles and fewer updates where every access is checked for races.
#if defined(__SANITIZE_THREAD__)
constexpr int kPileBalls = 180;
constexpr int kPileUpdates = 12;
#else
constexpr int kPileBalls = 600;
constexpr int kPileUpdates = 30;
#endif

struct TBlockSizesCase
{
    const char* pszName;
    TStepBlockSizes sizes;
};

// The default cut; every body's springs and elements solved colour by colour (a stage per colour);
// blocks of a few records each (every stage of many blocks, bodies spread over slices that each hold
// less than a body, colour stages too); and blocks larger than the piles (one block a stage).
const TBlockSizesCase kBlockSizes[] = {
    {"default", TStepBlockSizes()},
    {"colours", {.nLargeClusterRecords = 1}},
    {"small",
     {.nForceBalls = 7,
      .nBodies = 3,
      .nGroups = 2,
      .nSolverRecords = 5,
      .nLargeClusterRecords = 20,
      .nCollisionBalls = 3,
      .nSnapshotBalls = 11,
      .nIntegrationBalls = 9}},
    {"large",
     {.nForceBalls = 100000,
      .nBodies = 100000,
      .nGroups = 100000,
      .nSolverRecords = 100000,
      .nLargeClusterRecords = 100000,
      .nCollisionBalls = 100000,
      .nSnapshotBalls = 100000,
      .nIntegrationBalls = 100000}},
};

// Whole updates of a pile (forces, every colour of springs and area elements, the collision pass,
// integration) on a pool of nWorkers workers (0: none), with every pass on the pool however small.
// nWorkerBlocks counts the blocks that workers took.
struct TPileOutcome
{
    std::uint64_t hash = 0;
    std::vector<float> bodies;

    bool operator==(const TPileOutcome& other) const
    {
        return hash == other.hash && SameBits(bodies, other.bodies);
    }
};

TPileOutcome RunPile(bool bDrobbles, int nWorkers, const TBlockSizesCase& blocks,
                     std::uint64_t& nWorkerBlocks)
{
    CThreadWorkManager pool;
    if (nWorkers > 0)
    {
        pool.OverrideProcessorCount(static_cast<uint32_t>(nWorkers + 1));
        EXPECT_EQ(1, pool.Initialize(64));
    }
    CCollisionScene world;
    BuildPiles(world, kPileBalls, bDrobbles);
    EXPECT_TRUE(SolverListsColoured(*world.Scene().m_pPhysics));
    world.Pass().SetWorkManager(&pool);
    world.Scene().m_pPhysicsStep->SetPoolEveryPass(true);
    world.Scene().m_pPhysicsStep->SetBlockSizes(blocks.sizes);
    for (int i = 0; i < kPileUpdates; ++i)
        world.RunFrame();
    EXPECT_EQ(nWorkers > 0, world.Pass().LastRunUsedPool());
    nWorkerBlocks += pool.GetSlicesRunByWorkers();
    const TPileOutcome outcome{HashCrowdSnapshot(TakeCrowdSnapshot(world)), TakeBodySnapshot(world)};
    world.Pass().SetWorkManager(nullptr);
    pool.Shutdown();
    return outcome;
}

class WholeUpdateSplits : public ::testing::TestWithParam<bool>
{
};

// Every worker count and every cut of the stages into blocks gives the bits of the calling thread
// alone with the default blocks.
TEST_P(WholeUpdateSplits, AreBitIdenticalForEveryWorkerCountAndBlockSize)
{
    const bool bDrobbles = GetParam();
    std::uint64_t nWorkerBlocks = 0;
    const TPileOutcome serial = RunPile(bDrobbles, 0, kBlockSizes[0], nWorkerBlocks);
    for (const TBlockSizesCase& blocks : kBlockSizes)
    {
        for (int nWorkers : {0, 1, 2, 3, 7})
        {
            EXPECT_TRUE(serial == RunPile(bDrobbles, nWorkers, blocks, nWorkerBlocks))
                << nWorkers << " workers, " << blocks.pszName << " blocks";
        }
    }
    // The comparison covers blocks that ran on other threads (which worker counts they were is up to
    // the system's scheduler).
    EXPECT_GT(nWorkerBlocks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Piles, WholeUpdateSplits, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& testInfo)
                         { return testInfo.param ? std::string("Drobbles") : std::string("BombBars"); });

} // namespace
