/*
 * Feeds a player controller simulated mouse and stick input, one update at a time, and checks
 * where its aim ends up and whether it shows. Within an update the anchor comes from the
 * controlled group's centre, the input moves the cursor about that anchor, the cursor gives the
 * aim direction, and the end of the aim line blends towards a point along it. The mouse and stick
 * tests count on an aim that starts straight right. The tests of visibility set the group's state
 * or a replay by hand before a single update.
 */
#include "ControllerFixture.h"

#include "powder/Player/ControllerInput.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{

float Distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return Length(a - b);
}

TEST_F(ControllerTest, TheMouseOnlyTurnsTheCursorAHundredUnitsFromTheGroup)
{
    // From straight right, 50 pixels down the screen: the cursor turns down.
    input.MoveMouse(0, 0, 50);
    Update(kStart);
    // The cursor starts at (100, 0) from the anchor. Fifty pixels down the screen make it (100,
    // -50), since y runs upwards here; only its direction (2, -1) / sqrt(5) is kept, and the
    // cursor is put back at a distance of 100.
    const D3DXVECTOR2 vExpected = D3DXVECTOR2(2.0f, -1.0f) / std::sqrt(5.0f);
    EXPECT_NEAR(100.0f, Distance(controller->m_vCursor, controller->m_vAnchor), 1e-3f);
    EXPECT_NEAR(vExpected.x, controller->m_vAimDir.x, 1e-5f);
    EXPECT_NEAR(vExpected.y, controller->m_vAimDir.y, 1e-5f);
    EXPECT_EQ(group->m_vCentre, controller->m_vAnchor);

    // The mouse speed setting scales the movement.
    frontEnd.m_fMouseSpeed = 4.0f;
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    // At speed 4 these 25 pixels count as 100 units, so the cursor goes to (100, -100), 45 degrees
    // down.
    input.MoveMouse(1, 0, 25);
    Update(kStart + 0.1f);
    EXPECT_NEAR(1.0f / std::sqrt(2.0f), controller->m_vAimDir.x, 1e-5f);
    EXPECT_NEAR(-1.0f / std::sqrt(2.0f), controller->m_vAimDir.y, 1e-5f);
}

TEST_F(ControllerTest, OnlyTheFirstPlayerAimsWithTheMouse)
{
    controller->m_nPlayer = 1;
    input.MoveMouse(0, 0, 80);
    Update(kStart);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 0.0f), controller->m_vAimDir);
}

TEST_F(ControllerTest, APushedStickTurnsTheCursorAndARestingOneDimsIt)
{
    Manager().m_bPadInputMode = 1;
    input.PushStick(0.0f, -1.0f, 0, 1);
    input.PlugPad(1, 3);
    input.Start(Manager());
    Update(kStart);
    // 50 units of stick downwards from straight right.
    const D3DXVECTOR2 vExpected = D3DXVECTOR2(2.0f, -1.0f) / std::sqrt(5.0f);
    EXPECT_NEAR(vExpected.x, controller->m_vAimDir.x, 1e-3f);
    EXPECT_NEAR(vExpected.y, controller->m_vAimDir.y, 1e-3f);
    EXPECT_EQ(1, controller->m_bActive);

    Update(kStart + 0.1f);
    EXPECT_EQ(0, controller->m_bActive);
    EXPECT_EQ(0, controller->m_bInputSeen);
    EXPECT_EQ(&presentation.Sprite(0, CURSOR_SPRITE_DEACTIVATE), controller->m_pCursorSprite);

    // Without the stick-release setting a resting stick leaves the cursor as it is.
    frontEnd.m_bStickRelease = 0;
    // Undoes the dimming first, so that the 1 read after the update shows that the resting stick
    // left the cursor alone.
    controller->SetActive(1);
    Update(kStart + 0.2f);
    EXPECT_EQ(1, controller->m_bActive);
    EXPECT_EQ(1, controller->m_bInputSeen);
}

TEST_F(ControllerTest, TheAimEndPointFollowsSlowlyRightAfterAChoiceAndThenAtOnce)
{
    const D3DXVECTOR2 vStart = controller->m_vLineEnd;
    controller->m_fSelectTime = kStart;
    Update(kStart);
    EXPECT_EQ(vStart, controller->m_vLineEnd) << "no blend at the moment of the choice";

    // One powder ball: 55 + the larger of 3.5 and 0.75 x the radius ahead of the anchor.
    const float fReach = 55.0f + std::max(3.5f, 0.75f * group->m_fRadius);
    const D3DXVECTOR2 vTarget = controller->m_vAnchor + controller->m_vAimDir * fReach;
    Update(kStart + 0.1f);
    const float fBlend = controller->m_fLineBlend;
    EXPECT_NEAR(0.1f, fBlend, 1e-4f);
    EXPECT_NEAR(vStart.x * (1.0f - fBlend) + vTarget.x * fBlend, controller->m_vLineEnd.x, 1e-3f);

    Update(kStart + 0.3f);
    // The blend grows by 1 a second for the first 0.2 s and by 4 a second after that, so 0.3 s
    // gives 0.2 + 0.1 x 4 = 0.6. At 0.5 s it would be 1.4 and is held at 1, which puts the end
    // point on the target wherever it was before.
    EXPECT_NEAR(0.2f + 0.1f * 4.0f, controller->m_fLineBlend, 1e-4f);
    Update(kStart + 0.5f);
    EXPECT_EQ(1.0f, controller->m_fLineBlend);
    EXPECT_NEAR(vTarget.x, controller->m_vLineEnd.x, 1e-3f);
    EXPECT_NEAR(vTarget.y, controller->m_vLineEnd.y, 1e-3f);
}

