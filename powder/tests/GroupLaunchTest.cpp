/*
 * Checks what a Drobble does when it is launched, aims, resets, talks or hears an explosion, by
 * calling the group directly and comparing its fields with what the recording sound player,
 * camera, face and stunt doubles noted. The fixture builds one idle Drobble with a face in a live
 * scene; each test then sets the group's state by hand, makes the call and reads the result. A
 * parameter table covers how a launch picks its action mode from rest or in the air, and single
 * tests cover slow motion, launch history and charge sounds. Tests that launch repeatedly put the
 * action mode back to none in between.
 */
#include "LiveGroupFixture.h"

#include "powder/App/GameManager.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/ScopedTalents.h"

#include "testkit/game/RecordingGameManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// One physics step in seconds. The cue timing in MidAirActionAfterALaunchFromRestRisesAndCues
// counts updates of this length, so changing it shifts the counts there.
constexpr float kStep = 1.0f / 600.0f;
// Stands for no sound both in the table and in HeldActionSound, so the two can be compared
// directly.
constexpr int kNoSound = -1;

// The game manager for the length of a test.
class ScopedGameManager
{
public:
    // The member is already constructed when this body runs, so the global never points at an
    // unbuilt manager.
    ScopedGameManager() { gGlobalGameManager = &manager; }
    // Clears the global before the member is destroyed. It sets null and does not restore an
    // earlier pointer, so two of these must not overlap in one test.
    ~ScopedGameManager() { gGlobalGameManager = nullptr; }
    // A copy's destructor would null the global while the original is still in use.
    ScopedGameManager(const ScopedGameManager&) = delete;
    ScopedGameManager& operator=(const ScopedGameManager&) = delete;

    CGameManager manager;
};

// One Drobble with a face, launched by direct calls.
class GroupLaunchTest : public LiveGroupTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use the world and the scene.
        LiveGroupTest::SetUp();
        group = world->AddDrobble(D3DXVECTOR2(500.0f, 500.0f));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // group without checking it.
        ASSERT_NE(nullptr, group);
        // Launches record the group's centre and the tests compare against it, so it has to be
        // computed from the balls before the first launch.
        group->UpdateCenterAndVelocity();
        GiveFace(group);
        Scene().m_fSceneTime = 12.5f;
        Scene().m_fStepTime = kStep;
    }

    // Puts a controller for the group into the scene's first slot. The launch speed decides
    // whether a launch from rest drifts the camera, and the fixed velocity (300, 400) is what
    // BeginAim is expected to copy into the group.
    CPlayerController& Control(float fLaunchSpeed)
    {
        auto* pController = new CPlayerController(0, -1);
        pController->m_pGroup = group;
        pController->m_fLaunchSpeed = fLaunchSpeed;
        pController->m_vLaunchVelocity = D3DXVECTOR2(300.0f, 400.0f);
        Scene().m_apControllers[0] = pController;
        Scene().m_nControllers = 1;
        return *pController;
    }

    // Joins the recorded calls in order with a bar, so one string comparison checks which calls
    // came, their arguments and their order. No calls give an empty string, which the tables write
    // as "".
    std::string CameraCalls() const
    {
        std::string calls;
        for (const std::string& call : camera->m_Calls)
            calls += (calls.empty() ? "" : "|") + call;
        return calls;
    }

    // The action sound the group holds now, or kNoSound.
    int HeldActionSound() const
    {
        return group->m_pActionSound ? CRecordingSoundPlayer::Of(group->m_pActionSound).nSoundId : kNoSound;
    }

    // The talent rows are set up so that the group's own talent check admits them; a failure here
    // means that check disagrees, not the launch.
    void ExpectTalentCheckAdmits(int nMode) const
    {
        // Modes that need no talent fall through all three branches and check nothing.
        if (nMode == ACTION_MODE_AIR_STRIKE)
        {
            EXPECT_EQ(1, group->CanUseTalent9()) << "talent-9 check";
        }
        else if (nMode == ACTION_MODE_BALLISTIC)
        {
            EXPECT_EQ(1, group->CanUseTalent11()) << "talent-11 check";
        }
        else if (nMode == ACTION_MODE_RELAUNCH)
        {
            EXPECT_EQ(1, group->CanUseTalent10()) << "talent-10 check";
        }
    }

    // Created by the world in SetUp; the tests only borrow it.
    CPowderGroup* group = nullptr;
};

