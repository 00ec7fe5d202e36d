/*
 * Checks when ProcessLosses lights a bomb and which pop time it then gets. An unlit bomb has
 * FLT_MAX; a lit one normally gets kAwaitChain and a place in the scene's pending records. The
 * last bomb of the last round may instead get a real time that suits the camera's action shot, and
 * then it enters no record and pulls waiting bombs forward to its own time. Camera, round and mode
 * have to be set up before ProcessLosses, which decides everything in that one call.
 */
#include "LossFixture.h"

#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace
{

// So far ahead of any scene time here that the bomb counts as lit but does not pop until something
// gives it a real time.
constexpr float kAwaitChain = 1000000.0f;

// Bombs of the live scene with a list of pending chain detonations; the one under test is lit by
// confetti hits (its hit timer above 2.5).
class BombIgnitionTest : public LossTest
{
protected:
    void SetUp() override
    {
        LossTest::SetUp();
        // Starts empty, so its size shows directly whether the bomb under test entered a record.
        Scene().m_pBombGroups = new BombDetonationList();
    }

    CPowderGroup* HitBomb(float x)
    {
        CPowderGroup* pBomb = Bomb(x);
        pBomb->m_Powders[0]->m_fHitTimer = 3.0f;
        return pBomb;
    }
    static float PopTimeOf(const CPowderGroup* pGroup) { return pGroup->m_Powders[0]->m_fPopTime; }
};

// --- The last bomb of the event

struct TLastBombCase
{
    const char* pszName;
    int nCameraMode;
    // How far the action shot has run; NAN stands for a clock that is not known.
    float fModeClock;
    float fSlowScale;
    bool bActionCamRecent;
    bool bLastRound;
    bool bRecording;
    // Seconds after lighting, or kAwaitChain for a bomb that waits for its chain.
    float fDelay;
    // How many new action shots the lighting itself is expected to ask of the camera.
    int nActionShots;
};

// The figures fit a shot of 2 s: with 0.5 s gone at half speed, (2 - 0.5) * 0.5 = 0.75 s remain,
// while at 1.95 only 0.05 s would be left and the minimum of 0.15 s applies. A recent action shot,
// an earlier round or a recording clip sends the bomb to its chain instead.
const TLastBombCase kLastBombCases[] = {
    {"AtTheEndOfTheActionShotButNoSoonerThanTheMinimum", kCameraModeAction, 1.95f, 1.0f, false, true, false,
     0.15f, 0},
    {"AtTheEndOfASlowedActionShot", kCameraModeAction, 0.5f, 0.5f, false, true, false, 0.75f, 0},
    {"AfterTheMinimumWhenTheShotsClockIsUnknown", kCameraModeAction, NAN, 1.0f, false, true, false, 0.15f, 0},
    {"WithItsChainRightAfterAnActionShot", 0, 0.0f, 1.0f, true, true, false, kAwaitChain, 0},
    {"SoonAfterANewActionShot", 0, 0.0f, 1.0f, false, true, false, 0.3f, 1},
    {"WithItsChainBeforeTheLastRound", kCameraModeAction, 1.95f, 1.0f, false, false, false, kAwaitChain, 0},
    {"WithItsChainWhileAClipRecords", kCameraModeAction, 1.95f, 1.0f, false, true, true, kAwaitChain, 0},
};

class LastBombTest : public BombIgnitionTest, public ::testing::WithParamInterface<TLastBombCase>
{
};

TEST_P(LastBombTest, PopsWhenTheCameraHasItInView)
{
    const TLastBombCase& c = GetParam();
    camera->m_nMode = c.nCameraMode;
    camera->m_fModeClock = c.fModeClock;
    camera->m_bActionCamRecent = c.bActionCamRecent;
    Scene().m_fSlowScale = c.fSlowScale;
    Scene().m_bRecording = c.bRecording ? 1 : 0;
    if (c.bLastRound)
        MakeLastRound();
    // Two bombs lit before: one waits for its chain, one pops very soon.
    CPowderGroup* pWaiting = Bomb(200.0f);
    // Marked as waiting by hand and not put in any record, so the list can only hold the bomb
    // under test.
    pWaiting->m_Powders[0]->m_fPopTime = kAwaitChain;
    CPowderGroup* pSoon = Bomb(300.0f);
    // Earlier than the 0.15 s minimum, so in every row this pop comes before the last bomb's.
    pSoon->m_Powders[0]->m_fPopTime = Now() + 0.05f;
    CPowderGroup* pLast = HitBomb(600.0f);
    const float fLit = Now();

    EXPECT_EQ(0, pLast->ProcessLosses());
    Scene().m_bRecording = 0;
    if (c.fDelay == kAwaitChain)
    {
        EXPECT_EQ(kAwaitChain, PopTimeOf(pLast));
        EXPECT_EQ(1, Scene().m_pBombGroups->GetSize());
        EXPECT_EQ(kAwaitChain, PopTimeOf(pWaiting));
    }
    else
    {
        EXPECT_FLOAT_EQ(fLit + c.fDelay, PopTimeOf(pLast));
        EXPECT_GE(PopTimeOf(pLast) - fLit, 0.15f - 1e-6f);
        // The waiting bomb is moved from kAwaitChain to the same moment as the last one.
        EXPECT_FLOAT_EQ(fLit + c.fDelay, PopTimeOf(pWaiting)) << "no bomb pops after the last one";
        EXPECT_TRUE(Scene().m_pBombGroups->IsEmpty());
    }
    EXPECT_FLOAT_EQ(fLit + 0.05f, PopTimeOf(pSoon)) << "an earlier pop stays";
    EXPECT_EQ(c.nActionShots, camera->CountOf("action 1"));
}

INSTANTIATE_TEST_SUITE_P(LastBomb, LastBombTest, ::testing::ValuesIn(kLastBombCases),
                         [](const ::testing::TestParamInfo<TLastBombCase>& lastBomb)
                         { return lastBomb.param.pszName; });

TEST_F(BombIgnitionTest, InThePickupHuntTheLastBombNotesThePlayTime)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    MakeLastRound();
    Scene().m_fFirstControlTime = 2.0f;
    // Real time minus the time of first control is the result: 9.5 - 2.0 = 7.5.
    Scene().m_fRealTime = 9.5f;
    HitBomb(600.0f)->ProcessLosses();
    EXPECT_FLOAT_EQ(7.5f, Scene().m_fAirStrikeResult);
}

