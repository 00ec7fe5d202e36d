// The camera's shots against recording fakes of the sounds, the music, the profile's stars and the
// crowd: the action shot, the final shot of a won level and the automatic shot with its clip event.
#include "coreengine/Audio/EffectsVolume.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/RoundTarget.h"
#include "powder/tests/Camera/CameraFixture.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingRoundFlowServices.h"
#include "testkit/game/RecordingRoundServices.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <string>

namespace
{

// Starts camera shots and checks the mode, target, timer, sounds, music and crowd calls that come
// out of them, using recording doubles in place of the real services. SetUp empties the records
// and makes one group at (900, 500); the table tests call TearDown and SetUp for each row, so no
// row sees the state of the one before. Shots start either by a direct call (StartActionCam,
// StartFinalShotCam) or by stepping a frame in which the camera finds a bursting cluster by
// itself. The last test sends the automatic shot through the event recorder, where the event type
// below ties the recording to its playback.
constexpr std::uint32_t kCameraShotEvent = 28;

class CameraShotsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The records are emptied after the base set-up, so what that set-up played or called is
        // not counted by checks such as CountOf(38) == 1.
        CameraTest::SetUp();
        m_Manager.m_pCrowd = &m_Crowd;
        m_Sounds.Clear();
        m_Round.m_Calls.clear();
        m_Crowd.m_Scores.clear();
        // The timers are global and outlive the fixture, so a shot of an earlier test or row could
        // otherwise leave this one started.
        gGameTimers[kTimerActionCamera].Reset();
        m_pGroup = GroupAt(D3DXVECTOR2(900.0f, 500.0f));
        Frames(1);
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        // m_Crowd belongs to this fixture, so the manager must not keep pointing at it once the
        // test is over.
        m_Manager.m_pCrowd = nullptr;
    }

    // Compares the whole text, so a music call counts only when every one of its arguments
    // matches.
    bool HasCall(const std::string& call) const
    {
        for (const std::string& made : m_Round.m_Calls)
        {
            if (made == call)
                return true;
        }
        return false;
    }

    // The unlit bomb census: one bomb left of the colour, none of the others.
    void OneBombLeftOf(int nColour)
    {
        for (std::uint32_t& n : Scene().m_anColorUnlitBombs)
            n = 0;
        Scene().m_anColorUnlitBombs[nColour] = 1;
    }
    // A group bursting where the automatic shot looks, with its balls' drop counts and mean drop place.
    CPowderGroup* BurstingGroupAt(const D3DXVECTOR2& vCentre, int nColour, int nDrops)
    {
        CPowderGroup* pGroup = GroupAt(vCentre, nColour);
        pGroup->m_nState = kAutoShotGroupState;
        for (CPowderBall* pPowder : pGroup->m_Powders)
        {
            // Each ball gets the full nDrops, so the group's total is nDrops times its number of
            // balls.
            pPowder->m_nParticleCount = nDrops;
            pPowder->m_vParticleSum = vCentre;
            // The order of calls is the order of the balls in m_Powders, which is what the row
            // with another colour first depends on.
            Scene().m_Powders.Add(pPowder);
        }
        return pGroup;
    }

    CRecordingSoundPlayer m_Sounds;
    CRecordingRoundServices m_Round;
    CRecordingRoundFlowServices m_Flow;
    CRecordingCrowd m_Crowd;
    CPowderGroup* m_pGroup = nullptr;
};

// Only a clip that is not shared blocks the shot: {1, 0, 0} and {0, 1, 0} give none, the same two
// with bShared set do, and so does play without a clip. The mode, slow motion, sound 38 and the
// timer must all agree.
TEST_F(CameraShotsTest, BuiltInClipsKeepTheActionShotOutGameClipsDoNot)
{
    const struct
    {
        int bRecording;
        int bPlaying;
        int bShared;
        bool bShot;
    } cases[] = {{1, 0, 0, false}, {0, 1, 0, false}, {1, 0, 1, true}, {0, 1, 1, true}, {0, 0, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bRecording) + std::to_string(c.bPlaying) + std::to_string(c.bShared));
        // Tearing down first pairs with the SetUp the framework has already run; the framework's
        // own TearDown then closes the last row.
        TearDown();
        SetUp();
        Scene().m_bRecording = c.bRecording;
        Scene().m_bPlaying = c.bPlaying;
        Scene().m_bSharedClip = c.bShared;
        Camera().StartActionCam(m_pGroup, 1);
        EXPECT_EQ(c.bShot, Camera().GetMode() == kCameraModeAction);
        EXPECT_EQ(c.bShot, Scene().m_bSlowMotion != 0);
        EXPECT_EQ(c.bShot ? 1 : 0, m_Sounds.CountOf(38));
        EXPECT_EQ(c.bShot, gGameTimers[kTimerActionCamera].IsStarted());
    }
}

