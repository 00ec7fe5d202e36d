/*
 * Checks what the player controller writes to an event recorder and how it acts when a recorder
 * drives it. A test scripts the input by update index, runs updates through the fixture, then
 * picks out the recorded events by type and reads their key, frame, values and speed words. The
 * replay test plays a script live, rewinds the groups and the controller, and runs the same times
 * again from the clip, comparing snapshots. The last test plays a clip built by hand whose events
 * the controller has to refuse.
 */
#include "ControllerFixture.h"

#include "powder/Clips/ClipEventTypes.h"
#include "powder/Player/ControllerInput.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Update adds this many steps before the controller runs, so an event from the update of index i
// carries frame (i + 1) * kUpdateSteps: index 0 stamps 1 * kUpdateSteps, index 4 stamps 5 *
// kUpdateSteps.
constexpr std::uint32_t kUpdateSteps = kDefaultSubsteps;

// What the two values mean depends on the type: a velocity in charge and launch events, the aim's
// direction in aim and switch events.
D3DXVECTOR2 ValuesOf(const CRecorderEvent& event)
{
    return D3DXVECTOR2(event.GetFloat(3), event.GetFloat(4));
}

// The speed stands four times in the event, in words 5 to 8. The comparison is exact, with no
// tolerance.
void ExpectSpeedWords(const CRecorderEvent& event, float fSpeed)
{
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(fSpeed, event.GetFloat(i)) << "word " << i;
}

TEST_F(ControllerTest, AChargeAndAQuickLaunchAreRecordedWithTheirVelocityAndSpeed)
{
    const CScopedTalents talents({9});
    Record();
    Aim(D3DXVECTOR2(0.0f, 1.0f));
    // The button goes down at update 0 and up at update 1, so the charge is 0.15 s old when it is
    // let go. With talent 9 set, that ends in a quick launch (key 2).
    input.HoldMouse(0, 0, 1);
    UpdateAt({0.0f, 0.15f, 0.2f, 0.25f, 0.3f});

    const std::vector<CRecorderEvent> charges = EventsOf(CLIP_EVENT_CHARGE);
    ASSERT_EQ(2u, charges.size());
    EXPECT_EQ(0u, charges[0].GetKey()) << "begin";
    EXPECT_EQ(kUpdateSteps, charges[0].GetFrame());
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), ValuesOf(charges[0])) << "the aim times the speed held before";
    ExpectSpeedWords(charges[0], 0.0f);
    EXPECT_EQ(2u, charges[1].GetKey()) << "quick launch";
    EXPECT_EQ(2 * kUpdateSteps, charges[1].GetFrame());
    EXPECT_NEAR(1050.0f, ValuesOf(charges[1]).y, 0.05f);
    // Compared with the controller's own speed, which the three updates after the launch must
    // leave alone.
    ExpectSpeedWords(charges[1], controller->m_fLaunchSpeed);

    // The aim is recorded every update; a third equal one straight after two others is dropped.
    const std::vector<CRecorderEvent> aims = EventsOf(CLIP_EVENT_AIM);
    // Five updates leave four aims: the charge events of the first two updates split the run, so
    // just the last three aims stand back to back, and one of them goes.
    ASSERT_EQ(4u, aims.size());
    EXPECT_EQ(D3DXVECTOR2(0.0f, 1.0f), ValuesOf(aims[0]));
    EXPECT_EQ(kUpdateSteps, aims[0].GetFrame());
}

TEST_F(ControllerTest, ACancelAFullChargeAndASwitchAreRecorded)
{
    CPowderGroup* pOther = Drobble(D3DXVECTOR2(800.0f, 300.0f));
    Scene().m_anColorBombs[0] = 1;
    Record();
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    input.HoldMouse(0, 0, 1);
    // This hold would end at update 5, yet the launch is expected at update 4: the charge begun at
    // 0.2 s is full by 0.55 s and goes off with the button still down.
    input.HoldMouse(0, 2, 5);
    input.HoldKey(kKeyShift, 5, 6);
    UpdateAt({0.0f, 0.1f, 0.2f, 0.4f, 0.55f});
    // Update runs the controller alone and steps no bodies, so the launch's action is ended by
    // hand before the switch key goes down at update 5.
    group->m_nActionMode = ACTION_MODE_NONE;
    UpdateAt({0.8f});
    ASSERT_EQ(pOther, controller->m_pGroup);

    const std::vector<CRecorderEvent> charges = EventsOf(CLIP_EVENT_CHARGE);
    ASSERT_EQ(3u, charges.size());
    EXPECT_EQ(1u, charges[1].GetKey()) << "cancel";
    EXPECT_EQ(D3DXVECTOR2(40.0f, 0.0f), ValuesOf(charges[1]));
    ExpectSpeedWords(charges[1], 40.0f);
    EXPECT_EQ(0u, charges[2].GetKey());
    EXPECT_EQ(3 * kUpdateSteps, charges[2].GetFrame());

    const std::vector<CRecorderEvent> launches = EventsOf(CLIP_EVENT_LAUNCH);
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ(D3DXVECTOR2(2000.0f, 0.0f), ValuesOf(launches[0]));
    ExpectSpeedWords(launches[0], 2000.0f);
    EXPECT_EQ(0u, launches[0].GetKey());
    EXPECT_EQ(5 * kUpdateSteps, launches[0].GetFrame());

    const std::vector<CRecorderEvent> switches = EventsOf(CLIP_EVENT_SWITCH);
    ASSERT_EQ(1u, switches.size());
    EXPECT_EQ(D3DXVECTOR2(1.0f, 0.0f), ValuesOf(switches[0]));
    EXPECT_EQ(6 * kUpdateSteps, switches[0].GetFrame());
}

