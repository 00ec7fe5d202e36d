// The drops of the liquid slice in a level world with lines and bodies: how they fall, bounce off
// floors and walls, count towards the splash, are taken by bombs, count for the body that shed them,
// and which splash sound plays.

#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace
{

// One frame at 60 per second.
constexpr float kT = 1.0f / 60.0f;
// Half a scene step: b = 1.5 T.
constexpr float kB = 1.5f * kT;
constexpr std::uint32_t kAbsorbable = 0x40u;
// Colour 0 is bit 28, and the next colour is the bit above it.
constexpr std::uint32_t kColour0 = 1u << 28;

class LiquidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scene step of the game: 8 steps of 1/480 s.
        Scene().m_nSubsteps = 8;
        // Eight of these make one frame, so a liquid update in these tests covers the same time as
        // a frame of the game.
        Scene().m_fStepTime = kT / 8.0f;
    }

    CGameScene& Scene() { return world.Scene(); }
    CParticleSystem& Particles() { return *Scene().m_pParticles; }
    // The cast holds because the slice asked for is the liquid one.
    CLiquidParticleType& Liquid()
    {
        return static_cast<CLiquidParticleType&>(Particles().GetSlice(PARTICLE_LIQUID));
    }

    // Puts one drop into the pool and returns its record, for tests that need to set more than
    // place, speed and flags.
    TParticle& Drop(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, std::uint32_t dwFlags = 0)
    {
        const int nIndex = Particles().AllocateParticle(PARTICLE_LIQUID);
        EXPECT_GE(nIndex, 0);
        TParticle& p = *Particles().GetRecord(nIndex);
        // Records are used again after a Clear, so each is reset first, or a drop would start with
        // flags or an owner from an earlier one.
        p = TParticle();
        p.m_vPos = D3DXVECTOR3(vPos.x, vPos.y, 0.0f);
        p.m_vVel = D3DXVECTOR3(vVel.x, vVel.y, 0.0f);
        p.m_fSize = 6.0f;
        p.m_fWeight = 1.0f;
        p.m_fLife = 1.0f;
        p.m_dwFlags = dwFlags;
        return p;
    }
    // Meaningful only while a drop is alive. The tests read results through it after a step
    // instead of holding on to the reference from Drop.
    TParticle& FirstDrop() { return *Particles().GetRecord(static_cast<int>(Liquid().m_nFirst)); }
    // Updates the liquid slice alone; bodies and lines stay where they are.
    void Step() { Liquid().Update(); }
    void Clear() { Particles().ClearParticles(PARTICLE_LIQUID); }

    CCollisionScene world;
};

// With b = 0.025 the speed becomes -24.5, and the drop then moves by this new speed, not the old
// one: 900 - 24.5 x 0.025 = 899.3875. Drag adds nothing to a drop that starts at rest.
TEST_F(LiquidTest, ADropFallsUnderGravityAndDragWhateverItsWeight)
{
    Drop(D3DXVECTOR2(960.0f, 900.0f), D3DXVECTOR2());
    Step();
    EXPECT_FLOAT_EQ(-980.0f * kB, FirstDrop().m_vVel.y);
    EXPECT_FLOAT_EQ(900.0f - 980.0f * kB * kB, FirstDrop().m_vPos.y);
    EXPECT_EQ(255u, FirstDrop().m_Color >> 24) << "not fading while it has life";
}

