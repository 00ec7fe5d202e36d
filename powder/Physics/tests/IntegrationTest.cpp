/*
 * Runs CPowderPhysics::IntegrateGroups on a hand-built world and checks how velocities and
 * positions advance, when balls are registered anew in the grid, and what slide weight a group
 * receives. The fixture joins host, grid and world first; a test then makes a group, puts a ball
 * into world, grid and group alike, sets the fields it cares about and calls the step directly.
 * The spring test goes another way: it builds a named scene, steps it whole and compares the
 * measured period with theory. Results that should follow exactly are compared without tolerance,
 * so the expected values repeat the step's own float arithmetic.
 */
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/NamedScenes.h"
#include "powder/Physics/tests/PhysicsTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// A world over (0, 0)-(2000, 1200) with 10 x 10 cells and a host whose groups the test fills.
class Integration : public ::testing::Test
{
protected:
    Integration()
    {
        world->SetHost(&host);
        world->SetGrid(&grid);
    }

    // The ball must be known in three places: the world's list, the grid, whose registration the
    // tests inspect, and the group, through which the step reaches it.
    CBasicBall* RegisteredBall(CSceneGroup& group, D3DXVECTOR2 p)
    {
        CBasicBall* pBall = world->CreateBall(p, 2.5f, 1.0f);
        world->AddBall(pBall);
        grid.InsertBall(pBall, 1);
        group.m_Balls.Add(pBall);
        return pBall;
    }
    // The group lives on the heap behind a unique_ptr, so the returned reference and the host's
    // raw pointer stay valid when a later call makes the vector grow.
    CSceneGroup& NewGroup()
    {
        groups.push_back(std::make_unique<CSceneGroup>());
        host.groups.push_back(groups.back().get());
        return *groups.back();
    }

    // Members are destroyed in reverse order, so the world goes before the grid and the host whose
    // addresses it was given.
    CTestPhysicsHost host;
    GridHolder grid{0.0f, 0.0f, 2000.0f, 1200.0f, 200, 120};
    std::unique_ptr<CPowderPhysics> world = std::make_unique<CPowderPhysics>();
    std::vector<std::unique_ptr<CSceneGroup>> groups;
};

TEST_F(Integration, SemiImplicitEulerMovesWithTheNewVelocityAndKeepsTheForce)
{
    CSceneGroup& group = NewGroup();
    group.m_fTimeScale = 0.5f;
    CBasicBall* pBall = RegisteredBall(group, {100.0f, 100.0f});
    pBall->m_vVel = D3DXVECTOR2(3.0f, -4.0f);
    pBall->m_vForce = D3DXVECTOR2(700.0f, 350.0f);
    host.fStepTime = 0.01f;

    world->IntegrateGroups(nullptr);

    // The step is 0.005, so the velocity gains 3.5 and 1.75 times the inverse mass. The position
    // is then moved with the gained velocity; moving it with the old (3, -4) would fail the exact
    // comparison.
    const float h = 0.01f * 0.5f;
    const float vx = 3.0f + 700.0f * pBall->m_fInvMass * h;
    const float vy = -4.0f + 350.0f * pBall->m_fInvMass * h;
    EXPECT_EQ(pBall->m_vVel, D3DXVECTOR2(vx, vy));
    EXPECT_EQ(pBall->m_vPos, D3DXVECTOR2(100.0f + vx * h, 100.0f + vy * h));
    EXPECT_EQ(pBall->m_vForce, D3DXVECTOR2(700.0f, 350.0f));
}

TEST_F(Integration, ZeroStepMovesNothingAndFormsNoNaN)
{
    CBasicBall* pBall = RegisteredBall(NewGroup(), {50.0f, 60.0f});
    pBall->m_vVel = D3DXVECTOR2(10.0f, 0.0f);
    // The force is huge but finite, so multiplying it by a zero step gives exactly zero. A NaN
    // equals nothing, so the exact comparisons below would also catch one.
    pBall->m_vForce = D3DXVECTOR2(1e9f, -1e9f);
    host.fStepTime = 0.0f;
    world->IntegrateGroups(nullptr);
    EXPECT_EQ(pBall->m_vPos, D3DXVECTOR2(50.0f, 60.0f));
    EXPECT_EQ(pBall->m_vVel, D3DXVECTOR2(10.0f, 0.0f));
}

