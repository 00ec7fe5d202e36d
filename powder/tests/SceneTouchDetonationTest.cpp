/*
 * Checks that in Pro Qualification a Drobble ball overlapping a bomb ball sets the bomb off, and
 * which states prevent it. The table test calls DetonateTouchedBombs directly on a pair of
 * one-ball groups; the last test goes through the physics step to check that the game mode decides
 * whether it runs. The outcome is read from the bomb's pop time.
 */
#include "powder/tests/LiveGroupFixture.h"

#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace
{

// A one-ball Drobble overlapping a one-ball bomb of another group by one unit, in Pro Qualification.
class TouchDetonationTest : public LiveGroupTest
{
protected:
    void SetUp() override
    {
        LiveGroupTest::SetUp();
        Scene().m_nGameMode = GAME_MODE_PRO_QUALIFICATION;
        drobble = world->AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
        bomb = world->AddSingleBall(D3DXVECTOR2(904.0f, 500.0f), JELLY_BOMB);
    }

    void ControlWith(CPowderGroup* pGroup)
    {
        auto* pController = new CPlayerController(0, -1);
        pController->m_pGroup = pGroup;
        Scene().m_apControllers[0] = pController;
        Scene().m_nControllers = 1;
    }
    // A fresh scene for the next case.
    void Rebuild()
    {
        TearDown();
        SetUp();
    }
    CPowderBall& Bomb() { return *bomb->m_Powders[0]; }
    // A bomb set off gets a pop time 10 before the scene time, so it is already due; one left
    // alone keeps FLT_MAX.
    bool IsSetOff() { return Bomb().m_fPopTime == Scene().m_fSceneTime - 10.0f; }

    CPowderGroup* drobble = nullptr;
    CPowderGroup* bomb = nullptr;
};

TEST_F(TouchDetonationTest, ADrobbleBallSetsOffTheBombBallsItOverlaps)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> fnSetUp;
        bool bSetOff;
    };
    // The centres start 4 apart and overlap by 1, so contact ends at 5; moving the bomb to 905.5
    // leaves a gap of 0.5.
    const Case cases[] = {
        {"overlapping", [] {}, true},
        {"apart", [&] { bomb->m_Balls[0]->m_vPos.x = 905.5f; }, false},
        {"the player's group still in play", [&] { ControlWith(drobble); }, true},
        {"edit mode", [&] { Scene().m_bEditMode = 1; }, false},
        {"the player's action spent",
         [&]
         {
             ControlWith(drobble);
             drobble->m_nState = GROUP_STATE_AFTER_ACTION;
         },
         false},
        {"another player group's action spent",
         [&]
         {
             // This group is 800 away and touches nothing, so only its spent action can stop the
             // detonation.
             CPowderGroup* pOther = world->AddSingleBall(D3DXVECTOR2(100.0f, 500.0f), JELLY_DROBBLE);
             pOther->m_nState = GROUP_STATE_AFTER_ACTION;
             ControlWith(pOther);
         },
         false},
        {"the Drobble in its entry flight", [&] { drobble->m_nState = GROUP_STATE_ENTRY_FLIGHT; }, false},
        {"the toucher not a Drobble group", [&] { drobble->m_nJellyType = JELLY_BIGBOOM; }, false},
        {"the bomb in a group of another kind", [&] { bomb->m_nJellyType = JELLY_DROBBLE; }, false},
        {"the bomb in the Drobble's own group",
         [&]
         {
             // Moves the bomb ball into the Drobble's group and takes its old group out of the
             // scene, so the overlapping balls belong together.
             drobble->AddPowderBall(&Bomb());
             Scene().m_Groups.Remove(bomb);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // A bomb set off by one row would still carry its pop time in the next, so each row gets a
        // new scene.
        Rebuild();
        c.fnSetUp();
        Scene().DetonateTouchedBombs();
        if (c.bSetOff)
            EXPECT_TRUE(IsSetOff());
        else
            EXPECT_EQ(FLT_MAX, Bomb().m_fPopTime);
    }
}

TEST_F(TouchDetonationTest, ThePhysicsStepSetsBombsOffInProQualificationOnly)
{
    Scene().m_nGameMode = GAME_MODE_FREESTYLE;
    world->Step();
    EXPECT_EQ(FLT_MAX, Bomb().m_fPopTime);

    // Rebuilding also puts the game mode back to Pro Qualification, so the same single step now
    // sets the bomb off.
    Rebuild();
    world->Step();
    EXPECT_TRUE(IsSetOff());
}

} // namespace