// --- Launch

struct TLaunchCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* pszName;
    // Talents in the profile (0: none).
    int anTalents[3];
    // Used twice: as the group's airborne flag and as the second argument of Launch.
    int bInAir;
    // The group before the launch.
    int nModeBefore;
    int nState;
    int bActed;
    int bTalent9Used;
    int bTalent11Used;
    // Expected.
    int nMode;
    int bActedAfter;
    int bTalent9After;
    int bTalent10After;
    int bTalent11After;
    // A sound that must have played exactly once. With kNoSound the check is skipped, so the row
    // does not prove silence.
    int nSound;
    // The sound still held in the group's action sound after the launch. It differs from the
    // played one for one-shots: FromRest plays 87 and holds nothing, while AirStrike plays 89 and
    // keeps it.
    int nHeldSound;
    const char* pszCamera;
    int nSmiles;
    int nAirStrikeStunts;
    // Frames that slow motion holds its lowest speed; 0 means the launch must not start slow
    // motion at all.
    unsigned nSlowHold;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const TLaunchCase& c, std::ostream* pStream)
{
    *pStream << c.pszName;
}

class GroupLaunchTable : public GroupLaunchTest, public ::testing::WithParamInterface<TLaunchCase>
{
};

// The air strike, ballistic and re-launch rows are set up so that the group's own talent checks
// admit them; they test the launch together with those checks.
const TLaunchCase kLaunchCases[] = {
    {"FromRest", {0, 0, 0}, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 87, kNoSound, "", 0, 0, 0},
    {"TalkingFromRest", {0, 0, 0}, 0, 128, 0, 0, 0, 0, 2, 0, 0, 0, 0, 87, kNoSound, "", 0, 0, 0},
    {"PlainInAir", {0, 0, 0}, 1, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, kNoSound, kNoSound, "drift", 1, 0, 0},
    {"AirStrike", {9, 0, 0}, 1, 0, 0, 0, 0, 0, 4, 1, 1, 0, 0, 89, 89, "drift", 1, 1, 70},
    {"AirStrikeWhileTalking", {9, 0, 0}, 1, 128, 0, 0, 0, 0, 4, 1, 1, 0, 0, 89, 89, "drift", 1, 1, 70},
    {"Ballistic",
     {9, 11, 0},
     1,
     0,
     0,
     1,
     1,
     0,
     5,
     1,
     1,
     0,
     1,
     98,
     kNoSound,
     "follow 3|shake 5 1.5 3 1|drift",
     1,
     0,
     40},
    {"Relaunch", {10, 0, 0}, 1, 0, 2, 0, 0, 0, 6, 0, 0, 1, 0, 95, kNoSound, "drift", 0, 0, 0},
    {"EveryTalentSpent", {9, 10, 11}, 1, 0, 0, 1, 1, 1, 3, 1, 1, 0, 1, kNoSound, kNoSound, "drift", 1, 0, 0},
};

