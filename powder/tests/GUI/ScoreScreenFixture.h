#pragma once

// The score screens' world: one theme with one stage holding one event (Master Shots unless a test
// says otherwise, targets 1, 10 and 20), the recording profile in the game manager's hands, no theme
// announced.

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"

#include <vector>

namespace gui_test
{

class ScoreScreenTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        m_pTheme = new CGameTheme(String("Theme"));
        const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
        CGameStage* pStage = new CGameStage(m_pTheme, String("Stage"), nowhere);
        m_pEvent = new CGameLevelData();
        m_pEvent->m_nTargetType = 20;
        m_pEvent->m_nScoreTarget[0] = 1;
        m_pEvent->m_nScoreTarget[1] = 10;
        m_pEvent->m_nScoreTarget[2] = 20;
        pStage->m_Events.Add(m_pEvent);
        m_pTheme->m_Stages.Add(pStage);
        Manager().m_Themes.Add(m_pTheme);
        Manager().m_nCurrentTheme = Manager().m_nCurrentStage = Manager().m_nCurrentEvent = 0;
        m_pSavedProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        Menu().m_nUnlockedTheme = IGameMenu::kNoNotification;
    }
    void TearDown() override
    {
        Manager().m_pUserInformation = m_pSavedProfile;
        Manager().m_pUnlockPlayer = nullptr;
        std::fill(std::begin(Manager().m_apUnlockVideos), std::end(Manager().m_apUnlockVideos), nullptr);
        Manager().m_Themes.RemoveAll();
        delete m_pTheme;
        GUITest::TearDown();
    }

    // One game update of a screen as the manager runs it: the menu base's input step, then its own.
    int StepScoreScreen(CBaseMenu& screen, const std::vector<int>& keys = {})
    {
        BeginInput(keys);
        screen.CBaseMenu::Update();
        const int nResult = screen.Update();
        EndInput();
        return nResult;
    }

    CGameTheme* m_pTheme = nullptr;
    CGameLevelData* m_pEvent = nullptr;
    IUserInformation* m_pSavedProfile = nullptr;
    CRecordingProfile m_Profile;
};

} // namespace gui_test