TEST_F(Integration, TwoBallSpringOscillatesWithTheAnalyticPeriod)
{
    auto pScene = NamedScenes::Build("SpringPair");
    CNamedScene& scene = *pScene;
    CBasicBall* a = scene.Group(0).m_Balls[0];
    CBasicBall* b = scene.Group(0).m_Balls[1];
    // The distance between two balls on a spring oscillates like one ball of the reduced mass; two
    // equal masses m give m / 2.
    const float fReducedMass = a->m_fMass * b->m_fMass / (a->m_fMass + b->m_fMass);
    const double omega = std::sqrt(static_cast<double>(NamedScenes::kSpringPairK / fReducedMass));
    const double period = 2.0 * 3.14159265358979 / omega;

    // Times at which the stretch crosses zero going up, interpolated within the step (the pair starts
    // stretched, so the first crossing comes three quarters of a period in).
    std::vector<double> crossings;
    float fPrev = std::fabs(a->m_vPos.x - b->m_vPos.x) - NamedScenes::kSpringPairRest;
    // Upward crossings fall at 0.75, 1.75 and so on up to 10.75 periods, so 11.5 periods hold the
    // eleven that are needed, with some room at the end.
    const int nSteps = static_cast<int>(11.5 * period / static_cast<double>(scene.m_fStepTime));
    for (int i = 1; i <= nSteps; ++i)
    {
        scene.Step();
        const float fNow = std::fabs(a->m_vPos.x - b->m_vPos.x) - NamedScenes::kSpringPairRest;
        // A stretch going from -1 to 3 crosses a quarter of the way into the step, as -1 / (-1 -
        // 3) = 0.25. Taking zero as already crossed counts a step that lands on it once, not
        // twice.
        if (fPrev < 0.0f && fNow >= 0.0f)
            crossings.push_back((i - 1 + static_cast<double>(fPrev / (fPrev - fNow))) *
                                static_cast<double>(scene.m_fStepTime));
        fPrev = fNow;
    }
    ASSERT_GE(crossings.size(), 11u);
    // Eleven crossings enclose ten whole periods, which spreads the error of the two end points
    // over ten.
    const double measured = (crossings[10] - crossings[0]) / 10.0;
    EXPECT_NEAR(measured, period, 0.01 * period);
    // Undamped and symplectic: the amplitude neither dies nor grows.
    EXPECT_NEAR(std::fabs(a->m_vPos.x - b->m_vPos.x), NamedScenes::kSpringPairRest, 11.0);
}

TEST_F(Integration, OneGroupMovesButEveryGroupIsReRegistered)
{
    CSceneGroup& moving = NewGroup();
    CSceneGroup& still = NewGroup();
    CBasicBall* pMover = RegisteredBall(moving, {100.0f, 100.0f});
    CBasicBall* pOther = RegisteredBall(still, {500.0f, 500.0f});
    pMover->m_vVel = D3DXVECTOR2(600.0f, 0.0f);
    pOther->m_vVel = D3DXVECTOR2(600.0f, 0.0f);
    // Something outside the integration (an editor drag, an entry flight) carried the other ball away.
    pOther->m_vPos = D3DXVECTOR2(800.0f, 700.0f);
    pOther->m_vPrevPos = pOther->m_vPos;

    world->IntegrateGroups(&moving);

    // A speed of 600 moves the ball by one unit, so the host's default step times the default time
    // scale is 1/600.
    EXPECT_EQ(pMover->m_vPos.x, 101.0f);
    EXPECT_EQ(pOther->m_vPos, D3DXVECTOR2(800.0f, 700.0f)) << "not integrated";
    TCellRange expected;
    grid.GetBallCellRange(*pOther, expected);
    EXPECT_EQ(pOther->m_GridRange, expected) << "but registered where it now is";
    // With 10 x 10 cells, (800, 700) lies in cell (80, 70) and the old place (500, 500) in cell
    // (50, 50). The zero count shows that the old cells were cleared as well.
    EXPECT_EQ(grid.GetCell(80, 70).GetBallCount(), 1);
    EXPECT_EQ(grid.GetCell(50, 50).GetBallCount(), 0);
}

