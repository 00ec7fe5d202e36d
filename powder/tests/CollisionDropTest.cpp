#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kFloorY = 200.0f;

float LowestBallY(CPowderGroup& group)
{
    float fLowest = 1e9f;
    for (int i = 0; i < group.m_Balls.GetSize(); ++i)
        fLowest = std::fmin(fLowest, group.m_Balls[i]->m_vPos.y);
    return fLowest;
}

bool AllFinite(CCollisionScene& world)
{
    for (CBasicBall* pBall : world.Balls())
    {
        if (!std::isfinite(pBall->m_vPos.x) || !std::isfinite(pBall->m_vPos.y) ||
            !std::isfinite(pBall->m_vVel.x) || !std::isfinite(pBall->m_vVel.y))
            return false;
    }
    return true;
}

TEST(CollisionDrop, SingleBombBallRestsWhereThePenaltyCarriesItsWeight)
{
    // Weight 35 x 980 against 5500000 x penetration x contact width (twice the penetration).
    const float fPen = std::sqrt(35.0f * 980.0f / (5500000.0f * 2.0f));
    const float fRestHeight = 1.0f + 2.5f - fPen;
    EXPECT_NEAR(3.44f, fRestHeight, 0.005f);

    CCollisionScene world;
    world.AddFloor(800.0f, 1100.0f, kFloorY);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(950.0f, kFloorY + fRestHeight), JELLY_BOMB);
    CBasicBall& ball = *pBomb->m_Balls[0];
    world.RunFor(2.0f);
    EXPECT_NEAR(fRestHeight, ball.m_vPos.y - kFloorY, 0.002f);
    EXPECT_NEAR(950.0f, ball.m_vPos.x, 0.01f);
    EXPECT_LT(std::fabs(ball.m_vVel.y), 0.5f);
}

TEST(CollisionDrop, DroppedSingleBallBouncesWithoutGainingEnergyOrSinkingIn)
{
    // A lone ball has nothing to damp it: it keeps bouncing, never higher than it fell from and never
    // through the line.
    CCollisionScene world;
    world.AddFloor(800.0f, 1100.0f, kFloorY);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(950.0f, kFloorY + 40.0f), JELLY_BOMB);
    CBasicBall& ball = *pBomb->m_Balls[0];
    float fLowest = 1e9f;
    float fHighestLater = 0.0f;
    for (int i = 0; i < 3000; ++i)
    {
        world.Step();
        fLowest = std::fmin(fLowest, ball.m_vPos.y - kFloorY);
        if (i > 300)
            fHighestLater = std::fmax(fHighestLater, ball.m_vPos.y - kFloorY);
    }
    EXPECT_GT(fLowest, 2.5f);
    EXPECT_LT(fHighestLater, 40.5f);
}

TEST(CollisionDrop, BombBodySettlesOnAFloorWithinTwoSeconds)
{
    CCollisionScene world;
    world.AddFloor(700.0f, 1200.0f, kFloorY);
    CPowderGroup* pBomb = world.AddBomb(D3DXVECTOR2(950.0f, kFloorY + 60.0f));
    world.RunFor(2.0f);
    EXPECT_LT(world.MaxBallSpeed(), 1.0f);
    EXPECT_GT(LowestBallY(*pBomb) - kFloorY, 3.0f);
    EXPECT_LT(LowestBallY(*pBomb) - kFloorY, 3.5f);
    EXPECT_TRUE(pBomb->m_bLineContact);
}

TEST(CollisionDrop, DrobbleKeepsAcceleratingDownASlideLine)
{
    CCollisionScene world;
    // 20 degrees, falling to the left; walked right to left, so its front faces up.
    const float fAngle = 20.0f * 3.1415927f / 180.0f;
    const D3DXVECTOR2 top(1700.0f, 200.0f + 1500.0f * std::tan(fAngle));
    const D3DXVECTOR2 bottom(200.0f, 200.0f);
    world.AddLine({top, bottom}, CCollisionScene::kSlide);
    const D3DXVECTOR2 down =
        (bottom - top) / std::sqrt((bottom - top).x * (bottom - top).x + (bottom - top).y * (bottom - top).y);
    const D3DXVECTOR2 start = top + down * 50.0f + D3DXVECTOR2(down.y, -down.x) * 12.0f;
    CPowderGroup* pDrobble = world.AddDrobble(start);
    world.RunFor(0.3f);
    float fLastSpeed = 0.0f;
    for (int k = 0; k < 6; ++k)
    {
        world.RunFor(0.2f);
        const D3DXVECTOR2 v = pDrobble->m_vVelocity;
        const float fSpeed = v.x * down.x + v.y * down.y;
        EXPECT_GT(fSpeed, fLastSpeed + 40.0f) << "after " << 0.3f + 0.2f * static_cast<float>(k + 1) << " s";
        fLastSpeed = fSpeed;
    }
    EXPECT_TRUE(pDrobble->m_bSlideContact);
    EXPECT_FALSE(pDrobble->m_Balls[0]->IsStuck());
}

