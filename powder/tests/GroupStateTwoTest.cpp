#include "GroupStateFixture.h"

#include "powder/Effects/BaseEmitter.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string>

namespace
{

const D3DXVECTOR2 kInTheAir(960.0f, 600.0f);
constexpr float kBurnOut = 2.75f;
constexpr std::array<int, 4> kPlainBurst = {0, 0, 0, 0};
// More than the burn-out takes.
constexpr int kMaxSteps = 2000;

// z of r x F: positive when F turns counter-clockwise about the centre.
float Turn(const D3DXVECTOR2& r, const D3DXVECTOR2& f)
{
    return r.x * f.y - r.y * f.x;
}

class GroupStateTwoTest : public GroupStateTest
{
protected:
    // A Drobble whose mid-air action has just ended; the stunts and camera calls of the end are
    // forgotten (its sounds stay: the group holds its voice).
    CBurstRecordingGroup* BurningDrobble()
    {
        CBurstRecordingGroup* pGroup = AddRecordingDrobble(kInTheAir);
        pGroup->m_bActed = 1;
        pGroup->EndAction(0);
        EXPECT_EQ(GROUP_STATE_AFTER_ACTION, pGroup->m_nState);
        stunts.m_Stunts.clear();
        camera->m_Calls.clear();
        return pGroup;
    }
};

TEST_F(GroupStateTwoTest, FastBallsAreSlowedToExactlyTheCap)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    SetBallVelocities(pGroup, D3DXVECTOR2(0.0f, 0.0f));
    pGroup->m_Balls[0]->m_vVel = D3DXVECTOR2(2000.0f, 0.0f);
    pGroup->m_Balls[1]->m_vVel = D3DXVECTOR2(0.0f, -2000.0f);
    pGroup->m_Balls[2]->m_vVel = D3DXVECTOR2(1200.0f, -1600.0f);
    pGroup->m_Balls[3]->m_vVel = D3DXVECTOR2(1799.0f, 0.0f);
    pGroup->UpdateAfterAction();
    EXPECT_EQ(D3DXVECTOR2(1800.0f, 0.0f), pGroup->m_Balls[0]->m_vVel);
    EXPECT_EQ(D3DXVECTOR2(0.0f, -1800.0f), pGroup->m_Balls[1]->m_vVel);
    EXPECT_NEAR(1800.0f, Length(pGroup->m_Balls[2]->m_vVel), 1e-3f);
    EXPECT_NEAR(1080.0f, pGroup->m_Balls[2]->m_vVel.x, 1e-3f);
    EXPECT_EQ(D3DXVECTOR2(1799.0f, 0.0f), pGroup->m_Balls[3]->m_vVel);
}

