#include "powder/Physics/BallLineCollision.h"
#include "powder/Physics/BallPairContact.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr float kStep = 1.0f / 600.0f;
constexpr float kBallRadius = 2.5f;
constexpr float kLineRadius = 1.0f;
constexpr float kReach = kBallRadius + kLineRadius;

bool IsFinite(const D3DXVECTOR2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A floor along y = 0 from x = 100 to x = -100, walked leftward so its front faces up, and a ball of
// radius 2.5 whose sweep starts where it is.
class BallLineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLine({D3DXVECTOR2(100.0f, 0.0f), D3DXVECTOR2(-100.0f, 0.0f)}); }

    void SetLine(const std::vector<D3DXVECTOR2>& points)
    {
        line = std::make_unique<CLineObject>();
        line->SetPoints(points.data(), static_cast<std::uint32_t>(points.size()), kLineRadius);
    }

    void Place(const D3DXVECTOR2& p, const D3DXVECTOR2& vSweepStart)
    {
        ball.Init(p.x, p.y, kBallRadius, 1.0f);
        ball.m_vPrevPos = vSweepStart;
    }
    void Place(const D3DXVECTOR2& p) { Place(p, p); }

    int Collide(std::uint32_t i = 0)
    {
        contact = TSegmentContact();
        return CollideBallWithSegment(ball, LineData{line.get(), i}, rules, contact);
    }

    std::unique_ptr<CLineObject> line;
    CBasicBall ball;
    TBallLineRules rules{kStep, 10.0f};
    TSegmentContact contact;
};

// --- Where a motion meets a segment

struct TSweepCase
{
    const char* name;
    D3DXVECTOR2 start;
    D3DXVECTOR2 end;
    float distance;
    float segmentPos;
    float motionParam;
};