TEST_F(LiquidTest, FloorsKeepATenthOfTheFallAndWallsATenthToAllOfIt)
{
    world.AddFloor(100.0f, 1800.0f, 500.0f);
    // A wall facing +x (its front is on the right of its direction, which points up).
    world.AddLine({D3DXVECTOR2(1000.0f, 520.0f), D3DXVECTOR2(1000.0f, 1000.0f)});

    // Drag is 1.5 times the speed, here 150 upwards against gravity: -100 - 830 x 0.025 = -120.75.
    // The floor returns a tenth of that, 12.075 upwards.
    const float vFallen = -100.0f + (-980.0f + 150.0f) * kB;
    Drop(D3DXVECTOR2(400.0f, 503.0f), D3DXVECTOR2(0.0f, -100.0f));
    Step();
    EXPECT_NEAR(-0.1f * vFallen, FirstDrop().m_vVel.y, 1e-3f);
    EXPECT_EQ(0.0f, FirstDrop().m_vVel.x);
    EXPECT_NE(0u, FirstDrop().m_dwFlags & 0x20u) << "it has landed";
    Clear();

    // Drag alone slows the drop sideways: 200 x (1 - 0.0375) = 192.5 as it meets the wall.
    const float vIn = -200.0f * (1.0f - 1.5f * kB);
    float fLeast = FLT_MAX;
    float fMost = 0.0f;
    // The share a wall gives back varies from drop to drop, so one bounce shows little. Over 200
    // the least and the greatest share must stay within the range and also come near both its
    // ends.
    for (int i = 0; i < 200; ++i)
    {
        Drop(D3DXVECTOR2(1003.5f, 700.0f), D3DXVECTOR2(-200.0f, 0.0f));
        Step();
        // Positive when the drop leaves the wall: 96.25 outwards would be a share of 0.5.
        const float fKept = FirstDrop().m_vVel.x / -vIn;
        fLeast = std::min(fLeast, fKept);
        fMost = std::max(fMost, fKept);
        Clear();
    }
    EXPECT_GE(fLeast, 0.1f - 1e-4f);
    EXPECT_LE(fMost, 1.1f + 1e-4f);
    EXPECT_LT(fLeast, 0.3f) << "some die on the wall";
    EXPECT_GT(fMost, 0.9f) << "some bounce back";
}

TEST_F(LiquidTest, ADropCountsTowardsTheSplashOnceWhateverItTouches)
{
    // A corner of a floor and a wall facing into it.
    world.AddFloor(100.0f, 1000.0f, 500.0f);
    // The line points up, so its front faces +x, towards the drop.
    world.AddLine({D3DXVECTOR2(100.0f, 500.0f), D3DXVECTOR2(100.0f, 900.0f)});
    Drop(D3DXVECTOR2(103.0f, 503.0f), D3DXVECTOR2(-60.0f, -60.0f));
    for (int i = 0; i < 3; ++i)
        Step();
    // One drop of size 6 touching two lines over three steps still adds 6, not 12 or more.
    EXPECT_EQ(6.0f, Liquid().m_fSplashSize);
    EXPECT_EQ(6.0f, Liquid().m_fSplashWeight);
}

TEST_F(LiquidTest, BombsTakeDropsOfTheirColourWhileTheyHaveRoom)
{
    struct TCase
    {
        const char* what;
        std::uint32_t dwFlags;
        // Drops the bomb can still take; a taken one lowers it by one.
        int nRoom;
        float fHit;
        bool bTaken;
    };
    // The second row sets the two effects apart: a drop of the right colour marks the bomb as hit
    // even when there is no room to take it.
    const TCase cases[] = {
        {"its colour, room for one", kAbsorbable | kColour0, 1, 0.2f, true},
        {"its colour, no room: hit, drop kept", kAbsorbable | kColour0, 0, 0.2f, false},
        {"its colour, not absorbable", kColour0, 1, 0.0f, false},
        {"another colour", kAbsorbable | (kColour0 << 1), 1, 0.0f, false},
    };
    CPowderGroup* pBomb = world.AddBomb(D3DXVECTOR2(960.0f, 540.0f));
    CPowderBall& bomb = *pBomb->m_Powders[0];
    const CBasicBall& ball = *bomb.m_Balls[0];
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bomb is shared by the cases, so what a step changes in it is set afresh for each.
        bomb.m_nColorID = 0;
        bomb.m_nPaintHits = c.nRoom;
        bomb.m_fHitTimer = 0.0f;
        // Placed at the ball's centre with the ball's own speed, so the two surely overlap during
        // the step.
        Drop(ball.m_vPos, ball.m_vVel, c.dwFlags);
        Step();
        EXPECT_FLOAT_EQ(c.fHit, bomb.m_fHitTimer);
        EXPECT_EQ(c.bTaken ? 0 : c.nRoom, bomb.m_nPaintHits);
        // Both bits of 0x18 must be set for a taken drop; one alone does not count.
        EXPECT_EQ(c.bTaken, (FirstDrop().m_dwFlags & 0x18u) == 0x18u);
        EXPECT_EQ(1u, Liquid().LiveCount()) << "a taken drop shrinks away, it does not vanish";
        Clear();
    }
}