TEST_F(GroupStateTwoTest, TwoCuesThenOneBurstWhenTheBurnOutIsOver)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    float afCueTime[2] = {-1.0f, -1.0f};
    float afTimeBeforeCue[2] = {-1.0f, -1.0f};
    float fBurstTime = -1.0f;
    float fTimeBeforeBurst = -1.0f;
    for (int nStep = 0; nStep < kMaxSteps && pGroup->m_Bursts.empty(); ++nStep)
    {
        const float fBefore = pGroup->m_fStateTime;
        const int nCues = sounds.CountOf(20);
        pGroup->Update();
        if (sounds.CountOf(20) > nCues)
        {
            ASSERT_LT(nCues, 2);
            afCueTime[nCues] = pGroup->m_fStateTime;
            afTimeBeforeCue[nCues] = fBefore;
            // The pulse peaks with each cue.
            EXPECT_GT(pGroup->m_fPulse, 0.98f);
        }
        if (!pGroup->m_Bursts.empty())
        {
            fBurstTime = pGroup->m_fStateTime;
            fTimeBeforeBurst = fBefore;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        const float fDue = kBurnOut * static_cast<float>(i + 1) / 3.0f;
        EXPECT_GT(afCueTime[i], fDue) << i;
        EXPECT_LE(afTimeBeforeCue[i], fDue) << i;
    }
    ASSERT_EQ(2, sounds.CountOf(20));
    int nCue = 0;
    for (const CRecordingSoundPlayer::TVoice& voice : sounds.Played())
    {
        if (voice.nSoundId != 20)
            continue;
        EXPECT_FLOAT_EQ(1.2f, voice.fVolume);
        EXPECT_FLOAT_EQ(nCue++ == 0 ? 1.5f : 1.9f, voice.fPitch);
    }

    ASSERT_EQ(1u, pGroup->m_Bursts.size());
    EXPECT_EQ(kPlainBurst, pGroup->m_Bursts[0]);
    EXPECT_GT(fBurstTime, kBurnOut);
    EXPECT_LE(fTimeBeforeBurst, kBurnOut);
    EXPECT_EQ(kBurnOut, pGroup->m_fStateDuration);
    ASSERT_EQ(1, sounds.CountOf(79));
    EXPECT_FLOAT_EQ(0.7f, sounds.Last(79)->fVolume);
    // The last words play on after the group forgets them.
    ASSERT_EQ(1, sounds.CountOf(23));
    EXPECT_TRUE(sounds.Last(23)->bReleased);
    EXPECT_FALSE(sounds.Last(23)->bStopped);
    EXPECT_EQ(nullptr, pGroup->m_pVoice);
    // The spin hums along the way.
    EXPECT_GE(sounds.CountOf(94), 3);
    EXPECT_GE(pGroup->m_fPeakSpin, 200.0f);
    EXPECT_LE(pGroup->m_fPeakSpin, 1000.0f);

    // A burst group is broken: nothing of the burn-out runs again.
    for (int nStep = 0; nStep < 100; ++nStep)
        pGroup->Update();
    EXPECT_EQ(1u, pGroup->m_Bursts.size());
}

TEST_F(GroupStateTwoTest, AFlipOrARunningActionHoldsTheEnd)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    pGroup->m_fStateTime = 2.8f;
    Scene().m_fFlipTimer = 1.0f;
    pGroup->UpdateAfterAction();
    Scene().m_fFlipTimer = 0.0f;
    pGroup->m_nActionMode = 6;
    pGroup->UpdateAfterAction();
    EXPECT_TRUE(pGroup->m_Bursts.empty());

    // A flip at its very end no longer counts.
    pGroup->m_nActionMode = 0;
    Scene().m_fFlipTimer = 2.0f * Scene().m_fFrameStep;
    pGroup->UpdateAfterAction();
    EXPECT_EQ(1u, pGroup->m_Bursts.size());
}

TEST_F(GroupStateTwoTest, AnOpenBillboardPopupStillsThePulse)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    pGroup->m_fStateTime = kBurnOut / 3.0f - Scene().m_fFrameStep;
    pGroup->UpdateAfterAction();
    EXPECT_GT(pGroup->m_fPulse, 0.98f);

    int nSpriteStandIn = 0;
    GetBillboardManager()->m_pPopupSprite = reinterpret_cast<CTempSprite*>(&nSpriteStandIn);
    pGroup->UpdateAfterAction();
    EXPECT_EQ(0.0f, pGroup->m_fPulse);
    DestroyBillboardManager();
}