TEST_F(BallLineTest, SegmentDistanceOfMotionsAgainstTheFloor)
{
    // The floor runs from x = 100 (position 0) to x = -100 (position 200).
    const TSweepCase cases[] = {
        {"straight down through the middle", {0.0f, 5.0f}, {0.0f, -5.0f}, 0.0f, 100.0f, 0.5f},
        {"stops short of the floor", {30.0f, 5.0f}, {30.0f, 2.0f}, 2.0f, 70.0f, 1.0f},
        {"moves away from the floor", {30.0f, 5.0f}, {30.0f, 9.0f}, 5.0f, 70.0f, 0.0f},
        {"passes beyond the far end", {-110.0f, 4.0f}, {-104.0f, -4.0f}, 5.6f, 200.0f, 0.92f},
        {"parallel, above the middle", {10.0f, 3.0f}, {-10.0f, 3.0f}, 3.0f, 90.0f, 0.0f},
        {"parallel, beyond the far end", {-120.0f, 0.0f}, {-130.0f, 0.0f}, 20.0f, 200.0f, 0.0f},
    };
    for (const TSweepCase& c : cases)
    {
        const D3DXVECTOR2 m = c.end - c.start;
        const float r = std::sqrt(m.x * m.x + m.y * m.y);
        float fPos = -1.0f;
        float fParam = -1.0f;
        const float fDist = line->SegmentDistance(0, c.start, m / r, r, &fPos, &fParam);
        EXPECT_NEAR(fDist, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(fPos, c.segmentPos, 1e-3f) << c.name;
        EXPECT_NEAR(fParam, c.motionParam, 1e-4f) << c.name;
    }
}

// --- The normal force

TEST_F(BallLineTest, RestingBallIsPushedAlongTheNormalByPenetrationTimesWidth)
{
    // Penetration 0.5 in the middle of a long segment: contact width 1 (twice the penetration).
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ASSERT_EQ(1, Collide());
    EXPECT_FLOAT_EQ(0.0f, ball.m_vForce.x);
    EXPECT_FLOAT_EQ(0.5f * 5500000.0f * 1.0f, ball.m_vForce.y);
    // The next sweep starts on the front side at the rest offset; the ball now rests on the line.
    EXPECT_FLOAT_EQ(kReach + 1.0f, ball.m_vPrevPos.y);
    EXPECT_FLOAT_EQ(0.0f, ball.m_vPrevPos.x);
    EXPECT_EQ(line.get(), ball.m_pRestLine);
    EXPECT_EQ(0, ball.m_nRestIndex);
    EXPECT_FLOAT_EQ(kReach + 1.0f, ball.m_vRestLocal.y);
}

TEST_F(BallLineTest, BallBeyondTheContactDistanceIsUntouched)
{
    Place(D3DXVECTOR2(0.0f, kReach + 0.01f));
    EXPECT_EQ(0, Collide());
    EXPECT_EQ(D3DXVECTOR2(), ball.m_vForce);
    EXPECT_EQ(nullptr, ball.m_pRestLine);
}

TEST_F(BallLineTest, SweepStartBehindTheSegmentIsNeverAffected)
{
    // However deep the ball is: from its sweep start it lies behind the line.
    for (float fDepth : {0.5f, 2.0f, 3.4f})
    {
        Place(D3DXVECTOR2(0.0f, -fDepth));
        EXPECT_EQ(0, Collide()) << fDepth;
        EXPECT_EQ(D3DXVECTOR2(), ball.m_vForce) << fDepth;
        EXPECT_EQ(D3DXVECTOR2(0.0f, -fDepth), ball.m_vPrevPos) << fDepth;
    }
}

TEST_F(BallLineTest, FastCrossingIsCaughtAndPushedBackToTheFront)
{
    // 15 units in one step, from well in front to well behind.
    Place(D3DXVECTOR2(3.0f, -5.0f), D3DXVECTOR2(3.0f, 10.0f));
    ASSERT_EQ(1, Collide());
    // The normal points back toward the sweep start; the penetration is the contact distance plus the
    // depth behind the line, over the full contact width.
    EXPECT_NEAR(0.0f, ball.m_vForce.x, 1e-3f);
    EXPECT_FLOAT_EQ((kReach + 5.0f) * 5500000.0f * kReach, ball.m_vForce.y);
    EXPECT_FLOAT_EQ(kReach + 1.0f, ball.m_vPrevPos.y);
}

// Uniform values in [0, 1) from a fixed sequence.
class CUnitSequence
{
public:
    float Next()
    {
        m_nState = m_nState * 1664525u + 1013904223u;
        return static_cast<float>(m_nState >> 8) / 16777216.0f;
    }

private:
    std::uint32_t m_nState = 12345u;
};

TEST_F(BallLineTest, FastCrossingsAtLevelCoordinatesAreAllCaught)
{
    // Segments anywhere in the level, crossed at every angle: at these coordinates the rounding of the
    // motion's distance to the segment is larger than its tolerance (about a fifth of these crossings
    // come out above 1e-6), so a crossing must not depend on that tolerance alone.
    CUnitSequence u;
    int nCrossings = 0;
    int nCaught = 0;
    while (nCrossings < 2000)
    {
        SetLine({D3DXVECTOR2(100.0f + 1700.0f * u.Next(), 100.0f + 900.0f * u.Next()),
                 D3DXVECTOR2(100.0f + 1700.0f * u.Next(), 100.0f + 900.0f * u.Next())});
        const D3DXVECTOR2 a = line->m_pPoints[0];
        const D3DXVECTOR2 d = line->m_pDirections[0];
        const D3DXVECTOR2 front(d.y, -d.x);
        const D3DXVECTOR2 through = a + d * (line->m_pLengths[0] * (0.05f + 0.9f * u.Next()));
        const float fAngle = (u.Next() - 0.5f) * 2.5f;
        const D3DXVECTOR2 dir = -front * std::cos(fAngle) + d * std::sin(fAngle);
        // Up to 3500 units per second.
        const float fTravel = 0.5f + 5.3f * u.Next();
        const D3DXVECTOR2 start = through - dir * (fTravel * u.Next());
        const D3DXVECTOR2 end = start + dir * fTravel;
        const D3DXVECTOR2 rel = end - a;
        if (line->m_pLengths[0] < 10.0f || !(d.x * rel.y - d.y * rel.x > 0.0f))
            continue;
        ++nCrossings;
        Place(end, start);
        if (Collide() == 1 && ball.m_vForce.x * front.x + ball.m_vForce.y * front.y > 0.0f)
            ++nCaught;
    }
    EXPECT_EQ(nCrossings, nCaught);
}

TEST_F(BallLineTest, CrossingAtASegmentEndStartsTheNextSweepAtTheEnd)
{
    // Through the floor 0.5 from its far end, ending beyond it: an end contact with offset radius 0.
    SetLine({D3DXVECTOR2(10.0f, 0.0f), D3DXVECTOR2(0.0f, 0.0f)});
    Place(D3DXVECTOR2(-1.5f, -2.0f), D3DXVECTOR2(1.5f, 1.0f));
    ball.m_fFriction = 0.0f;
    ASSERT_EQ(1, Collide());
    const D3DXVECTOR2 fromEnd = ball.m_vPrevPos - D3DXVECTOR2(0.0f, 0.0f);
    EXPECT_NEAR(1e-6f, std::sqrt(fromEnd.x * fromEnd.x + fromEnd.y * fromEnd.y), 1e-8f);
    EXPECT_GT(fromEnd.y, 0.0f) << "on the side the ball came from";
    // Offset 0 minus the (negative) distance 2.5, over the contact width of a crossing.
    const float fForce = std::sqrt(ball.m_vForce.x * ball.m_vForce.x + ball.m_vForce.y * ball.m_vForce.y);
    EXPECT_NEAR(2.5f * 5500000.0f * kReach, fForce, 1.0f);
}

TEST_F(BallLineTest, CentreOnTheLineGivesAFiniteForceToTheFront)
{
    Place(D3DXVECTOR2(0.0f, 0.0f));
    ASSERT_EQ(1, Collide());
    EXPECT_TRUE(IsFinite(ball.m_vForce));
    EXPECT_GT(ball.m_vForce.y, 0.0f);
    EXPECT_TRUE(IsFinite(ball.m_vPrevPos));
}

TEST_F(BallLineTest, MovingLineWithAZeroStepLengthGivesNoLineVelocity)
{
    // The line moved 2 units up during its last animation step, but the step length is 0 (a frozen
    // clock): its velocity is taken as 0 instead of 2 / 0, so friction stays finite.
    line->m_bAnimRunning = 1;
    line->m_pPrevPoints[0].y = -2.0f;
    line->m_pPrevPoints[1].y = -2.0f;
    rules.fStepTime = 0.0f;
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ball.m_vVel = D3DXVECTOR2(150.0f, 0.0f);
    ASSERT_EQ(1, Collide());
    EXPECT_TRUE(IsFinite(ball.m_vForce));
    EXPECT_TRUE(IsFinite(ball.m_vVel));
    EXPECT_FLOAT_EQ(150.0f, ball.m_vVel.x);
}

TEST_F(BallLineTest, DegenerateSegmentIsNeverTouched)
{
    SetLine({D3DXVECTOR2(5.0f, 5.0f), D3DXVECTOR2(5.0f, 5.0f)});
    Place(D3DXVECTOR2(5.0f, 6.0f), D3DXVECTOR2(5.0f, 9.0f));
    EXPECT_EQ(0, Collide());
    EXPECT_EQ(D3DXVECTOR2(), ball.m_vForce);
}

// --- Friction

struct TFrictionCase
{
    float fSpeed;
    float fTangentialForce;
    float fVelocityAfter;
    float fForceAfter;
};

TEST_F(BallLineTest, FrictionHoldsBelowTheStaticSpeedAndSlidesAboveIt)
{
    // Penetration 0.5: friction pressure at its cap of 10000. The floor runs toward -x, so the
    // tangential values along it are the negated x values.
    const float fKinetic = 300.0f * 1.0f * 1.0f * 10000.0f;
    const TFrictionCase cases[] = {
        // Static: the limit 5 x 10 x 10000 exceeds the force, so sliding and force stop.
        {99.0f, 400.0f, 0.0f, 0.0f},
        {-99.0f, -400.0f, 0.0f, 0.0f},
        // Static, force above the limit: the force loses the limit, the velocity stays.
        {50.0f, 600000.0f, 50.0f, 600000.0f - 500000.0f},
        // Kinetic: the speed counts up to 300, so 1000 and 300 are braked alike.
        {300.0f, 0.0f, 300.0f, -fKinetic},
        {1000.0f, 0.0f, 1000.0f, -fKinetic},
        {-1000.0f, 0.0f, -1000.0f, fKinetic},
    };
    for (const TFrictionCase& c : cases)
    {
        Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
        ball.m_vVel = D3DXVECTOR2(c.fSpeed, 0.0f);
        ball.m_vForce = D3DXVECTOR2(c.fTangentialForce, 0.0f);
        ASSERT_EQ(1, Collide());
        EXPECT_FLOAT_EQ(c.fVelocityAfter, ball.m_vVel.x) << c.fSpeed;
        EXPECT_FLOAT_EQ(c.fForceAfter, ball.m_vForce.x) << c.fSpeed;
    }
}

TEST_F(BallLineTest, BallWithoutFrictionSlidesFreely)
{
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ball.m_fFriction = 0.0f;
    ball.m_vVel = D3DXVECTOR2(50.0f, 0.0f);
    ball.m_vForce = D3DXVECTOR2(400.0f, 0.0f);
    ASSERT_EQ(1, Collide());
    EXPECT_EQ(D3DXVECTOR2(50.0f, 0.0f), ball.m_vVel);
    EXPECT_FLOAT_EQ(400.0f, ball.m_vForce.x);
}

TEST_F(BallLineTest, KineticFrictionCountsSparksForBodiesWithAnEmitter)
{
    rules.bSparks = true;
    rules.fSparkScale = 0.5f;
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ball.m_vVel = D3DXVECTOR2(1000.0f, 0.0f);
    ASSERT_EQ(1, Collide());
    // |10000 x 300| x 1e-6 - 1 = 2 sparks' worth, at the group's time scale.
    EXPECT_FLOAT_EQ(1.0f, contact.fSpark);
    EXPECT_EQ(D3DXVECTOR2(0.0f, kBallRadius + 4.0f), contact.vSparkPos);
}

// --- Trigger-only lines

TEST_F(BallLineTest, TriggerOnlyLineOnlyReportsOverlap)
{
    line->m_bTriggerOnly = 1;
    Place(D3DXVECTOR2(0.0f, kReach - 1.0f), D3DXVECTOR2(0.0f, 20.0f));
    ball.m_vVel = D3DXVECTOR2(20.0f, -30.0f);
    EXPECT_EQ(1, Collide());
    EXPECT_EQ(D3DXVECTOR2(), ball.m_vForce);
    EXPECT_EQ(D3DXVECTOR2(20.0f, -30.0f), ball.m_vVel);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 20.0f), ball.m_vPrevPos);
    EXPECT_EQ(nullptr, ball.m_pRestLine);
    // From behind too: overlap is all a trigger asks.
    Place(D3DXVECTOR2(0.0f, -1.0f));
    EXPECT_EQ(1, Collide());
    Place(D3DXVECTOR2(0.0f, kReach + 0.5f));
    EXPECT_EQ(0, Collide());
}