TEST_P(GroupLaunchTable, ModeFlagsSoundsCameraAndStunts)
{
    const TLaunchCase& c = GetParam();
    CScopedTalents talents{c.anTalents[0], c.anTalents[1], c.anTalents[2]};
    group->m_bAirborne = c.bInAir;
    // Ready is set as the opposite of airborne, so a row starts either standing ready or flying.
    group->m_bReady = c.bInAir ? 0 : 1;
    group->m_nActionMode = c.nModeBefore;
    group->m_nState = c.nState;
    group->m_fStateTime = c.nState == GROUP_STATE_AFTER_ACTION ? 0.5f : 0.0f;
    group->m_bActed = c.bActed;
    group->m_bTalent9Used = c.bTalent9Used;
    group->m_bTalent11Used = c.bTalent11Used;
    // A leftover time, so that the zero expected below can only come from the launch.
    group->m_fActionTime = 0.3f;
    const D3DXVECTOR2 vDirection(-250.0f, 900.0f);
    // A launch ends the talking before it picks its action, so the check sees the group idle.
    group->m_nActionMode = ACTION_MODE_NONE;
    ExpectTalentCheckAdmits(c.nMode);
    // Puts the row's own mode back after the check, so the talking rows really enter Launch while
    // talking.
    group->m_nActionMode = c.nModeBefore;

    group->Launch(vDirection, c.bInAir);

    EXPECT_EQ(c.nMode, group->m_nActionMode);
    EXPECT_EQ(0.0f, group->m_fActionTime);
    EXPECT_EQ(vDirection, group->m_vPrevVelocity);
    EXPECT_EQ(c.bActedAfter, group->m_bActed);
    EXPECT_EQ(c.bTalent9After, group->m_bTalent9Used);
    EXPECT_EQ(c.bTalent10After, group->m_bTalent10Used);
    EXPECT_EQ(c.bTalent11After, group->m_bTalent11Used);
    if (c.nSound != kNoSound)
    {
        EXPECT_EQ(1, sounds.CountOf(c.nSound));
    }
    EXPECT_EQ(c.nHeldSound, HeldActionSound());
    EXPECT_EQ(c.pszCamera, CameraCalls());
    EXPECT_EQ(c.nSmiles, face.CountOf("smile"));
    EXPECT_EQ(c.nAirStrikeStunts, stunts.CountOf(SCORE_AIR_STRIKE));
    // Any non-zero hold stands for slow motion being on, so a hold of 70 expects 1 here and a hold
    // of 0 expects 0.
    EXPECT_EQ(c.nSlowHold != 0 ? 1 : 0, Scene().m_bSlowMotion);
    if (c.nSlowHold != 0)
    {
        EXPECT_EQ(c.nSlowHold, Scene().m_nSlowHold);
        EXPECT_FLOAT_EQ(0.03f, Scene().m_fSlowScale);
    }
    // The relaunch row is left out: these two values are checked only for the other mid-air
    // actions.
    if (c.bInAir && c.nMode != ACTION_MODE_RELAUNCH)
    {
        EXPECT_EQ(group->m_vCentre, group->m_vActionStartPos) << "the flight is measured from the launch";
        EXPECT_EQ(0.0f, group->m_fActionDistance);
    }
    // Slot 0 is the newest launch. Slot 1 must still hold -FLT_MAX, the mark of an unused entry,
    // which shows that one launch fills one slot.
    EXPECT_EQ(12.5f, group->m_afLaunchTime[0]);
    EXPECT_EQ(group->m_vCentre, group->m_avLaunchPos[0]);
    EXPECT_EQ(-FLT_MAX, group->m_afLaunchTime[1]);
}

INSTANTIATE_TEST_SUITE_P(Launches, GroupLaunchTable, ::testing::ValuesIn(kLaunchCases),
                         [](const ::testing::TestParamInfo<TLaunchCase>& row)
                         { return std::string(row.param.pszName); });

// Relies on the group's talent-9 check, as the table's talent rows do.
TEST_F(GroupLaunchTest, AirStrikeReportsItsBodyHighlightsAndSlowsTime)
{
    CScopedTalents talents{TALENT_AIR_STRIKE};
    group->m_bAirborne = 1;
    group->m_fHighlight = 0.3f;
    ExpectTalentCheckAdmits(ACTION_MODE_AIR_STRIKE);

    group->Launch(D3DXVECTOR2(0.0f, 800.0f), 1);

    ASSERT_EQ(1, stunts.CountOf(SCORE_AIR_STRIKE));
    const CStunt& stunt = stunts.m_Stunts[0];
    // Fatal, because the next line reads the first actor.
    ASSERT_EQ(1, stunt.m_Actors.GetSize());
    EXPECT_EQ(group->m_Powders[0], stunt.m_Actors[0]);
    EXPECT_FLOAT_EQ(0.8f, group->m_fHighlight);
    EXPECT_EQ(5u, Scene().m_nSlowRampIn);
    EXPECT_EQ(5u, Scene().m_nSlowRampOut);
}

