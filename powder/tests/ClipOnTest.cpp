/*
 * Checks how a clip-on follows a body: Setup or BindToTriangles ties its box to triangles of the
 * group as anchors, and UpdatePlacement works the centre and axes out again from where the balls
 * of those triangles are now. One test turns the balls by hand between these calls to see the box
 * turn with them. Clip-ons taken from the game's pool go back through GiveBack when a test is done
 * with them, while the last two tests use a pool and a clip-on of their own.
 */
#include "powder/tests/FaceFixture.h"

#include "coreengine/Graphics/Render/RenderObject.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"

#include <vector>

namespace
{
// The box is a square turned by fAngle radians. Axis Y comes from ClipOnAxisYFor, so the box has
// the same handedness as the placements it is compared with.
COrientedBoundingBox2D BoxAt(const D3DXVECTOR2& c, float fSize, float fAngle)
{
    COrientedBoundingBox2D box;
    box.m_fWidth = fSize;
    box.m_fHeight = fSize;
    box.m_vAxisX = D3DXVECTOR2(std::cos(fAngle), std::sin(fAngle));
    box.m_vAxisY = ClipOnAxisYFor(box.m_vAxisX);
    box.m_vCenter = c;
    return box;
}

// A clip-on from the game's pool pinned to the group with the box.
CJellyClipOn* PinnedClipOn(CPowderGroup* pGroup, const COrientedBoundingBox2D& box)
{
    CJellyClipOn* pClipOn = AllocClipOn();
    pClipOn->Init("Prop1");
    pClipOn->AttachToGroup("Prop1", pGroup);
    pClipOn->Setup(box, nullptr);
    return pClipOn;
}

// Release must come first: once freed, the record may be handed out again by the next allocation.
void GiveBack(CJellyClipOn* pClipOn)
{
    pClipOn->Release();
    FreeClipOn(pClipOn);
}

// U and V are the weights of two corners and the third corner has the rest, 1 - U - V. The point
// lies in the triangle when none of the three is negative: U 0.7 with V 0.6 leaves -0.3, so that
// point is outside.
bool HoldsPoint(const TClipAnchor& a)
{
    return a.fPosU >= 0.0f && a.fPosU <= 1.0f && a.fPosV >= 0.0f && a.fPosV <= 1.0f &&
           a.fPosU + a.fPosV <= 1.0f;
}
} // namespace

TEST(OrientedBox, WholeAndInnerTestsReachHalfAndThreeTenthsOfTheSides)
{
    const COrientedBoundingBox2D box = BoxAt(D3DXVECTOR2(10.0f, 20.0f), 10.0f, 0.5f);
    // With sides of 10 the whole box reaches 5 from the centre along an axis and the inner box 3.
    // An offset of 4 therefore falls between the two, while 2.9 and 5.1 test just inside the inner
    // limit and just outside the whole one.
    const D3DXVECTOR2 alongX = box.m_vAxisX * 4.0f;
    EXPECT_TRUE(box.Contains(box.m_vCenter + alongX, kBoxWholeShare));
    EXPECT_FALSE(box.Contains(box.m_vCenter + alongX, kBoxInnerShare));
    EXPECT_TRUE(box.Contains(box.m_vCenter + box.m_vAxisY * 2.9f, kBoxInnerShare));
    EXPECT_FALSE(box.Contains(box.m_vCenter + box.m_vAxisY * 5.1f, kBoxWholeShare));
}

using ClipOnTest = FaceTest;

