/*
 * Calls a controller's SelectGroup directly on two groups placed 50 units apart and checks what
 * changing the selection does to move counts, the selection timer, the groups' own state, the face
 * and an attached billboard. The fixture puts the controller into the scene and works out both
 * groups' centres first, since selecting copies those centres. Most calls pass 1 as the second
 * argument, which keeps the face from smiling.
 */
#include "MergeFixture.h"

#include "powder/App/GameTimer.h"
#include "powder/Player/PlayerController.h"
#include "testkit/game/RecordingControllerSeams.h"

#include <gtest/gtest.h>

namespace
{

class SelectTest : public MergeTest
{
protected:
    void SetUp() override
    {
        MergeTest::SetUp();
        controller = new CPlayerController(0, -1);
        Scene().m_apControllers[0] = controller;
        Scene().m_nControllers = 1;
        first = Body(kBaseX);
        second = Body(kBaseX + 50.0f);
        for (CPowderGroup* pGroup : {first, second})
            pGroup->UpdateCenterAndVelocity();
    }

    // Owned by the scene.
    CPlayerController* controller = nullptr;
    // Neither is selected yet, so the first selection in a test starts from a controller without a
    // group.
    CPowderGroup* first = nullptr;
    CPowderGroup* second = nullptr;
};

TEST_F(SelectTest, OnlyASwitchBetweenTwoGroupsIsAMove)
{
    // The steps build on each other: none to first and first to first leave the count at 0, first
    // to second makes it 1, and second to none leaves it at 1.
    controller->SelectGroup(first, 1);
    EXPECT_EQ(first, controller->m_pGroup);
    EXPECT_EQ(0, controller->m_nMoves) << "taking a group when none was held";
    controller->SelectGroup(first, 1);
    EXPECT_EQ(0, controller->m_nMoves) << "the same group again";
    controller->SelectGroup(second, 1);
    EXPECT_EQ(1, controller->m_nMoves);
    EXPECT_EQ(1, controller->m_nRoundMoves);
    controller->SelectGroup(nullptr, 1);
    EXPECT_EQ(nullptr, controller->m_pGroup);
    EXPECT_EQ(1, controller->m_nMoves) << "letting go";
}

TEST_F(SelectTest, LettingGoRestartsTheSelectionTimer)
{
    CGameTimer& timer = gGameTimers[kTimerControllerSelection];
    controller->SelectGroup(first, 1);
    // The timer is global and may still run from an earlier selection, so it is cleared before the
    // switch under test.
    timer.Reset();
    controller->SelectGroup(second, 1);
    EXPECT_FALSE(timer.IsStarted()) << "a new group needs no timer";
    controller->SelectGroup(nullptr, 0);
    ASSERT_TRUE(timer.IsStarted());
    CGameTimer halfSecond;
    // A timer started here for the same time gives the expected length in frames, so the test
    // needs no frame rate of its own. Only lengths are compared, as the start frames may differ.
    halfSecond.Start(0.5f, 1);
    EXPECT_EQ(halfSecond.m_nEndFrame - halfSecond.m_nStartFrame, timer.m_nEndFrame - timer.m_nStartFrame);
    EXPECT_EQ(1, timer.m_bGameClock);
}

TEST_F(SelectTest, TheSelectedGroupAdoptsItsPiecesAndEveryNudgeWatchRestarts)
{
    for (CPowderGroup* pGroup : {first, second})
    {
        // These values differ from those expected afterwards, so a field that selecting leaves
        // alone fails the test. The velocity is the exception: it is the source that
        // m_vNudgeVelocity is copied from.
        pGroup->m_nSelection = 2;
        pGroup->m_fNudgeContactTime = 4.0f;
        pGroup->m_vNudgeCentre = D3DXVECTOR2(-1.0f, -1.0f);
        pGroup->m_vVelocity = D3DXVECTOR2(3.0f, -2.0f);
    }
    PowderOf(first)->m_pHomeGroup = nullptr;

    controller->SelectGroup(first, 1);

    EXPECT_GE(first->m_fHighlight, 1.0f);
    EXPECT_EQ(first, PowderOf(first)->m_pHomeGroup);
    for (CPowderGroup* pGroup : {first, second})
    {
        // Checked on both groups although only the first was selected.
        EXPECT_EQ(0, pGroup->m_nSelection);
        EXPECT_EQ(0.0f, pGroup->m_fNudgeContactTime);
        EXPECT_EQ(pGroup->m_vCentre, pGroup->m_vNudgeCentre);
        EXPECT_EQ(D3DXVECTOR2(3.0f, -2.0f), pGroup->m_vNudgeVelocity);
    }
}

TEST_F(SelectTest, ASelectedFaceSmilesMostTimesUnlessQuiet)
{
    GiveFace(first);
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i)
        controller->SelectGroup(first, 1);
    // Also the baseline for the next loop, whose count starts from zero.
    EXPECT_EQ(0, face.CountOf("smile"));
    for (int i = 0; i < kTries; ++i)
        controller->SelectGroup(first, 0);
    // Four in five on average; the bounds leave the free generator more than enough room.
    EXPECT_GT(face.CountOf("smile"), kTries * 6 / 10);
    EXPECT_LT(face.CountOf("smile"), kTries * 95 / 100);
}

TEST_F(SelectTest, AnAttachedBillboardEndsFirst)
{
    CRecordingControllerBillboard billboards;
    CTempSprite* pPopup = billboards.Popup(TBillboardPlacement());
    controller->m_pBillboard = pPopup;
    controller->SelectGroup(first, 1);
    EXPECT_EQ(nullptr, controller->m_pBillboard);
    // Ended exactly once, and the controller lets go of its pointer as well.
    ASSERT_EQ(1u, billboards.m_Ended.size());
    EXPECT_EQ(pPopup, billboards.m_Ended[0]);
}

} // namespace