TEST_F(ControllerTest, ATalentLaunchIsRecordedAsALaunch)
{
    const CScopedTalents talents({10});
    // The body is already past its action, and with talent 10 the press launches it in the same
    // update, without a charge. The speed of 1200 splits along the aim (0.6, 0.8) into 720 and
    // 960.
    group->m_nState = GROUP_STATE_AFTER_ACTION;
    group->m_fStateTime = 1.0f;
    Record();
    Aim(D3DXVECTOR2(0.6f, 0.8f));
    input.HoldMouse(0, 0, 1);
    UpdateAt({0.0f});
    const std::vector<CRecorderEvent> launches = EventsOf(CLIP_EVENT_LAUNCH);
    ASSERT_EQ(1u, launches.size());
    EXPECT_NEAR(720.0f, ValuesOf(launches[0]).x, 1e-3f);
    EXPECT_NEAR(960.0f, ValuesOf(launches[0]).y, 1e-3f);
    ExpectSpeedWords(launches[0], 1200.0f);
    EXPECT_TRUE(EventsOf(CLIP_EVENT_CHARGE).empty());
}

// What the controller did in one update.
struct TTrace
{
    int nMoves;
    float fLaunchSpeed;
    D3DXVECTOR2 vLaunchVelocity;
    float fChargeStart;
    D3DXVECTOR2 vAim;
    const CPowderGroup* pGroup;
    int anActionModes[2];
    int nFailedLaunches;

    // Floats are compared exactly, so a replay has to repeat the live numbers without any
    // tolerance. Groups are compared by address, which works because both runs use the same two
    // groups.
    bool operator==(const TTrace&) const = default;
};

class ControllerReplayTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        other = Drobble(D3DXVECTOR2(800.0f, 300.0f));
        Scene().m_anColorBombs[0] = 1;
        // Made-up addresses 16, 32 up to 112 tell the seven icons apart. Counting from 1 keeps the
        // first one from being null.
        for (std::uintptr_t i = 1; i <= 7; ++i)
            Manager().m_aControlIcons.Add(reinterpret_cast<CTextureHandle*>(i * 16));
    }
    void TearDown() override
    {
        // Stand-ins, not textures the game manager could release.
        Manager().m_aControlIcons.Resize(0);
        // The base destroys the game manager, so the icon list has to be emptied before this call.
        ControllerTest::TearDown();
    }

    TTrace Trace()
    {
        // Filled by position, so this list must keep the order of TTrace's members.
        return {controller->m_nMoves,
                controller->m_fLaunchSpeed,
                controller->m_vLaunchVelocity,
                controller->m_fChargeStart,
                controller->m_vAimDir,
                controller->m_pGroup,
                {group->m_nActionMode, other->m_nActionMode},
                Scene().m_nFailedLaunches};
    }

    // The groups as they stood, and a fresh controller holding the first.
    void Rewind()
    {
        for (CPowderGroup* pGroup : {group, other})
        {
            pGroup->m_nActionMode = ACTION_MODE_NONE;
            pGroup->m_fActionTime = 0.0f;
            pGroup->m_bReady = 1;
            pGroup->m_bActed = 0;
            pGroup->m_fTimeScale = 1.0f;
        }
        Scene().m_nFailedLaunches = 0;
        // The scene owns the controller through its slot, so the new one must go into the same
        // slot or the scene would keep a dangling pointer.
        delete controller;
        controller = new CPlayerController(0, kAnyColor);
        Scene().m_apControllers[0] = controller;
        controller->SelectGroup(group, 1);
        controller->m_vAnchor = group->m_vCentre;
    }

    // Runs the updates at the offsets; before update i the world changes as `changeWorld` says.
    std::vector<TTrace> Run(const std::vector<float>& offsets, const std::function<void(int)>& changeWorld)
    {
        std::vector<TTrace> traces;
        for (std::size_t i = 0; i < offsets.size(); ++i)
        {
            changeWorld(static_cast<int>(i));
            Update(kStart + offsets[i]);
            traces.push_back(Trace());
        }
        return traces;
    }

    CPowderGroup* other = nullptr;
};

