// The level intro by event type (layers, duration, ready flag, HUD hold, confetti, brightness, music),
// the skip with Escape through the switch wipe, and the rewind of a restart (null device, the sample
// content's clips).
#include "powder/GUI/LevelIntro.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingRoundFlowServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using gui_test::GUITest;

// Marks an event that has not been seen. Elapsed times never go below zero, so it can't be
// mistaken for a real one. It is assigned and tested with exact equality, and in the case table it
// also means that no such event is expected.
constexpr float kNever = -1.0f;

class LevelIntroTest : public GUITest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup returns here, so the assets are not loaded into a
        // half-built fixture.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Manager().LoadInGameAssets();
    }
    void TearDown() override
    {
        // The manager holds only a raw pointer, so it is cleared before the scene it points to is
        // destroyed. The base fixture is torn down last.
        Manager().m_pScene = nullptr;
        scene.reset();
        GUITest::TearDown();
    }
    // A scene of the event type (and training type) with a recording HUD, and its intro started.
    void MakeScene(int nType, int nTrainingType)
    {
        // The table tests call this once per case, so the previous scene is detached from the
        // manager before it is destroyed. Pointers taken from hud, camera or intro before this
        // call must not be used after it.
        Manager().m_pScene = nullptr;
        scene.reset();
        scene = std::make_unique<CGameScene>();
        Manager().m_pScene = scene.get();
        level.m_nTargetType = nType;
        level.m_nTrainingType = nTrainingType;
        scene->m_nGameMode = nType;
        scene->m_pLevelData = &level;
        hud = new CRecordingHUD();
        scene->m_pHUD = hud;
        camera = new CRecordingCamera();
        scene->m_pCamera = camera;
        // The scene owns its intro, as a loaded level's does; the switch wipe reaches it there.
        intro = new CLevelIntro();
        scene->m_pLevelIntro = intro;
        intro->Start();
        // Set by hand after Start, so each run begins with the music held and the moment of its
        // release can be timed.
        GetSoundManipulator()->m_LevelLayer.m_bHold = 1;
    }
    // One game update of the intro, with the switch wipe of the game manager running.
    void Update(const std::vector<int>& keys = {})
    {
        // The intro updates before the wipe. A wipe middle reached in this call is therefore acted
        // on by the intro only in the next one, and the skip test relies on that one-update gap.
        BeginInput(keys);
        intro->Update();
        Manager().UpdateVCRSwitch();
        EndInput();
    }
    float IntroTime() const { return GetTimerElapsedSeconds(gGameTimers, kTimerLevelIntro); }

    // The scene points at this object, so it is declared first and outlives the scene.
    CGameLevelData level;
    std::unique_ptr<CGameScene> scene;
    CLevelIntro* intro = nullptr;
    CRecordingHUD* hud = nullptr;
    CRecordingCamera* camera = nullptr;
    CRecordingRoundFlowServices flow;
    CScopedAppServices app;
};

namespace
{
// The pattern the left cannon fires since the last reset; -1 while it is idle.
int FiredPattern()
{
    // An inactive cannon reports -1 whatever its pattern field still holds, so a result of zero or
    // more means it has fired.
    const CConfettiCannon& cannon = CConfettiCannonManager::GetInstance().Cannon(0);
    return cannon.m_bActive ? cannon.m_nPattern : -1;
}
} // namespace