// --- Sticky binding

TEST_F(BallLineTest, NoRebindingWithinTheDelayAfterARelease)
{
    rules.nBinding = kBindByRule;
    // A ceiling: walked rightward, its front faces down.
    SetLine({D3DXVECTOR2(-100.0f, 0.0f), D3DXVECTOR2(100.0f, 0.0f)});
    for (float fSinceRelease : {0.01f, 0.049f})
    {
        Place(D3DXVECTOR2(0.0f, -kReach + 0.5f));
        ball.m_fStickyTime = rules.fSceneTime - fSinceRelease;
        ASSERT_EQ(1, Collide());
        EXPECT_FALSE(ball.IsStuck()) << fSinceRelease;
        EXPECT_EQ(0, contact.bBound);
    }
    Place(D3DXVECTOR2(0.0f, -kReach + 0.5f));
    ball.m_fStickyTime = rules.fSceneTime - 0.06f;
    ASSERT_EQ(1, Collide());
    EXPECT_EQ(line.get(), ball.m_pStickyLine);
    EXPECT_EQ(0u, ball.m_dwStickyIndex);
    EXPECT_FLOAT_EQ(0.5f, ball.m_fStickyParam);
    EXPECT_FLOAT_EQ(5500000.0f, ball.m_fStickyK);
    EXPECT_FLOAT_EQ(rules.fSceneTime, ball.m_fStickyTime);
    EXPECT_EQ(1, contact.bBound);
    // A bound ball adds nothing to the impact level.
    EXPECT_EQ(0.0f, contact.fImpact);
}

