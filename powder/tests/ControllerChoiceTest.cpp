/*
 * Checks which powder group a controller takes when it is asked for the next one or for the one
 * along its aim, or when an update finds it without a usable one. The tests place groups in the
 * scene, set the scene clock by hand, and either call the choice directly or go through an update.
 * Choices are held apart by a select time, so the clock is moved on between two that should both
 * take effect. The wait without a group runs on a timer of its own, which follows the frame count
 * and not the scene clock.
 */
#include "ControllerFixture.h"

#include "powder/App/GameTimer.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

namespace
{

// The controller holds `group` (colour 0); the other Drobbles stand beside it. Each group's scene index
// is its place in the scene's list unless the test gives it another.
class ControllerChoiceTest : public ControllerTest
{
protected:
    CPowderGroup* Other(float x, int nColor, float y = 300.0f) { return Drobble(D3DXVECTOR2(x, y), nColor); }
    void At(float fOffset) { Scene().m_fSceneTime = kStart + fOffset; }
};

TEST_F(ControllerChoiceTest, ASecondChoiceWithinAFifthOfASecondDoesNothing)
{
    // All groups here have colour 0, so a cost for the last colour played falls on each alike and
    // the index decides.
    CPowderGroup* pSecond = Other(700.0f, 0);
    Other(900.0f, 0);

    At(0.0f);
    controller->SelectNextGroup();
    ASSERT_EQ(pSecond, controller->m_pGroup);
    At(0.19f);
    controller->SelectNextGroup();
    controller->SelectGroupInAimDirection();
    EXPECT_EQ(pSecond, controller->m_pGroup);
    At(0.21f);
    controller->SelectNextGroup();
    EXPECT_EQ(group, controller->m_pGroup) << "the lowest index that is not the controlled group";

    // A clock that went back (a restart) starts the wait again from its new time.
    At(-5.0f);
    // Measured from the last choice the elapsed time would be -5.21 s, and choices would be held
    // back until the clock caught up; moving the select time back as well avoids that.
    controller->SelectNextGroup();
    EXPECT_EQ(group, controller->m_pGroup);
    EXPECT_EQ(kStart - 5.0f, controller->m_fSelectTime);
}

TEST_F(ControllerChoiceTest, TheLastColourPlayedCostsAHundredAndGroupsWithoutAnIndexComeLast)
{
    controller->m_nLastColorID = 0;
    CPowderGroup* pSameColour = Other(700.0f, 0);
    CPowderGroup* pOtherColour = Other(900.0f, 1);
    CPowderGroup* pUnindexed = Other(1100.0f, 2);
    pSameColour->m_nSceneIndex = 3;
    pOtherColour->m_nSceneIndex = 90;
    pUnindexed->m_nSceneIndex = -1;

    controller->SelectNextGroup();
    EXPECT_EQ(pOtherColour, controller->m_pGroup) << "90 beats 3 + 100";
    EXPECT_EQ(pOtherColour->m_vCentre, controller->m_vAnchor);

    pOtherColour->m_nSceneIndex = 110;
    controller->m_nLastColorID = 0;
    controller->SelectGroup(group, 1);
    At(1.0f);
    controller->SelectNextGroup();
    EXPECT_EQ(pSameColour, controller->m_pGroup) << "103 beats 110";
}

TEST_F(ControllerChoiceTest, AGroupWithoutARoundIndexIsChosenOnlyWhenNothingElseIs)
{
    CPowderGroup* pUnindexed = Other(700.0f, 1);
    CPowderGroup* pIndexed = Other(900.0f, 0);
    pUnindexed->m_nSceneIndex = -1;
    pIndexed->m_nSceneIndex = 500;
    controller->SelectNextGroup();
    EXPECT_EQ(pIndexed, controller->m_pGroup);

    // Leaves pUnindexed as the one candidate: pIndexed has acted, and group, being the controlled
    // one, is not a next group.
    pIndexed->m_nState = GROUP_STATE_AFTER_ACTION;
    controller->SelectGroup(group, 1);
    At(1.0f);
    controller->SelectNextGroup();
    EXPECT_EQ(pUnindexed, controller->m_pGroup);
}

TEST_F(ControllerChoiceTest, SomeGroupsAreNeverChosen)
{
    CPlayerController* pOtherPlayer = new CPlayerController(1, kAnyColor);
    Scene().m_apControllers[1] = pOtherPlayer;
    Scene().m_nControllers = 2;
    pOtherPlayer->m_pGroup = Other(700.0f, 1);
    Other(800.0f, 1)->SetOverrideColor(true);
    Other(900.0f, 1)->m_nState = GROUP_STATE_AFTER_ACTION;
    Other(1000.0f, 2);
    // The filter rules out group, of colour 0, and the group of colour 2. The three of colour 1
    // drop out for other reasons: held by another player, shown in an override colour, or done
    // with their action.
    controller->m_nColorFilter = 1;
    controller->m_pGroup = nullptr;

    controller->SelectNextGroup();
    EXPECT_EQ(nullptr, controller->m_pGroup);

    // Flying in, a group ends the search: the groups after it wait for its landing.
    CPowderGroup* pFlying = Other(1100.0f, 1);
    pFlying->m_nState = GROUP_STATE_ENTRY_FLIGHT;
    // This group is ready, but its index is higher, so the search would reach it only after the
    // flying one.
    Other(1200.0f, 1);
    At(1.0f);
    controller->SelectNextGroup();
    EXPECT_EQ(nullptr, controller->m_pGroup);
    pFlying->m_nState = GROUP_STATE_NORMAL;
    At(2.0f);
    controller->SelectNextGroup();
    EXPECT_EQ(pFlying, controller->m_pGroup);
}

TEST_F(ControllerChoiceTest, TheDirectionalChoiceTakesTheGroupAlongTheAimOfAWantedColour)
{
    CPowderGroup* pLeft = Other(300.0f, 0);
    CPowderGroup* pRight = Other(700.0f, 0, 320.0f);
    CPowderGroup* pFarRight = Other(1100.0f, 1, 340.0f);
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    // Bombs are counted by colour. One of each makes the groups of both colours wanted, so at
    // first the aim alone decides.
    Scene().m_anColorBombs[0] = 1;
    Scene().m_anColorBombs[1] = 1;
    controller->SelectGroupInAimDirection();
    EXPECT_EQ(pRight, controller->m_pGroup) << "the better lined up of the two ahead";

    controller->SelectGroup(group, 1);
    Aim(D3DXVECTOR2(-1.0f, 0.0f));
    At(1.0f);
    controller->SelectGroupInAimDirection();
    EXPECT_EQ(pLeft, controller->m_pGroup);

    // Without bombs of its colour a group is unwanted, however well it lines up.
    Scene().m_anColorBombs[0] = 0;
    controller->SelectGroup(group, 1);
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    At(2.0f);
    controller->SelectGroupInAimDirection();
    EXPECT_EQ(pFarRight, controller->m_pGroup);
}

TEST_F(ControllerChoiceTest, AGroupWithoutNormalPowdersIsLetGoForTheNextChoice)
{
    CPowderGroup* pNext = Other(700.0f, 0);
    group->m_dwNumNormalPowders = 0;
    // A single update both drops the group and chooses the next, without the half second of
    // waiting seen in the next test.
    Update(kStart);
    EXPECT_EQ(pNext, controller->m_pGroup);
}

TEST_F(ControllerChoiceTest, WithoutAGroupTheSelectionTimerDecides)
{
    controller->SelectGroup(nullptr, 0);
    CGameTimer& timer = gGameTimers[kTimerControllerSelection];
    // The scene clock has gone on by a full second, but the timer counts frames and the frame
    // count has not moved. The 40 frames added next are what lets it run out.
    Update(kStart + 1.0f);
    EXPECT_EQ(nullptr, controller->m_pGroup) << "the half second has not passed";
    Manager().m_nFrameCount += 40;
    Update(kStart + 1.1f);
    EXPECT_EQ(group, controller->m_pGroup);

    // Nothing to choose: the next try comes a tenth of a second later.
    group->m_nState = GROUP_STATE_AFTER_ACTION;
    controller->SelectGroup(nullptr, 0);
    Manager().m_nFrameCount += 40;
    Update(kStart + 2.0f);
    EXPECT_EQ(nullptr, controller->m_pGroup);
    // A fresh timer supplies the expected length in frames, so the test assumes no frame rate. The
    // reference taken above sees the restart of the global timer.
    CGameTimer tenth;
    tenth.Start(kControllerRetryDelay, 1);
    EXPECT_EQ(tenth.m_nEndFrame - tenth.m_nStartFrame, timer.m_nEndFrame - timer.m_nStartFrame);
}

TEST_F(ControllerChoiceTest, SwitchingTakesTheGroupInTheAimDirectionAndCountsAMove)
{
    CPowderGroup* pRight = Other(700.0f, 0);
    // Both groups have colour 0, and without a bomb of that colour the one on the right would be
    // unwanted, however well it lines up.
    Scene().m_anColorBombs[0] = 1;
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    input.HoldKey(kKeyShift, 0, 1);
    Update(kStart);
    EXPECT_EQ(pRight, controller->m_pGroup);
    EXPECT_EQ(1, controller->m_nMoves);
    EXPECT_EQ(1, sounds.CountOf(6));

    // Not while the group acts.
    pRight->m_nActionMode = ACTION_MODE_AIR_ACTION;
    input.HoldKey(kKeyShift, 2, 3);
    UpdateAt({0.5f, 1.0f});
    EXPECT_EQ(pRight, controller->m_pGroup);
}

} // namespace