TEST(CollisionDrop, DrobbleTouchingASpikeLineIsHit)
{
    CCollisionScene world;
    world.AddFloor(800.0f, 1100.0f, kFloorY, CCollisionScene::kSpike);
    CPowderGroup* pDrobble = world.AddDrobble(D3DXVECTOR2(950.0f, kFloorY + 30.0f));
    CPowderGroup* pBomb = world.AddBomb(D3DXVECTOR2(1050.0f, kFloorY + 30.0f));
    CPowderBall& drobble = *pDrobble->m_Powders[0];
    world.RunFor(0.1f);
    EXPECT_EQ(0u, drobble.m_dwFlags & POWDER_HIT) << "not yet down";
    world.RunFor(0.3f);
    EXPECT_NE(0u, drobble.m_dwFlags & POWDER_HIT);
    EXPECT_LT(drobble.m_fPopTime, world.Scene().m_fSceneTime - 9.0f) << "due at once";
    EXPECT_EQ(0u, pBomb->m_Powders[0]->m_dwFlags & POWDER_HIT) << "bombs are not popped by spikes";
    EXPECT_TRUE(pBomb->m_bLineContact);
}

TEST(CollisionDrop, DrobbleThrownAtAStickyCeilingBinds)
{
    CCollisionScene world;
    world.AddCeiling(800.0f, 1100.0f, 600.0f);
    CPowderGroup* pDrobble = world.AddDrobble(D3DXVECTOR2(950.0f, 540.0f), D3DXVECTOR2(0.0f, 400.0f));
    world.RunFor(0.3f);
    std::uint32_t nStuck = 0;
    for (int i = 0; i < pDrobble->m_Balls.GetSize(); ++i)
        nStuck += pDrobble->m_Balls[i]->IsStuck() ? 1u : 0u;
    EXPECT_GT(nStuck, 0u);
    EXPECT_EQ(nStuck, pDrobble->m_Powders[0]->m_dwNumStuck) << "the body counts its bound balls";
    for (int i = 0; i < pDrobble->m_Balls.GetSize(); ++i)
    {
        const CBasicBall& ball = *pDrobble->m_Balls[i];
        if (ball.IsStuck())
        {
            EXPECT_EQ(world.Scene().m_LineObjects[0], ball.m_pStickyLine);
        }
    }
}

// How far the ball got behind the lines of a floor at y = 100 and a platform 700..1200 x 500..520
// (0 when it never did), and whether it ended in front of them.
struct TTunnelResult
{
    float fDeepest = 0.0f;
    bool bEndsOutside = true;
};

float DepthInside(const D3DXVECTOR2& p)
{
    float fDepth = 0.0f;
    if (p.x > 100.0f && p.x < 1800.0f && p.y < 100.0f)
        fDepth = 100.0f - p.y;
    if (p.x > 700.0f && p.x < 1200.0f && p.y > 500.0f && p.y < 520.0f)
        fDepth = std::fmin(std::fmin(p.y - 500.0f, 520.0f - p.y), std::fmin(p.x - 700.0f, 1200.0f - p.x));
    return fDepth;
}

// A world with the floor and the platform and no gravity.
class CTunnelWorld
{
public:
    CTunnelWorld()
    {
        m_World.Scene().m_Setup.fGravity = 0.0f;
        m_World.AddFloor(100.0f, 1800.0f, 100.0f);
        m_World.AddBox(700.0f, 500.0f, 1200.0f, 520.0f);
    }

    // Throws the one ball of the world (made on first use) from start along the velocity.
    TTunnelResult ThrowBall(const D3DXVECTOR2& vStart, const D3DXVECTOR2& vVelocity)
    {
        if (!m_pBall)
            m_pBall = m_World.AddSingleBall(vStart, JELLY_BOMB)->m_Balls[0];
        m_pBall->m_vPos = vStart;
        m_pBall->m_vPrevPos = vStart;
        m_pBall->m_vVel = vVelocity;
        m_pBall->m_pRestLine = nullptr;
        m_pBall->m_nRestIndex = -1;
        m_World.Scene().m_pGrid->UpdateBall(m_pBall);
        return Run();
    }