TEST_F(CameraShotsTest, TheActionShotDucksTheMusicHoldsItsWhooshAndSlowsTime)
{
    Scene().m_fSceneTime = 12.5f;
    Camera().StartActionCam(m_pGroup, 1);
    EXPECT_EQ(kCameraModeAction, Camera().GetMode());
    EXPECT_EQ(m_pGroup, Camera().GetTarget());
    EXPECT_TRUE(gGameTimers[kTimerActionCamera].IsStarted());
    EXPECT_TRUE(HasCall("music 0 100 1 1"));
    ASSERT_NE(nullptr, m_Sounds.Last(38));
    EXPECT_TRUE(m_Sounds.Last(38)->bHeld);
    // The camera holds the recorded voice as a CMySound pointer; the cast only serves to compare
    // addresses.
    EXPECT_EQ(Camera().GetActionSound(), reinterpret_cast<CMySound*>(m_Sounds.Last(38)));
    EXPECT_FLOAT_EQ(0.2f, Scene().m_fSlowScale);
    EXPECT_EQ(7u, Scene().m_nSlowRampIn);
    EXPECT_EQ(15u, Scene().m_nSlowRampOut);
    EXPECT_EQ(120u, Scene().m_nSlowHold);
    EXPECT_EQ(D3DXVECTOR3(900.0f, 500.0f, 0.0f), Camera().GetActionPoint());
    EXPECT_TRUE(Camera().IsActionCamUsed());
    EXPECT_FALSE(Camera().IsFinalShot());
    EXPECT_FLOAT_EQ(12.5f, Camera().GetActionStartTime());
    EXPECT_TRUE(Camera().IsActionCamRecent());
    // 14.2 is 1.7 after the start at 12.5, which is already too late to count as recent.
    Scene().m_fSceneTime = 14.2f;
    EXPECT_FALSE(Camera().IsActionCamRecent());

    // Leaving the shot stops the whoosh and lets go of it.
    Camera().BeginReturn();
    // The sound is checked after one more frame, not straight after BeginReturn. The voice's
    // record can still be read after its release.
    Frames(1);
    EXPECT_EQ(nullptr, Camera().GetActionSound());
    EXPECT_TRUE(m_Sounds.Last(38)->bStopped);
    EXPECT_TRUE(m_Sounds.Last(38)->bReleased);
}

// Aim and target part here: the action point is the centre of the first controller's group, (400,
// 300), while the target remains the group passed in. Sound 103 replaces 38 and is not held.
TEST_F(CameraShotsTest, InTheAirStrikeEventTheShotPlaysItsOwnSoundAndAimsAtThePlayersGroup)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    CPowderGroup* pPlayer = GroupAt(D3DXVECTOR2(400.0f, 300.0f));
    Scene().m_nControllers = 1;
    Scene().m_apControllers[0] = new CPlayerController(0, -1);
    Scene().m_apControllers[0]->m_pGroup = pPlayer;
    Camera().StartActionCam(m_pGroup, 1);
    EXPECT_EQ(1, m_Sounds.CountOf(103));
    EXPECT_FALSE(m_Sounds.Last(103)->bHeld);
    EXPECT_EQ(0, m_Sounds.CountOf(38));
    EXPECT_EQ(D3DXVECTOR3(400.0f, 300.0f, 0.0f), Camera().GetActionPoint());
    EXPECT_EQ(m_pGroup, Camera().GetTarget()) << "the target stays the bomb's group";
    // Detaches the group before TearDown, so the controller no longer refers to it while the scene
    // is taken apart.
    Scene().m_apControllers[0]->m_pGroup = nullptr;
}

