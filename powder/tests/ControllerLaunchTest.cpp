/*
 * Drives the charge and launch of a player controller with scripted mouse and pad input at chosen
 * scene times, then reads the results from the controller, its group and the scene's count of
 * failed launches. A press is scripted first as a range of update numbers whose end is the first
 * update without it. The updates then run in order, and their numbering carries on from one batch
 * of updates to the next. A table covers charges that fill up or are released early. The single
 * tests cover a talent that skips the charge, a resting stick, the front end's locks and a group
 * that is not ready.
 */
#include "ControllerFixture.h"

#include "powder/Player/ControllerInput.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace
{

constexpr int kNone = -1;

// A press of the mouse button held from the first update until the release update (kNone: held
// throughout), the updates at the given scene times after the press, and what the group does then.
struct TChargeCase
{
    const char* pszName;
    // Copying a case copies only the view of this list, not its numbers. The copies gtest makes
    // stay valid because the numbers live as long as the namespace-scope table.
    std::initializer_list<int> talents;
    D3DXVECTOR2 vAim;
    std::vector<float> times;
    // An index into times: with 1, the button is down at update 0 and up at update 1.
    int nReleaseUpdate;
    // The update at which the launch starts (kNone: never), its speed and the group's action mode.
    int nLaunchUpdate;
    // Checked even when nothing launches: the last case expects 40 there.
    float fSpeed;
    int nActionMode;
    int nFailedLaunches;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const TChargeCase& c)
{
    return out << c.pszName;
}

const TChargeCase kChargeCases[] = {
    {"AFullChargeLaunchesByItself",
     {},
     {1.0f, 0.0f},
     {0.0f, 0.1f, 0.29f, 0.31f},
     kNone,
     3,
     2000.0f,
     ACTION_MODE_AIR_ACTION,
     0},
    {"WithTheAirStrikeTheChargeTakesTwiceAsLong",
     {9},
     {1.0f, 0.0f},
     {0.0f, 0.31f, 0.59f, 0.61f},
     kNone,
     3,
     2000.0f,
     ACTION_MODE_AIR_ACTION,
     0},
    {"AnEarlyReleaseAimingUpThrowsFromRest",
     {9},
     {0.0f, 1.0f},
     {0.0f, 0.15f},
     1,
     1,
     1050.0f,
     ACTION_MODE_LAUNCHED,
     0},
    {"AnEarlyReleaseAimingDownThrowsSofter",
     {9},
     {0.0f, -1.0f},
     {0.0f, 0.15f},
     1,
     1,
     750.0f,
     ACTION_MODE_LAUNCHED,
     0},
    {"WithoutTheAirStrikeAnEarlyReleaseLaunchesNothing",
     {},
     {1.0f, 0.0f},
     {0.0f, 0.15f},
     1,
     kNone,
     40.0f,
     ACTION_MODE_NONE,
     1},
};

class ControllerChargeTest : public ControllerTest, public ::testing::WithParamInterface<TChargeCase>
{
};

TEST_P(ControllerChargeTest, ChargesAndLaunches)
{
    const TChargeCase& c = GetParam();
    // Named so that it lives to the end of the test; an unnamed temporary would be destroyed
    // before the first update.
    const CScopedTalents talents(c.talents);
    Aim(c.vAim);
    // Without a release the range ends at times.size(), one past the last update, so the button is
    // still down when the loop ends.
    const int nHeldUntil = c.nReleaseUpdate == kNone ? static_cast<int>(c.times.size()) : c.nReleaseUpdate;
    input.HoldMouse(0, 0, nHeldUntil);

    for (std::size_t i = 0; i < c.times.size(); ++i)
    {
        Update(kStart + c.times[i]);
        const int nUpdate = static_cast<int>(i);
        if (nUpdate == 0)
        {
            EXPECT_EQ(ACTION_MODE_CHARGING, group->m_nActionMode) << "the press begins the charge";
            EXPECT_EQ(kStart, controller->m_fChargeStart);
        }
        else if (c.nLaunchUpdate == kNone || nUpdate < c.nLaunchUpdate)
        {
            // The launching update itself is left to the checks after the loop. For a launch at
            // update 3, updates 1 and 2 are checked here.
            EXPECT_EQ(0, controller->m_nMoves) << "no launch at update " << nUpdate;
        }
    }
    // In this table a launch falls on the last update, so these checks see the state straight
    // after it.
    EXPECT_NEAR(c.fSpeed, controller->m_fLaunchSpeed, 0.05f);
    EXPECT_EQ(c.nActionMode, group->m_nActionMode);
    EXPECT_EQ(c.nFailedLaunches, Scene().m_nFailedLaunches);
    EXPECT_EQ(-1.0f, controller->m_fChargeStart);
    if (c.nLaunchUpdate != kNone)
    {
        EXPECT_EQ(1, controller->m_nMoves);
        // The aims have length 1, so each component is the aim's times the speed: (0, -1) at 750
        // gives (0, -750).
        EXPECT_NEAR(c.vAim.x * c.fSpeed, group->m_vPrevVelocity.x, 0.05f) << "the group flies along the aim";
        EXPECT_NEAR(c.vAim.y * c.fSpeed, group->m_vPrevVelocity.y, 0.05f);
    }
    else
    {
        EXPECT_EQ(0, controller->m_nMoves);
        // The group counts as released although it never launched.
        EXPECT_EQ(group, controller->m_pLastReleased);
    }
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(LaunchTable, ControllerChargeTest, ::testing::ValuesIn(kChargeCases),
                         [](const ::testing::TestParamInfo<TChargeCase>& test)
                         { return std::string(test.param.pszName); });

TEST_F(ControllerTest, ARelaunchTalentTakesThePressAtOnceEvenMidAir)
{
    const CScopedTalents talents({10});
    // Past its action and not ready: BeginCharge refuses a group with m_bReady at 0, so the launch
    // below cannot have come from a charge.
    group->m_nState = GROUP_STATE_AFTER_ACTION;
    group->m_fStateTime = 1.0f;
    group->m_bReady = 0;
    Aim(D3DXVECTOR2(0.0f, 1.0f));
    input.HoldMouse(0, 0, 1);

    UpdateAt({0.0f});

    EXPECT_EQ(ACTION_MODE_RELAUNCH, group->m_nActionMode);
    EXPECT_EQ(1200.0f, controller->m_fLaunchSpeed);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 1200.0f), controller->m_vLaunchVelocity);
    EXPECT_EQ(1, controller->m_nMoves);
    EXPECT_EQ(-1.0f, controller->m_fChargeStart) << "a talent launch needs no charge";
}