// Relies on the group's talent-9 check.
TEST_F(GroupLaunchTest, AlternativeGameHoldsTheAirStrikeShorterWithItsOwnSound)
{
    // Must exist before the launch, which runs with the alternative flag set here. The expected
    // hold is then 55 frames and the sound 88, against 70 and 89 in the table.
    ScopedGameManager game;
    game.manager.m_bAlternative = 1;
    CScopedTalents talents{TALENT_AIR_STRIKE};
    group->m_bAirborne = 1;
    ExpectTalentCheckAdmits(ACTION_MODE_AIR_STRIKE);

    group->Launch(D3DXVECTOR2(0.0f, 800.0f), 1);

    EXPECT_EQ(88, HeldActionSound());
    EXPECT_EQ(55u, Scene().m_nSlowHold);
}

// Relies on the group's talent-9 and talent-11 checks.
TEST_F(GroupLaunchTest, BallisticActionRestartsTheAirStrikesSlowMotionWithItsFullHold)
{
    // With both talents the first launch takes the air strike and marks it used, which leaves the
    // ballistic action for the second.
    CScopedTalents talents{TALENT_AIR_STRIKE, TALENT_BALLISTIC};
    group->m_bAirborne = 1;
    group->Launch(D3DXVECTOR2(0.0f, 800.0f), 1);
    ASSERT_EQ(ACTION_MODE_AIR_STRIKE, group->m_nActionMode);
    // The air strike's slow motion spans 5 frames in, 70 held and 5 out, so after 30 frames it is
    // still in its hold when the second launch arrives.
    for (int i = 0; i < 30; ++i)
        Scene().AdvanceSlowMotion();

    group->m_nActionMode = ACTION_MODE_NONE;
    group->Launch(D3DXVECTOR2(0.0f, 800.0f), 1);

    ASSERT_EQ(ACTION_MODE_BALLISTIC, group->m_nActionMode);
    EXPECT_EQ(0u, Scene().m_nSlowFrame);
    // No ramp in: the restarted slow motion is at its low speed from the first frame, which is why
    // the loop below can test frame 0 too.
    EXPECT_EQ(0u, Scene().m_nSlowRampIn);
    EXPECT_EQ(40u, Scene().m_nSlowHold);
    // The hold sways a little above its target but stays close to a standstill.
    for (int i = 0; i < 40; ++i)
        EXPECT_LT(Scene().AdvanceSlowMotion(), 0.04f) << "frame " << i;
    EXPECT_EQ(1, Scene().m_bSlowMotion);
}

TEST_F(GroupLaunchTest, LaunchFromRestNotesWhereAndWhenAndDriftsTheCameraOnlyWhenStrong)
{
    struct TCase
    {
        bool bControlled;
        float fLaunchSpeed;
        const char* pszCamera;
    };
    // The order matters: the controller is created at the second row and stays in the scene, so
    // the row without one has to come first. 700 and 701 pin the limit, which is exclusive: 700 is
    // not yet strong.
    const TCase cases[] = {{false, 0.0f, ""}, {true, 700.0f, ""}, {true, 701.0f, "drift"}};
    ScopedGameManager game;
    game.manager.m_nFrameCount = 1234;
    CPlayerController* pController = nullptr;
    for (const TCase& c : cases)
    {
        camera->m_Calls.clear();
        if (c.bControlled && !pController)
            pController = &Control(0.0f);
        if (pController)
            pController->m_fLaunchSpeed = c.fLaunchSpeed;
        // These four values all differ from what the launch should leave, so a field it fails to
        // write shows up in each row.
        group->m_nActionMode = ACTION_MODE_NONE;
        group->m_bReady = 1;
        group->m_fTimeScale = 0.25f;
        group->m_vLaunchPos = D3DXVECTOR2(-FLT_MAX, -FLT_MAX);

        group->Launch(D3DXVECTOR2(600.0f, 0.0f), 0);

        EXPECT_EQ(0, group->m_bReady);
        EXPECT_EQ(1.0f, group->m_fTimeScale);
        EXPECT_EQ(group->m_vCentre, group->m_vLaunchPos);
        EXPECT_EQ(1234, group->m_nLaunchFrame);
        EXPECT_EQ(c.pszCamera, CameraCalls()) << c.fLaunchSpeed;
        // Sounds are not cleared between rows, so this reads the newest of them.
        const float fPitch = sounds.Last(87)->fPitch;
        EXPECT_GE(fPitch, 0.8f);
        EXPECT_LE(fPitch, 1.2f);
    }
}

