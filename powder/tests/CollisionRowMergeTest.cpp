#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GroupPressure.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Scene/GameMode.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// No gravity, no lines, no coins: a pass logs no events. A ball at the centre of a ring of eight
// single balls is pressed by eight groups, so its run sums four of them and logs the rest apart; a
// Drobble and a bomb bar lie across the ring and press each other and their own balls.
void BuildRing(CCollisionScene& world)
{
    world.Scene().m_Setup.fGravity = 0.0f;
    const D3DXVECTOR2 vCentre(900.0f, 500.0f);
    world.AddSingleBall(vCentre, JELLY_DROBBLE);
    for (int i = 0; i < 8; ++i)
    {
        const float fAngle = 0.785398f * static_cast<float>(i);
        world.AddSingleBall(vCentre + D3DXVECTOR2(4.0f * std::cos(fAngle), 4.0f * std::sin(fAngle)),
                            i % 2 ? JELLY_BOMB : JELLY_DROBBLE);
    }
    world.AddDrobble(vCentre + D3DXVECTOR2(12.0f, 0.0f));
    world.AddBomb(vCentre + D3DXVECTOR2(-12.0f, 4.0f));
}

// The balls' forces cleared, then the snapshot and the visits on the calling thread.
void RunVisits(CCollisionScene& world)
{
    CGameScene& scene = world.Scene();
    for (CBasicBall* pBall : world.Balls())
        pBall->m_vForce = D3DXVECTOR2();
    scene.m_Balls = world.Balls();
    TPhysicsStages stages(2);
    world.Pass().Begin(scene.m_Balls, false, stages[0], stages[1]);
    RunStagesHere(stages);
}

struct TRowCut
{
    const char* pszName;
    // Inclusive ranges of rows, in the order their parts are handed out.
    std::vector<std::pair<int, int>> parts;
};

// However the rows are cut, and whatever threads apply the parts at once, the merge by rows leaves the
// bits of the whole merge on one thread, and every entry it made live is listed (the live count).
TEST(CollisionRowMerge, AnyCutOfTheRowsLeavesTheBitsOfTheWholeMerge)
{
    // One scene at a time: the game keeps one.
    TCrowdSnapshot expected;
    int nExpectedLive = 0;
    int nGroups = 0;
    {
        CCollisionScene whole;
        BuildRing(whole);
        RunVisits(whole);
        ASSERT_FALSE(whole.Pass().LoggedEvents());
        whole.Pass().Finish();
        expected = TakeCrowdSnapshot(whole);
        const CGroupPressure& pressure = whole.Scene().m_GroupPressure;
        nExpectedLive = pressure.GetLiveCount();
        nGroups = pressure.GetGroupCount();
        ASSERT_EQ(11, nGroups);
        // The centre's row has an entry for every group of the ring: more than one run sums.
        int nCentrePressed = 0;
        for (int c = 0; c < nGroups; ++c)
            nCentrePressed += pressure.Get(0, c) != 0.0f;
        ASSERT_GE(nCentrePressed, 8);
    }

    std::vector<std::pair<int, int>> rowEach{{INT_MIN, 0}};
    for (int r = 1; r < nGroups - 1; ++r)
        rowEach.emplace_back(r, r);
    rowEach.emplace_back(nGroups - 1, INT_MAX);
    const std::vector<std::pair<int, int>> rowEachLastFirst(rowEach.rbegin(), rowEach.rend());
    const TRowCut cuts[] = {
        {"one part", {{INT_MIN, INT_MAX}}},
        {"a row each", rowEach},
        {"a row each, last first", rowEachLastFirst},
        {"centre alone, then the rest", {{0, 0}, {INT_MIN, -1}, {1, INT_MAX}}},
    };
    for (const TRowCut& cut : cuts)
    {
        CCollisionScene world;
        BuildRing(world);
        RunVisits(world);
        ASSERT_FALSE(world.Pass().LoggedEvents());
        CCollisionPass& pass = world.Pass();
        const auto nParts = static_cast<std::uint32_t>(cut.parts.size());
        pass.BeginRowMerge(nParts);
        std::vector<std::thread> threads;
        for (std::uint32_t k = 0; k < nParts; ++k)
            threads.emplace_back([&pass, &cut, k]
                                 { pass.MergeRows(k, cut.parts[k].first, cut.parts[k].second); });
        for (std::thread& thread : threads)
            thread.join();
        pass.EndRowMerge();
        const TCrowdSnapshot merged = TakeCrowdSnapshot(world);
        EXPECT_TRUE(SameBits(expected.pressure, merged.pressure)) << cut.pszName;
        EXPECT_EQ(expected.counts, merged.counts) << cut.pszName;
        EXPECT_TRUE(SameBits(expected.balls, merged.balls)) << cut.pszName;
        EXPECT_EQ(nExpectedLive, world.Scene().m_GroupPressure.GetLiveCount()) << cut.pszName;
    }
}

