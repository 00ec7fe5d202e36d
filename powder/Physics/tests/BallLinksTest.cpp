/*
 * Builds one ring body in a scene and checks what its balls, springs and elements report about one
 * another. The fixture makes a fresh body for each test and keeps pointers to its balls, so tests
 * can name them by ring place. No test steps the physics: expected answers follow from how the
 * ring is wired.
 */
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/NamedScenes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A ring body: the centre ball, then ring balls 0..7 counter-clockwise; springs centre-ring, ring k to
// k+1 and k+2; elements (centre, ring k-1, ring k).
class RingLinks : public ::testing::Test
{
protected:
    RingLinks()
    {
        NamedScenes::AddRingBody(scene, D3DXVECTOR2(500.0f, 500.0f), D3DXVECTOR2());
        const DynArray<CBasicBall*>& balls = scene.Group(0).m_Balls;
        pCentre = balls[0];
        for (int k = 0; k < NamedScenes::kRingBalls; ++k)
            ring[k] = balls[k + 1];
    }
    // Wraps in both directions, so the ends of the ring need no special case: % keeps the minus
    // sign, so with 8 balls k = -1 gives (-1 + 8) % 8 = 7.
    CBasicBall* Ring(int k) const
    {
        const int n = NamedScenes::kRingBalls;
        return ring[((k % n) + n) % n];
    }

    CNamedScene scene;
    CBasicBall* pCentre = nullptr;
    CBasicBall* ring[NamedScenes::kRingBalls] = {};
};

TEST_F(RingLinks, RingBallsFindTheirOutlineNeighbours)
{
    for (int k = 0; k < NamedScenes::kRingBalls; ++k)
    {
        CBasicBall* pNext = nullptr;
        CBasicBall* pPrev = nullptr;
        Ring(k)->FindWindingNeighbours(&pNext, &pPrev);
        EXPECT_EQ(pNext, Ring(k + 1)) << k;
        EXPECT_EQ(pPrev, Ring(k - 1)) << k;
        CBasicBall* pOnlyNext = nullptr;
        CBasicBall* pOnlyPrev = nullptr;
        Ring(k)->FindNextNeighbour(&pOnlyNext);
        Ring(k)->FindPrevNeighbour(&pOnlyPrev);
        EXPECT_EQ(pOnlyNext, Ring(k + 1));
        EXPECT_EQ(pOnlyPrev, Ring(k - 1));
    }
}

TEST_F(RingLinks, InnerBallHasNoOutlineNeighbours)
{
    // Both start non-null, so the test fails if the call leaves its outputs unwritten when there
    // is no neighbour.
    CBasicBall* pNext = Ring(0);
    CBasicBall* pPrev = Ring(0);
    pCentre->FindWindingNeighbours(&pNext, &pPrev);
    EXPECT_EQ(pNext, nullptr) << "every centre spring is shared by two elements";
    EXPECT_EQ(pPrev, nullptr);
}

TEST_F(RingLinks, SpringAndElementLookups)
{
    CBallSpring* pSpring = Ring(2)->FindSpringTo(Ring(3));
    ASSERT_NE(pSpring, nullptr);
    EXPECT_EQ(Ring(3)->FindSpringTo(Ring(2)), pSpring) << "whichever end asks";
    EXPECT_EQ(pSpring->OtherBall(Ring(2)), Ring(3));
    EXPECT_EQ(pSpring->OtherBall(Ring(3)), Ring(2));
    EXPECT_EQ(Ring(0)->FindSpringTo(Ring(4)), nullptr);

    // The spring to ring k+2 shares no element: it is skipped by the neighbour walk.
    EXPECT_EQ(CountCommon(Ring(0)->m_Elements, Ring(2)->m_Elements, nullptr), 0);
    // Centre and ring 1 share (centre, 0, 1) and (centre, 1, 2). The index returned refers to the
    // first list passed, here the centre's.
    int nFirst = -1;
    EXPECT_EQ(CountCommon(pCentre->m_Elements, Ring(1)->m_Elements, &nFirst), 2);
    EXPECT_EQ(pCentre->m_Elements[nFirst], Ring(1)->m_Elements[0]);

    CBallAreaElement* pElement = Ring(5)->FindElementWith(pCentre, Ring(4));
    ASSERT_NE(pElement, nullptr);
    EXPECT_TRUE(pElement->HasDirectedEdge(pCentre, Ring(4)));
    EXPECT_TRUE(pElement->HasDirectedEdge(Ring(4), Ring(5)));
    EXPECT_TRUE(pElement->HasDirectedEdge(Ring(5), pCentre));
    // Edges follow the element's winding, so the same two balls in reverse order do not match.
    EXPECT_FALSE(pElement->HasDirectedEdge(Ring(5), Ring(4)));
    EXPECT_EQ(Ring(5)->FindElementWith(Ring(1), Ring(2)), nullptr);
}

} // namespace