struct TBindCase
{
    const char* name;
    bool bCeiling;
    int nBinding;
    bool bSticky;
    bool bAnyDirection;
    bool bBomb;
    bool bFloorAllowed;
    bool bBinds;
};

TEST_F(BallLineTest, BindingFollowsTheLineDirectionAndTheBody)
{
    const TBindCase cases[] = {
        {"ceiling", true, kBindByRule, true, false, false, false, true},
        {"ceiling, bomb", true, kBindByRule, true, false, true, false, false},
        {"ceiling, line not sticky", true, kBindByRule, false, false, false, false, false},
        {"ceiling, rule off", true, kBindNever, true, false, false, false, false},
        {"floor", false, kBindByRule, true, false, false, false, false},
        {"floor, few stuck and facing right", false, kBindByRule, true, false, false, true, true},
        {"floor, override colour", false, kBindByRule, true, true, false, false, true},
        {"floor, override colour, bomb", false, kBindByRule, true, true, true, false, false},
        {"editor placement, slide line", false, kBindUnlessCrossed, false, false, true, false, true},
    };
    for (const TBindCase& c : cases)
    {
        if (c.bCeiling)
            SetLine({D3DXVECTOR2(-100.0f, 0.0f), D3DXVECTOR2(100.0f, 0.0f)});
        else
            SetLine({D3DXVECTOR2(100.0f, 0.0f), D3DXVECTOR2(-100.0f, 0.0f)});
        line->m_bSticky = c.bSticky ? 1 : 0;
        rules.nBinding = c.nBinding;
        rules.bAnyDirection = c.bAnyDirection;
        rules.bBombPowder = c.bBomb;
        rules.bFloorBindAllowed = c.bFloorAllowed;
        const float y = c.bCeiling ? -kReach + 0.5f : kReach - 0.5f;
        Place(D3DXVECTOR2(0.0f, y));
        ASSERT_EQ(1, Collide()) << c.name;
        EXPECT_EQ(c.bBinds, ball.IsStuck()) << c.name;
    }
}

