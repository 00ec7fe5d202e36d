#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/NeighbourFilterWide.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace
{

// Every ball state, binding, contact flag and the pressure matrix of the crowd after 2,000 substeps,
// identical in every build (no approximate instructions, no contraction). Work on the speed of the
// step keeps this number; a change of behaviour changes it on purpose and says why.
constexpr std::uint64_t kCrowdGoldenHash = 0x7f59f6dabd9c6b1dull;
constexpr int kGoldenSteps = 2000;

// pPool null: the game's pool, which the tests never start, so every pass runs on this thread.
std::uint64_t RunCrowd(CThreadWorkManager* pPool = nullptr)
{
    CCollisionScene world;
    BuildCrowd(world);
    world.Pass().SetWorkManager(pPool);
    // Every pass on the pool, however small the crowd.
    world.Scene().m_pPhysicsStep->SetPoolEveryPass(true);
    world.Run(kGoldenSteps);
    return HashCrowdSnapshot(TakeCrowdSnapshot(world));
}

TEST(CollisionGolden, CrowdMatchesItsGoldenHash)
{
    const std::uint64_t hash = RunCrowd();
    std::printf("Crowd hash after %d substeps: 0x%016" PRIx64 "\n", kGoldenSteps, hash);
    EXPECT_EQ(hash, kCrowdGoldenHash);
}

// The whole update (forces, springs and area elements, the collision pass, integration) handed to
// pools of 1, 2, 3 and 7 workers: slices go to whichever thread takes them first, so every run splits
// the work differently, and the hash stays the serial one.
TEST(CollisionGolden, WholeUpdateOnTheWorkerPoolKeepsTheHash)
{
    for (std::uint32_t nWorkers : {1u, 2u, 3u, 7u})
    {
        CThreadWorkManager pool;
        pool.OverrideProcessorCount(nWorkers + 1);
        ASSERT_EQ(1, pool.Initialize(64));
        ASSERT_EQ(nWorkers, pool.GetNumThreads());
        // A loaded machine may leave the workers asleep through a whole run: run again until a worker
        // has taken part (every run must keep the hash).
        for (int nRun = 0; nRun < 5 && pool.GetSlicesRunByWorkers() == 0; ++nRun)
            EXPECT_EQ(RunCrowd(&pool), kCrowdGoldenHash) << nWorkers << " workers";
        EXPECT_GT(pool.GetSlicesRunByWorkers(), 0u) << nWorkers << " workers took no slice in 5 runs";
        pool.Shutdown();
    }
}

// The collision pass's slices come in two builds: compiled for the baseline processor with any wide
// neighbour test called through its pointer, and compiled for AVX2 with the eight-lane test inline.
// Each gives the golden hash (the AVX2 build only where the processor runs it).
TEST(CollisionGolden, BothBuildsOfTheCollisionSlicesKeepTheHash)
{
    const TInlineCellMarker pfnSupported = CWideNeighbourMarker::Supported();
    for (const TInlineCellMarker pfnMarker : {pfnSupported, static_cast<TInlineCellMarker>(nullptr)})
    {
        CWideNeighbourMarker::Set(pfnMarker);
        EXPECT_EQ(RunCrowd(), kCrowdGoldenHash) << (pfnMarker ? "wide" : "baseline") << " slices";
    }
    CWideNeighbourMarker::Set(pfnSupported);
}

} // namespace