TEST_F(ControllerTest, ABrokenPositionResetsTheAim)
{
    Aim(D3DXVECTOR2(0.0f, 1.0f));
    // Without a group the anchor is not taken from a group's centre, so the NaN set next is still
    // there when the aim is worked out.
    controller->m_pGroup = nullptr;
    controller->m_vAnchor = D3DXVECTOR2(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    Update(kStart);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 0.0f), controller->m_vAimDir);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), controller->m_vLineEnd);
}

TEST_F(ControllerTest, InEditModeOnlyTheGroupIsKept)
{
    Scene().m_bEditMode = 1;
    input.MoveMouse(0, 0, 80);
    input.HoldMouse(0, 0, 1);
    Update(kStart);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 0.0f), controller->m_vAimDir);
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    EXPECT_EQ(group->m_vCentre, controller->m_vAnchor);
}

// Whether the aim shows for a group in a state, with the talents of the profile.
struct TShowAimCase
{
    const char* pszName;
    // The array behind each list lives as long as the case it initialises, and a copy of the case
    // refers to that same array. The cases therefore have to stay in a static table.
    std::initializer_list<int> talents;
    int nState;
    int bActed;
    int bTalent9Used;
    int bTalent11Used;
    int nActionMode;
    int bShowAim;
};

std::ostream& operator<<(std::ostream& out, const TShowAimCase& c)
{
    return out << c.pszName;
}

// In the last four cases talent 9 is used: while 11 is left the aim shows, except during the air
// strike itself; once both are used it shows only as long as the ballistic action lasts.
const TShowAimCase kShowAimCases[] = {
    {"OnTheGround", {}, GROUP_STATE_NORMAL, 0, 0, 0, ACTION_MODE_NONE, 1},
    {"SpentWithoutRelaunch", {}, GROUP_STATE_AFTER_ACTION, 1, 0, 0, ACTION_MODE_NONE, 0},
    {"SpentWithRelaunch", {10}, GROUP_STATE_AFTER_ACTION, 1, 0, 0, ACTION_MODE_NONE, 1},
    {"Relaunching", {}, GROUP_STATE_AFTER_ACTION, 1, 0, 0, ACTION_MODE_RELAUNCH, 1},
    {"ActedWithoutAirStrike", {}, GROUP_STATE_NORMAL, 1, 0, 0, ACTION_MODE_AIR_ACTION, 0},
    {"AfterAirStrikeWithBallistic", {9, 11}, GROUP_STATE_NORMAL, 1, 1, 0, ACTION_MODE_NONE, 1},
    {"DuringAirStrike", {9, 11}, GROUP_STATE_NORMAL, 1, 1, 0, ACTION_MODE_AIR_STRIKE, 0},
    {"BothTalentsUsedInAction", {9, 11}, GROUP_STATE_NORMAL, 1, 1, 1, ACTION_MODE_BALLISTIC, 1},
    {"BothTalentsUsedAtRest", {9, 11}, GROUP_STATE_NORMAL, 1, 1, 1, ACTION_MODE_NONE, 0},
};

class ControllerShowAimTest : public ControllerTest, public ::testing::WithParamInterface<TShowAimCase>
{
};

TEST_P(ControllerShowAimTest, ShowsTheAimWhileAnActionCanBeTaken)
{
    const TShowAimCase& c = GetParam();
    const CScopedTalents talents(c.talents);
    group->m_nState = c.nState;
    group->m_fStateTime = 1.0f;
    group->m_bActed = c.bActed;
    group->m_bTalent9Used = c.bTalent9Used;
    group->m_bTalent11Used = c.bTalent11Used;
    group->m_nActionMode = c.nActionMode;
    // The two points start apart, so they can be equal afterwards only through the update.
    controller->m_vLineEnd = D3DXVECTOR2(1.0f, 2.0f);
    controller->m_vPrevLineEnd = D3DXVECTOR2(-5.0f, -5.0f);
    Update(kStart);
    EXPECT_EQ(c.bShowAim, controller->m_bShowAim);
    if (!c.bShowAim)
    {
        EXPECT_EQ(controller->m_vLineEnd, controller->m_vPrevLineEnd) << "no glow trail without an aim";
    }
}

INSTANTIATE_TEST_SUITE_P(States, ControllerShowAimTest, ::testing::ValuesIn(kShowAimCases),
                         [](const ::testing::TestParamInfo<TShowAimCase>& test)
                         { return std::string(test.param.pszName); });

TEST_F(ControllerTest, ACinematicReplayHidesTheAim)
{
    CEventRecorder clip(0, 1);
    Scene().m_nClipKind = 1;
    PlayBack(clip);
    Update(kStart);
    EXPECT_EQ(0, controller->m_bShowAim);
    EXPECT_EQ(1, frontEnd.m_nAimHintsCleared);
    // The clip dies at the end of this body, before the fixture is torn down, so the scene has to
    // let go of it here. The checks above are EXPECTs, which carry on after a failure and still
    // reach this line; an ASSERT would skip it.
    Scene().m_pRecorder = nullptr;
}

} // namespace
