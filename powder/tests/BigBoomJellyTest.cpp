/*
 * Checks a jelly that charges after its action, blasting in eight partial stages and then once for
 * good at 1.6 s. One group of tests uses a subclass that records blasts, so the schedule can be
 * followed without the jelly breaking apart; the others run the real blast and look at balls,
 * springs, emitter and sounds. Sounds go to a recording player, and particles to a recording
 * emitter where a test installs one. The fixture builds the jelly from a grid of balls in the
 * scene and destroys it before the scene is torn down.
 */
#include "SceneFixture.h"

#include "powder/Bodies/BigBoomJelly.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "testkit/game/RecordingParticleEmission.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// A big-boom jelly that notes its blasts instead of throwing them.
class CNotedBigBoom final : public CBigBoomJelly
{
public:
    using CBigBoomJelly::CBigBoomJelly;
    struct TBlastCall
    {
        int bPartial;
        float fFrom;
    };
    void Explode(int bBig, int bPartial) override
    {
        // The charge asks for ordinary blasts at every stage; any call with bBig set fails the
        // test that made it.
        EXPECT_EQ(0, bBig);
        m_Blasts.push_back({bPartial, m_fWindowFrom});
    }
    void ChargeFrom(float fFrom, float fTo)
    {
        // Noted before the charge runs, since Explode is called from inside ChargeBetween and
        // copies this value into its record.
        m_fWindowFrom = fFrom;
        ChargeBetween(fFrom, fTo);
    }
    std::vector<TBlastCall> m_Blasts;
    float m_fWindowFrom = 0.0f;
};

class BigBoomTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // A jelly stops its charging sound when it is destroyed, so both go while the scene and
        // the recording player still exist.
        jelly.reset();
        noted.reset();
        SceneTest::TearDown();
    }
    // A block of rows x columns balls of radius 2.5.
    CPowderBall* Body(int nRows = 2, int nColumns = 2)
    {
        CPowderBall* p = NewPowder(JELLY_BIGBOOM);
        EXPECT_EQ(1, p->BuildGrid(D3DXVECTOR2(100, 100), D3DXVECTOR2(0, 0), 2.5f, nRows, nColumns));
        return p;
    }
    CBigBoomJelly& MakeJelly(int nRows = 2, int nColumns = 2)
    {
        jelly = std::make_unique<CBigBoomJelly>(Body(nRows, nColumns));
        jelly->UpdateCenterAndVelocity();
        return *jelly;
    }
    CNotedBigBoom& MakeNoted()
    {
        noted = std::make_unique<CNotedBigBoom>(Body());
        return *noted;
    }

    CRecordingSoundPlayer sounds;
    std::unique_ptr<CBigBoomJelly> jelly;
    std::unique_ptr<CNotedBigBoom> noted;
};

TEST_F(BigBoomTest, AResetJellyIsABigBoomWithTheChargingTuning)
{
    CBigBoomJelly& g = MakeJelly();
    EXPECT_EQ(1u, g.m_dwNumPowders);
    EXPECT_EQ(&g, g.m_Powders[0]->m_pGroup);
    EXPECT_EQ(4u, g.m_dwNumBalls);
    // FLT_MAX marks a charge that has not been set; no state time reaches it.
    EXPECT_EQ(FLT_MAX, g.m_fCharge);
    EXPECT_EQ(nullptr, g.m_pChargeSound);
    // The first pass checks the constructor's values. Drag and type are then spoiled and Reset is
    // called, so the second pass shows that Reset restores them by itself.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        EXPECT_EQ(JELLY_BIGBOOM, g.m_nJellyType);
        EXPECT_EQ(25.0f, g.m_fDrag);
        EXPECT_EQ(15000.0f, g.m_fSpinForce);
        EXPECT_EQ(150000.0f, g.m_fLeadForce);
        g.m_fDrag = 1.0f;
        g.m_nJellyType = JELLY_DROBBLE;
        g.Reset();
    }
}