TEST_F(CameraShotsTest, TheFinalShotComesOnlyInTheLastRoundWithEveryTargetMet)
{
    const struct
    {
        const char* what;
        int nRounds;
        bool bUnmetTarget;
        bool bFinal;
    } cases[] = {
        {"an earlier round", 2, false, false},
        {"a target not met", 1, true, false},
        {"the last round, all met", 1, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A single entry in m_Rounds means the last round; the loop only tops the list up to the
        // number the row asks for.
        while (Scene().m_Rounds.GetSize() < c.nRounds)
            Scene().m_Rounds.Add(new CGameRound());
        if (c.bUnmetTarget)
        {
            CGameRound* pRound = Scene().m_Rounds[0];
            pRound->m_Targets.AddNew()->m_nCount = 5;
            Scene().m_pCurrentRound = pRound;
        }
        // Starting from 0 proves that the 0.4 comes from this call, also in the rows where no shot
        // follows.
        m_Manager.m_fBlurAmount = 0.0f;
        Camera().StartFinalShotCam(m_pGroup);
        EXPECT_FLOAT_EQ(0.4f, m_Manager.m_fBlurAmount) << "the blur is set in every case";
        EXPECT_EQ(c.bFinal, Camera().IsFinalShot());
        EXPECT_EQ(c.bFinal, Camera().GetMode() == kCameraModeAction);
        // The last two arguments differ from the action shot's music call, which ends in 1 1.
        EXPECT_EQ(c.bFinal, HasCall("music 0 100 0.3 50"));
        EXPECT_EQ(c.bFinal ? 1u : 0u, m_Crowd.m_Scores.size());
        if (c.bFinal)
        {
            EXPECT_FLOAT_EQ(4000.0f, m_Crowd.m_Scores.front());
        }
        // Taken back before the next TearDown, so the scene does not go on pointing at a round
        // from its list.
        Scene().m_pCurrentRound = nullptr;
    }
}

// In GAME_MODE_MASTER_SHOTS the cheer is 38 plus the stars: 3 stars give 41 and 1 gives 39. In
// training even 3 stars give 39.
TEST_F(CameraShotsTest, TheFinalShotCheersForTheStars)
{
    const struct
    {
        int nGameMode;
        int nStars;
        int nCheer;
    } cases[] = {{GAME_MODE_MASTER_SHOTS, 3, 41},
                 {GAME_MODE_MASTER_SHOTS, 2, 40},
                 {GAME_MODE_MASTER_SHOTS, 1, 39},
                 {GAME_MODE_TRAINING, 3, 39}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nGameMode * 10 + c.nStars);
        TearDown();
        SetUp();
        Scene().m_nGameMode = c.nGameMode;
        m_Flow.m_Stars.nStars = c.nStars;
        Camera().StartFinalShotCam(m_pGroup);
        EXPECT_EQ(1, m_Sounds.CountOf(c.nCheer));
    }
}

TEST_F(CameraShotsTest, TheFinalShotFadesItsWhooshOutAndLetsItGo)
{
    Camera().StartFinalShotCam(m_pGroup);
    CRecordingSoundPlayer::TVoice* pWhoosh = m_Sounds.Last(38);
    ASSERT_NE(nullptr, pWhoosh);
    // 3 a second in the volume it plays at: the effects volume goes in about half a second.
    float fLast = pWhoosh->fVolume;
    int nFrames = 0;
    // The limit of 120 frames ends the loop if the sound is never let go.
    while (Camera().GetActionSound() && nFrames < 120)
    {
        Frames(1);
        ++nFrames;
        // The frame just stepped may have let the sound go, and then there is no lower volume to
        // expect.
        if (Camera().GetActionSound())
        {
            EXPECT_LT(pWhoosh->fVolume, fLast);
            fLast = pWhoosh->fVolume;
        }
    }
    EXPECT_EQ(nullptr, Camera().GetActionSound());
    EXPECT_TRUE(pWhoosh->bReleased);
    // At 60 frames a second the volume drops 3 / 60 = 0.05 a frame, so a volume of 1.5 would take
    // 30 frames. The tolerance allows for rounding and for the frame that releases the sound.
    EXPECT_NEAR(gEffectsVolume / (3.0f / 60.0f), static_cast<float>(nFrames), 1.5f);
    EXPECT_EQ(kCameraModeAction, Camera().GetMode());
}

