// The round flow's logic tick: when a round settles, what a pass and a failure do, and the wait for
// the score menu after the event's end.

#include "powder/Effects/ConfettiCannon.h"
#include "powder/tests/RoundSpawnFixture.h"

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/math/Random.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/RoundLogic.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingClipGameLink.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingRoundFlowServices.h"
#include "testkit/game/RecordingRoundServices.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace round_spawn_test
{
namespace
{

// Step length in seconds; Tick adds it to both clocks, so 60 ticks make about one second.
constexpr float kFrame = 1.0f / 60.0f;

// Drives UpdateRoundLogic on rounds whose outcome is fixed beforehand by the done flag of their
// single target. MakeRounds sets up the rounds, Tick moves the clocks and runs the logic once, and
// the tests then read the scene's fields or the calls noted by the recording services.
class RoundLogicTest : public RoundSpawnTest
{
protected:
    void SetUp() override
    {
        RoundSpawnTest::SetUp();
        // The timers are global, so what one test leaves in them would reach the next; TearDown
        // resets them too.
        for (int i = 0; i < kGameTimerCount; ++i)
            gGameTimers[i].Reset();
        camera = new CRecordingCamera();
        Scene().m_pCamera = camera;
        Scene().m_pSprites = new CRecordingSpriteList();
        Scene().m_nGameMode = GAME_MODE_FREESTYLE;
        Scene().m_fLeft = 0.0f;
        Scene().m_fRight = 1920.0f;
        Scene().m_fTop = 1080.0f;
        Scene().m_fBottom = 0.0f;
        // Both clocks start at 10 s rather than 0, so that a body's launch time of 2 s lies in the
        // past.
        Scene().m_fSceneTime = 10.0f;
        Scene().m_fRealTime = 10.0f;
        Scene().m_fTargetShowTime = 0.0f;
    }
    void TearDown() override
    {
        for (int i = 0; i < kGameTimerCount; ++i)
            gGameTimers[i].Reset();
        RoundSpawnTest::TearDown();
    }

    // nRounds rounds, each with one target met or not as given; round 0 is current and running.
    void MakeRounds(std::initializer_list<bool> met)
    {
        // The rounds are added to those already there, while the current round is taken from index
        // 0. A test that calls this again must empty the list first, and the list of flags must
        // not be empty.
        for (bool bMet : met)
        {
            auto* pRound = new CGameRound();
            // The size is read before the Add, so the rounds of an empty list are numbered 0, 1, 2
            // and so on.
            pRound->m_nRoundNumber = Scene().m_Rounds.GetSize();
            CRoundTarget target;
            target.m_nType = 1;
            target.m_nCount = 1;
            // The flag is preset, so a round passes or fails without any body having to be
            // cleared.
            target.m_bDone = bMet ? 1 : 0;
            pRound->m_Targets.Add(target);
            Scene().m_Rounds.Add(pRound);
        }
        Scene().m_pCurrentRound = Scene().m_Rounds[0];
        Scene().m_nCurrentRound = 0;
        // FLT_MAX is so large that taking frames off it leaves it unchanged: the round cannot
        // settle until the logic has set a real countdown.
        Scene().m_fSettleCountdown = FLT_MAX;
        Scene().m_bRoundInPlay = 1;
        // Some tests come here once per case, so the earlier tracker is deleted before its pointer
        // is overwritten.
        delete Scene().m_pStuntTracker;
        Scene().m_pStuntTracker = new CScoreCombo();
    }
    // One logic tick, the clocks moved on by a frame first; the camera follows a group when bActive.
    void Tick(bool bActive = false)
    {
        Scene().m_fSceneTime += kFrame;
        Scene().m_fRealTime += kFrame;
        // The mode is written on each tick, so an active tick does not carry over: a plain Tick()
        // after Tick(true) is quiet again.
        camera->m_nMode = bActive ? 2 : 0;
        Scene().UpdateRoundLogic();
    }
    // Ticks until the current round has settled (at most nTicks); the ticks taken.
    int TicksToSettle(int nTicks = 600)
    {
        for (int i = 1; i <= nTicks; ++i)
        {
            Tick();
            // The time leaves FLT_MAX on a pass as well as on a failure; m_bRoundFailed tells the
            // two apart. The check follows a tick, so a time left over from an earlier case would
            // be reported as 1 at once.
            if (Scene().m_fRoundFailTime != FLT_MAX)
                return i;
        }
        // Also the result when the last round is passed, because the event's end sets
        // m_fEventEndTime and leaves the round-fail time alone.
        return -1;
    }

    static CRecorderEvent ClipEvent(std::uint32_t dwType, std::uint32_t dwStep, std::uint32_t dwKey = 0)
    {
        // The step and the key go into their words after construction. The key stays 0 except for
        // the identity event, which carries a round's CRC there.
        CRecorderEvent event(dwType, 0u, 0u);
        event.SetWord(CRecorderEvent::kWordFrame, dwStep);
        event.SetWord(CRecorderEvent::kWordKey, dwKey);
        return event;
    }

    // As members these live on until after TearDown, in which the base destroys the manager. Calls
    // are noted as text, such as "menu 16" or "tutorial hint 9", and the tests count them.
    CRecordingRoundServices roundServices;
    CRecordingRoundFlowServices services;
    // Owned by the scene.
    CRecordingCamera* camera = nullptr;
};

TEST_F(RoundLogicTest, ARoundSettlesOnlyAfterTheCountdownRunsOut)
{
    // Two rounds, so that settling the first one is not the event's end and does set a round-fail
    // time.
    MakeRounds({true, true});
    Tick(true);
    EXPECT_EQ(1, Scene().m_bRoundInPlay);
    // The countdown holds two physics frames: the first quiet update never settles the round.
    Tick();
    EXPECT_EQ(1, Scene().m_bRoundInPlay);
    EXPECT_EQ(FLT_MAX, Scene().m_fRoundFailTime);
    // The two ticks above are not counted here; any result but -1 shows that the round settled.
    EXPECT_GE(TicksToSettle(), 1);
    EXPECT_EQ(0, Scene().m_bRoundFailed);
}

// The sensei's praise of a cleared round: about one time in three over many draws of the counted
// generator, one draw each time; after the very first round of the game always, drawing all the same.
TEST_F(RoundLogicTest, TheSenseiPraisesAboutOneClearedRoundInThreeAndAlwaysTheGamesFirst)
{
    MakeRounds({true, true});
    manager->m_nCurrentTheme = 0;
    manager->m_nCurrentStage = 0;
    // Event 1 instead of 0 means that this is not the game's first round, so the draw alone
    // decides.
    manager->m_nCurrentEvent = 1;
    DCR_GetCountedGenerator().Reset();
    constexpr int kDraws = 10000;
    int nPraised = 0;
    for (int i = 0; i < kDraws; ++i)
        nPraised += DrawsRoundPraise(Scene()) ? 1 : 0;
    // Between 3400 and 3600 praises pass. The standard deviation is the root of 0.35 * 0.65 /
    // 10000, about 0.0048, so the tolerance is roughly two of them.
    EXPECT_NEAR(0.35, static_cast<double>(nPraised) / kDraws, 0.01);

    manager->m_nCurrentEvent = 0;
    // The count is taken before the calls with a forced answer: 100 calls must still use up 100
    // draws, or all later draws would shift.
    const std::uint32_t dwDrawn = DCR_GetCountedGenerator().GetDrawCount();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(DrawsRoundPraise(Scene()));
    EXPECT_EQ(dwDrawn + 100u, DCR_GetCountedGenerator().GetDrawCount()) << "the replay draws as the play did";
    // Same event, second round: the answer is no longer forced. At a chance of 0.35, a hundred
    // praises in a row are practically impossible.
    Scene().m_nCurrentRound = 1;
    int nSecond = 0;
    for (int i = 0; i < 100; ++i)
        nSecond += DrawsRoundPraise(Scene()) ? 1 : 0;
    EXPECT_LT(nSecond, 100) << "only the first round";
}

TEST_F(RoundLogicTest, APassSavesTheCheckpointAndMovesOnAfterTheCues)
{
    // The second round gives the pass somewhere to go; with one round the event would end instead.
    MakeRounds({true, true});
    Scene().m_nScore = 500;
    // The cannon manager is a singleton, so a pattern left by another test would satisfy the check
    // below without any cannon having been fired here.
    CConfettiCannonManager::GetInstance().ResetAll();
    Tick(true);
    ASSERT_GT(TicksToSettle(), 0);
    EXPECT_EQ(1, Scene().m_Rounds[0]->m_bLogicFlag) << "the round counts as passed";
    EXPECT_NE(kCannonNone, CConfettiCannonManager::GetInstance().Cannon(0).m_nPattern)
        << "the cannons fire a random pattern";
    EXPECT_EQ(0, Scene().m_nCurrentRound) << "the cues run first";
    // At most 100 ticks, about 1.7 s, and no more once the round index has moved. A round that
    // never advances fails the check after the loop instead of hanging the test.
    for (int i = 0; i < 100 && Scene().m_nCurrentRound == 0; ++i)
        Tick();
    EXPECT_EQ(1, Scene().m_nCurrentRound);
    EXPECT_EQ(Scene().m_Rounds[1], Scene().m_pCurrentRound);
    // The 500 was put only into the scene's own score, so finding it here shows that the pass
    // wrote the checkpoint.
    EXPECT_EQ(500, Scene().m_Checkpoint.nScore);
    EXPECT_NE(nullptr, Scene().m_Checkpoint.pCombo);
}

TEST_F(RoundLogicTest, AFailedRoundIsRetriedFromTheCheckpointTwelveTimesFaster)
{
    MakeRounds({false, true});
    // Checkpoint and running score differ, so a restored 100 cannot be mistaken for an untouched
    // 700.
    Scene().m_Checkpoint.nScore = 100;
    Scene().m_nScore = 700;
    Tick(true);
    ASSERT_GT(TicksToSettle(), 0);
    EXPECT_EQ(1, Scene().m_bRoundFailed);
    const float fSettled = Scene().m_fSceneTime;
    for (int i = 0; i < 100 && Scene().m_nRetryCount == 0; ++i)
        Tick();
    EXPECT_EQ(1, Scene().m_nRetryCount);
    // 0.25 s divided by 12 is about 0.021 s; with two frames of slack the limit is about 0.054 s,
    // which three ticks (0.05 s) keep. At normal speed the wait would take 15 ticks and fail here.
    EXPECT_LT(Scene().m_fSceneTime - fSettled, 0.25f / 12.0f + 2.0f * kFrame);
    EXPECT_EQ(100, Scene().m_nScore) << "the checkpoint is back";
    EXPECT_EQ(0, Scene().m_nCurrentRound);
    EXPECT_EQ(0, Scene().m_bRoundFailed);
}

// The retry's start learns how the try before it ended, so that the sensei can say what went wrong
// (and the try is counted); a pass leaves the next round nothing to explain.
TEST_F(RoundLogicTest, AFailedTryTellsItsRetryWhatWasLeftUndone)
{
    struct Case
    {
        const char* name;
        bool bMet;
        int nLeftJellyType;
        // Expected start conditions in the order kStartRoundOver, kStartFlag3, kStartFlag4. The
        // first one also tells whether the case is retried or passes on to round 1.
        int abStart[3];
        int nAttempts;
    };
    const Case cases[] = {
        {"clouds missed", false, JELLY_DROBBLE, {1, 1, 0}, 1},
        {"clouds missed, a gold bag left", false, JELLY_COIN, {1, 1, 1}, 1},
        {"a bomb left", true, JELLY_BOMB, {1, 0, 0}, 1},
        {"passed", true, JELLY_DROBBLE, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // MakeRounds appends, so without this the second case would run on the first case's
        // rounds.
        Scene().m_Rounds.DeleteAll();
        Scene().m_anAttemptCounters[kAttemptCounter] = 0;
        MakeRounds({c.bMet, true});
        // The body left on the screen when the round settles. Its pop time of FLT_MAX means that
        // it has not popped.
        CPowderBall* pLeft = Scene().m_PowderPool.Allocate(1);
        ASSERT_NE(nullptr, pLeft);
        pLeft->Reset();
        pLeft->m_nJellyType = c.nLeftJellyType;
        pLeft->m_fPopTime = FLT_MAX;
        Scene().m_Powders.Add(pLeft);
        Tick(true);
        ASSERT_GT(TicksToSettle(), 0);
        const bool bRetried = c.abStart[0] != 0;
        const int nRound = bRetried ? 0 : 1;
        // A retry keeps the round index at 0 and shows only in the retry count, while a pass shows
        // in the index; so the loop needs a different sign for each.
        const auto started = [&]
        { return bRetried ? Scene().m_nRetryCount > 0 : Scene().m_nCurrentRound == 1; };
        for (int i = 0; i < 200 && !started(); ++i)
            Tick();
        // The list lets go of the body before the pool takes it back, so the scene never holds a
        // freed entry.
        Scene().m_Powders.Resize(0);
        Scene().m_PowderPool.Free(pLeft, 1);
        ASSERT_EQ(Scene().m_Rounds[nRound], Scene().m_pCurrentRound);
        const CGameRound& round = *Scene().m_pCurrentRound;
        EXPECT_EQ(c.abStart[0], round.m_abStartConditions[kStartRoundOver]);
        EXPECT_EQ(c.abStart[1], round.m_abStartConditions[kStartFlag3]);
        EXPECT_EQ(c.abStart[2], round.m_abStartConditions[kStartFlag4]);
        EXPECT_EQ(c.nAttempts, Scene().m_anAttemptCounters[kAttemptCounter]);
        EXPECT_EQ(0, Scene().m_bRoundOver) << "the start took it";
        // Otherwise the next retried case would seem to have started before its first tick.
        Scene().m_nRetryCount = 0;
    }
}

// Before the first round: a watched whole-level clip starts it at the step its recording did, whether
// this scene's level intro has ended or not (the recording may have had an intro of another length, or
// none); a live attempt waits for the intro.
struct TFirstRoundCase
{
    const char* pszWhat;
    bool bPlayback;
    bool bIntroDone;
    // The step the first round starts at; 0 never (within twice the recorded step).
    std::uint32_t dwStartStep;
};
// The loop below runs to twice this step, 80, so a start that comes late is told apart from none.
constexpr std::uint32_t kRecordedFirstRound = 40;

class FirstRoundStartTest : public RoundLogicTest, public testing::WithParamInterface<TFirstRoundCase>
{
};

TEST_P(FirstRoundStartTest, AWatchedClipStartsTheFirstRoundAtItsRecordedStepWhateverTheIntro)
{
    const TFirstRoundCase& c = GetParam();
    MakeRounds({false, false});
    // MakeRounds made round 0 current; null puts the scene back to the time before the first
    // round, and is what the loop checks.
    Scene().m_pCurrentRound = nullptr;
    Scene().m_nScore = 0;
    Scene().m_fRoundFailTime = 0.0f;
    auto* pIntro = new CLevelIntro();
    pIntro->m_bDone = c.bIntroDone ? 1 : 0;
    delete Scene().m_pLevelIntro;
    Scene().m_pLevelIntro = pIntro;
    auto* pClip = new CEventRecorder(1, 0);
    // Only the watched clip holds the event that starts the round; the live case gets an empty
    // recorder to record into.
    if (c.bPlayback)
        pClip->m_Events.Add(ClipEvent(CLIP_EVENT_LOGIC_B, kRecordedFirstRound));
    delete Scene().m_pRecorder;
    Scene().m_pRecorder = pClip;
    Scene().m_bSharedClip = 1;
    Scene().m_bPlaying = c.bPlayback ? 1 : 0;
    Scene().m_bRecording = c.bPlayback ? 0 : 1;
    // With a base of 0 the scene's step counter can be compared directly with the steps stored in
    // the clip.
    Scene().m_dwClipBase = 0;
    std::uint32_t dwStarted = 0;
    // Steps count from 1, which leaves 0 free to mean that the round never started.
    for (std::uint32_t dwStep = 1; dwStep <= 2 * kRecordedFirstRound && !dwStarted; ++dwStep)
    {
        Scene().m_dwStepCounter = dwStep;
        Tick();
        // Keeps the first step after which a round is current, and so ends the loop.
        dwStarted = Scene().m_pCurrentRound ? dwStep : 0;
    }
    EXPECT_EQ(c.dwStartStep, dwStarted);
    // Neither playback nor recording is left switched on when the scene is torn down.
    Scene().m_bPlaying = Scene().m_bRecording = Scene().m_bSharedClip = 0;
}

// A replay starts at step 40 in both intro states. A live game does not start while the intro
// runs, and starts on the very first step when it is done. GoogleTest builds the test names from
// the texts, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    ByPlayAndIntro, FirstRoundStartTest,
    testing::Values(TFirstRoundCase{"ReplayDuringTheIntro", true, false, kRecordedFirstRound},
                    TFirstRoundCase{"ReplayAfterTheIntro", true, true, kRecordedFirstRound},
                    TFirstRoundCase{"LiveDuringTheIntro", false, false, 0},
                    TFirstRoundCase{"LiveAfterTheIntro", false, true, 1}),
    [](const testing::TestParamInfo<TFirstRoundCase>& param) { return std::string(param.param.pszWhat); });

TEST_F(RoundLogicTest, TheLastRoundEndsTheEventAndTheScoreMenuFollowsTheAcknowledgement)
{
    // A single round is also the last one, so passing it ends the event.
    MakeRounds({true});
    Tick(true);
    ASSERT_EQ(-1, TicksToSettle(30)) << "the event's end leaves no round-fail time";
    EXPECT_NE(FLT_MAX, Scene().m_fEventEndTime);
    const float fEnd = Scene().m_fEventEndTime;
    // 3.9 s and 4.1 s lie on both sides of the 4 s limit. A loop overshoots by at most one frame,
    // about 0.017 s, well inside the 0.1 s margin.
    while (Scene().m_fRealTime < fEnd + 3.9f)
        Tick();
    EXPECT_EQ(0, Scene().m_bRoundEndAcknowledged);
    EXPECT_EQ(0, services.CountOf("menu"));
    while (Scene().m_fRealTime < fEnd + 4.1f)
        Tick();
    EXPECT_EQ(1, Scene().m_bRoundEndAcknowledged) << "acknowledged by itself after 4 s";
    Tick();
    // The count covers all ticks so far, so a request repeated on later ticks would fail too.
    EXPECT_EQ(1, services.CountOf("menu 16"));
}

// The unnumbered event of a stage is its tutorial: its end asks for the short summary (17); every
// scored type, training included, asks for the score screen (16).
struct TEventEndCase
{
    int nTargetType;
    int nMenuState;
};

class EventEndMenuTest : public RoundLogicTest, public testing::WithParamInterface<TEventEndCase>
{
};

TEST_P(EventEndMenuTest, TheEventsTypeChoosesTheMenuItsEndAsksFor)
{
    // The level lives on the stack and is only lent to the scene, which is why the pointer is
    // cleared before the checks.
    CGameLevelData level;
    level.m_nTargetType = GetParam().nTargetType;
    Scene().m_pLevelData = &level;
    MakeRounds({true});
    Tick(true);
    ASSERT_EQ(-1, TicksToSettle(30));
    const float fEnd = Scene().m_fEventEndTime;
    // 4.2 s is past the 4 s after which the end acknowledges itself, so no key has to be pressed.
    while (Scene().m_fRealTime < fEnd + 4.2f)
        Tick();
    Scene().m_pLevelData = nullptr;
    // Counted without the state as well, so that an additional request for another menu would not
    // go unnoticed.
    EXPECT_EQ(1, services.CountOf("menu"));
    EXPECT_EQ(1, services.CountOf("menu " + std::to_string(GetParam().nMenuState)));
}

INSTANTIATE_TEST_SUITE_P(
    ByType, EventEndMenuTest,
    testing::Values(TEventEndCase{CGameLevelData::kUnnumberedEvent, kMenuStateTutorialScore},
                    TEventEndCase{CGameLevelData::kTrainingType, kMenuStateScore},
                    TEventEndCase{20, kMenuStateScore}, TEventEndCase{30, kMenuStateScore},
                    TEventEndCase{40, kMenuStateScore}));

TEST_F(RoundLogicTest, TheAirStrikeModeEndsAtItsTimeLimitCountedFromFirstControl)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    Scene().m_fAirStrikeTimeLimit = 0.5f;
    // Both targets are unmet and all ticks are active, so only the time limit can end the event.
    MakeRounds({false, false});
    // 60 ticks are one second, twice the limit, and still nothing ends.
    for (int i = 0; i < 60; ++i)
        Tick(true);
    EXPECT_EQ(FLT_MAX, Scene().m_fEventEndTime) << "the clock waits for the first control";
    Scene().m_fFirstControlTime = Scene().m_fRealTime;
    // 25 ticks are about 0.42 s, just short of the limit; the ten after them make it 0.58 s.
    for (int i = 0; i < 25; ++i)
        Tick(true);
    EXPECT_EQ(0, Scene().m_bTimeOver);
    for (int i = 0; i < 10; ++i)
        Tick(true);
    EXPECT_EQ(1, Scene().m_bTimeOver);
    // The result is the limit itself and not the slightly later time of the tick that noticed it.
    EXPECT_EQ(0.5f, Scene().m_fAirStrikeResult);
    EXPECT_EQ(1, Scene().m_nCurrentRound) << "the last round was taken";
    EXPECT_NE(FLT_MAX, Scene().m_fEventEndTime);
}

// The same met round with a bomb left over is run in two modes. Freestyle must settle within 120
// ticks, two seconds; in the qualification mode TicksToSettle must give up with -1.
TEST_F(RoundLogicTest, ABombNothingCanSetOffKeepsTheRoundOnlyInTheQualificationMode)
{
    struct Case
    {
        int nGameMode;
        bool bSettles;
    };
    const Case cases[] = {{GAME_MODE_FREESTYLE, true}, {GAME_MODE_PRO_QUALIFICATION, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nGameMode);
        Scene().m_nGameMode = c.nGameMode;
        Scene().m_Rounds.DeleteAll();
        MakeRounds({true, true});
        CPowderBall* pBomb = Scene().m_PowderPool.Allocate(1);
        ASSERT_NE(nullptr, pBomb);
        pBomb->Reset();
        pBomb->m_nJellyType = JELLY_BOMB;
        pBomb->m_fPopTime = FLT_MAX;
        pBomb->m_nColorID = 1;
        Scene().m_Powders.Add(pBomb);
        Tick(true);
        EXPECT_EQ(c.bSettles, TicksToSettle(120) > 0);
        Scene().m_Powders.Resize(0);
        Scene().m_PowderPool.Free(pBomb, 1);
        // MakeRounds does not reset the outcome, so it is cleared by hand; otherwise the next case
        // would count as settled on its first tick.
        Scene().m_fRoundFailTime = FLT_MAX;
        Scene().m_bRoundFailed = 0;
    }
}

TEST_F(RoundLogicTest, AKeyAcknowledgesTheEndBeforeFourSeconds)
{
    MakeRounds({true});
    Tick(true);
    // The result is not used: the event's end gives -1, and the next line checks the end time
    // instead.
    TicksToSettle(30);
    ASSERT_NE(FLT_MAX, Scene().m_fEventEndTime);
    // One tick without a key shows that the acknowledgement does not come from the end itself.
    Tick();
    EXPECT_EQ(0, Scene().m_bRoundEndAcknowledged);
    manager->m_anKeys[' '] = 1;
    Tick();
    EXPECT_EQ(1, Scene().m_bRoundEndAcknowledged);
    Tick();
    // Only a few frames have passed since the end, so the acknowledgement alone does not bring up
    // the menu.
    EXPECT_EQ(0, services.CountOf("menu 16")) << "the score menu waits 3 s past the end";
    manager->m_anKeys[' '] = 0;
}

TEST_F(RoundLogicTest, APassHandsOverAClearScreenStuntAndQueuesTwoMessages)
{
    // The feed is a local lent to the scene; its pointer is cleared at the end of the test.
    CRecordingStuntFeed feed;
    Scene().m_pStuntFeed = &feed;
    Scene().m_pScoreBoard = new CScoreBoard();
    // Taken before the pass, so that the check below measures only what the pass adds.
    const int nQueued = Scene().m_pScoreBoard->GetQueue(kTickerQueue).GetSize();
    MakeRounds({true, true});
    Tick(true);
    ASSERT_GT(TicksToSettle(), 0);
    EXPECT_EQ(1, feed.CountOf(SCORE_CLEAR_SCREEN));
    const DynArray<CBoardMessage*>& queue = Scene().m_pScoreBoard->GetQueue(kTickerQueue);
    ASSERT_EQ(nQueued + 2, queue.GetSize());
    EXPECT_EQ(1u, queue[0]->m_nPriority);
    EXPECT_EQ(1u, queue[1]->m_nPriority);
    Scene().m_pStuntFeed = nullptr;
}

// A training's hint that the game gave already (its flag by the level's "AbilityUnlock") is not pending.
TEST_F(RoundLogicTest, ATrainingHintAlreadyGivenIsNotPendingAgain)
{
    struct TCase
    {
        int nAbility;
        int bGiven;
        int bPendingAfter;
    };
    // Ability 9 with its flag set drops the hint, and with the flag clear keeps it. Without an
    // ability the hint stays, even though flag 9 is set.
    const TCase cases[] = {{9, 1, 0}, {9, 0, 1}, {CGameLevelData::kNoAbilityUnlock, 1, 1}};
    MakeRounds({true, true});
    CGameLevelData level;
    Scene().m_pLevelData = &level;
    for (const TCase& c : cases)
    {
        level.m_nAbilityUnlock = c.nAbility;
        manager->m_abHintFlags[9] = c.bGiven;
        // Set again for each case, because the first one clears it.
        Scene().m_bTrainingHintPending = 1;
        Tick(true);
        EXPECT_EQ(c.bPendingAfter, Scene().m_bTrainingHintPending) << c.nAbility << " " << c.bGiven;
    }
    Scene().m_pLevelData = nullptr;
}

// Master Shots: the hint to take a second shot waits for a launched body that rests freely.
TEST_F(RoundLogicTest, TheSecondShotHintWaitsForALaunchedBodyAtRest)
{
    struct TCase
    {
        const char* pszName;
        float fLaunchTime;
        int bClinging;
        int bActed;
        bool bHint;
    };
    // A launch time of -FLT_MAX stands for a body never launched. The two middle cases each add
    // one obstacle to the last one, so each shows that its condition alone holds the hint back.
    const TCase cases[] = {{"never launched", -FLT_MAX, 0, 0, false},
                           {"held by a sticky line", 2.0f, 1, 0, false},
                           {"a mid-air action pending", 2.0f, 0, 1, false},
                           {"launched, at rest", 2.0f, 0, 0, true}};
    MakeRounds({true, true});
    Scene().m_nGameMode = GAME_MODE_MASTER_SHOTS;
    CPowderGroup group;
    group.m_nState = GROUP_STATE_NORMAL;
    auto* pController = new CPlayerController(0, -1);
    pController->m_pGroup = &group;
    pController->m_nRoundMoves = 2;
    Scene().m_apControllers[0] = pController;
    Scene().m_nControllers = 1;
    for (const TCase& c : cases)
    {
        group.m_afLaunchTime[0] = c.fLaunchTime;
        group.m_bClinging = c.bClinging;
        group.m_bActed = c.bActed;
        // Without this reset a hint counted as shown would stay away in later cases.
        Scene().m_abHintShown[1] = 0;
        // Emptied so that a count of one belongs to the current case.
        roundServices.m_Calls.clear();
        Tick(true);
        const bool bShown =
            std::count(roundServices.m_Calls.begin(), roundServices.m_Calls.end(), "tutorial hint 9") == 1;
        EXPECT_EQ(c.bHint, bShown) << c.pszName;
    }
    // The controller lets go of the local group, and the scene of the controller, before the
    // controller is deleted, so no pointer to a dead object remains.
    pController->m_pGroup = nullptr;
    Scene().m_apControllers[0] = nullptr;
    Scene().m_nControllers = 0;
    delete pController;
}

// Master Shots: while a launched body rests where the player moved it again, the protest shows once
// and the round waits; when the body plays on the round settles, and the retry may protest again.
TEST_F(RoundLogicTest, TheSecondShotHintHoldsTheRoundOncePerTry)
{
    // The first target is unmet, so the round fails once it settles, and that leads to the retry
    // needed below.
    MakeRounds({false, true});
    Scene().m_nGameMode = GAME_MODE_MASTER_SHOTS;
    CPowderGroup group;
    group.m_nState = GROUP_STATE_NORMAL;
    group.m_afLaunchTime[0] = 2.0f;
    auto* pController = new CPlayerController(0, -1);
    pController->m_pGroup = &group;
    pController->m_nRoundMoves = 2;
    Scene().m_apControllers[0] = pController;
    Scene().m_nControllers = 1;
    // The calls are not cleared in this test, so the count runs on across both tries: 1 after the
    // first, 2 after the retry.
    const auto hints = [&]
    { return std::count(roundServices.m_Calls.begin(), roundServices.m_Calls.end(), "tutorial hint 9"); };

    // Ten seconds of quiet ticks, as many as TicksToSettle allows, so the round is really held and
    // not merely slow.
    for (int i = 0; i < 600; ++i)
        Tick();
    EXPECT_EQ(1, Scene().m_bRoundInPlay);
    EXPECT_EQ(FLT_MAX, Scene().m_fRoundFailTime);
    EXPECT_EQ(1, hints());

    // A mid-air action: the body is no longer resting where it was put, so nothing holds the round.
    group.m_bActed = 1;
    ASSERT_GE(TicksToSettle(), 1);
    EXPECT_EQ(1, Scene().m_bRoundFailed);
    for (int i = 0; i < 600 && Scene().m_nRetryCount == 0; ++i)
        Tick();
    ASSERT_EQ(1, Scene().m_nRetryCount);

    // The resting state is set up again for the new try: no mid-air action, the same group and two
    // moves.
    group.m_bActed = 0;
    pController->m_pGroup = &group;
    pController->m_nRoundMoves = 2;
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_EQ(2, hints());
    EXPECT_EQ(1, Scene().m_bRoundInPlay);

    pController->m_pGroup = nullptr;
    Scene().m_apControllers[0] = nullptr;
    Scene().m_nControllers = 0;
    delete pController;
}

// The round's how-to clip on the real playback: a demonstration file in the game's clip folder.
class HowToKeyTest : public RoundLogicTest
{
protected:
    void SetUp() override
    {
        RoundLogicTest::SetUp();
        // The clip link looks in the same Data folder under which WriteHowToClip puts its file.
        link.dataFolder = String((temp.Path() / "Data").string().c_str()) + "/";
        MakeRounds({true, true});
        CGameRound& round = *Scene().m_Rounds[0];
        // This recorder is empty while the file holds five events, so the event count shows which
        // of them is played.
        round.m_pHowToClip = new CEventRecorder(0, 0);
        // Needs the round's CRC, so it comes after MakeRounds.
        WriteHowToClip(round.m_dwCurrentCRC);
        Scene().m_nScore = 300;
        Scene().m_Checkpoint.nScore = 100;
    }
    void TearDown() override
    {
        manager->m_bPadInputMode = 0;
        manager->m_MergedPad = {};
        RoundLogicTest::TearDown();
    }
    // Round 1's demonstration as a recording opens, with one aim long after the start (so it plays on).
    void WriteHowToClip(std::uint32_t dwRoundCRC)
    {
        CEventRecorder clip(0, 0);
        // The identity event ties the clip to the round through its CRC.
        clip.m_Events.Add(ClipEvent(CLIP_EVENT_IDENTITY, 0, dwRoundCRC));
        clip.m_Events.Add(ClipEvent(CLIP_EVENT_RANDOM_STATE, 0));
        clip.m_Events.Add(ClipEvent(CLIP_EVENT_CLOCK, 0));
        clip.m_Events.Add(ClipEvent(CLIP_EVENT_CLOCK, 0));
        // Step 600 is far beyond the few ticks a test runs, so the clip does not end by itself.
        clip.m_Events.Add(ClipEvent(CLIP_EVENT_AIM, 600));
        CMemoryStream stream;
        clip.Serialize(stream);
        // The R1 file belongs to the round at index 0. The length is passed along because the
        // binary data may contain zero bytes, at which a plain C string would end.
        temp.WriteFile("Data/Clips_W32/HowTo_W0S0E0R1.BIN",
                       std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()));
    }
    // One logic tick with the key (or pad button) newly pressed, released afterwards.
    void Press(int nKey, WORD wPadButton = 0)
    {
        if (nKey)
            manager->m_anKeys[nKey] = 1;
        manager->m_bPadInputMode = wPadButton ? 1 : 0;
        manager->m_MergedPad.wPressed = wPadButton;
        Tick(true);
        if (nKey)
        {
            // Clearing the previous state along with the current one makes the next Press of this
            // key a new press again, not a held key.
            manager->m_anKeys[nKey] = 0;
            manager->m_anPrevKeys[nKey] = 0;
        }
        manager->m_MergedPad.wPressed = 0;
        manager->m_bPadInputMode = 0;
    }
    // The shared flag rules out a watched whole-level clip, which is playback too.
    bool HowToPlays() { return Scene().IsClipPlayback() && !Scene().m_bSharedClip && Scene().m_bHowToClip; }

    CRecordingClipGameLink link;
    testkit::TempDir temp;
};

