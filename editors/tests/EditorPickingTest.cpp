// Picking, pulling, moving, ordering, deleting and creating bodies in the round editor.

#include "editors/tests/EditorFixture.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace editors_test
{
namespace
{

// High above the sample map's lines: nothing touches a body built here.
const D3DXVECTOR2 kOpenAir{512.0f, 520.0f};

float Length(const D3DXVECTOR2& v)
{
    return std::hypot(v.x, v.y);
}

// Input reaches the editor one update at a time through Step, whose values, as these tests use
// them, are mouse point, held keys, left button, right button, one more flag and wheel notches. A
// press needs an earlier update with the button up, which is why the tests hover before they
// click.
class EditorPicking : public EditorTest
{
protected:
    // Presses the left button at the point (one update) with the keys held.
    void PressLeftAt(const D3DXVECTOR2& vMouse, std::vector<int> keys = {})
    {
        Step({vMouse, std::move(keys), true});
    }
    // Passes on the point alone, so keys held for the press are let go in the same update as the
    // button.
    void ReleaseAt(const D3DXVECTOR2& vMouse) { MoveTo(vMouse); }
};

TEST_F(EditorPicking, TheDistanceFromThePowderChoosesThePowderOneBallOrNothing)
{
    struct TCase
    {
        float fDistance;
        bool bPowder;
        bool bBall;
    };
    // Measured along x from the bomb's centre: at 9 units the powder is taken without a ball, at
    // 20 the powder and one ball, at 60 neither. Hover and press must agree on the powder.
    const TCase cases[] = {{9.0f, true, false}, {20.0f, true, true}, {60.0f, false, false}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.fDistance);
        // The bomb is asked for again in each case and the mouse is placed from its current
        // centre, so a pull in an earlier case cannot change the distance under test.
        CPowderBall* pBomb = LoneBombAt(kOpenAir);
        ASSERT_NE(nullptr, pBomb);
        const D3DXVECTOR2 vMouse = pBomb->m_vCenter + D3DXVECTOR2(c.fDistance, 0.0f);
        MoveTo(vMouse);
        EXPECT_EQ(c.bPowder, m_Editor.m_pHoveredPowder == pBomb);
        PressLeftAt(vMouse);
        EXPECT_EQ(c.bPowder, m_Editor.m_pGrabbedPowder == pBomb);
        EXPECT_EQ(c.bBall, m_Editor.m_pGrabbedBall != nullptr);
        if (c.bBall)
        {
            // The ball nearest the mouse in units of its radius.
            float fBest = 1e9f;
            // Dividing by the radius lets a large ball beat a nearer small one: 12 units from a
            // ball of radius 6 scores 2, while 10 units from one of radius 4 scores 2.5. The
            // scores are compared instead of the pointers, so either of two tied balls passes.
            for (const CBasicBall* pBall : pBomb->m_Balls)
                fBest = std::min(fBest, Length(vMouse - pBall->m_vPos) / pBall->m_fRadius);
            EXPECT_FLOAT_EQ(fBest, Length(vMouse - m_Editor.m_pGrabbedBall->m_vPos) /
                                       m_Editor.m_pGrabbedBall->m_fRadius);
        }
        ReleaseAt(vMouse);
        EXPECT_EQ(nullptr, m_Editor.m_pGrabbedPowder);
    }
}

TEST_F(EditorPicking, AFarMousePullsAsTenUnitsAndCancelsGravity)
{
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    // The grab is set by hand, without a ball, so that ApplyDragForces runs once on known forces
    // with no scene update in between.
    m_Editor.m_pGrabbedPowder = pBomb;
    m_Editor.m_pGrabbedBall = nullptr;
    m_Editor.m_vMouse = pBomb->m_vCenter + D3DXVECTOR2(0.0f, 100.0f);
    // Each ball of the group starts with its weight as the force. None of it may be left after the
    // call: the tolerance below works out at 5 per unit of mass, so a remaining gravity above that
    // fails the test.
    for (CBasicBall* pBall : pBomb->m_pGroup->m_Balls)
        pBall->m_vForce = D3DXVECTOR2(0.0f, -pBall->m_fMass * Scene().m_Setup.fGravity);
    m_Editor.ApplyDragForces(pBomb->m_pGroup);
    for (const CBasicBall* pBall : pBomb->m_Balls)
    {
        EXPECT_NEAR(0.0f, pBall->m_vForce.x, 1e-3f);
        // The mouse is 100 units away but counts as 10, hence the factor 10 here. A pull that grew
        // with the full distance would be ten times as strong.
        const float fExpected = 10.0f * 500000.0f * pBall->m_fMass;
        EXPECT_NEAR(fExpected, pBall->m_vForce.y, fExpected * 1e-6f);
        EXPECT_EQ(0.0f, Length(pBall->m_vVel));
    }
}

TEST_F(EditorPicking, AGrabbedBallThatBindsToALineLetsGo)
{
    ASSERT_FALSE(Scene().m_LineObjects.IsEmpty());
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    // Twenty units off the centre is a distance at which the press takes a ball as well as the
    // powder, as the distance table above shows.
    const D3DXVECTOR2 vMouse = pBomb->m_vCenter + D3DXVECTOR2(20.0f, 0.0f);
    MoveTo(vMouse);
    PressLeftAt(vMouse);
    ASSERT_NE(nullptr, m_Editor.m_pGrabbedBall);
    // Binding is imitated by setting the line pointer directly, with no contact needed.
    // ApplyDragForces has to notice it and drop both the ball and the powder, not the ball alone.
    m_Editor.m_pGrabbedBall->m_pStickyLine = Scene().m_LineObjects[0];
    m_Editor.ApplyDragForces(pBomb->m_pGroup);
    EXPECT_EQ(nullptr, m_Editor.m_pGrabbedBall);
    EXPECT_EQ(nullptr, m_Editor.m_pGrabbedPowder);
    pBomb->m_Balls[0]->m_pStickyLine = nullptr;
}

TEST_F(EditorPicking, ADraggedBodyFollowsTheMouseWithoutSagging)
{
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    D3DXVECTOR2 vMouse = pBomb->m_vCenter;
    MoveTo(vMouse);
    PressLeftAt(vMouse);
    ASSERT_EQ(pBomb, m_Editor.m_pGrabbedPowder);
    // The mouse goes 80 units to the left in steps of 2 and its height never changes, so a
    // difference in y at the end comes from the body sagging or swinging.
    for (int i = 0; i < 40; ++i)
    {
        vMouse.x -= 2.0f;
        Step({vMouse, {}, true});
    }
    // The body is pulled along and may trail the mouse, so it gets 20 updates with the mouse at
    // rest before its place is compared.
    for (int i = 0; i < 20; ++i)
        Step({vMouse, {}, true});
    EXPECT_NEAR(vMouse.x, pBomb->m_vCenter.x, 3.0f);
    EXPECT_NEAR(vMouse.y, pBomb->m_vCenter.y, 3.0f) << "a dragged body is weightless";
}

TEST_F(EditorPicking, AltUnsticksTabMovesRigidlyAndShiftNeverGrabs)
{
    ASSERT_FALSE(Scene().m_LineObjects.IsEmpty());
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    const D3DXVECTOR2 vCentre = pBomb->m_vCenter;

    // Shift is already down in the hover update, so the press that follows cannot profit from a
    // hover made without it.
    Step({vCentre, {VK_SHIFT}});
    PressLeftAt(vCentre, {VK_SHIFT});
    EXPECT_EQ(nullptr, m_Editor.m_pGrabbedPowder);
    ReleaseAt(vCentre);

    // The ball is bound by hand although no line is near. The Alt press must free it and leave
    // sticky placement off; the plain press afterwards turns that on, which shows the flag is set
    // anew by each of these grabs.
    pBomb->m_Balls[0]->m_pStickyLine = Scene().m_LineObjects[0];
    Step({vCentre, {VK_MENU}});
    PressLeftAt(vCentre, {VK_MENU});
    EXPECT_EQ(pBomb, m_Editor.m_pGrabbedPowder);
    EXPECT_FALSE(pBomb->m_Balls[0]->IsStuck());
    EXPECT_EQ(0, Scene().m_bStickyPlacement);
    ReleaseAt(vCentre);
    PressLeftAt(vCentre);
    EXPECT_EQ(1, Scene().m_bStickyPlacement) << "a grab without Alt lets bodies stick where they touch";
    ReleaseAt(vCentre);

    // Taken after the two grabs above, so that only the Tab drag is measured.
    std::vector<D3DXVECTOR2> before;
    for (const CBasicBall* pBall : pBomb->m_Balls)
        before.push_back(pBall->m_vPos);
    PressLeftAt(vCentre, {VK_TAB});
    const D3DXVECTOR2 vMove(30.0f, -12.0f);
    // The whole move happens in one update, and each ball must shift by exactly that much: one at
    // (500, 520) ends at (530, 508). The 0.001 tolerance leaves no room for a body that lags or
    // changes shape.
    Step({vCentre + vMove, {VK_TAB}, true});
    ReleaseAt(vCentre + vMove);
    for (int i = 0; i < pBomb->m_Balls.GetSize(); ++i)
    {
        EXPECT_NEAR(before[i].x + vMove.x, pBomb->m_Balls[i]->m_vPos.x, 1e-3f);
        EXPECT_NEAR(before[i].y + vMove.y, pBomb->m_Balls[i]->m_vPos.y, 1e-3f);
    }
}

TEST_F(EditorPicking, CtrlClicksPutGroupsFirstAndSecondAndStartAgainWithoutCtrl)
{
    Scene().RemoveAllPowderGroups();
    std::vector<D3DXVECTOR2> spots;
    for (int i = 0; i < 5; ++i)
    {
        // The bombs stand at x 200, 320, 440, 560 and 680. With 120 units between them a click at
        // one centre cannot reach a neighbour, since 60 units is already too far.
        spots.push_back(D3DXVECTOR2(200.0f + 120.0f * static_cast<float>(i), kOpenAir.y));
        Chord({VK_F5}, spots.back());
    }
    ASSERT_EQ(5, Scene().m_Groups.GetSize());
    // Pointers and centres are kept before the first click, because the clicks reorder m_Groups
    // and the indices 3 and 1 then name other groups.
    CPowderGroup* pX = Scene().m_Groups[3];
    CPowderGroup* pY = Scene().m_Groups[1];
    const D3DXVECTOR2 vX = pX->m_Powders[0]->m_vCenter;
    const D3DXVECTOR2 vY = pY->m_Powders[0]->m_vCenter;
    Step({vX, {VK_CONTROL}});
    PressLeftAt(vX, {VK_CONTROL});
    // The button goes up while Ctrl stays down, which keeps the count running: the first click put
    // its group at index 0, so the next one goes to index 1.
    Step({vX, {VK_CONTROL}});
    PressLeftAt(vY, {VK_CONTROL});
    Step({vY, {VK_CONTROL}});
    EXPECT_EQ(pX, Scene().m_Groups[0]);
    EXPECT_EQ(pY, Scene().m_Groups[1]);
    // The index stored in the group has to follow its new place in the array.
    EXPECT_EQ(0, pX->m_nSceneIndex);
    // One update without Ctrl ends the series. The group at index 1 is then clicked again and must
    // move to index 0.
    MoveTo(vY);
    PressLeftAt(vY, {VK_CONTROL});
    EXPECT_EQ(pY, Scene().m_Groups[0]) << "without Ctrl in between, the order starts at the first place";
}

TEST_F(EditorPicking, RightPressDeletesTheHoveredGroupButNotWithShift)
{
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    const D3DXVECTOR2 vCentre = pBomb->m_vCenter;
    Step({vCentre, {VK_SHIFT}});
    Step({vCentre, {VK_SHIFT}, false, true});
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
    // Lets go of Shift and the right button while staying over the bomb, so that the next update
    // is a fresh right press on a hovered group.
    MoveTo(vCentre);
    Step({vCentre, {}, false, true});
    EXPECT_EQ(0, Scene().m_Groups.GetSize());
}

TEST_F(EditorPicking, OneBodyPerUpdateAndTheWheelKeepsBombsBetweenStepsOneAndEight)
{
    Scene().RemoveAllPowderGroups();
    // Two creation keys go down in the same update; only one body may appear, and it is the bomb
    // of F5.
    Chord({VK_F5, VK_F6}, kOpenAir);
    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    EXPECT_EQ(JELLY_BOMB, Scene().m_Groups[0]->m_nJellyType);

    // A bomb's step is how far its first ball's radius exceeds the scene's normal ball radius, cut
    // to a whole number: 5 against 4 would be step 1.
    auto stepOfTheBomb = [this]
    {
        return static_cast<int>(Scene().m_Groups[0]->m_Powders[0]->m_Balls[0]->m_fRadius -
                                Scene().m_Setup.fPowderBallRadius);
    };
    ASSERT_EQ(1, stepOfTheBomb());
    for (int i = 0; i < 10; ++i)
    {
        // The centre is read again through the scene for each notch, so the mouse stays over the
        // bomb even if a step replaces its objects. Ten notches up from 1 would reach 11 but stop
        // at 8; ten down from there stop at 1.
        Step({Scene().m_Groups[0]->m_Powders[0]->m_vCenter, {}, false, false, false, 1});
        ASSERT_EQ(1, Scene().m_Groups.GetSize());
    }
    EXPECT_EQ(8, stepOfTheBomb());
    for (int i = 0; i < 10; ++i)
        Step({Scene().m_Groups[0]->m_Powders[0]->m_vCenter, {}, false, false, false, -1});
    EXPECT_EQ(1, stepOfTheBomb());

    Chord({VK_CONTROL, VK_F2}, kOpenAir + D3DXVECTOR2(200.0f, 0.0f));
    ASSERT_EQ(2, Scene().m_Groups.GetSize());
    EXPECT_EQ(JELLY_COIN, Scene().m_Groups[1]->m_nJellyType);
}

TEST_F(EditorPicking, MMarksTheHoveredDrobbleAsSenseiTypeEightButNotWhileTheLeftButtonIsHeld)
{
    // An index is kept instead of a pointer because the same index finds the group's copy in the
    // clipboard round below.
    int nGroup = -1;
    for (int i = 0; i < Scene().m_Groups.GetSize() && nGroup < 0; ++i)
        if (Scene().m_Groups[i]->m_nJellyType == JELLY_DROBBLE)
            nGroup = i;
    ASSERT_GE(nGroup, 0) << "the sample round has a Drobble";
    const D3DXVECTOR2 vCentre = Scene().m_Groups[nGroup]->m_Powders[0]->m_vCenter;
    // The type is read through Ctrl+C, from the copied round data, because the mark is checked as
    // it would be stored and not on the live group.
    auto savedType = [&]
    {
        Chord({VK_CONTROL, 'C'}, vCentre);
        return m_Editor.m_ClipboardRound.m_Groups[nGroup].m_nJellyType;
    };
    Chord({'M'}, vCentre);
    EXPECT_EQ(JELLY_OVERRIDE_COLOR, savedType());
    PressLeftAt(vCentre);
    Step({vCentre, {'M'}, true});
    ReleaseAt(vCentre);
    EXPECT_EQ(JELLY_OVERRIDE_COLOR, savedType()) << "M does nothing while the left button is held";
    // With the button up again, a second M takes the mark off, so the key works as a toggle.
    Chord({'M'}, vCentre);
    EXPECT_EQ(JELLY_DROBBLE, savedType());
}

TEST_F(EditorPicking, AFullPoolBuildsNothing)
{
    Scene().RemoveAllPowderGroups();
    std::vector<CPowderBall*> taken;
    // Drains the pool until Allocate returns null, so F5 finds no powder to build with. The
    // pointers are kept because each must be given back with the count of 1 it was taken with.
    while (CPowderBall* pPowder = Scene().m_PowderPool.Allocate(1))
        taken.push_back(pPowder);
    Chord({VK_F5}, kOpenAir);
    EXPECT_EQ(0, Scene().m_Groups.GetSize());
    for (CPowderBall* pPowder : taken)
        Scene().m_PowderPool.Free(pPowder, 1);
}

} // namespace
} // namespace editors_test