TEST_F(GroupLaunchTest, FromRestTheChargeSoundStopsInTheAirItPlaysOut)
{
    for (const int bInAir : {0, 1})
    {
        group->m_nActionMode = ACTION_MODE_NONE;
        group->m_pActionSound = HoldSceneSound(91, 1.0f, 1.0f);
        // Kept because the launch nulls the group's pointer; the recording player can still tell
        // what became of the voice.
        CMySound* pCharge = group->m_pActionSound;

        group->Launch(D3DXVECTOR2(600.0f, 0.0f), bInAir);

        EXPECT_EQ(nullptr, group->m_pActionSound) << bInAir;
        EXPECT_TRUE(CRecordingSoundPlayer::Of(pCharge).bReleased) << bInAir;
        // Both kinds of launch let go of the voice, but only the one from rest stops it first:
        // stopped is true for 0 and false for 1.
        EXPECT_EQ(!bInAir, CRecordingSoundPlayer::Of(pCharge).bStopped) << bInAir;
    }
}

// Every launch, from rest or in the air, quiets the crowd's running cheer.
TEST_F(GroupLaunchTest, EveryLaunchFadesOutTheCrowdsPlayingReactions)
{
    CRecordingGameManager game;
    for (const int bInAir : {0, 1})
    {
        group->m_nActionMode = ACTION_MODE_NONE;
        group->Launch(D3DXVECTOR2(600.0f, 0.0f), bInAir);
        // The count runs on over both passes: 1 after the launch from rest, 2 after the one in the
        // air.
        EXPECT_EQ(1 + bInAir, game.crowd.m_nFadeOuts) << bInAir;
    }
}

TEST_F(GroupLaunchTest, HistoryKeepsTheFiveNewestLaunchesNewestFirst)
{
    // Six launches go into five slots, so the first drops out: slot 0 ends with time 6 at x = 60
    // and slot 4 with time 2 at x = 20. The i % 2 alternates mid-air launches with ones from rest,
    // as both must enter the same history.
    for (int i = 1; i <= 6; ++i)
    {
        Scene().m_fSceneTime = static_cast<float>(i);
        group->m_vCentre = D3DXVECTOR2(10.0f * static_cast<float>(i), 0.0f);
        group->m_nActionMode = ACTION_MODE_NONE;
        group->Launch(D3DXVECTOR2(100.0f, 0.0f), i % 2);
    }
    for (int k = 0; k < kGroupLaunchHistory; ++k)
    {
        EXPECT_EQ(static_cast<float>(6 - k), group->m_afLaunchTime[k]) << k;
        EXPECT_EQ(D3DXVECTOR2(10.0f * static_cast<float>(6 - k), 0.0f), group->m_avLaunchPos[k]) << k;
    }
}