TEST_F(LevelIntroTest, EachEventTypeRunsItsTimeline)
{
    const struct
    {
        int type;
        int training;
        bool crowd;
        bool title;
        // The duration right after Start. It can differ from the one in force once the run is
        // going: GAME_MODE_DIZ_EDUVOR_ORUZIVOZ starts at 8.6 and ends up at 6.0.
        float startDuration;
        float duration;
        float readyAt;
        // Also the expected time of the music's release.
        float hudAt;
        int confetti;
        // In the long timelines the confetti comes with the HUD at 5.6; in the short ones it waits
        // for the end of the duration at 6.0.
        float confettiAt;
        float brightnessAtOne;
        // Until when the camera holds the fit of the main layer (never in the short timelines).
        float overviewUntil;
    } cases[] = {
        {GAME_MODE_TRAINING, 0, false, true, 3.0f, 6.0f, 2.5f, 3.0f, kCannonRain, 6.0f, 1.0f, kNever},
        {GAME_MODE_TRAINING, 4, false, false, 3.0f, 6.0f, 2.5f, 3.0f, kCannonRain, 6.0f, 1.0f, kNever},
        {GAME_MODE_MASTER_SHOTS, 0, false, true, 3.0f, 6.0f, 2.5f, 3.0f, kCannonRain, 6.0f, 1.0f, kNever},
        {GAME_MODE_FREESTYLE, 0, true, true, 8.6f, 8.6f, 4.5f, 5.6f, kCannonBurst, 5.6f, 0.0f, 5.5f},
        {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, 0, false, false, 8.6f, 6.0f, 2.5f, 3.0f, kCannonRain, 6.0f, 1.0f,
         kNever},
        {GAME_MODE_COMBO_RUSH, 0, true, true, 8.6f, 8.6f, 4.5f, 5.6f, kCannonBurst, 5.6f, 0.0f, 5.5f},
        // Pro Qualification runs the Freestyle timeline, so its scene does not stay black.
        {GAME_MODE_PRO_QUALIFICATION, 0, false, false, 8.6f, 8.6f, 4.5f, 5.6f, kCannonBurst, 5.6f, 0.0f,
         5.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " training " << c.training);
        MakeScene(c.type, c.training);
        flow.m_Calls.clear();
        // The cannons are shared by all cases. Without the reset, the previous case's pattern
        // would be read as fired on the first step.
        CConfettiCannonManager::GetInstance().ResetAll();
        EXPECT_EQ(c.crowd, intro->m_pCrowdLayer != nullptr);
        EXPECT_EQ(c.title, intro->m_pTitleLayer != nullptr);
        EXPECT_FLOAT_EQ(c.startDuration, intro->m_fDuration);
        EXPECT_EQ(0.0f, Manager().m_fSceneBrightness) << "black until the first update";
        float readyAt = kNever;
        float shownAt = kNever;
        float confettiAt = kNever;
        float musicAt = kNever;
        float brightnessAtOne = kNever;
        float overviewUntil = kNever;
        bool bOverviewSeen = false;
        // A refit left over from another level does not survive the short timelines.
        camera->SetRefit(1);
        // 540 updates at 60 a second make nine seconds, enough to pass the longest duration of
        // 8.6.
        for (int step = 0; step < 60 * 9; ++step)
        {
            Update();
            const float t = IntroTime();
            // The first update is left out because the refit was switched on by hand just before
            // it. A refit still on after the second update counts as an overview, which fails the
            // short timelines.
            if (camera->GetRefit() && step > 0)
                bOverviewSeen = true;
            if (!camera->GetRefit() && bOverviewSeen && overviewUntil == kNever)
                overviewUntil = t;
            // Each of these checks stores only the first update at which its state is seen, since
            // the time is no longer kNever afterwards.
            if (readyAt == kNever && intro->m_bDone)
                readyAt = t;
            if (shownAt == kNever && !hud->m_bHidden)
                shownAt = t;
            if (confettiAt == kNever && FiredPattern() >= 0)
                confettiAt = t;
            if (musicAt == kNever && !GetSoundManipulator()->IsLevelMusicHeld())
                musicAt = t;
            if (step == 60)
                brightnessAtOne = Manager().m_fSceneBrightness;
        }
        EXPECT_FLOAT_EQ(c.duration, intro->m_fDuration);
        // Events are seen only at update boundaries, so a time may be off by one frame: 2.5 may be
        // read as about 2.517.
        EXPECT_NEAR(c.readyAt, readyAt, 1.0f / 60.0f);
        EXPECT_NEAR(c.hudAt, shownAt, 1.0f / 60.0f);
        EXPECT_NEAR(c.hudAt, musicAt, 1.0f / 60.0f) << "the level music starts as the HUD shows";
        EXPECT_NEAR(c.confettiAt, confettiAt, 1.0f / 60.0f);
        EXPECT_EQ(c.confetti, FiredPattern());
        EXPECT_EQ(c.brightnessAtOne, brightnessAtOne);
        EXPECT_EQ(1.0f, Manager().m_fSceneBrightness);
        if (c.overviewUntil == kNever)
            EXPECT_FALSE(bOverviewSeen);
        else
            EXPECT_NEAR(c.overviewUntil, overviewUntil, 1.0f / 60.0f);
        EXPECT_EQ(0, camera->GetRefit());
    }
}