// The second group is about 54 units from the first in the one-cluster rows and about 500 in the
// other. 36 and 35 drops a ball lie on either side of the limit.
TEST_F(CameraShotsTest, TheAutomaticShotNeedsOneClusterAndDropsNearItBeforeAnyOtherColour)
{
    const struct
    {
        const char* what;
        D3DXVECTOR2 vSecond;
        int nDrops;
        bool bOtherColourFirst;
        bool bShot;
    } cases[] = {
        {"one cluster, 36 drops", {950.0f, 520.0f}, 36, false, true},
        {"one cluster, 35 drops", {950.0f, 520.0f}, 35, false, false},
        {"two clusters", {1400.0f, 520.0f}, 36, false, false},
        {"a ball of another colour first", {950.0f, 520.0f}, 36, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Takes out the balls that are already listed, so only the groups made below can start or
        // spoil a cluster.
        Scene().m_Powders.Resize(0);
        Seconds(2.0f);
        if (c.bOtherColourFirst)
            BurstingGroupAt(D3DXVECTOR2(200.0f, 200.0f), 2, 0);
        OneBombLeftOf(1);
        CPowderGroup* pFirst = BurstingGroupAt(D3DXVECTOR2(900.0f, 500.0f), 1, c.nDrops);
        BurstingGroupAt(c.vSecond, 1, c.nDrops);
        Frames(1);
        EXPECT_EQ(c.bShot, Camera().GetMode() == kCameraModeAction);
        // Expected in the rows without a shot too: the colour follows the bomb census, not the
        // shot.
        EXPECT_EQ(1, Camera().GetActionColor());
        if (c.bShot)
        {
            EXPECT_EQ(pFirst, Camera().GetTarget()) << "the group that started the cluster";
        }
    }
}

TEST_F(CameraShotsTest, TheAutomaticShotIsRecordedIntoAGameClipAndANewerClipReplaysItOnlyOnItsEvent)
{
    Seconds(2.0f);
    Scene().m_Powders.Resize(0);
    OneBombLeftOf(0);
    BurstingGroupAt(D3DXVECTOR2(900.0f, 500.0f), 0, 40);
    auto* pRecorder = new CEventRecorder(1, 0);
    Scene().m_pRecorder = pRecorder;
    Scene().m_bRecording = 1;
    // Needed for a shot while recording, since a clip that is not shared keeps shots out.
    Scene().m_bSharedClip = 1;
    pRecorder->StartRecording();
    Frames(1);
    ASSERT_EQ(kCameraModeAction, Camera().GetMode());
    int nShotEvents = 0;
    for (const CRecorderEvent& event : pRecorder->m_Events)
        nShotEvents += event.GetType() == kCameraShotEvent ? 1 : 0;
    EXPECT_EQ(1, nShotEvents);

    // Played back from a clip of the newer format, without the event: no shot, even with the drops.
    for (bool bEvent : {false, true})
    {
        SCOPED_TRACE(bEvent ? "with the event" : "without the event");
        // Ends the shot of the pass before, and the five seconds added below move the scene time
        // well past its start.
        Camera().ResetForRound();
        Camera().ReleaseTarget();
        Scene().m_fSceneTime += 5.0f;
        Scene().m_bRecording = 0;
        Scene().m_bPlaying = 1;
        pRecorder->ClearEvents();
        if (bEvent)
        {
            pRecorder->StartRecording();
            CRecorderEvent event(kCameraShotEvent, 0u, 0u);
            pRecorder->RecordEvent(event);
        }
        pRecorder->StartPlayback();
        pRecorder->m_dwFormat = 0xCEEDF00Fu;
        // The drops are set against the event: 40, enough for a shot while recording, when there
        // is no event, and 0 when there is one. A shot can therefore come only from the event.
        for (CPowderBall* pPowder : Scene().m_Powders)
            pPowder->m_nParticleCount = bEvent ? 0 : 40;
        Frames(1);
        EXPECT_EQ(bEvent, Camera().GetMode() == kCameraModeAction);
    }
}

} // namespace