TEST_F(LiquidTest, OldDropsCountNothingForTheBodyThatNowHoldsTheirRecord)
{
    CPowderGroup* pDrobble = world.AddDrobble(D3DXVECTOR2(960.0f, 540.0f));
    CPowderBall& body = *pDrobble->m_Powders[0];
    const std::uint32_t nOld = FindParticleOwner(&body);
    ASSERT_NE(kNoParticleOwner, nOld);
    // The drop holds the owner's number and not a pointer to the body, which is what lets an old
    // number go stale.
    Drop(D3DXVECTOR2(200.0f, 900.0f), D3DXVECTOR2()).m_nOwner = nOld;
    body.m_nParticleCount = 0;
    Step();
    EXPECT_EQ(1, body.m_nParticleCount) << "its own drop counts";

    // The record goes back and serves a new body.
    body.ReleaseEffects();
    // After the release and reset the same body has a different number, and the old one leads to
    // no body. The drop in the air still carries the old one, so the next step must count nothing.
    body.Reset();
    EXPECT_NE(nOld, FindParticleOwner(&body));
    EXPECT_EQ(nullptr, ParticlePowderOwner(nOld));
    body.m_nParticleCount = 0;
    Step();
    EXPECT_EQ(0, body.m_nParticleCount);
}

TEST_F(LiquidTest, ManyDropsInTheAirMakeTheLargeSplashMostOfTheTime)
{
    CRecordingSoundPlayer sounds;
    struct TCase
    {
        int nAirborne;
        // The limits leave room for chance: over 400 trials a 95 % share strays by about 1 %, a 20
        // % share by about 2 %.
        float fLeast;
        float fMost;
    };
    // The large splash above c = 0.8 - (m - 20) x 0.8 / 300: 95 % at 300 drops, 20 % at 21.
    for (const TCase& c : {TCase{300, 0.9f, 0.99f}, TCase{21, 0.1f, 0.3f}})
    {
        SCOPED_TRACE(c.nAirborne);
        sounds.Clear();
        constexpr int kTrials = 400;
        for (int i = 0; i < kTrials; ++i)
        {
            // Far from lines and bodies, so these drops stay in the air and only add to the
            // airborne number.
            for (int k = 0; k < c.nAirborne; ++k)
                Drop(D3DXVECTOR2(-5000.0f, 0.0f), D3DXVECTOR2());
            Liquid().m_fSplashSize = 300.0f;
            // Puts the last splash endlessly long ago, so that the time since it cannot hold back
            // the sound of this trial.
            Liquid().m_fLastSplashTime = -FLT_MAX;
            Step();
            Clear();
        }
        ASSERT_EQ(static_cast<std::size_t>(kTrials), sounds.Played().size());
        const float fLarge = static_cast<float>(sounds.CountOf(82)) / kTrials;
        EXPECT_GE(fLarge, c.fLeast);
        EXPECT_LE(fLarge, c.fMost);
        // Each trial plays exactly one of the three splash sounds and nothing else; 82 is the
        // large one.
        EXPECT_EQ(kTrials, sounds.CountOf(80) + sounds.CountOf(81) + sounds.CountOf(82));
    }
}

} // namespace