TEST_F(LevelIntroTest, EscapeWhooshesOnceAndTheWipesMiddleFiresTheRest)
{
    MakeScene(GAME_MODE_FREESTYLE, 0);
    CConfettiCannonManager::GetInstance().ResetAll();
    // One second in is well before the first Freestyle event at 4.5, so everything checked later
    // comes from the skip.
    for (int step = 0; step < 60; ++step)
        Update();
    ASSERT_NEAR(1.0f, IntroTime(), 1.0f / 60.0f);
    m_Sounds.Clear();
    // The empty update between the two presses releases the key, so the second Escape is a new
    // press and not a held one.
    Update({VK_ESCAPE});
    Update();
    Update({VK_ESCAPE});
    // The whoosh is recorded by the app services' audio, the intro's other cues by the fixture's
    // m_Sounds.
    EXPECT_EQ(1, static_cast<int>(std::count(app.audio.m_Sounds.begin(), app.audio.m_Sounds.end(), 114)))
        << "one whoosh: a second press in the run does nothing";
    EXPECT_TRUE(intro->m_bSkipRequested);
    EXPECT_FALSE(intro->m_bDone);
    // The wipe's middle comes a little over half a second later; the next update fires every step
    // the run had left at once.
    int steps = 0;
    // The cap of 60 keeps a wipe that never completes from hanging the test. Two updates have
    // already followed the press, so more than 25 steps here means at least 28 updates, nearly
    // half a second.
    while (intro->m_bSkipRequested && steps < 60)
    {
        Update();
        ++steps;
    }
    ASSERT_FALSE(intro->m_bSkipRequested) << "the wipe's middle completed the skip";
    EXPECT_GT(steps, 25);
    EXPECT_FALSE(intro->m_pCrowdLayer->m_bPlaying) << "the crowd clip stops";
    EXPECT_EQ(0, m_Sounds.CountOf(154));
    // The wipe's middle was reached after the intro had updated, so the remaining steps fire only
    // now.
    Update();
    EXPECT_TRUE(intro->m_bDone);
    EXPECT_FALSE(hud->m_bHidden);
    for (int sound : {154, 37, 32})
        EXPECT_EQ(1, m_Sounds.CountOf(sound)) << sound;
    EXPECT_EQ(kCannonBurst, FiredPattern());
    EXPECT_FALSE(GetSoundManipulator()->IsLevelMusicHeld());
    EXPECT_TRUE(intro->m_pTitleLayer->m_bPlaying) << "the title clip plays on";
}

TEST_F(LevelIntroTest, NoSkipDuringAClipsPlaybackOrBeforeTheRunOrAfterTheDuration)
{
    MakeScene(GAME_MODE_FREESTYLE, 0);
    intro->TriggerStartCue();
    EXPECT_FALSE(intro->m_bSkipRequested) << "before the first update there is no run to skip";
    // Half a second in, a skip would normally be accepted, so only the playback can block it.
    for (int step = 0; step < 30; ++step)
        Update();
    scene->m_bPlaying = 1;
    CEventRecorder recorder(1, 0);
    scene->m_pRecorder = &recorder;
    Update({VK_ESCAPE});
    EXPECT_FALSE(intro->m_bSkipRequested) << "a clip plays back";
    // The recorder is local to the test while the scene lives until TearDown, so the pointer is
    // cleared before it dangles.
    scene->m_pRecorder = nullptr;
    scene->m_bPlaying = 0;
    for (int step = 0; step < 60 * 9; ++step)
        Update();
    Update({VK_ESCAPE});
    EXPECT_FALSE(intro->m_bSkipRequested) << "after the duration";
}

TEST_F(LevelIntroTest, AfterStopTheSceneIsBlackAndTheTimelinePlaysAgain)
{
    const struct
    {
        int type;
        float brightnessAtFirstUpdate;
    } cases[] = {{GAME_MODE_FREESTYLE, 0.0f}, {GAME_MODE_TRAINING, 1.0f}};
    for (const auto& c : cases)
    {
        MakeScene(c.type, 0);
        // Seven seconds is past Training's 6.0 but short of Freestyle's 8.6, so Stop is tried both
        // after a finished duration and in the middle of one.
        for (int step = 0; step < 60 * 7; ++step)
            Update();
        ASSERT_TRUE(intro->m_bDone);
        intro->Stop();
        EXPECT_EQ(0.0f, Manager().m_fSceneBrightness);
        EXPECT_FALSE(intro->m_bDone);
        EXPECT_FALSE(gGameTimers[kTimerLevelIntro].IsStarted());
        if (intro->m_pTitleLayer)
        {
            EXPECT_FALSE(intro->m_pTitleLayer->m_bPlaying) << "waiting at its first frame";
        }
        flow.m_Calls.clear();
        // Clears the first run's confetti, so the pattern found at the end can only come from the
        // replay.
        CConfettiCannonManager::GetInstance().ResetAll();
        Update();
        EXPECT_EQ(c.brightnessAtFirstUpdate, Manager().m_fSceneBrightness) << c.type;
        for (int step = 0; step < 60 * 7; ++step)
            Update();
        EXPECT_TRUE(intro->m_bDone);
        EXPECT_GE(FiredPattern(), 0) << "the whole timeline again";
    }
}

TEST_F(LevelIntroTest, AnAnnouncerLinePlaysOnlyWhileNoneIsHeld)
{
    MakeScene(GAME_MODE_FREESTYLE, 0);
    intro->PlaySoundCue(31);
    intro->PlaySoundCue(34);
    EXPECT_EQ(1, m_Sounds.CountOf(31));
    EXPECT_EQ(0, m_Sounds.CountOf(34)) << "a line is held";
    // The line is marked finished by hand, and the update that follows gives the intro the chance
    // to release it.
    m_Sounds.Last(31)->bFinished = true;
    Update();
    intro->PlaySoundCue(34);
    // A count of one also shows that the earlier refused cue was dropped and not queued.
    EXPECT_EQ(1, m_Sounds.CountOf(34)) << "the finished line was let go";
    EXPECT_TRUE(intro->IsNearEnd() == 0);
}

} // namespace