// --- What lights a bomb

TEST_F(BombIgnitionTest, ConfettiHitsOrTheEndOfAPickupHuntRoundLightABomb)
{
    CPowderGroup* pFewHits = Bomb(200.0f);
    // Exactly at the limit, which has to be exceeded, so this bomb stays unlit.
    pFewHits->m_Powders[0]->m_fHitTimer = 2.5f;
    CPowderGroup* pDrobble = Drobble(400.0f);
    pDrobble->m_Powders[0]->m_fHitTimer = 3.0f;
    CPowderGroup* pManyHits = HitBomb(600.0f);
    for (CPowderGroup* pGroup : {pFewHits, pDrobble, pManyHits})
        pGroup->ProcessLosses();
    EXPECT_EQ(FLT_MAX, PopTimeOf(pFewHits));
    EXPECT_EQ(FLT_MAX, PopTimeOf(pDrobble)) << "only bombs light";
    EXPECT_EQ(kAwaitChain, PopTimeOf(pManyHits));

    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    pFewHits->ProcessLosses();
    EXPECT_EQ(FLT_MAX, PopTimeOf(pFewHits)) << "the round is still on";
    // The mode alone did not light the bomb; with the round's end time set it lights although its
    // hit timer is still 2.5.
    Scene().m_fRoundFailTime = Now();
    pFewHits->ProcessLosses();
    EXPECT_EQ(kAwaitChain, PopTimeOf(pFewHits));
}

struct TUnlitCountCase
{
    int nColorID;
    std::uint32_t nBefore;
};

TEST_F(BombIgnitionTest, ALitBombCountsOffOnlyAPlayerColourAndNeverBelowZero)
{
    // Colour 2 starts at zero, where an unsigned count would wrap round to a huge number if it
    // were lowered. The negative, large and extreme colours must change no count, since using them
    // unchecked as an index would reach outside the array.
    const TUnlitCountCase cases[] = {{0, 2}, {3, 2}, {2, 0},       {-1, 2},
                                     {4, 2}, {7, 2}, {INT_MIN, 2}, {INT_MAX, 2}};
    for (const TUnlitCountCase& c : cases)
    {
        SCOPED_TRACE(c.nColorID);
        for (std::uint32_t& nCount : Scene().m_anColorUnlitBombs)
            nCount = c.nBefore;
        CPowderGroup* pBomb = HitBomb(600.0f);
        pBomb->m_Powders[0]->m_nColorID = c.nColorID;
        pBomb->ProcessLosses();
        EXPECT_EQ(kAwaitChain, PopTimeOf(pBomb));
        // Every count is compared, so lowering the wrong colour is noticed as well.
        for (int i = 0; i < kSceneColorCounts; ++i)
        {
            const bool bCountedOff = i == c.nColorID && IsPlayerColorIndex(i) && c.nBefore > 0;
            EXPECT_EQ(bCountedOff ? c.nBefore - 1 : c.nBefore, Scene().m_anColorUnlitBombs[i]) << i;
        }
        // Removed so that the next case starts without an old bomb in the same place.
        Scene().RemovePowderGroup(pBomb);
    }
}

} // namespace