TEST_F(GroupLaunchTest, StuntTrackerCountsMidAirActionsOnly)
{
    Scene().m_pStuntTracker = new CScoreCombo();
    group->Launch(D3DXVECTOR2(100.0f, 0.0f), 0);
    EXPECT_EQ(0, Scene().m_pStuntTracker->m_nMidAirActions);
    group->Launch(D3DXVECTOR2(100.0f, 0.0f), 1);
    EXPECT_EQ(1, Scene().m_pStuntTracker->m_nMidAirActions);
}

TEST_F(GroupLaunchTest, MidAirActionAfterALaunchFromRestRisesAndCues)
{
    group->Launch(D3DXVECTOR2(600.0f, 0.0f), 0);
    // Runs the first action to its end; the loop finishes only because the update itself sets the
    // mode back to none.
    while (group->m_nActionMode != ACTION_MODE_NONE)
        group->UpdateActionReaction();
    ASSERT_GE(group->m_fActionTime, 0.05f) << "the launch leaves its clock behind";

    group->Launch(D3DXVECTOR2(0.0f, 600.0f), 1);
    // Eleven steps of 1/600 s make about 0.018 s and thirteen about 0.022 s, so the cue has to
    // fall at the twelfth or thirteenth update. A clock carried over from the first launch,
    // already at 0.05 s or more, would spoil this count.
    for (int i = 0; i < 11; ++i)
        group->UpdateActionReaction();
    EXPECT_EQ(0, sounds.CountOf(92)) << "still rising";
    group->UpdateActionReaction();
    group->UpdateActionReaction();
    EXPECT_EQ(1, sounds.CountOf(92));
}

// --- Aiming, reset, talking and explosions

TEST_F(GroupLaunchTest, AimingTakesTheControllersAimAndStartsTheChargeSounds)
{
    struct TCase
    {
        bool bAirStrikeTalent;
        std::vector<int> played;
        int nHeld;
        float fFirstVolume;
    };
    // Without the air strike talent, aiming plays 87 and then 91 and holds the second; with it, 85
    // is both the only sound played and the one held.
    const TCase cases[] = {{false, {87, 91}, 91, 0.4f}, {true, {85}, 85, 0.4f}};
    Control(0.0f);
    for (const TCase& c : cases)
    {
        sounds.Clear();
        CScopedTalents talents{c.bAirStrikeTalent ? TALENT_AIR_STRIKE : 0};
        // Drops the voice left by the previous row, so the held sound checked below belongs to
        // this one.
        StopAndReleaseVoice(group->m_pActionSound);
        group->m_fActionTime = 0.2f;

        group->BeginAim();

        EXPECT_EQ(ACTION_MODE_CHARGING, group->m_nActionMode);
        EXPECT_EQ(0.0f, group->m_fActionTime);
        EXPECT_EQ(D3DXVECTOR2(300.0f, 400.0f), group->m_vPrevVelocity);
        EXPECT_EQ(c.played, sounds.PlayedIds());
        EXPECT_EQ(c.nHeld, HeldActionSound());
        EXPECT_FLOAT_EQ(c.fFirstVolume, sounds.Played().front().fVolume);
        EXPECT_FLOAT_EQ(1.0f, sounds.Played().back().fPitch);
    }
}

TEST_F(GroupLaunchTest, AimingDuringClipPlaybackAsksTheClipForAPendingLaunch)
{
    Scene().m_pRecorder = new CEventRecorder(0, 0);
    Scene().m_bRecording = 1;
    group->BeginAim();
    EXPECT_EQ(2u, sounds.Played().size()) << "recording plays as usual";

    sounds.Clear();
    StopAndReleaseVoice(group->m_pActionSound);
    Scene().m_bRecording = 0;
    Scene().m_bPlaying = 1;
    group->BeginAim();
    // Playback with an empty event list stays silent; the same call gives two sounds once a launch
    // event has been added below.
    EXPECT_TRUE(sounds.Played().empty()) << "no launch to come in the clip";

    StopAndReleaseVoice(group->m_pActionSound);
    CRecorderEvent launch(2, 0u, 0u);
    Scene().m_pRecorder->m_Events.Add(launch);
    group->BeginAim();
    EXPECT_EQ(2u, sounds.Played().size()) << "a launch to come winds up as usual";
    Scene().m_bPlaying = 0;
}

