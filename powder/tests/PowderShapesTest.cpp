/*
 * Builds soft bodies out of balls, springs and triangle elements and checks the result in every
 * place that shares those objects: the powder record, the physics world, the pools and the scene
 * lists. The earlier tests pin counts, positions, radii and spring constants for the kinds. The
 * later ones leave one pool too short and demand that a refused build puts everything back. Order
 * matters there: the pool is resized, a neighbour body is built from it, and snapshots are taken
 * around the refused build.
 */
#include "SceneFixture.h"

#include "coreengine/math/Random.h"
#include "powder/Physics/PowderPhysics.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace
{

// Floats hold these whole numbers exactly, so untouched values are compared with EXPECT_EQ.
// Computed positions get a tolerance, as floats near 300 lie about 0.00003 apart.
const D3DXVECTOR2 kWhere(300.0f, 200.0f);
const D3DXVECTOR2 kVelocity(10.0f, -5.0f);

float Distance(const CBasicBall* a, const CBasicBall* b)
{
    const D3DXVECTOR2 v = a->m_vPos - b->m_vPos;
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// All bodies go to kWhere, so a test that builds several leaves them overlapping. That is fine
// here because the tests inspect the bodies and never step the physics.
class PowderShapesTest : public SceneTest
{
protected:
    // A new body of the editor, built in a fresh powder record.
    CPowderBall* Build(int nJellyType, int nKind, int nRadiusExtra = 0)
    {
        // The record is made as JELLY_DROBBLE whatever type is asked for, so a later check of
        // m_nJellyType shows that BuildShape sets it. The check below is an EXPECT because gtest's
        // ASSERT macros return no value and do not compile in a function that returns a pointer.
        CPowderBall* p = NewPowder(JELLY_DROBBLE);
        EXPECT_EQ(1, p->BuildShape(kWhere, kVelocity, nJellyType, nKind, nRadiusExtra));
        return p;
    }
    CPowderPhysics& World() { return *scene->m_pPhysics; }
};

// --- What each kind builds

struct TShapeCase
{
    int nJellyType;
    int nKind;
    int nBalls;
    // The number equals one spring for each pair of balls, n(n-1)/2: 8 balls give 28 and 12 give
    // 66. JELLY_DROBBLE kind 4 is the exception, with 30 springs for 11 balls where all pairs
    // would be 55.
    int nSprings;
    // A grid has two triangles per cell: two rows of six balls form 5 cells and so 10 elements.
    int nElements;
};

// gtest finds this by argument lookup and prints it for a failing case, so it must stay in the
// namespace of TShapeCase.
void PrintTo(const TShapeCase& c, std::ostream* os)
{
    *os << "jelly " << c.nJellyType << " kind " << c.nKind;
}

class PowderShapeCountsTest : public PowderShapesTest, public ::testing::WithParamInterface<TShapeCase>
{
};

TEST_P(PowderShapeCountsTest, EveryKindBuildsItsRecordsIntoOneRegisteredGroup)
{
    const TShapeCase c = GetParam();
    CPowderBall* p = Build(c.nJellyType, c.nKind);

    EXPECT_EQ(c.nBalls, p->m_Balls.GetSize());
    EXPECT_EQ(static_cast<std::uint32_t>(c.nBalls), p->m_dwNumBalls);
    EXPECT_EQ(c.nSprings, p->m_Springs.GetSize());
    EXPECT_EQ(c.nElements, p->m_Elements.GetSize());
    // Nothing else has been built in this scene, so the totals of the pools and the world must
    // equal the counts of this one body.
    EXPECT_EQ(c.nBalls, World().m_BallPool.GetUsedCount());
    EXPECT_EQ(c.nSprings, World().m_Springs.GetSize());
    EXPECT_EQ(c.nElements, World().m_Elements.GetSize());
    EXPECT_EQ(c.nBalls, World().m_Balls.GetSize());
    EXPECT_EQ(c.nJellyType, p->m_nJellyType);

    // Registered once with the scene, held by a new group in play.
    ASSERT_EQ(1, scene->m_Powders.GetSize());
    EXPECT_EQ(p, scene->m_Powders[0]);
    EXPECT_EQ(25, p->m_nPaintHits);
    ASSERT_EQ(1, scene->m_Groups.GetSize());
    CPowderGroup* g = scene->m_Groups[0];
    EXPECT_EQ(g, p->m_pGroup);
    EXPECT_EQ(c.nJellyType, g->m_nJellyType);
    EXPECT_EQ(static_cast<std::uint32_t>(c.nBalls), g->m_dwNumBalls);
    EXPECT_EQ(static_cast<std::uint32_t>(c.nSprings), g->m_dwNumSprings);
    EXPECT_EQ(static_cast<std::uint32_t>(c.nElements), g->m_dwNumElements);
    EXPECT_EQ(1, g->m_bReady);

    // A new body has not moved or deformed yet: one velocity is shared by its balls, and the
    // previous and home positions equal the current one.
    for (const CBasicBall* pBall : p->m_Balls)
    {
        EXPECT_EQ(p, pBall->m_pPowder);
        EXPECT_EQ(0u, pBall->m_dwColor);
        EXPECT_EQ(kVelocity, pBall->m_vVel);
        EXPECT_EQ(pBall->m_vPos, pBall->m_vPrevPos);
        EXPECT_EQ(pBall->m_vPos, pBall->m_vHomePos);
    }
    for (const CBallSpring* pSpring : p->m_Springs)
    {
        // Springs start relaxed, with the rest length taken from the distance between their ends
        // as built. The initial length kept by the world must then match it exactly.
        EXPECT_FLOAT_EQ(Distance(pSpring->m_pBall0, pSpring->m_pBall1), pSpring->m_fRestLength);
        EXPECT_EQ(pSpring->m_fRestLength, World().GetInitRestLength(*pSpring));
        EXPECT_EQ(1, pSpring->m_bActive);
    }
    // Every triangle is wound counter-clockwise with y up.
    for (const CBallAreaElement* pElement : p->m_Elements)
    {
        EXPECT_GT(pElement->m_fRestArea, 0.0f);
        EXPECT_EQ(0.0f, pElement->m_fD);
    }
}

// Type and kind choose the shape together: kind 2 has 8 balls for JELLY_DROBBLE but 12 for
// JELLY_BOMB, while JELLY_COIN has 4 for each kind listed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PowderShapeCountsTest,
    ::testing::Values(TShapeCase{JELLY_DROBBLE, 0, 8, 28, 7}, TShapeCase{JELLY_DROBBLE, 1, 6, 15, 4},
                      TShapeCase{JELLY_DROBBLE, 2, 8, 28, 6}, TShapeCase{JELLY_DROBBLE, 3, 9, 36, 8},
                      TShapeCase{JELLY_DROBBLE, 4, 11, 30, 10}, TShapeCase{JELLY_BOMB, 0, 8, 28, 7},
                      TShapeCase{JELLY_BOMB, 2, 12, 66, 10}, TShapeCase{JELLY_BOMB, 3, 9, 36, 8},
                      TShapeCase{JELLY_COIN, 0, 4, 6, 2}, TShapeCase{JELLY_COIN, 2, 4, 6, 2},
                      TShapeCase{JELLY_COIN, 4, 4, 6, 2}));

TEST_F(PowderShapesTest, EveryBodyIsCentredOnItsPosition)
{
    // The group's centre is checked beside the record's own, and since the balls share one
    // velocity, the group's velocity must equal it too.
    for (int nKind = 0; nKind <= 4; ++nKind)
    {
        CPowderBall* p = Build(JELLY_DROBBLE, nKind);
        const CPowderGroup* g = p->m_pGroup;
        EXPECT_NEAR(kWhere.x, p->m_vCenter.x, 1e-3f) << "kind " << nKind;
        EXPECT_NEAR(kWhere.y, p->m_vCenter.y, 1e-3f) << "kind " << nKind;
        EXPECT_NEAR(kWhere.x, g->m_vCentre.x, 1e-3f) << "kind " << nKind;
        EXPECT_NEAR(kWhere.y, g->m_vCentre.y, 1e-3f) << "kind " << nKind;
        EXPECT_FLOAT_EQ(kVelocity.x, g->m_vVelocity.x);
        EXPECT_FLOAT_EQ(kVelocity.y, g->m_vVelocity.y);
    }
}

TEST_F(PowderShapesTest, SevenRingIsACentreBallTouchedByItsRing)
{
    CPowderBall* p = Build(JELLY_DROBBLE, 0);
    const CBasicBall* pCentre = p->m_Balls[0];
    EXPECT_EQ(kWhere, pCentre->m_vPos);
    EXPECT_NEAR(2.8333333f, pCentre->m_fRadius, 1e-6f);
    // Ball 0 is the centre, so the ring is balls 1 to 7, and i % 7 + 1 names the next one: 1 gives
    // 2, and 7 wraps to 1.
    for (int i = 1; i <= 7; ++i)
    {
        const CBasicBall* pRing = p->m_Balls[i];
        // Two contacts fix the ring radius r around a centre ball of radius 2.8333: the ring lies
        // at 2.8333 + r, and neighbours touch when r = (2.8333 + r) * sin(pi / 7). That gives r =
        // 2.1715 and a distance of 5.0049.
        EXPECT_NEAR(2.1715f, pRing->m_fRadius, 1e-4f);
        EXPECT_NEAR(5.0049f, Distance(pRing, pCentre), 1e-3f);
        // Neighbours on the ring touch.
        const CBasicBall* pNext = p->m_Balls[i % 7 + 1];
        EXPECT_NEAR(2.0f * pRing->m_fRadius, Distance(pRing, pNext), 1e-3f);
    }
    // The first ring ball lies straight below the centre; the ring runs counter-clockwise.
    EXPECT_NEAR(kWhere.x, p->m_Balls[1]->m_vPos.x, 1e-4f);
    EXPECT_LT(p->m_Balls[1]->m_vPos.y, kWhere.y);
    EXPECT_GT(p->m_Balls[2]->m_vPos.x, kWhere.x);
    // The bounding radius reaches the ring ball centres.
    EXPECT_NEAR(5.0049f, p->m_pGroup->m_fRadius, 1e-3f);
    // 21 springs along the ring, 7 spokes to the centre.
    int nSpokes = 0;
    // Only the second end is compared, so a spoke must store the centre as m_pBall1. The other 21
    // springs are the pairs among seven ring balls, 7 * 6 / 2.
    for (const CBallSpring* pSpring : p->m_Springs)
        nSpokes += pSpring->m_pBall1 == pCentre ? 1 : 0;
    EXPECT_EQ(7, nSpokes);
}

TEST_F(PowderShapesTest, RadiusExtraGrowsTheBalls)
{
    // The extra is added to the centre's usual 2.5 + 1/3, so 2 gives 4.8333.
    CPowderBall* ring = Build(JELLY_DROBBLE, 0, 2);
    EXPECT_NEAR(4.5f + 1.0f / 3.0f, ring->m_Balls[0]->m_fRadius, 1e-5f);
    CPowderBall* block = Build(JELLY_DROBBLE, 3, 1);
    EXPECT_FLOAT_EQ(3.0f, block->m_Balls[0]->m_fRadius);
    CPowderBall* triangle = Build(JELLY_DROBBLE, 1, 1);
    // Scaling comes before the extra: 2.5 * 1.15 + 1 = 3.875, not (2.5 + 1) * 1.15.
    EXPECT_FLOAT_EQ(2.5f * 1.15f + 1.0f, triangle->m_Balls[0]->m_fRadius);
    // The flower ignores it.
    CPowderBall* flower = Build(JELLY_DROBBLE, 4, 3);
    EXPECT_FLOAT_EQ(2.5f, flower->m_Balls[0]->m_fRadius);
    EXPECT_FLOAT_EQ(2.5f * 1.22f, flower->m_Balls[10]->m_fRadius);
}

TEST_F(PowderShapesTest, GridRowsGoDownAndBallsTouch)
{
    CPowderBall* p = Build(JELLY_BOMB, 2);
    // Two rows of six, row by row.
    for (int j = 0; j < 6; ++j)
    {
        EXPECT_FLOAT_EQ(p->m_Balls[j]->m_vPos.x, p->m_Balls[6 + j]->m_vPos.x);
        EXPECT_NEAR(5.0f, p->m_Balls[j]->m_vPos.y - p->m_Balls[6 + j]->m_vPos.y, 1e-4f);
    }
    EXPECT_NEAR(5.0f, Distance(p->m_Balls[0], p->m_Balls[1]), 1e-4f);
    // Six balls spaced 5 apart span 25 between the outer centres, so the first lies 12.5 left of
    // the middle. Two rows put it 2.5 above.
    EXPECT_NEAR(kWhere.x - 12.5f, p->m_Balls[0]->m_vPos.x, 1e-4f);
    EXPECT_NEAR(kWhere.y + 2.5f, p->m_Balls[0]->m_vPos.y, 1e-4f);
}

TEST_F(PowderShapesTest, SpringConstantsAreCappedWhenRegistered)
{
    CPowderBall* plain = Build(JELLY_DROBBLE, 4);
    // The 10 outer springs ask for 4 x 400000 and 4 x 2500 and get the caps.
    for (int i = 0; i < plain->m_Springs.GetSize(); ++i)
    {
        const CBallSpring* pSpring = plain->m_Springs[i];
        // Relies on the build order: the 20 ring springs are registered first and the outer ones
        // follow. The request of 4 x 400000 = 1600000 becomes 500000, and 4 x 2500 = 10000 becomes
        // 5000.
        const bool bOuter = i >= 20;
        EXPECT_EQ(bOuter ? 500000.0f : 400000.0f, pSpring->m_fK) << i;
        EXPECT_EQ(bOuter ? 5000.0f : 2500.0f, pSpring->m_fD) << i;
    }

    // Halving the base affects only bodies built afterwards. Ring springs now get 200000, while
    // the outer ones ask for 800000 and still hit the cap, so stiffness alone tells the two sorts
    // apart below.
    scene->m_Setup.fPowderBaseK = 200000.0f;
    CPowderBall* soft = Build(JELLY_DROBBLE, 4);
    // 20 ring springs, then per outer ball two springs of 4 x base (capped) and one element.
    int nOuter = 0;
    for (const CBallSpring* pSpring : soft->m_Springs)
    {
        if (pSpring->m_fK == 500000.0f)
        {
            ++nOuter;
            EXPECT_EQ(5000.0f, pSpring->m_fD) << "4 x 2500 is capped at 5000";
        }
        else
        {
            EXPECT_EQ(200000.0f, pSpring->m_fK);
        }
    }
    EXPECT_EQ(10, nOuter);
    // The cap is for springs only: an outer element keeps the full 4 x 200000.
    EXPECT_EQ(800000.0f, soft->m_Elements[9]->m_fK);
}

TEST_F(PowderShapesTest, UnknownKindsBuildNothing)
{
    CPowderBall* p = NewPowder();
    // Both sides of the range 0 to 4 are refused with a plain 0, before a group is taken or the
    // powder is registered.
    EXPECT_EQ(0, p->BuildShape(kWhere, kVelocity, JELLY_DROBBLE, 5, 0));
    EXPECT_EQ(0, p->BuildShape(kWhere, kVelocity, JELLY_DROBBLE, -1, 0));
    EXPECT_TRUE(p->m_Balls.IsEmpty());
    EXPECT_TRUE(scene->m_Groups.IsEmpty());
    EXPECT_TRUE(scene->m_Powders.IsEmpty());
    EXPECT_EQ(0, scene->m_GroupPool.GetUsedCount());
}

TEST_F(PowderShapesTest, SingleBallAndEmptyGrid)
{
    CPowderBall* p = NewPowder();
    ASSERT_EQ(1, p->BuildSingleBall(kWhere, 3.0f, 4.0f));
    ASSERT_EQ(1, p->m_Balls.GetSize());
    EXPECT_EQ(20.0f, p->m_Balls[0]->m_fRadius);
    EXPECT_EQ(D3DXVECTOR2(3.0f, 4.0f), p->m_Balls[0]->m_vVel);
    EXPECT_EQ(1, scene->m_Powders.GetSize());

    CPowderBall* q = NewPowder();
    // The start value of -1 is a marker. Still finding it at the end proves that the assertion
    // left BuildGrid before it could return anything, for a zero in either count.
    int nResult = -1;
    EXPECT_RUNTIME_ASSERT(nResult = q->BuildGrid(kWhere, kVelocity, 2.5f, 0, 3), "m_dwNumBalls");
    EXPECT_RUNTIME_ASSERT(nResult = q->BuildGrid(kWhere, kVelocity, 2.5f, 2, 0), "m_dwNumBalls");
    EXPECT_EQ(-1, nResult);
    EXPECT_TRUE(q->m_Balls.IsEmpty());
}

TEST_F(PowderShapesTest, BuildingDrawsNothingFromTheCountedGenerator)
{
    // Clips replay by re-simulation: the editor's builders must not shift the counted sequence.
    CCountedRandom& counted = DCR_GetCountedGenerator();
    // A copy of the state is taken, since the generator is shared by reference. SetColorIndex runs
    // inside the loop too, so colouring a body is held to the same rule as building it.
    const RandomSeeds before = counted.SaveState();
    const std::uint32_t nDraws = counted.GetDrawCount();
    for (int nKind = 0; nKind <= 4; ++nKind)
        Build(JELLY_BOMB, nKind)->SetColorIndex(1);
    EXPECT_EQ(before, counted.SaveState());
    EXPECT_EQ(nDraws, counted.GetDrawCount());
}

// --- Pools that run dry

struct TPoolState
{
    int nBalls, nSprings, nElements, nGroups, nPowders;
    int nWorldBalls, nWorldSprings, nWorldElements, nListedBalls, nScenePowders, nSceneGroups;
    // The free runs of the ball, spring, element and group pools, one after the other. Used counts
    // alone would miss a record given back in the wrong place or a run left split.
    std::vector<int> freeRuns;

    // Compares member by member, so a field added here takes part by itself, but Snapshot must
    // fill it because the ints have no default.
    bool operator==(const TPoolState&) const = default;
};

template <typename T> void AppendRuns(const CBlockPool<T>& pool, std::vector<int>& out)
{
    for (const auto* pRun = pool.GetFreeRuns(); pRun; pRun = pRun->pNext)
    {
        out.push_back(pool.RunStart(pRun));
        out.push_back(pRun->nLength);
    }
    // Ends one pool's runs, so that they cannot be confused with the next pool's. A single run of
    // 7 records from index 8 is written as 8, 7, -1.
    out.push_back(-1);
}

enum enShortPool
{
    SHORT_BALLS,
    SHORT_SPRINGS,
    SHORT_ELEMENTS,
    SHORT_GROUPS
};

struct TExhaustionCase
{
    const char* pszName;
    int nJellyType;
    int nKind;
    enShortPool pool;
    // Free records left in the short pool when the build starts.
    int nLeft;
};

void PrintTo(const TExhaustionCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class PowderShapeExhaustionTest : public PowderShapesTest,
                                  public ::testing::WithParamInterface<TExhaustionCase>
{
protected:
    // Only reads, so it can be called at any point of a test, and two results are equal when
    // nothing was taken, returned or listed in between.
    TPoolState Snapshot()
    {
        TPoolState s;
        s.nBalls = World().m_BallPool.GetUsedCount();
        s.nSprings = World().m_SpringPool.GetUsedCount();
        s.nElements = World().m_ElementPool.GetUsedCount();
        s.nGroups = scene->m_GroupPool.GetUsedCount();
        s.nPowders = scene->m_PowderPool.GetUsedCount();
        s.nWorldBalls = World().m_Balls.GetSize();
        s.nWorldSprings = World().m_Springs.GetSize();
        s.nWorldElements = World().m_Elements.GetSize();
        s.nListedBalls = World().m_BallList.GetCount();
        s.nScenePowders = scene->m_Powders.GetSize();
        s.nSceneGroups = scene->m_Groups.GetSize();
        AppendRuns(World().m_BallPool, s.freeRuns);
        AppendRuns(World().m_SpringPool, s.freeRuns);
        AppendRuns(World().m_ElementPool, s.freeRuns);
        AppendRuns(scene->m_GroupPool, s.freeRuns);
        return s;
    }

    // Leaves exactly nLeft free records in the chosen pool, behind a body built before.
    void ShortenPool(enShortPool pool, int nLeft)
    {
        // The neighbour is a JELLY_DROBBLE of kind 0, which uses 8 balls, 28 springs, 7 elements
        // and 1 group. Each pool gets that number plus nLeft. If that shape changes, these sizes
        // must change with it.
        const int nUsed = 8;
        switch (pool)
        {
        case SHORT_BALLS:
            World().m_BallPool.Init(nUsed + nLeft, 1);
            break;
        case SHORT_SPRINGS:
            World().m_SpringPool.Init(28 + nLeft, 1);
            break;
        case SHORT_ELEMENTS:
            World().m_ElementPool.Init(7 + nLeft, 1);
            break;
        case SHORT_GROUPS:
            scene->m_GroupPool.Init(1 + nLeft, 1);
            break;
        }
        // A body already in play, so the failed build has neighbours to leave alone.
        Build(JELLY_DROBBLE, 0);
    }
};

TEST_P(PowderShapeExhaustionTest, RefusedBuildLeavesPoolsListsAndSceneAsTheyWere)
{
    const TExhaustionCase c = GetParam();
    ShortenPool(c.pool, c.nLeft);
    const TPoolState before = Snapshot();

    CPowderBall* p = NewPowder();
    // Taken after NewPowder, as the record itself stays in use through a refused build: BuildShape
    // undoes its own work but leaves the record to the caller.
    const TPoolState withRecord = Snapshot();
    EXPECT_EQ(0, p->BuildShape(kWhere, kVelocity, c.nJellyType, c.nKind, 0));

    EXPECT_TRUE(withRecord == Snapshot());
    EXPECT_TRUE(p->m_Balls.IsEmpty());
    EXPECT_TRUE(p->m_Springs.IsEmpty());
    EXPECT_TRUE(p->m_Elements.IsEmpty());
    EXPECT_EQ(0u, p->m_dwNumBalls);
    EXPECT_EQ(nullptr, p->m_pGroup);

    // The caller gives the record back, and the world is exactly as before.
    scene->m_PowderPool.Free(p, 1);
    EXPECT_TRUE(before == Snapshot());
    // The body in play kept all its links: each spring in two ball lists, each element in three.
    const CPowderBall* pOld = scene->m_Powders[0];
    // A rollback that unhooked the wrong links would show here: the neighbour's 28 springs must
    // still be listed 56 times and its 7 elements 21 times.
    int nSpringEnds = 0;
    int nElementCorners = 0;
    for (const CBasicBall* pBall : pOld->m_Balls)
    {
        nSpringEnds += pBall->m_Springs.GetSize();
        nElementCorners += pBall->m_Elements.GetSize();
    }
    EXPECT_EQ(2 * 28, nSpringEnds);
    EXPECT_EQ(3 * 7, nElementCorners);
}

// Each nLeft is below what the shape needs, so the build stops at a different depth. The flower
// needs 30 springs and finds 25, enough for its 20 ring springs and half of the outer ones.
// NoGroupRecord has room for all parts but no group to hold them.
INSTANTIATE_TEST_SUITE_P(
    Pools, PowderShapeExhaustionTest,
    ::testing::Values(TExhaustionCase{"NoBallAtAll", JELLY_DROBBLE, 0, SHORT_BALLS, 0},
                      TExhaustionCase{"LastRingBall", JELLY_DROBBLE, 0, SHORT_BALLS, 7},
                      TExhaustionCase{"LastBombBall", JELLY_BOMB, 2, SHORT_BALLS, 11},
                      TExhaustionCase{"FlowerOuterBalls", JELLY_DROBBLE, 4, SHORT_BALLS, 8},
                      TExhaustionCase{"LastSpoke", JELLY_DROBBLE, 0, SHORT_SPRINGS, 27},
                      TExhaustionCase{"BombPairSprings", JELLY_BOMB, 2, SHORT_SPRINGS, 40},
                      TExhaustionCase{"FlowerOuterSprings", JELLY_DROBBLE, 4, SHORT_SPRINGS, 25},
                      TExhaustionCase{"TriangleElements", JELLY_DROBBLE, 1, SHORT_ELEMENTS, 3},
                      TExhaustionCase{"CoinElements", JELLY_COIN, 0, SHORT_ELEMENTS, 1},
                      TExhaustionCase{"FlowerOuterElements", JELLY_DROBBLE, 4, SHORT_ELEMENTS, 7},
                      TExhaustionCase{"NoGroupRecord", JELLY_DROBBLE, 3, SHORT_GROUPS, 0}),
    [](const ::testing::TestParamInfo<TExhaustionCase>& tested)
    { return std::string(tested.param.pszName); });

TEST_F(PowderShapesTest, BuildSucceedsAgainOnceRecordsAreBack)
{
    World().m_SpringPool.Init(40, 1);
    CPowderBall* p = NewPowder();
    // The same record is used twice. Springs kept by the refused build would leave too few of the
    // 40 for the next 28, and balls kept in the record would push its count above 8.
    EXPECT_EQ(0, p->BuildShape(kWhere, kVelocity, JELLY_BOMB, 2, 0)) << "66 springs do not fit in 40";
    EXPECT_EQ(1, p->BuildShape(kWhere, kVelocity, JELLY_DROBBLE, 0, 0)) << "28 do";
    EXPECT_EQ(8, p->m_Balls.GetSize());
}

} // namespace
