/*
 * Tests the spring and area passes on small hand-built worlds by comparing the forces left on the
 * balls with worked values or with rules such as a zero sum. The fixture's helpers create records
 * in the world and put springs and elements on its solver lists; a test then solves a range of a
 * list and reads the forces. Solving adds to a ball's force, so the tests use new balls for each
 * case. Tests that loop over cases also empty the list first, so that the new record lies at place
 * 0. One test runs whole steps of a scene instead, and the last looks at the padding behind the
 * lists.
 */
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/NamedScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <random>

namespace
{

class Solvers : public ::testing::Test
{
protected:
    // Made anew for each test. The balls, springs and elements come from its pools, so the raw
    // pointers the helpers return must not be freed or kept beyond the test.
    std::unique_ptr<CPowderPhysics> world = std::make_unique<CPowderPhysics>();

    CBasicBall* Ball(D3DXVECTOR2 p, D3DXVECTOR2 v = D3DXVECTOR2())
    {
        CBasicBall* pBall = world->CreateBall(p, 2.5f, 1.0f);
        pBall->m_vVel = v;
        return pBall;
    }
    CBallSpring* Spring(CBasicBall* a, CBasicBall* b, float fRest, float fK, float fD)
    {
        CBallSpring* pSpring = world->CreateSpring(a, b, fRest, fK, fD);
        world->AddSpring(pSpring);
        return pSpring;
    }
    // The rest area comes from where the balls are now, so a new element is at rest. A test that
    // wants a push must change m_fRestArea or move a ball afterwards.
    CBallAreaElement* Element(CBasicBall* a, CBasicBall* b, CBasicBall* c, float fK)
    {
        CBallAreaElement* pElement = world->CreateAreaElement(a, b, c, fK, 0.0f);
        world->AddAreaElement(pElement);
        return pElement;
    }
};

// One spring with the state of both its balls. force0 is the force expected on the first ball; the
// second must get its exact opposite.
struct SpringCase
{
    const char* name;
    D3DXVECTOR2 p0, v0, p1, v1;
    float fRest, fK, fD;
    D3DXVECTOR2 force0;
};

// The force is stiffness times stretch plus damping times stretch rate, along the line between the
// balls. Stretched from 10 to 12 at stiffness 100, the first ball is pulled back by 200. At rest
// length but parting at 3 + 1 = 4, damping 50 gives the same 200. Coincident balls have no
// direction and get no force.
TEST_F(Solvers, SpringForcesFollowStretchAndStretchRate)
{
    const SpringCase cases[] = {
        {"stretched by 2", {12, 0}, {}, {0, 0}, {}, 10.0f, 100.0f, 0.0f, {-200.0f, 0.0f}},
        {"compressed by 4", {0, 6}, {}, {0, 0}, {}, 10.0f, 100.0f, 0.0f, {0.0f, 400.0f}},
        {"at rest length, equal velocities", {3, 4}, {7, 7}, {0, 0}, {7, 7}, 5.0f, 100.0f, 50.0f, {}},
        {"coincident balls", {5, 5}, {1, 0}, {5, 5}, {0, 0}, 10.0f, 100.0f, 50.0f, {}},
        {"separating at rest length",
         {10, 0},
         {3, 0},
         {0, 0},
         {-1, 0},
         10.0f,
         100.0f,
         50.0f,
         {-200.0f, 0.0f}},
        {"sideways motion is not damped", {10, 0}, {0, 9}, {0, 0}, {0, 0}, 10.0f, 100.0f, 50.0f, {}},
    };
    for (const SpringCase& c : cases)
    {
        CBasicBall* b0 = Ball(c.p0, c.v0);
        CBasicBall* b1 = Ball(c.p1, c.v1);
        // Drops the previous case's spring from the list, so that the range 0 to 1 below solves
        // the new one.
        world->m_Springs.Resize(0);
        Spring(b0, b1, c.fRest, c.fK, c.fD);
        EXPECT_EQ(world->SolveSprings(0, 1), 1);
        EXPECT_EQ(b0->m_vForce, c.force0) << c.name;
        EXPECT_EQ(b1->m_vForce, -c.force0) << c.name;
        EXPECT_FALSE(std::isnan(b0->m_vForce.x)) << c.name;
    }
}

TEST_F(Solvers, PassesWriteOnlyTheForceLanes)
{
    CBasicBall* a = Ball({0, 0}, {1, 2});
    CBasicBall* b = Ball({13, 1}, {-3, 4});
    CBasicBall* c = Ball({2, 9}, {5, -6});
    Spring(a, b, 10.0f, 1000.0f, 20.0f);
    Element(a, b, c, 500.0f);
    // Takes the element off its rest area, from 57.5 to 56. No spring holds this ball, so without
    // the move its force would stay zero and the last check would fail.
    c->m_vPos.x += 3.0f;
    struct Snapshot
    {
        D3DXVECTOR2 p, v;
        float m, inv;
    };
    const auto take = [](const CBasicBall* x) {
        return Snapshot{x->m_vPos, x->m_vVel, x->m_fMass, x->m_fInvMass};
    };
    const Snapshot before[] = {take(a), take(b), take(c)};
    world->SolveAll();
    const CBasicBall* balls[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(balls[i]->m_vPos, before[i].p);
        EXPECT_EQ(balls[i]->m_vVel, before[i].v);
        // Compared as bits, which tells 0 from -0 and lets an unchanged NaN match itself, as ==
        // would not.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(balls[i]->m_fMass), std::bit_cast<std::uint32_t>(before[i].m));
        EXPECT_EQ(balls[i]->m_fInvMass, before[i].inv);
        EXPECT_NE(balls[i]->m_vForce, D3DXVECTOR2());
    }
}

TEST_F(Solvers, RangesOutsideTheListDoNothing)
{
    CBasicBall* a = Ball({0, 0});
    CBasicBall* b = Ball({20, 0});
    Spring(a, b, 10.0f, 100.0f, 0.0f);
    // An empty range and a reversed one both solve nothing yet return 1, so the result is not the
    // number of springs solved by the call.
    EXPECT_EQ(world->SolveSprings(1, 1), 1);
    EXPECT_EQ(world->SolveSprings(5, 2), 1);
    EXPECT_EQ(world->SolveSprings(0, 99), 1) << "the end is limited to the list";
    // Stretch 10 times stiffness 100, once. Had either of the first two calls solved the spring as
    // well, the sum would be larger.
    EXPECT_EQ(a->m_vForce, D3DXVECTOR2(1000.0f, 0.0f));
}

TEST_F(Solvers, AreaForcesSumToZeroOnRandomTriangles)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        CBasicBall* a = Ball({coord(rng), coord(rng)});
        CBasicBall* b = Ball({coord(rng), coord(rng)});
        CBasicBall* c = Ball({coord(rng), coord(rng)});
        world->m_Elements.Resize(0);
        CBallAreaElement* pElement = Element(a, b, c, 400000.0f);
        // Leaves an area error of 30 % of the triangle, so that there is a force to sum.
        pElement->m_fRestArea *= 0.7f;
        world->SolveAreaElements(0, 1);
        const D3DXVECTOR2 sum = a->m_vForce + b->m_vForce + c->m_vForce;
        // Read after the solve, which records m_fArea. The permitted rounding error grows with the
        // forces: an area of 100 gives an error of 30, a scale of 12,000,000 and a tolerance of
        // 120.
        const float scale = std::fabs((pElement->m_fArea - pElement->m_fRestArea) * pElement->m_fK);
        EXPECT_LE(std::fabs(sum.x), scale * 1e-5f) << "trial " << trial;
        EXPECT_LE(std::fabs(sum.y), scale * 1e-5f) << "trial " << trial;
        // Three zero forces would also sum to zero, so the element must be seen to push.
        EXPECT_GT(std::fabs(a->m_vForce.x) + std::fabs(a->m_vForce.y), 0.0f);
    }
}