TEST_F(ControllerReplayTest, AReplayTakesTheRecordedDecisionsAndShowsWhichControlWasUsed)
{
    const std::vector<float> offsets = {0.0f, 0.1f, 0.2f, 0.4f, 0.55f, 0.8f, 0.9f, 1.0f};
    // The body's action ends by itself before the switch.
    const auto endAction = [this](int i)
    {
        if (i == 5)
            group->m_nActionMode = ACTION_MODE_NONE;
    };
    // The aim is steered by mouse moves and not by Aim(), which writes to the controller's fields
    // directly. Rewind throws that controller away, so the replay has to get its aim from the
    // clip.
    input.MoveMouse(0, 0, -30);
    input.HoldMouse(0, 0, 1);
    input.MoveMouse(2, 0, 60);
    input.HoldMouse(0, 2, 5);
    input.HoldKey(kKeyShift, 5, 6);
    input.MoveMouse(6, 20, 0);
    CEventRecorder& clip = Record();
    const std::vector<TTrace> live = Run(offsets, endAction);
    ASSERT_EQ(other, controller->m_pGroup);
    ASSERT_EQ(0, sprites.Count()) << "live play shows no control hints";

    Rewind();
    // Plays the recorder that Record() made; calling Record() again would destroy it. PlayBack
    // also sets the step counter back to the clip's base, so the second run passes the same frames
    // as the first.
    PlayBack(clip);
    // The update index is not rewound: after eight live updates the replay starts at 8, past the
    // last scripted hold, which ends at 6. What the replay does therefore comes from the clip and
    // not from the script.
    const int nFirstReplayUpdate = NextUpdate();
    const std::vector<TTrace> replay = Run(offsets, endAction);
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_TRUE(live[i] == replay[i])
            << "update " << i << " (" << nFirstReplayUpdate + static_cast<int>(i) << ")";
    EXPECT_EQ(0u, clip.m_bDesync);

    // The charge that ended in a launch and the switch show the mouse and the switch key, each with an
    // arrow along the aim; the charge that was cancelled shows nothing.
    ASSERT_EQ(4, sprites.Count());
    // Undoes the numbering in SetUp: address 16 gives icon 0, address 112 gives icon 6.
    const auto Icon = [this](int i)
    { return reinterpret_cast<std::uintptr_t>(sprites.At(i).made.pTexture) / 16 - 1; };
    EXPECT_EQ(0u, Icon(0));
    EXPECT_EQ(6u, Icon(1));
    EXPECT_EQ(1, sprites.At(1).made.bRotationAxis);
    EXPECT_EQ(2u, Icon(2));
    EXPECT_EQ(6u, Icon(3));
    EXPECT_EQ(2.0f, sprites.At(0).made.fLife);
    EXPECT_EQ(0.5f, sprites.At(0).made.fSize);
    EXPECT_EQ(0.25f, sprites.At(0).made.fFade);
    EXPECT_EQ(8u, sprites.At(0).made.dwSetFlags);
    EXPECT_EQ(30.0f, sprites.At(0).made.vPos.z);
}

TEST_F(ControllerTest, ARecordedLaunchThatIsNoNumberMarksTheClipAndLaunchesNothing)
{
    CEventRecorder clip(0, 0);
    CRecorderEvent launch(CLIP_EVENT_LAUNCH, std::numeric_limits<float>::infinity(), 0.0f);
    // Frame of the first update after PlayBack; the charge below is due one update later, so the
    // two events are met one at a time.
    launch.SetWord(CRecorderEvent::kWordFrame, kUpdateSteps);
    clip.m_Events.Add(launch);
    CRecorderEvent charge(CLIP_EVENT_CHARGE, 1.0f, 0.0f);
    charge.SetWord(CRecorderEvent::kWordFrame, 2 * kUpdateSteps);
    charge.SetWord(CRecorderEvent::kWordKey, 7);
    clip.m_Events.Add(charge);
    PlayBack(clip);

    Update(kStart);
    EXPECT_EQ(1u, clip.m_bDesync);
    EXPECT_EQ(0, controller->m_nMoves);
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);

    // Cleared so that the next check shows the mark set by the charge and not the one left by the
    // launch.
    clip.m_bDesync = 0;
    Update(kStart + 0.1f);
    EXPECT_EQ(1u, clip.m_bDesync) << "a charge of an unknown kind";
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    // The clip is a local and ends with the test body, before TearDown runs, so the scene must let
    // go of it here.
    Scene().m_pRecorder = nullptr;
}

} // namespace