TEST_F(ClipOnTest, AnUnmovedBodyGivesBackTheBoxAndATurnedOneTurnsItsAxis)
{
    const D3DXVECTOR2 c(400.0f, 300.0f);
    CPowderGroup* pGroup = Disc(c, 40.0f);
    const COrientedBoundingBox2D box = BoxAt(c + D3DXVECTOR2(6.0f, 11.0f), 30.0f, 0.3f);
    CJellyClipOn* pClipOn = PinnedClipOn(pGroup, box);
    // Without anchors UpdatePlacement would leave the values from Setup as they were, and the
    // comparisons below would pass without testing anything.
    ASSERT_GT(pClipOn->GetAnchorCount(), 3u);
    pClipOn->UpdatePlacement(nullptr);
    EXPECT_NEAR(box.m_vCenter.x, pClipOn->m_vCenter.x, 1e-3f);
    EXPECT_NEAR(box.m_vCenter.y, pClipOn->m_vCenter.y, 1e-3f);
    EXPECT_NEAR(box.m_vAxisX.x, pClipOn->m_vAxisX.x, 1e-5f);
    EXPECT_NEAR(box.m_vAxisX.y, pClipOn->m_vAxisX.y, 1e-5f);

    constexpr float kTurn = 0.7f;
    // Each ball is turned about the disc's centre by the same angle, so the body keeps its shape.
    // The box must then go from 0.3 to 1.0 radians, and its centre, which is off the disc's
    // centre, must travel round it.
    for (std::uint32_t i = 0; i < pGroup->m_dwNumBalls; ++i)
        pGroup->m_Balls[static_cast<int>(i)]->m_vPos =
            Turned(pGroup->m_Balls[static_cast<int>(i)]->m_vPos, c, kTurn);
    pClipOn->UpdatePlacement(nullptr);
    EXPECT_NEAR(std::cos(0.3f + kTurn), pClipOn->m_vAxisX.x, 1e-5f);
    EXPECT_NEAR(std::sin(0.3f + kTurn), pClipOn->m_vAxisX.y, 1e-5f);
    const D3DXVECTOR2 moved = Turned(box.m_vCenter, c, kTurn);
    EXPECT_NEAR(moved.x, pClipOn->m_vCenter.x, 1e-3f);
    EXPECT_NEAR(moved.y, pClipOn->m_vCenter.y, 1e-3f);
    EXPECT_NEAR(-pClipOn->m_vAxisX.y, pClipOn->m_vAxisY.x, 1e-7f) << "axis Y is axis X turned on a quarter";
    EXPECT_NEAR(pClipOn->m_vAxisX.x, pClipOn->m_vAxisY.y, 1e-7f);
    GiveBack(pClipOn);
}

// A face keeps its clip-ons from one body to the next and binds them to each new box; bound again, a
// clip-on faces its new box's way at once, before its next placement (a face saved then is written
// with its own bearing, not the last body's).
TEST_F(ClipOnTest, AClipOnBoundAgainFacesItsNewBoxBeforeItsNextPlacement)
{
    const D3DXVECTOR2 c(400.0f, 300.0f);
    CPowderGroup* pGroup = Disc(c, 40.0f);
    CJellyClipOn* pClipOn = PinnedClipOn(pGroup, BoxAt(c, 30.0f, 1.1f));
    pClipOn->UpdatePlacement(nullptr);
    // Makes sure the clip-on really has the old bearing of 1.1 first, so that the -0.4 checked
    // below can only come from the new binding.
    ASSERT_NEAR(std::sin(1.1f), pClipOn->m_vAxisX.y, 1e-5f);
    const COrientedBoundingBox2D box = BoxAt(c + D3DXVECTOR2(3.0f, -2.0f), 30.0f, -0.4f);
    pClipOn->BindToTriangles(box);
    EXPECT_NEAR(box.m_vAxisX.x, pClipOn->m_vAxisX.x, 1e-7f);
    EXPECT_NEAR(box.m_vAxisX.y, pClipOn->m_vAxisX.y, 1e-7f);
    EXPECT_NEAR(box.m_vAxisY.x, pClipOn->m_vAxisY.x, 1e-7f);
    EXPECT_NEAR(box.m_vAxisY.y, pClipOn->m_vAxisY.y, 1e-7f);
    EXPECT_NEAR(box.m_vCenter.x, pClipOn->m_vCenter.x, 1e-7f);
    GiveBack(pClipOn);
}

TEST_F(ClipOnTest, TrianglesWithABallInTheInnerBoxAreAnchoredUpToSixtyFour)
{
    const D3DXVECTOR2 c(400.0f, 300.0f);
    CPowderGroup* pGroup = Disc(c, 40.0f);
    // A small box: the triangles around the centre that do not hold it still have a ball inside.
    CJellyClipOn* pSmall = PinnedClipOn(pGroup, BoxAt(c + D3DXVECTOR2(1.0f, 1.0f), 20.0f, 0.0f));
    int nOutside = 0;
    // Counts the anchors whose triangle does not hold the box's centre; these can only have
    // qualified through a ball in the inner box.
    for (std::uint32_t i = 0; i < pSmall->GetAnchorCount(); ++i)
        nOutside += HoldsPoint(pSmall->GetAnchor(i)) ? 0 : 1;
    EXPECT_GT(nOutside, 0) << "a triangle not holding the centre is anchored by its inner ball";
    // Staying under the cap shows that the box itself chose these triangles and that the list was
    // not cut short.
    EXPECT_LT(pSmall->GetAnchorCount(), static_cast<std::uint32_t>(kMaxClipAnchors));
    // A box over the whole disc qualifies far more than 64 triangles.
    CJellyClipOn* pLarge = PinnedClipOn(pGroup, BoxAt(c, 200.0f, 0.0f));
    EXPECT_EQ(static_cast<std::uint32_t>(kMaxClipAnchors), pLarge->GetAnchorCount());
    GiveBack(pSmall);
    GiveBack(pLarge);
}