    TTunnelResult Run()
    {
        TTunnelResult result;
        for (int i = 0; i < 120; ++i)
        {
            m_World.Step();
            for (CBasicBall* pBall : m_World.Balls())
                result.fDeepest = std::fmax(result.fDeepest, DepthInside(pBall->m_vPos));
        }
        for (CBasicBall* pBall : m_World.Balls())
            result.bEndsOutside = result.bEndsOutside && DepthInside(pBall->m_vPos) == 0.0f;
        result.bEndsOutside = result.bEndsOutside && AllFinite(m_World);
        return result;
    }

    CCollisionScene m_World;

private:
    CBasicBall* m_pBall = nullptr;
};

TEST(CollisionDrop, NothingTunnelsThroughALineAtTheHighestLaunchSpeed)
{
    // A ball may end a step partly through a line; the sweep pushes it back out at once. It must never
    // get further than one step's travel and never stay behind. Targets: the floor, the platform's
    // top, bottom and side faces and its corner, from every angle that reaches their fronts.
    const float fSpeed = 3500.0f;
    const float fStepTravel = fSpeed * CCollisionScene::kStepTime;
    struct TTarget
    {
        D3DXVECTOR2 vAim;
        float fBaseAngle;
    };
    const TTarget targets[] = {{{400.0f, 100.0f}, -1.5707964f},
                               {{950.0f, 520.0f}, -1.5707964f},
                               {{950.0f, 500.0f}, 1.5707964f},
                               {{700.0f, 510.0f}, 0.0f},
                               {{700.0f, 520.0f}, -0.7853982f}};
    {
        CTunnelWorld balls;
        for (const TTarget& target : targets)
        {
            for (int k = 0; k < 15; ++k)
            {
                const float a = target.fBaseAngle + 1.3f * (static_cast<float>(k) / 7.0f - 1.0f);
                const D3DXVECTOR2 dir(std::cos(a), std::sin(a));
                const TTunnelResult ball = balls.ThrowBall(target.vAim - dir * 30.0f, dir * fSpeed);
                EXPECT_LT(ball.fDeepest, fStepTravel)
                    << target.vAim.x << ", " << target.vAim.y << " angle " << a;
                EXPECT_TRUE(ball.bEndsOutside) << target.vAim.x << ", " << target.vAim.y << " angle " << a;
            }
        }
    }
    // One scene at a time: the ball's world is gone before the body's is made.
    CTunnelWorld body;
    body.m_World.AddBomb(D3DXVECTOR2(950.0f, 560.0f), D3DXVECTOR2(300.0f, -fSpeed));
    const TTunnelResult bomb = body.Run();
    EXPECT_LT(bomb.fDeepest, fStepTravel);
    EXPECT_TRUE(bomb.bEndsOutside);
}

// Bodies meeting head-on at the speeds the game reaches (a launch is capped at 3500 units per second)
// bounce off each other: none ends up through the other, from any of a spread of starting offsets
// (they decide at which point of a step the balls meet).
TEST(CollisionDrop, BodiesMeetingHeadOnAtLaunchSpeedsNeverPassThroughEachOther)
{
    struct Case
    {
        const char* what;
        bool bTargetIsBomb;
        float fSpeed;
        float fTargetSpeed;
    };
    const Case cases[] = {
        {"launched Drobble into a resting Drobble", false, 3500.0f, 0.0f},
        {"launched Drobble into a resting bomb", true, 3500.0f, 0.0f},
        {"a launched Drobble and a falling one", false, 3500.0f, 1500.0f},
    };
    const float afOffsets[] = {0.0f, 0.7f, 1.3f, 2.1f, 2.9f, 3.7f, 4.4f, 5.2f};
    for (const Case& c : cases)
    {
        for (float fOffset : afOffsets)
        {
            CCollisionScene world;
            world.Scene().m_Setup.fGravity = 0.0f;
            CPowderGroup* pThrown =
                world.AddDrobble(D3DXVECTOR2(800.0f - fOffset, 500.0f), D3DXVECTOR2(c.fSpeed, 0.0f));
            const D3DXVECTOR2 vTarget(1000.0f, 500.0f);
            const D3DXVECTOR2 vTargetVelocity(-c.fTargetSpeed, 0.0f);
            CPowderGroup* pTarget = c.bTargetIsBomb ? world.AddBomb(vTarget, vTargetVelocity)
                                                    : world.AddDrobble(vTarget, vTargetVelocity);
            ASSERT_TRUE(pThrown && pTarget);
            world.RunFor(0.25f);
            pThrown->UpdateCenterAndVelocity();
            pTarget->UpdateCenterAndVelocity();
            EXPECT_LT(pThrown->m_vCentre.x, pTarget->m_vCentre.x) << c.what << ", offset " << fOffset;
            EXPECT_TRUE(AllFinite(world)) << c.what;
        }
    }
}

} // namespace