TEST_F(BallLineTest, CrossingNeverBindsOnAWallOrInTheEditor)
{
    for (int nBinding : {static_cast<int>(kBindByRule), static_cast<int>(kBindUnlessCrossed)})
    {
        rules.nBinding = nBinding;
        // A wall at x = 0 walked downward: its front faces -x.
        SetLine({D3DXVECTOR2(0.0f, 100.0f), D3DXVECTOR2(0.0f, -100.0f)});
        Place(D3DXVECTOR2(2.0f, 0.0f), D3DXVECTOR2(-6.0f, 0.0f));
        ASSERT_EQ(1, Collide());
        EXPECT_FALSE(ball.IsStuck()) << nBinding;
    }
}

TEST_F(BallLineTest, AnimatedLineReleasesABallBoundElsewhere)
{
    CLineObject other;
    const D3DXVECTOR2 otherPoints[] = {D3DXVECTOR2(0.0f, 50.0f), D3DXVECTOR2(10.0f, 50.0f)};
    other.SetPoints(otherPoints, 2, kLineRadius);
    line->m_bAnimRunning = 1;
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ball.m_pStickyLine = &other;
    ASSERT_EQ(1, Collide());
    EXPECT_FALSE(ball.IsStuck());
    EXPECT_EQ(1, contact.bReleased);
    EXPECT_FLOAT_EQ(rules.fSceneTime, ball.m_fStickyTime);
}

TEST_F(BallLineTest, ImpactIsTheNormalForceSharedOverTheGroupsBalls)
{
    rules.fImpactDivisor = 11.0f;
    Place(D3DXVECTOR2(0.0f, kReach - 0.5f));
    ASSERT_EQ(1, Collide());
    EXPECT_FLOAT_EQ(2750000.0f / 11.0f, contact.fImpact);
}

// --- The contact's two builds

#if defined(RE_HAVE_AVX2_LANES)
// What a contact writes, word by word: the ball's motion, sweep start, resting line and binding, and the
// contact. Lines are numbered (0 none, 1 the segment's, 2 another).
class CContactBits
{
public:
    void Add(float f) { m_Words.push_back(std::bit_cast<std::uint32_t>(f)); }
    void Add(int n) { m_Words.push_back(static_cast<std::uint32_t>(n)); }
    void Add(const D3DXVECTOR2& v)
    {
        Add(v.x);
        Add(v.y);
    }
    void Add(const CLineObject* pLine, const CLineObject* pSegmentLine)
    {
        Add(pLine ? (pLine == pSegmentLine ? 1 : 2) : 0);
    }
    bool operator==(const CContactBits& other) const = default;

private:
    std::vector<std::uint32_t> m_Words;
};