TEST_F(HowToKeyTest, TheHowToKeyPlaysTheRoundsClipFromTheCheckpoint)
{
    Press('S');
    EXPECT_TRUE(HowToPlays());
    ASSERT_NE(nullptr, Scene().m_pRecorder);
    EXPECT_EQ(5, Scene().m_pRecorder->GetEventCount()) << "the clip file is what plays";
    EXPECT_EQ(100, Scene().m_nScore) << "the round starts again from the checkpoint";
}

TEST_F(HowToKeyTest, TheHowToKeyOrAStopKeyStopsAPlayingHowToClip)
{
    struct Case
    {
        const char* pszName;
        int nKey;
        WORD wPadButton;
    };
    // R last: it also skips the round, which then settles.
    const Case cases[] = {{"S", 'S', 0},
                          {"pad Y", 0, XINPUT_GAMEPAD_Y},
                          {"Escape", VK_ESCAPE, 0},
                          {"pad B", 0, XINPUT_GAMEPAD_B},
                          {"pad Back", 0, XINPUT_GAMEPAD_BACK},
                          {"R", 'R', 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Each case starts the clip anew, so it relies on the case before having returned the
        // scene to live play.
        Press('S');
        ASSERT_TRUE(HowToPlays());
        // Starting the clip has already set the score to 100; with 250 in between, the 100 below
        // can only come from the stop.
        Scene().m_nScore = 250;
        Press(c.nKey, c.wPadButton);
        EXPECT_FALSE(HowToPlays());
        EXPECT_EQ(0, Scene().m_bPlaying) << "the round is played live again";
        EXPECT_EQ(0, Scene().m_bHowToClip);
        EXPECT_EQ(0, Scene().m_bPlaybackRequest);
        EXPECT_EQ(100, Scene().m_nScore) << "from the checkpoint again";
    }
}

// Played to its last event, the clip hands the round back as a stop key does: live, from the
// checkpoint, and no longer asked for (else the round's start would play it again).
TEST_F(HowToKeyTest, AHowToClipPlayedToItsEndStartsTheRoundAfreshAsAStopDoes)
{
    Press('S');
    ASSERT_TRUE(HowToPlays());
    Scene().m_nScore = 250;
    // A cursor equal to the event count stands past the last event, which saves ticking through
    // the 600 steps.
    Scene().m_pRecorder->m_nCursor = static_cast<std::uint32_t>(Scene().m_pRecorder->GetEventCount());
    Scene().UpdateClipHousekeeping();
    EXPECT_FALSE(HowToPlays());
    EXPECT_EQ(0, Scene().m_bPlaying) << "the round is played live again";
    EXPECT_EQ(0, Scene().m_bPlaybackRequest);
    EXPECT_EQ(100, Scene().m_nScore) << "from the checkpoint again";
    // A request left standing would start the clip again on this tick.
    Tick(true);
    EXPECT_FALSE(Scene().IsClipPlayback()) << "the clip does not start again";
}

TEST_F(HowToKeyTest, TheHowToKeyIsIgnoredWhileAFullLevelClipPlays)
{
    // A level clip takes the place of the scene's recorder; comparing this pointer later shows
    // that no key replaced it.
    auto* pLevelClip = new CEventRecorder(1, 0);
    pLevelClip->m_Events.Add(ClipEvent(CLIP_EVENT_IDENTITY, 0));
    pLevelClip->m_Events.Add(ClipEvent(CLIP_EVENT_AIM, 600));
    delete Scene().m_pRecorder;
    Scene().m_pRecorder = pLevelClip;
    Scene().m_bSharedClip = 1;
    Scene().m_bPlaying = 1;
    Scene().m_bRecording = 0;
    const int anKeys[] = {'S', 'R', static_cast<int>(VK_ESCAPE)};
    for (const int nKey : anKeys)
    {
        SCOPED_TRACE(nKey);
        Press(nKey);
        EXPECT_EQ(pLevelClip, Scene().m_pRecorder) << "the watched recording keeps playing";
        EXPECT_EQ(1, Scene().m_bPlaying);
        EXPECT_EQ(1, Scene().m_bSharedClip);
        EXPECT_EQ(0, Scene().m_bHowToClip);
        EXPECT_EQ(0, Scene().m_bPlaybackRequest);
        EXPECT_EQ(300, Scene().m_nScore) << "no checkpoint is restored";
    }
    // The pad's Y does the same as S and must be ignored in the same way.
    Press(0, XINPUT_GAMEPAD_Y);
    EXPECT_EQ(pLevelClip, Scene().m_pRecorder);
    EXPECT_EQ(0, Scene().m_bHowToClip);
    Scene().m_bPlaying = 0;
    Scene().m_bSharedClip = 0;
}

TEST_F(HowToKeyTest, WithControlHeldTheSKeyAsksForNoClip)
{
    // Press releases only its own key, so Control stays down through the whole tick and is
    // released here by hand.
    manager->m_anKeys[VK_CONTROL] = 1;
    Press('S');
    manager->m_anKeys[VK_CONTROL] = 0;
    EXPECT_FALSE(HowToPlays());
    // Still 300 and not the checkpoint's 100, so the round was not restarted either.
    EXPECT_EQ(300, Scene().m_nScore);
}

} // namespace
} // namespace round_spawn_test