TEST_F(ControllerTest, APressWhileTheStickRestsIsNotTakenAndCountsAsAFailedLaunch)
{
    input.PlugPad(0, 4);
    // Pressed at update 1 only, while the stick is still centred. The pad stays plugged in for
    // updates 0 to 3, which covers both batches.
    input.HoldPad(kPadButtonA, 1, 2);
    Manager().m_bPadInputMode = 1;

    UpdateAt({0.0f, 0.05f});

    EXPECT_EQ(0, controller->m_bInputSeen);
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    EXPECT_EQ(-1.0f, controller->m_fChargeStart);
    EXPECT_EQ(1, Scene().m_nFailedLaunches);

    // Pushed, the stick aims and a press is taken.
    input.PushStick(0.0f, 1.0f, 2, 4);
    input.HoldPad(kPadButtonA, 3, 4);
    UpdateAt({0.1f, 0.15f});
    EXPECT_EQ(1, controller->m_bInputSeen);
    EXPECT_EQ(ACTION_MODE_CHARGING, group->m_nActionMode);
    // Still the one from the first press; the press that was taken adds none.
    EXPECT_EQ(1, Scene().m_nFailedLaunches);
}

TEST_F(ControllerTest, TheFrontEndsLocksHoldLaunchesBack)
{
    frontEnd.m_bLaunchLocked = 1;
    input.HoldMouse(0, 0, 1);
    UpdateAt({0.0f});
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);

    frontEnd.m_bLaunchLocked = 0;
    frontEnd.m_bInputBlocked = 1;
    // The second batch runs updates 1 and 2. The button is up at update 1, so update 2 brings a
    // new press, not the old one still held.
    input.HoldMouse(0, 2, 3);
    UpdateAt({0.05f, 0.1f});
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    EXPECT_EQ(0, Scene().m_nFailedLaunches) << "a blocked press is no failed launch";
}

TEST_F(ControllerTest, AGroupThatIsNotReadyCannotBeCharged)
{
    // A replay may ask for a charge the group is not ready for.
    group->m_bReady = 0;
    controller->BeginCharge();
    EXPECT_EQ(-1.0f, controller->m_fChargeStart);
    // A refused charge leaves the same trace as a release that launches nothing.
    EXPECT_EQ(group, controller->m_pLastReleased);
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
}

} // namespace