TEST_F(Integration, GroupsInTheirEntryFlightAreNotReRegistered)
{
    CSceneGroup& flying = NewGroup();
    flying.m_nState = kGroupStateEntryFlight;
    CBasicBall* pBall = RegisteredBall(flying, {100.0f, 100.0f});
    const TCellRange before = pBall->m_GridRange;
    // The jump is far beyond the re-registration threshold, so only the group's state can keep the
    // range as it was.
    pBall->m_vPos = D3DXVECTOR2(900.0f, 900.0f);
    world->IntegrateGroups(nullptr);
    EXPECT_EQ(pBall->m_GridRange, before);
}

TEST_F(Integration, ReRegistrationThresholdIsATenthOfTheSmallerCellSide)
{
    // Cells are 10 x 10, so the threshold is 1 unit (squared distance 1, compared with >).
    CSceneGroup& group = NewGroup();
    CBasicBall* pBall = RegisteredBall(group, {100.0f, 100.0f});
    ASSERT_EQ(pBall->m_vGridPos, D3DXVECTOR4(100.0f, 100.0f, 0.0f, 0.0f));

    pBall->m_vPos = D3DXVECTOR2(101.0f, 100.0f);
    world->IntegrateGroups(nullptr);
    EXPECT_EQ(pBall->m_vGridPos.x, 100.0f) << "exactly a tenth: not re-examined";

    // The first step left m_vGridPos at 100, so the distance is still measured from there: small
    // moves add up until together they pass the threshold.
    pBall->m_vPos = D3DXVECTOR2(std::nextafter(101.0f, 200.0f), 100.0f);
    world->IntegrateGroups(nullptr);
    EXPECT_EQ(pBall->m_vGridPos.x, pBall->m_vPos.x) << "slightly more: re-examined";
}

struct SlideCase
{
    const char* name;
    int bSticky;
    bool bBomb;
    float fSpeed;
    float fExpected;
};

TEST_F(Integration, SlideWeightComesFromSpeedAlongTheRestingSegment)
{
    const SlideCase cases[] = {{"fast along a slippery line", 0, false, 600.0f, 0.002f},
                               {"against the segment direction", 0, false, -600.0f, 0.002f},
                               {"below the threshold", 0, false, 500.0f, 0.0f},
                               {"sticky line", 1, false, 900.0f, 0.0f},
                               {"bomb", 0, true, 900.0f, 0.0f}};
    CLineObject line;
    const D3DXVECTOR2 points[] = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    line.SetPoints(points, 2, 1.0f);
    // A made-up address that serves only as a key in the host's set of bombs; nothing on this path
    // may dereference it.
    auto* pPowder = reinterpret_cast<CPowderBall*>(0x40);
    for (const SlideCase& c : cases)
    {
        groups.clear();
        host.groups.clear();
        host.bombs.clear();
        CSceneGroup& group = NewGroup();
        CBasicBall* pBall = RegisteredBall(group, {50.0f, 3.0f});
        pBall->m_pRestLine = &line;
        pBall->m_nRestIndex = 0;
        pBall->m_pPowder = pPowder;
        if (c.bBomb)
            host.bombs.insert(pPowder);
        line.m_bSticky = c.bSticky;
        // The line runs along +x, so the x component is the whole speed along the segment. Both
        // signs of 600 expect the same weight, so the size of the speed counts and not its
        // direction.
        group.m_vVelocity = D3DXVECTOR2(c.fSpeed, 0.0f);
        group.m_fTimeScale = 0.25f; // the weight uses the unscaled step
        world->IntegrateGroups(nullptr);
        EXPECT_NEAR(group.m_fSlideAmount, c.fExpected, 1e-6f) << c.name;
        EXPECT_EQ(group.m_pSlideLine, c.fExpected > 0.0f ? &line : nullptr) << c.name;
        // World and grid are shared by all cases, so the ball leaves both before the next case
        // places its own at the same spot.
        world->RemoveBall(pBall);
        grid.RemoveBall(pBall);
    }
}

} // namespace