TEST_F(GroupStateTwoTest, TheLeadBallDrivesTheSpinAndTheOthersFollow)
{
    for (const int bSpinPositive : {0, 1})
    {
        SCOPED_TRACE(bSpinPositive);
        CBurstRecordingGroup* pGroup = BurningDrobble();
        pGroup->m_bSpinPositive = bSpinPositive;
        SetBallVelocities(pGroup, D3DXVECTOR2(10.0f, 0.0f));
        ClearForces(pGroup);
        CBasicBall* pLead = pGroup->m_Balls[2];
        pGroup->m_pLeadBall = pLead;
        // One ball right on the centre: it has no tangent, and only the drag acts on it.
        CBasicBall* pOnCentre = pGroup->m_Balls[5];
        pGroup->m_vCentre = pOnCentre->m_vPos;

        pGroup->UpdateAfterAction();

        const D3DXVECTOR2 vDrag(-500.0f, 0.0f);
        EXPECT_EQ(vDrag, pOnCentre->m_vForce);
        const float n = static_cast<float>(pGroup->m_dwNumBalls);
        for (CBasicBall* pBall : pGroup->m_Balls)
        {
            if (pBall == pOnCentre)
                continue;
            const D3DXVECTOR2 r = pBall->m_vPos - pGroup->m_vCentre;
            const D3DXVECTOR2 f = pBall->m_vForce - vDrag;
            const float fTangent =
                Length(r) > 0.0f ? (r.y * pBall->m_vVel.x - r.x * pBall->m_vVel.y) / Length(r) : 0.0f;
            const float s = bSpinPositive ? -fTangent : fTangent;
            const float fExpected =
                pBall == pLead ? 50000.0f * n : 3000.0f * n * std::max(0.0f, 1.0f - s / 100.0f);
            EXPECT_NEAR(fExpected, Length(f), fExpected * 1e-5f);
            EXPECT_NEAR(0.0f, r.x * f.x + r.y * f.y, Length(r) * fExpected * 1e-5f);
            EXPECT_EQ(bSpinPositive ? 1 : -1, Turn(r, f) > 0.0f ? 1 : -1);
        }
        EXPECT_EQ(pLead, pGroup->m_pLeadBall);
    }
}

TEST_F(GroupStateTwoTest, TheExhaustIsAimedFromTheLeadBallAgainstTheSpin)
{
    struct TCase
    {
        int nColorIndex;
        std::uint32_t dwFlags;
    };
    // Palette slots 0 to 3 have a particle bit each; any other index none.
    const TCase cases[] = {{0, 0x10000060u}, {2, 0x40000060u}, {3, 0x80000060u},
                           {4, 0x60u},       {-1, 0x60u},      {40, 0x60u}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.nColorIndex);
        CBurstRecordingGroup* pGroup = BurningDrobble();
        pGroup->m_pEmitter = new CBaseEmitter();
        pGroup->m_Powders[0]->m_nColorID = c.nColorIndex;
        SetBallVelocities(pGroup, D3DXVECTOR2(40.0f, 0.0f));
        CBasicBall* pLead = pGroup->m_Balls[1];
        pLead->m_dwColor = 0xFF112233u;
        pGroup->m_pLeadBall = pLead;

        pGroup->UpdateAfterAction();

        const CBaseEmitter& emitter = *pGroup->m_pEmitter;
        EXPECT_EQ(pLead->m_vPos, emitter.m_vPos);
        // One powder ball: size factor 1 + ln 1 = 1.
        D3DXVECTOR2 t(pLead->m_vPos.y - pGroup->m_vCentre.y, pGroup->m_vCentre.x - pLead->m_vPos.x);
        t /= Length(t);
        const D3DXVECTOR2 vExpected = t * -100.0f + D3DXVECTOR2(10.0f, 0.0f);
        EXPECT_NEAR(vExpected.x, emitter.m_vVel.x, 1e-3f);
        EXPECT_NEAR(vExpected.y, emitter.m_vVel.y, 1e-3f);
        EXPECT_EQ(200.0f, emitter.m_fRate);
        EXPECT_EQ(50.0f, emitter.m_fRateSpread);
        EXPECT_EQ(50.0f, emitter.m_fVelSpread);
        EXPECT_EQ(5.0f, emitter.m_fPosSpread);
        EXPECT_EQ(0.5f, emitter.m_fLife);
        EXPECT_EQ(0.2f, emitter.m_fLifeSpread);
        EXPECT_EQ(0.5f, emitter.m_fWeight);
        EXPECT_EQ(0.2f, emitter.m_fWeightSpread);
        EXPECT_EQ(2.0f, emitter.m_fSize);
        EXPECT_EQ(2.0f, emitter.m_fSizeSpread);
        EXPECT_EQ(5.0f, emitter.m_fStartAge);
        EXPECT_EQ(0xFF112233u, emitter.m_Color);
        EXPECT_EQ(pGroup->m_Powders[0], emitter.m_pOwner);
        EXPECT_EQ(c.dwFlags, emitter.m_dwFlags);
    }
}