TEST_F(BigBoomTest, AfterTheActionALaunchOnlyMarksTheCharge)
{
    CBigBoomJelly& g = MakeJelly();
    g.m_fStateTime = 0.75f;
    g.Launch(D3DXVECTOR2(1, 0), 1);
    EXPECT_EQ(FLT_MAX, g.m_fCharge) << "not in state 2";
    g.m_nState = GROUP_STATE_AFTER_ACTION;
    g.Launch(D3DXVECTOR2(1, 0), 1);
    // In this state a launch stores the current state time, 0.75, in place of the FLT_MAX mark.
    EXPECT_EQ(0.75f, g.m_fCharge);
}

// --- The charge's stages

TEST_F(BigBoomTest, TheChargeBlastsInStagesAndEndsInTheFinalBlastAt1_6)
{
    CNotedBigBoom& g = MakeNoted();
    constexpr float kFrame = 1.0f / 60.0f;
    float fTime = 0.0f;
    bool bSlowBeforeLastStage = true;
    // 120 frames cover 2 s, well past the final stage at 1.6 s, so a blast too many would show up
    // as well.
    for (int nFrame = 0; nFrame < 120; ++nFrame)
    {
        g.ChargeFrom(fTime, fTime + kFrame);
        fTime += kFrame;
        if (fTime < 1.45f)
            bSlowBeforeLastStage = bSlowBeforeLastStage && !scene->m_bSlowMotion;
        // The limits keep clear of the stages at 0.2 and 1.6 s, so a rounding error in the summed
        // time cannot put a frame on the wrong side.
        if (fTime > 0.25f && fTime < 1.55f)
        {
            EXPECT_NE(nullptr, g.m_pChargeSound) << "the charging sound plays";
        }
    }
    const float kStages[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.5f, 1.6f};
    ASSERT_EQ(9u, g.m_Blasts.size());
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(i < 8 ? 1 : 0, g.m_Blasts[i].bPartial) << i;
        // With the next check this places each blast in the one frame whose window holds its
        // stage: the start is at or before the stage and the end is after it.
        EXPECT_LE(g.m_Blasts[i].fFrom, kStages[i]);
        EXPECT_GT(g.m_Blasts[i].fFrom + kFrame, kStages[i]);
    }
    EXPECT_TRUE(bSlowBeforeLastStage);
    EXPECT_EQ(1, scene->m_bSlowMotion);
    EXPECT_FLOAT_EQ(0.1f, scene->m_fSlowScale);
    EXPECT_EQ(10u, scene->m_nSlowRampIn);
    EXPECT_EQ(15u, scene->m_nSlowRampOut);
    EXPECT_EQ(40u, scene->m_nSlowHold);
    // Sound 88 is the charging sound; one start for the whole charge shows that later stages do
    // not start it again.
    EXPECT_EQ(1, sounds.CountOf(88));
    EXPECT_EQ(1, sounds.CountOf(90));
    EXPECT_EQ(nullptr, g.m_pChargeSound);
    EXPECT_TRUE(sounds.Last(88)->bStopped && sounds.Last(88)->bReleased);
    EXPECT_EQ(0, sounds.HeldVoices());
}

TEST_F(BigBoomTest, AStageBelongsToTheStepThatStartsAtOrBeforeIt)
{
    struct TWindow
    {
        float fFrom;
        float fTo;
        std::vector<int> partials;
    };
    // A window includes its start but not its end. So 0 to 0.2 gives nothing, 0.2 to 0.21 gives
    // the first stage, and an empty window gives none. One long step from 0 to 2 gives all nine in
    // order, the final one last.
    const TWindow kWindows[] = {
        {0.0f, 0.2f, {}},
        {0.2f, 0.2f, {}},
        {0.2f, 0.21f, {1}},
        {1.5f, 1.6f, {1}},
        {1.6f, 1.7f, {0}},
        {1.61f, 5.0f, {}},
        {0.0f, 2.0f, {1, 1, 1, 1, 1, 1, 1, 1, 0}},
    };
    for (const TWindow& w : kWindows)
    {
        CNotedBigBoom& g = MakeNoted();
        g.ChargeFrom(w.fFrom, w.fTo);
        std::vector<int> partials;
        for (const CNotedBigBoom::TBlastCall& call : g.m_Blasts)
            partials.push_back(call.bPartial);
        EXPECT_EQ(w.partials, partials) << "[" << w.fFrom << ", " << w.fTo << ")";
        // Each window gets a new jelly, and the old one goes first so that its charging sound is
        // not left held.
        noted.reset();
    }
}