// Moving each vertex a little along its force brings the area toward the rest area, for either winding.
TEST_F(Solvers, AreaForcesDriveTheAreaTowardRestForBothWindings)
{
    // Swapping b and c turns the winding and with it the sign of the area, 50 or -50. The factors
    // put the rest area 25 below or above that in size, so both shrinking and growing are tried.
    for (const bool bClockwise : {false, true})
    {
        for (const float fRestFactor : {0.5f, 1.5f})
        {
            CBasicBall* a = Ball({0, 0});
            CBasicBall* b = Ball(bClockwise ? D3DXVECTOR2(0, 10) : D3DXVECTOR2(10, 0));
            CBasicBall* c = Ball(bClockwise ? D3DXVECTOR2(10, 0) : D3DXVECTOR2(0, 10));
            world->m_Elements.Resize(0);
            CBallAreaElement* pElement = Element(a, b, c, 1.0f);
            pElement->m_fRestArea *= fRestFactor;
            world->SolveAreaElements(0, 1);
            const float fErrorBefore = std::fabs(pElement->m_fArea - pElement->m_fRestArea);
            for (CBasicBall* pBall : {a, b, c})
                pBall->m_vPos += pBall->m_vForce * 1e-3f;
            // Worked out again from the moved balls, since m_fArea still holds the area from
            // before the move.
            const float fAreaAfter = SignedTriangleArea(a->m_vPos, b->m_vPos, c->m_vPos);
            EXPECT_LT(std::fabs(fAreaAfter - pElement->m_fRestArea), fErrorBefore)
                << (bClockwise ? "clockwise" : "counter-clockwise") << " rest x" << fRestFactor;
        }
    }
}