TEST_F(GroupStateTwoTest, ALostLeadBallIsReplaced)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    pGroup->m_pLeadBall = nullptr;
    pGroup->UpdateAfterAction();
    EXPECT_EQ(pGroup->m_Balls[0], pGroup->m_pLeadBall);

    // A lead ball that is not the group's (it left with a piece) hands the lead to the first ball of
    // the first powder ball that is not a bomb.
    CPowderGroup* pOther = world->AddDrobble(kInTheAir + D3DXVECTOR2(200.0f, 0.0f));
    pGroup->m_pLeadBall = pOther->m_Balls[3];
    pGroup->UpdateAfterAction();
    EXPECT_EQ(pGroup->m_Powders[0]->m_Balls[0], pGroup->m_pLeadBall);
}

TEST_F(GroupStateTwoTest, AOnePowderGroupBurstsAtItsFirstShed)
{
    // One powder ball can never hold more than half of its normal powder balls plus one; the
    // counts are set as a merge would leave them.
    CBurstRecordingGroup* pNatural = BurningDrobble();
    pNatural->UpdateAfterAction();
    EXPECT_TRUE(pNatural->m_Bursts.empty());

    CBurstRecordingGroup* pGroup = BurningDrobble();
    pGroup->m_dwNumNormalPowders = 3;
    pGroup->m_dwNormalPowdersAtEnd = 2;
    pGroup->UpdateAfterAction();
    ASSERT_EQ(1u, pGroup->m_Bursts.size());
    EXPECT_EQ(kPlainBurst, pGroup->m_Bursts[0]);
    EXPECT_FLOAT_EQ(1e-6f + 0.23621947f, pGroup->m_fNextShed);
}

TEST_F(GroupStateTwoTest, LargerGroupsShedPiecesAndMixedGroupsSplitByKind)
{
    CBurstRecordingGroup* pPair = AddRecordingDrobble(kInTheAir);
    Join(pPair, world->AddDrobble(kInTheAir + D3DXVECTOR2(30.0f, 0.0f)));
    pPair->m_bActed = 1;
    pPair->EndAction(0);
    pPair->m_dwNormalPowdersAtEnd = 0;
    const int nGroupsBefore = Scene().m_Groups.GetSize();
    // The lead piece leaves as a group of its own and bursts at once: broken apart, it waits for the
    // loss bookkeeping.
    pPair->UpdateAfterAction();
    ASSERT_EQ(nGroupsBefore + 1, Scene().m_Groups.GetSize());
    const CPowderGroup* pShed = Scene().m_Groups[nGroupsBefore];
    EXPECT_EQ(1, pShed->m_bBroken);
    EXPECT_EQ(3, pShed->m_nSelection) << "the nudge rule leaves the shed piece alone";
    EXPECT_EQ(0, pPair->m_bBroken);
    EXPECT_EQ(1u, pPair->m_dwNumPowders);

    CBurstRecordingGroup* pMixed = AddRecordingDrobble(kInTheAir);
    Join(pMixed, world->AddBomb(kInTheAir + D3DXVECTOR2(0.0f, 30.0f)));
    pMixed->m_bActed = 1;
    pMixed->EndAction(0);
    pMixed->UpdateAfterAction();
    EXPECT_EQ(0u, pMixed->m_dwNumSpecialPowders) << "the bomb was shed";
    EXPECT_EQ(1u, pMixed->m_dwNumPowders);
}

// A pair shedding its lead piece in a physics step adds the piece to the scene's list while the step
// walks that list: with many of them the list outgrows its storage during the walk, which must go on
// over the groups it started with (each sheds once) and not over storage that was moved.
TEST_F(GroupStateTwoTest, PiecesShedInAPhysicsStepJoinTheSceneWithoutUpsettingTheStep)
{
    constexpr int kPairs = 40;
    for (int i = 0; i < kPairs; ++i)
    {
        const D3DXVECTOR2 vAt(100.0f + 80.0f * static_cast<float>(i % 20),
                              300.0f + 200.0f * static_cast<float>(i / 20));
        CBurstRecordingGroup* pPair = AddRecordingDrobble(vAt);
        Join(pPair, world->AddDrobble(vAt + D3DXVECTOR2(30.0f, 0.0f)));
        pPair->m_bActed = 1;
        pPair->EndAction(0);
        pPair->m_dwNormalPowdersAtEnd = 0;
    }
    // Resting Drobbles fill the list's storage to the last slot: the first piece shed moves it.
    for (int i = 0; Scene().m_Groups.GetSize() < Scene().m_Groups.GetCapacity(); ++i)
        world->AddDrobble(D3DXVECTOR2(100.0f + 40.0f * static_cast<float>(i % 40),
                                      900.0f - 20.0f * static_cast<float>(i / 40)));
    const int nGroupsBefore = Scene().m_Groups.GetSize();
    world->Step();
    EXPECT_EQ(nGroupsBefore + kPairs, Scene().m_Groups.GetSize()) << "every pair shed its lead piece once";
}