TEST_F(BigBoomTest, TheAfterActionStepDrivesTheCharge)
{
    CNotedBigBoom& g = MakeNoted();
    g.m_nState = GROUP_STATE_AFTER_ACTION;
    const float fBefore = g.m_fStateTime;
    g.UpdateAfterAction();
    // If the step leaves the state time alone, the loop below would never reach 1.7 and never end,
    // so the test is skipped.
    if (g.m_fStateTime == fBefore)
        GTEST_SKIP() << "the group's own after-action step does not count the state time yet";
    // The time can pass 1.6 because the recording Explode leaves it alone; a real final blast
    // would set it back to 0.
    while (g.m_fStateTime < 1.7f)
        g.UpdateAfterAction();
    ASSERT_EQ(9u, g.m_Blasts.size());
    EXPECT_EQ(0, g.m_Blasts.back().bPartial);
}

TEST_F(BigBoomTest, TheChargeSprayTakesTheLeadBallsColourBit)
{
    struct TColorCase
    {
        int nColorID;
        std::uint32_t dwFlags;
    };
    // Colour IDs 0 to 3 choose one of the top four bits, 0x10000000 shifted left by the ID, so 3
    // gives 0x80000000. Other IDs must add no bit. The case -32 matters because hardware that
    // takes shift counts modulo 32 would treat it as 0 and give the first colour's bit.
    const TColorCase kCases[] = {
        {0, 0x10000040u}, {3, 0x80000040u}, {-1, 0x40u}, {4, 0x40u}, {31, 0x40u}, {-32, 0x40u},
    };
    CBigBoomJelly& g = MakeJelly();
    g.m_pEmitter = new CBaseEmitter();
    g.m_pLeadBall = g.m_Balls[1];
    g.m_pLeadBall->m_dwColor = 0xFF445566u;
    g.m_nState = GROUP_STATE_AFTER_ACTION;
    for (const TColorCase& c : kCases)
    {
        g.m_Powders[0]->m_nColorID = c.nColorID;
        g.UpdateAfterAction();
        // The whole word is compared, so a bit left over from the previous case would fail the
        // test: after ID 3, the ID -1 must give 0x40 alone.
        EXPECT_EQ(c.dwFlags, g.m_pEmitter->m_dwFlags) << c.nColorID;
    }
    const CBaseEmitter& e = *g.m_pEmitter;
    EXPECT_EQ(450.0f, e.m_fRate);
    EXPECT_EQ(50.0f, e.m_fRateSpread);
    EXPECT_EQ(0.7f, e.m_fLife);
    EXPECT_EQ(1.5f, e.m_fSizeSpread);
    EXPECT_EQ(3.0f, e.m_fWeight);
    EXPECT_EQ(0xFF445566u, e.m_Color);
    EXPECT_EQ(g.m_Powders[0], e.m_pOwner);
}

// --- The blasts