TEST_F(GroupLaunchTest, ResetStopsTheActionSoundAndPlaysTheResetSound)
{
    group->m_nActionMode = ACTION_MODE_CHARGING;
    group->m_fActionTime = 0.2f;
    group->m_pActionSound = HoldSceneSound(91, 1.0f, 1.0f);
    CMySound* pCharge = group->m_pActionSound;

    group->ResetActionMode();

    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    EXPECT_EQ(0.0f, group->m_fActionTime);
    EXPECT_EQ(nullptr, group->m_pActionSound);
    EXPECT_TRUE(CRecordingSoundPlayer::Of(pCharge).bStopped);
    EXPECT_TRUE(CRecordingSoundPlayer::Of(pCharge).bReleased);
    ASSERT_EQ(1, sounds.CountOf(86));
    EXPECT_GE(sounds.Last(86)->fPitch, 0.8f);
    EXPECT_LE(sounds.Last(86)->fPitch, 1.2f);
}

TEST_F(GroupLaunchTest, OnlyAnIdleGroupThatHasNotActedTalks)
{
    struct TCase
    {
        const char* pszName;
        int nMode;
        int bActed;
        int bTalent9Used;
        int bTalent11Used;
        bool bTalks;
    };
    // Talking may be replaced by new talk, so modes 0 and 128 both accept it. Each later row
    // changes one thing from idle, so a failure points at a single condition.
    const TCase cases[] = {
        {"idle", 0, 0, 0, 0, true},
        {"talking", 128, 0, 0, 0, true},
        {"launched", 2, 0, 0, 0, false},
        {"charging", 1, 0, 0, 0, false},
        {"acted", 0, 1, 0, 0, false},
        {"air strike used", 0, 0, 1, 0, false},
        {"ballistic used", 0, 0, 0, 1, false},
    };
    for (const TCase& c : cases)
    {
        face.m_Calls.clear();
        group->m_nActionMode = c.nMode;
        group->m_bActed = c.bActed;
        group->m_bTalent9Used = c.bTalent9Used;
        group->m_bTalent11Used = c.bTalent11Used;
        // Neither 0.4 here nor the 0.5 time scale is a value that talking sets, so a refused Say
        // can be shown to leave both as they were.
        group->m_fActionTime = 0.4f;
        group->m_fTimeScale = 0.5f;
        group->m_vLaunchPos = D3DXVECTOR2();

        group->Say("Hello", 2.5f);

        EXPECT_EQ(c.bTalks ? ACTION_MODE_TALKING : c.nMode, group->m_nActionMode) << c.pszName;
        EXPECT_EQ(c.bTalks ? 0.0f : 0.4f, group->m_fActionTime) << c.pszName;
        EXPECT_EQ(c.bTalks ? 1.0f : 0.5f, group->m_fTimeScale) << c.pszName;
        EXPECT_EQ(c.bTalks ? group->m_vCentre : D3DXVECTOR2(), group->m_vLaunchPos) << c.pszName;
        // A refused Say must not reach the face either, so its call list stays empty.
        EXPECT_EQ(c.bTalks ? std::vector<std::string>{"say Hello 2.5"} : std::vector<std::string>{},
                  face.m_Calls)
            << c.pszName;
    }
}

TEST_F(GroupLaunchTest, FacelessGroupsTalkAndHearExplosionsSilently)
{
    group->OnExplosion(nullptr);
    EXPECT_EQ(std::vector<std::string>{"explosion"}, face.m_Calls);

    // Without a face both calls must still work: Say changes the mode as usual, and the list keeps
    // just the one explosion noted above.
    group->m_pFace = nullptr;
    group->OnExplosion(nullptr);
    group->Say("Hello", 1.0f);
    EXPECT_EQ(ACTION_MODE_TALKING, group->m_nActionMode);
    EXPECT_EQ(1u, face.m_Calls.size());
}

} // namespace