TEST_F(Solvers, DegenerateElementsGiveFiniteForces)
{
    // Two coincident vertices: that edge has no direction and contributes nothing.
    CBasicBall* a = Ball({0, 0});
    CBasicBall* b = Ball({0, 0});
    CBasicBall* c = Ball({0, 10});
    CBallAreaElement* pElement = Element(a, b, c, 1000.0f);
    // Set by hand because the area of these points is zero, and a rest area of zero would give no
    // force.
    pElement->m_fRestArea = 25.0f;
    // All three at one point: no edge has a direction.
    CBasicBall* d = Ball({5, 5});
    CBasicBall* e = Ball({5, 5});
    CBasicBall* f = Ball({5, 5});
    Element(d, e, f, 1000.0f)->m_fRestArea = 25.0f;
    world->SolveAreaElements(0, 2);
    for (const CBasicBall* pBall : {a, b, c, d, e, f})
    {
        EXPECT_TRUE(std::isfinite(pBall->m_vForce.x) && std::isfinite(pBall->m_vForce.y));
    }
    // The two real edges push the coincident pair apart sideways (re-growing the area), and the
    // contributions still sum to zero.
    EXPECT_EQ(a->m_vForce, D3DXVECTOR2(-37500.0f, 0.0f));
    // The area error of 25 times stiffness 1000 is 25000, and each ball of the pair gets one and a
    // half times that. At c the shares of the two real edges cancel.
    EXPECT_EQ(b->m_vForce, D3DXVECTOR2(37500.0f, 0.0f));
    EXPECT_EQ(c->m_vForce, D3DXVECTOR2());
    EXPECT_EQ(d->m_vForce, D3DXVECTOR2());
}

// With gravity and contacts off, the element is left to swing about its rest area. The area must
// keep its sign at every step: reaching zero would mean the triangle had collapsed or turned over.
TEST_F(Solvers, ClockwiseElementStaysNegativeWhileItRecovers)
{
    CNamedScene scene;
    scene.m_fGravity = 0.0f;
    scene.m_bContacts = false;
    CSceneGroup& group = *scene.AddGroup();
    CBasicBall* a = scene.AddBall(group, {900, 500}, 2.5f);
    CBasicBall* b = scene.AddBall(group, {900, 530}, 2.5f);
    CBasicBall* c = scene.AddBall(group, {930, 500}, 2.5f);
    CBallAreaElement* pElement = scene.AddElement(a, b, c, 2000.0f);
    ASSERT_LT(pElement->m_fRestArea, 0.0f);
    // Squash it to 60 % of its area and let it spring back.
    b->m_vPos.y = 518.0f;
    float fSum = 0.0f;
    const int nSteps = 3000;
    for (int i = 0; i < nSteps; ++i)
    {
        scene.Step();
        ASSERT_LT(pElement->m_fArea, 0.0f) << "step " << i;
        fSum += pElement->m_fArea;
    }
    // The mean is used because the area may still be swinging. The rest area is -450, so the mean
    // may lie 112.5 to either side; a triangle left squashed at -270 would fail.
    EXPECT_NEAR(fSum / nSteps, pElement->m_fRestArea, 0.25f * std::fabs(pElement->m_fRestArea));
}

TEST_F(Solvers, PaddingRepeatsTheLastPointerWithoutCountingIt)
{
    // An empty list has no last pointer to repeat, so the padding points at the first record of
    // the pool.
    world->PadSolverArrays();
    EXPECT_EQ(world->m_Springs.GetSize(), 0);
    for (int i = 0; i < kSolverPadding; ++i)
    {
        EXPECT_EQ(world->m_Springs.GetData()[i], world->m_SpringPool.GetData());
        EXPECT_EQ(world->m_Elements.GetData()[i], world->m_ElementPool.GetData());
    }
    CBasicBall* a = Ball({0, 0});
    CBasicBall* b = Ball({1, 0});
    Spring(a, b, 1.0f, 1.0f, 0.0f);
    // A second record, so that repeating the last pointer can be told from repeating the first.
    CBallSpring* pLast = Spring(b, a, 1.0f, 1.0f, 0.0f);
    CBallSpring* const* pStorage = world->m_Springs.GetData();
    world->PadSolverArrays();
    EXPECT_EQ(world->m_Springs.GetSize(), 2);
    EXPECT_EQ(world->m_Springs.GetData(), pStorage) << "the reserve covers the padding";
    for (int i = 2; i < 2 + kSolverPadding; ++i)
        EXPECT_EQ(pStorage[i], pLast);
}

} // namespace
