/*
 * Drives the loss bookkeeping by hand and checks that each record a body takes from the scene's
 * and physics pools comes back. Bodies are joined, popped or broken apart, and then the
 * bookkeeping passes run without the rest of the game's frame. Two tests compare pool use before
 * and after. The last one fills the group pool, to tell a loss that needs a new group record from
 * one that does not.
 */
#include "LossFixture.h"

#include "powder/Physics/PowderPhysics.h"

#include <gtest/gtest.h>

namespace
{

// Used records of the five pools at one moment. The defaulted comparison covers every field, so
// one EXPECT_EQ checks all the pools together.
struct TPoolCounts
{
    int nBalls;
    int nSprings;
    int nElements;
    int nPowders;
    int nGroups;

    bool operator==(const TPoolCounts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TPoolCounts; a failed comparison then names each pool.
void PrintTo(const TPoolCounts& c, std::ostream* os)
{
    *os << "balls " << c.nBalls << ", springs " << c.nSprings << ", elements " << c.nElements << ", powders "
        << c.nPowders << ", groups " << c.nGroups;
}

class LossPoolsTest : public LossTest
{
protected:
    TPoolCounts Counts()
    {
        CPowderPhysics& physics = *Scene().m_pPhysics;
        return {physics.m_BallPool.GetUsedCount(), physics.m_SpringPool.GetUsedCount(),
                physics.m_ElementPool.GetUsedCount(), Scene().m_PowderPool.GetUsedCount(),
                Scene().m_GroupPool.GetUsedCount()};
    }
    // A body of the editor's shapes in a group of the scene's own pool.
    CPowderGroup* PoolBody(float x, int nJellyType, int nShapeKind)
    {
        // BuildShape gives the powder ball its group, so m_pGroup can be read only after it has
        // succeeded.
        CPowderBall* pPowder = Scene().m_PowderPool.Allocate(1);
        pPowder->Reset();
        EXPECT_EQ(1, pPowder->BuildShape(D3DXVECTOR2(x, 500.0f), D3DXVECTOR2(), nJellyType, nShapeKind, 0));
        return pPowder->m_pGroup;
    }
    // The after-update bookkeeping as the game runs it, and the group pool's flush.
    void RunBookkeeping()
    {
        // The order matters: a powder ball's record can be recycled only after its group has let
        // go of it, which happens in ProcessGroupLosses.
        Scene().ProcessGroupLosses();
        Scene().RecycleRemovedPowders();
        Scene().FlushRemovedGroups();
    }
};

TEST_F(LossPoolsTest, WhenEverythingHasPoppedEveryPoolIsBackAtItsStart)
{
    const TPoolCounts start = Counts();
    // A chain of three joined Drobbles, two lone bombs, and bodies of the editor's shapes: a Drobble
    // ring, a bomb bar, an 11-ball Drobble and a pickup.
    std::vector<CPowderGroup*> drobbles = Row(3);
    // Taken before joining, because a join moves the right body's powder ball into the left group
    // and drobbles[1] would no longer lead to it.
    CPowderBall* pFirst = PowderOf(drobbles[0]);
    CPowderBall* pMiddle = PowderOf(drobbles[1]);
    Join(pFirst, pMiddle);
    Join(pMiddle, PowderOf(drobbles[2]));
    ASSERT_EQ(3u, drobbles[0]->m_dwNumPowders);
    Row(2, JELLY_BOMB);
    PoolBody(300.0f, JELLY_DROBBLE, 0);
    PoolBody(400.0f, JELLY_BOMB, 2);
    PoolBody(500.0f, JELLY_DROBBLE, 4);
    PoolBody(600.0f, JELLY_COIN, 0);
    for (CPowderBall* pPowder : Scene().m_Powders)
    {
        HitAndDue(pPowder);
        // The pickup move of a bomb of a player colour is not built yet; a bomb of no player colour
        // makes none.
        if (pPowder->IsBomb())
            pPowder->m_nColorID = -1;
    }

    // The limit of five frames turns a group that never goes into a failed check below instead of
    // an endless loop.
    for (int nFrame = 0; nFrame < 5 && !Scene().m_Groups.IsEmpty(); ++nFrame)
    {
        RunBookkeeping();
        Scene().AdvanceClock();
    }
    EXPECT_TRUE(Scene().m_Groups.IsEmpty());
    EXPECT_TRUE(Scene().m_Powders.IsEmpty());
    EXPECT_TRUE(Scene().m_RemovedGroups.IsEmpty());
    EXPECT_EQ(start, Counts());
    // The pool counts say nothing about the lists of registered bodies, so these are checked
    // separately for leftover entries.
    CPowderPhysics& physics = *Scene().m_pPhysics;
    EXPECT_TRUE(physics.m_Balls.IsEmpty());
    EXPECT_TRUE(physics.m_Springs.IsEmpty());
    EXPECT_TRUE(physics.m_Elements.IsEmpty());
    EXPECT_EQ(0, physics.m_BallList.GetCount());
}

TEST_F(LossPoolsTest, ABrokenGroupKeepsItsPowderBallsUntilItsLossesAreTaken)
{
    CPowderGroup* pGroup = PoolBody(300.0f, JELLY_DROBBLE, 0);
    const int nPowders = Scene().m_PowderPool.GetUsedCount();
    pGroup->BreakApart();
    Scene().RecycleRemovedPowders();
    EXPECT_EQ(nPowders, Scene().m_PowderPool.GetUsedCount()) << "the group still holds its powder ball";
    RunBookkeeping();
    EXPECT_EQ(nPowders - 1, Scene().m_PowderPool.GetUsedCount());
    EXPECT_FALSE(InScene(pGroup));
}

TEST_F(LossPoolsTest, WithoutARecordForTheLostPieceAWholeLossStillGoesAndAPartialOneWaits)
{
    std::vector<CPowderGroup*> bodies = Row(2);
    Join(PowderOf(bodies[0]), PowderOf(bodies[1]));
    CPowderGroup* pPair = bodies[0];
    CPowderGroup* pBroken = Drobble(600.0f);
    // Taking every free group record at once leaves none for a piece that splits off.
    CBlockPool<CPowderGroup>& pool = Scene().m_GroupPool;
    const int nFree = pool.GetCapacity() - pool.GetUsedCount();
    CPowderGroup* pAll = pool.Allocate(nFree);
    ASSERT_NE(nullptr, pAll);

    pBroken->BreakApart();
    // A whole loss returns 1 and needs no new record, so it goes through with the pool full.
    EXPECT_EQ(1, pBroken->ProcessLosses());
    EXPECT_FALSE(InScene(pBroken));
    EXPECT_TRUE(pBroken->m_Powders.IsEmpty());

    CPowderBall* pLost = PowderOf(pPair, 1);
    // RemoveBall takes an index into the group's list and also shortens pLost's own list, so the
    // first ball is looked up afresh each time.
    while (!pLost->m_Balls.IsEmpty())
        pPair->RemoveBall(pPair->m_Balls.Find(pLost->m_Balls[0]));
    EXPECT_EQ(0, pPair->ProcessLosses());
    EXPECT_EQ(2u, pPair->m_dwNumPowders) << "the lost piece waits for a record";

    pool.Free(pAll, nFree);
    // The result is 0 again because the pair's group lives on; the drop from two powder balls to
    // one shows that the loss was taken.
    EXPECT_EQ(0, pPair->ProcessLosses());
    EXPECT_EQ(1u, pPair->m_dwNumPowders);
    EXPECT_EQ(1, pLost->m_bRemoved);
}

} // namespace