// A small generator that gives the same cases on every machine.
class CCaseNumbers
{
public:
    float Between(float fLo, float fHi)
    {
        m_dwState = m_dwState * 1664525u + 1013904223u;
        return fLo + (fHi - fLo) * static_cast<float>(m_dwState >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::uint32_t m_dwState = 12345u;
};

// The wide collision slices call the contact compiled for AVX2: the same operations in the same order,
// nothing fused, so every field it writes must get the baseline's bits, for contacts of every kind
// (resting, crossing, at segment ends, sticking and released, static and sliding friction, sparks).
TEST_F(BallLineTest, BothBuildsOfTheContactWriteTheSameBits)
{
    if (!ProcessorHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // A floor, a slope and a short step, walked leftward so their fronts face up.
    SetLine({D3DXVECTOR2(100.0f, 0.0f), D3DXVECTOR2(-100.0f, 0.0f), D3DXVECTOR2(-160.0f, 35.0f),
             D3DXVECTOR2(-163.0f, 38.5f)});
    CLineObject other;
    const D3DXVECTOR2 otherPoints[] = {D3DXVECTOR2(0.0f, 50.0f), D3DXVECTOR2(10.0f, 50.0f)};
    other.SetPoints(otherPoints, 2, kLineRadius);
    CCaseNumbers numbers;
    int nLastTouched = 0;
    auto contactOf = [&](auto collide, std::uint32_t i, const D3DXVECTOR2& vStart, const D3DXVECTOR2& vPos,
                         const D3DXVECTOR2& vVel, CLineObject* pSticky)
    {
        Place(vPos, vStart);
        ball.m_vVel = vVel;
        ball.m_vForce = D3DXVECTOR2(30.0f, -900.0f);
        ball.m_pStickyLine = pSticky;
        TSegmentContact touch;
        CContactBits bits;
        nLastTouched = collide(ball, LineData{line.get(), i}, rules, touch);
        bits.Add(nLastTouched);
        bits.Add(ball.m_vVel);
        bits.Add(ball.m_vForce);
        bits.Add(ball.m_vPrevPos);
        bits.Add(ball.m_pRestLine, line.get());
        bits.Add(ball.m_nRestIndex);
        bits.Add(D3DXVECTOR2(ball.m_vRestLocal.x, ball.m_vRestLocal.y));
        bits.Add(ball.m_pStickyLine, line.get());
        bits.Add(static_cast<int>(ball.m_dwStickyIndex));
        bits.Add(ball.m_fStickyParam);
        bits.Add(ball.m_fStickyK);
        bits.Add(ball.m_fStickyTime);
        bits.Add(touch.fImpact);
        bits.Add(touch.bBound);
        bits.Add(touch.bReleased);
        bits.Add(touch.fSpark);
        bits.Add(touch.vSparkPos);
        return bits;
    };
    int nTouched = 0;
    for (int nCase = 0; nCase < 6000; ++nCase)
    {
        const std::uint32_t i = static_cast<std::uint32_t>(nCase % 3);
        const TSegmentGeometry& g = line->GetSegmentGeometry(i);
        // Along the segment and a little past its ends; from behind its line to beyond the reach.
        const float fAlong = numbers.Between(-0.1f, 1.1f) * g.fLength;
        const D3DXVECTOR2 vFront(g.vDirection.y, -g.vDirection.x);
        const D3DXVECTOR2 vPos = g.vStart + g.vDirection * fAlong + vFront * numbers.Between(-2.0f, 4.0f);
        const D3DXVECTOR2 vStart =
            vPos + D3DXVECTOR2(numbers.Between(-3.0f, 3.0f), numbers.Between(-1.0f, 8.0f));
        const D3DXVECTOR2 vVel(numbers.Between(-1200.0f, 1200.0f), numbers.Between(-300.0f, 300.0f));
        rules.nBinding = nCase % 5 == 0 ? kBindUnlessCrossed : (nCase % 5 == 1 ? kBindNever : kBindByRule);
        rules.bSparks = nCase % 2 == 0;
        rules.fImpactDivisor = nCase % 3 == 0 ? 0.0f : 12.0f;
        rules.bAnyDirection = nCase % 7 == 0;
        rules.bFloorBindAllowed = nCase % 4 != 0;
        line->m_bAnimRunning = nCase % 6 == 5 ? 1 : 0;
        CLineObject* pSticky = nCase % 9 == 0 ? &other : nullptr;
        Place(vPos, vStart);
        if (!MayTouchSegment(ball, LineData{line.get(), i}))
            continue;
        const CContactBits baseline =
            contactOf(&CollideBallWithTouchableSegment, i, vStart, vPos, vVel, pSticky);
        nTouched += nLastTouched;
        ASSERT_TRUE(baseline ==
                    contactOf(&CollideBallWithTouchableSegmentInAvx2, i, vStart, vPos, vVel, pSticky))
            << "case " << nCase;
    }
    // The cases reach contacts, not only balls the contact lets go.
    EXPECT_GT(nTouched, 1000);
}
#endif

// --- Ball pairs outside the collision pass

TEST(RepelBalls, OverlappingBallsGetEqualAndOppositeForces)
{
    CBasicBall a;
    CBasicBall b;
    a.Init(0.0f, 0.0f, 2.5f, 1.0f);
    b.Init(4.0f, 0.0f, 2.5f, 1.0f);
    EXPECT_EQ(1, RepelBalls(a, b));
    EXPECT_FLOAT_EQ(-1.0f * 800000.0f, a.m_vForce.x);
    EXPECT_FLOAT_EQ(1.0f * 800000.0f, b.m_vForce.x);

    b.Init(6.0f, 0.0f, 2.5f, 1.0f);
    a.m_vForce = D3DXVECTOR2();
    EXPECT_EQ(0, RepelBalls(a, b));
    EXPECT_EQ(D3DXVECTOR2(), a.m_vForce);

    // The same place: overlapping, but without a line of centres no force (and no NaN).
    b.Init(0.0f, 0.0f, 2.5f, 1.0f);
    EXPECT_EQ(1, RepelBalls(a, b));
    EXPECT_EQ(D3DXVECTOR2(), a.m_vForce);
    EXPECT_EQ(D3DXVECTOR2(), b.m_vForce);
}

// The pair response seen from ball b: the plain push along the line of centres, except for a pair that
// moved through each other in one step, which goes back the way it came.
TEST(RespondToBall, PairsThatPassedThroughEachOtherArePushedBackOthersApart)
{
    constexpr float kSumOfRadii = 5.0f;
    constexpr float k = 12500000.0f;
    struct Case
    {
        const char* what;
        D3DXVECTOR2 vDelta;
        D3DXVECTOR2 vStartDelta;
        D3DXVECTOR2 vForce;
    };
    const Case cases[] = {
        {"resting contact", {-4.9f, 0.0f}, {-4.9f, 0.0f}, {-0.1f * k, 0.0f}},
        {"approaching, not yet through", {-3.0f, 0.0f}, {-8.0f, 0.0f}, {-2.0f * k, 0.0f}},
        // 6 units in one step (3600 units per second): without the sweep starts the push would carry
        // b on through the other ball.
        {"head-on through the centre", {0.5f, 0.0f}, {-5.5f, 0.0f}, {-5.5f * k, 0.0f}},
        // Back along the line of the sweep starts (-1, -5), by the reach plus 2.157 past the centre.
        {"through, off the line of centres", {1.0f, 2.0f}, {-1.0f, -5.0f}, {-1.403658f * k, -7.018288f * k}},
        // A deep overlap that drifts over the centre slowly is an ordinary contact.
        {"slow drift over the centre", {0.2f, 0.0f}, {-0.3f, 0.0f}, {4.8f * k, 0.0f}},
        {"coincident now", {0.0f, 0.0f}, {-6.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        CBasicBall b;
        b.Init(0.0f, 0.0f, 2.5f, 1.0f);
        RespondToBall(b, c.vDelta, c.vStartDelta, kSumOfRadii);
        EXPECT_NEAR(c.vForce.x, b.m_vForce.x, 1e-5f * k) << c.what;
        EXPECT_NEAR(c.vForce.y, b.m_vForce.y, 1e-5f * k) << c.what;
    }
}

} // namespace