TEST_F(GroupStateTwoTest, TheBallisticActionScoresAndBurstsAtOnce)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    pGroup->m_bTalent11Used = 1;
    pGroup->m_vCentre = D3DXVECTOR2(300.0f, 400.0f);
    pGroup->m_Trail[15] = D3DXVECTOR2(100.0f, 200.0f);
    while (pGroup->m_fStateTime <= 0.05f)
    {
        EXPECT_TRUE(stunts.m_Stunts.empty());
        EXPECT_TRUE(pGroup->m_Bursts.empty());
        pGroup->UpdateAfterAction();
    }
    ASSERT_EQ(1u, stunts.m_Stunts.size());
    const CStunt& ballistic = stunts.m_Stunts[0];
    EXPECT_EQ(SCORE_BALLISTIC, ballistic.m_nStuntType);
    EXPECT_EQ(-1.0f, ballistic.m_fTimeLeft);
    ASSERT_EQ(1, ballistic.m_Actors.GetSize());
    EXPECT_EQ(pGroup->m_Powders[0], ballistic.m_Actors[0]);
    EXPECT_EQ(D3DXVECTOR2(200.0f, 300.0f), ballistic.m_vPosition);
    ASSERT_EQ(1u, pGroup->m_Bursts.size());
    EXPECT_EQ(kPlainBurst, pGroup->m_Bursts[0]);
}

TEST_F(GroupStateTwoTest, TheBallisticStuntGoesStraightToTheTrackerWhenThereIsOne)
{
    CBurstRecordingGroup* pGroup = BurningDrobble();
    CBurstRecordingGroup* pScored = BurningDrobble();
    Scene().m_pStuntFeed = nullptr;
    for (CBurstRecordingGroup* pEach : {pGroup, pScored})
    {
        pEach->m_bTalent11Used = 1;
        pEach->m_fStateTime = 0.06f;
    }
    // Without a tracker there is nobody to score it, and the group still bursts.
    pGroup->UpdateAfterAction();
    EXPECT_EQ(1u, pGroup->m_Bursts.size());

    Scene().m_pStuntTracker = new CScoreCombo();
    pScored->UpdateAfterAction();
    ASSERT_EQ(1, Scene().m_pStuntTracker->m_Stunts.GetSize());
    EXPECT_EQ(SCORE_BALLISTIC, Scene().m_pStuntTracker->m_Stunts[0].m_nStuntType);
}

TEST_F(GroupStateTwoTest, AGroupWithNothingLeftReturnsToFreeFlight)
{
    CBurstRecordingGroup group;
    group.Reset();
    group.m_nState = GROUP_STATE_AFTER_ACTION;
    group.m_fStateTime = 1.0f;
    group.UpdateAfterAction();
    EXPECT_EQ(GROUP_STATE_NORMAL, group.m_nState);
    EXPECT_TRUE(group.m_Bursts.empty());
    EXPECT_TRUE(std::isfinite(group.m_fPulse));

    // A broken group is left alone.
    group.m_nState = GROUP_STATE_AFTER_ACTION;
    group.m_bBroken = 1;
    const float fStateTime = group.m_fStateTime;
    group.UpdateAfterAction();
    EXPECT_EQ(GROUP_STATE_AFTER_ACTION, group.m_nState);
    EXPECT_EQ(fStateTime, group.m_fStateTime);
}

} // namespace