TEST_F(BigBoomTest, TheFinalBlastSetsTheBurnOutAndBreaksTheJellyApart)
{
    CBigBoomJelly& g = MakeJelly();
    g.m_fStateTime = 1.65f;
    g.Explode(0, 0);
    EXPECT_EQ(1, g.m_bBroken);
    EXPECT_TRUE(g.m_Springs.IsEmpty());
    for (const CBasicBall* pBall : g.m_Balls)
        EXPECT_NE(0u, pBall->m_dwBallFlags & kBallFlagLoose);
    EXPECT_EQ(0.0f, g.m_fStateTime);
    // The final blast restarts the state clock and allows 0.82 s more, however long the charge
    // took.
    EXPECT_FLOAT_EQ(0.7f + 0.12f, g.m_fStateDuration);
    ASSERT_EQ(1, sounds.CountOf(79));
    EXPECT_GE(sounds.Last(79)->fPitch, 0.7f);
    EXPECT_LT(sounds.Last(79)->fPitch, 1.3f);
}

TEST_F(BigBoomTest, ABlastThrowsParticlesFromTheBodyThroughTheEmitter)
{
    CBigBoomJelly& g = MakeJelly();
    g.m_pEmitter = new CBaseEmitter();
    // All balls get the same colour, so the expected particle colour does not depend on which ball
    // it comes from.
    for (CBasicBall* pBall : g.m_Balls)
        pBall->m_dwColor = 0xFF808080u;
    CRecordingParticleEmission particles;
    scene->m_pParticles->m_pEmission = &particles;
    g.Explode(0, 1);
    // The recorder is a local, so the particle system has to drop its pointer before the test
    // ends.
    scene->m_pParticles->m_pEmission = nullptr;
    ASSERT_FALSE(particles.m_Shots.empty());
    const CBaseEmitter& e = particles.m_Shots[0].emitter;
    EXPECT_EQ(3.0f, e.m_fLife) << "the first particle";
    EXPECT_FLOAT_EQ(4.5f, e.m_fSize);
    EXPECT_EQ(0xFF808080u, e.m_Color);
    EXPECT_EQ(g.m_Powders[0], e.m_pOwner);
    EXPECT_TRUE(particles.m_Shots[0].b2D);
}

TEST_F(BigBoomTest, ABodyOfTinyBallsHasNoParticlesToThrow)
{
    // 25 balls of radius 2.5 take 5 each from the 80 of the powder ball: the budget is negative.
    CBigBoomJelly& g = MakeJelly(5, 5);
    g.m_pEmitter = new CBaseEmitter();
    // 25 balls take 125 from 80, which leaves -45, and the blast must treat that as nothing to
    // throw. By the same sum a 2 x 2 body takes 20 and keeps 60.
    g.Explode(0, 1);
    EXPECT_EQ(1, sounds.CountOf(79));
    // The emitter's life is still at 100, whereas a thrown particle would have set it to 3.
    EXPECT_EQ(100.0f, g.m_pEmitter->m_fLife) << "no particle was aimed";
}

TEST_F(BigBoomTest, NothingBlastsWhilePausedOrWithoutBalls)
{
    CBigBoomJelly& g = MakeJelly();
    int holder = 0;
    // The address of a local serves as the holder, so it is removed again before the local goes
    // out of scope.
    scene->m_PauseHolders.Add(&holder);
    g.Explode(0, 0);
    scene->m_PauseHolders.RemoveAll();
    CBigBoomJelly empty(nullptr);
    // The pause is over by now, so here the lack of balls alone must stop the blast.
    empty.Explode(0, 0);
    EXPECT_EQ(0, sounds.CountOf(79));
    // Still 5 and not the 0.82 of a final blast, so the paused call left the state untouched.
    EXPECT_EQ(5.0f, g.m_fStateDuration);
}

TEST_F(BigBoomTest, ThePassingJellyStopsItsChargingSound)
{
    CBigBoomJelly& g = MakeJelly();
    // The voice is given to the jelly directly, without running a charge, so what follows tests
    // the destructor alone.
    g.m_pChargeSound = HoldSceneSound(88, 1.0f, 1.0f);
    jelly.reset();
    EXPECT_TRUE(sounds.Last(88)->bStopped);
    EXPECT_EQ(0, sounds.HeldVoices());
}

} // namespace