TEST_F(ClipOnTest, FlatTrianglesAreNotAnchoredAndNoWeightKeepsTheLastPlacement)
{
    const D3DXVECTOR2 c(400.0f, 300.0f);
    CPowderGroup* pGroup = Disc(c, 20.0f);
    // The disc is used again further down, so the ball's place is kept and put back after the flat
    // case.
    CBallAreaElement* pFirst = pGroup->m_Elements[0];
    const D3DXVECTOR2 keep = pFirst->m_pBall2->m_vPos;
    // The first triangle squashed flat: its three balls on one line.
    pFirst->m_pBall2->m_vPos = (pFirst->m_pBall0->m_vPos + pFirst->m_pBall1->m_vPos) * 0.5f;
    // The box is centred on a ball of the flat triangle, so that triangle passes the inner box
    // test and only its lack of area can keep it out.
    CJellyClipOn* pClipOn = PinnedClipOn(pGroup, BoxAt(pFirst->m_pBall0->m_vPos, 10.0f, 0.0f));
    for (std::uint32_t i = 0; i < pClipOn->GetAnchorCount(); ++i)
        EXPECT_NE(pFirst, pClipOn->GetAnchor(i).pElement);
    pFirst->m_pBall2->m_vPos = keep;

    GiveBack(pClipOn);

    // A box off the body has no anchors, hence no weight: the placement stays where the box put it.
    const COrientedBoundingBox2D away = BoxAt(c + D3DXVECTOR2(500.0f, 0.0f), 10.0f, 0.4f);
    pClipOn = PinnedClipOn(pGroup, away);
    EXPECT_EQ(0u, pClipOn->GetAnchorCount());
    pClipOn->UpdatePlacement(nullptr);
    // Exact comparison is right here, as nothing is computed: the values are the ones Setup copied
    // from the box.
    EXPECT_EQ(away.m_vCenter, pClipOn->m_vCenter);
    EXPECT_EQ(away.m_vAxisX, pClipOn->m_vAxisX);
    GiveBack(pClipOn);
}

TEST_F(ClipOnTest, TheGivenDirectionIsTakenAsItIs)
{
    CPowderGroup* pGroup = Disc(D3DXVECTOR2(400.0f, 300.0f), 20.0f);
    CJellyClipOn* pClipOn = PinnedClipOn(pGroup, BoxAt(D3DXVECTOR2(400.0f, 300.0f), 10.0f, 0.0f));
    // The length of 3 is deliberate: a placement that normalised the direction would give (0, 1).
    // Axis Y is the quarter turn (-y, x) of it, here (-3, 0), and so has the same length.
    const D3DXVECTOR2 direction(0.0f, 3.0f);
    pClipOn->UpdatePlacement(&direction);
    EXPECT_EQ(direction, pClipOn->m_vAxisX);
    EXPECT_EQ(D3DXVECTOR2(-3.0f, 0.0f), pClipOn->m_vAxisY);
    GiveBack(pClipOn);
}

TEST(ClipOnPool, The513thAllocationIsNullAndForeignRecordsAreIgnored)
{
    CClipOnBlockPool pool;
    std::vector<CJellyClipOn*> taken;
    for (int i = 0; i < kClipOnPoolSize; ++i)
        taken.push_back(pool.Alloc());
    EXPECT_NE(nullptr, taken.back());
    EXPECT_EQ(nullptr, pool.Alloc());
    // This record lives on the stack and not in the pool's block, so Free must leave the used
    // count alone.
    CJellyClipOn stranger;
    pool.Free(&stranger);
    EXPECT_EQ(kClipOnPoolSize, pool.GetUsedCount());
    // The pool is full at this point, so the record given back is the only one the next Alloc can
    // return.
    pool.Free(taken[7]);
    EXPECT_EQ(taken[7], pool.Alloc()) << "first fit takes the record given back";
}

TEST(ClipOnRelease, ASharedRenderObjectOutlivesTheClipOn)
{
    // Declared before the clip-on, so it is destroyed after it. The clip-on only borrows the
    // object: Release drops the pointer and leaves the object itself alone.
    CRenderObject shared;
    CJellyClipOn clipOn;
    clipOn.Init("BombLedOn", nullptr);
    COrientedBoundingBox2D box;
    box.m_fWidth = 4.0f;
    box.m_fHeight = 4.0f;
    clipOn.Setup(box, &shared);
    EXPECT_EQ(&shared, clipOn.GetRenderObject());
    clipOn.Release();
    EXPECT_EQ(nullptr, clipOn.GetRenderObject());
    EXPECT_EQ(nullptr, clipOn.GetVideo());
    // The shared object is still whole: it can be drawn with later.
    EXPECT_EQ(nullptr, shared.GetEffect());
}