// Drobbles that touch nothing, listed before the ring so that the pass goes to the pool and the ring's
// groups hold the last rows of the matrix.
constexpr int kLoneDrobbles = 13;
constexpr int kRingGroups = 11;

// Two whole updates of the ring on a pool of nWorkers workers (0: on this thread alone), every pass on
// the pool, nBlockGroups groups to a block of the stages over groups; the pressure matrix afterwards.
std::vector<float> PressureAfterUpdates(int nWorkers, int nBlockGroups)
{
    CThreadWorkManager pool;
    if (nWorkers > 0)
    {
        pool.OverrideProcessorCount(static_cast<uint32_t>(nWorkers + 1));
        EXPECT_EQ(1, pool.Initialize(64));
    }
    CCollisionScene world;
    for (int i = 0; i < kLoneDrobbles; ++i)
        world.AddDrobble(D3DXVECTOR2(200.0f + 60.0f * static_cast<float>(i), 200.0f));
    BuildRing(world);
    world.Pass().SetWorkManager(&pool);
    world.Scene().m_pPhysicsStep->SetPoolEveryPass(true);
    world.Scene().m_pPhysicsStep->SetBlockSizes({.nGroups = nBlockGroups});
    for (int i = 0; i < 2; ++i)
        world.RunFrame();
    EXPECT_EQ(nWorkers > 0, world.Pass().LastRunUsedPool());
    const std::vector<float> pressure = TakeCrowdSnapshot(world).pressure;
    world.Pass().SetWorkManager(nullptr);
    pool.Shutdown();
    return pressure;
}

// On the pool every group's row of the matrix is aged once per step (and added to) wherever the
// blocks of groups are cut, the last block short or not: the serial matrix, bit for bit.
TEST(CollisionRowMerge, PooledUpdatesAgeEveryRowAsTheSerialOnes)
{
    const std::vector<float> serial = PressureAfterUpdates(0, 0);
    constexpr int nGroups = kLoneDrobbles + kRingGroups;
    ASSERT_EQ(static_cast<std::size_t>(nGroups * nGroups), serial.size());
    // Most of the ring's rows, the last one among them, still hold pressure: a row aged twice, or not at
    // all, would show.
    int nPressedRows = 0;
    for (int r = kLoneDrobbles; r < nGroups; ++r)
        nPressedRows += std::any_of(serial.begin() + r * nGroups, serial.begin() + (r + 1) * nGroups,
                                    [](float f) { return f != 0.0f; });
    ASSERT_GE(nPressedRows, kRingGroups - 2);
    ASSERT_TRUE(std::any_of(serial.end() - nGroups, serial.end(), [](float f) { return f != 0.0f; }));
    for (const int nBlockGroups : {0, 1, 2, 3, 4, 100000})
    {
        for (const int nWorkers : {1, 3})
        {
            EXPECT_TRUE(SameBits(serial, PressureAfterUpdates(nWorkers, nBlockGroups)))
                << nWorkers << " workers, " << nBlockGroups << " groups a block";
        }
    }
}

} // namespace
