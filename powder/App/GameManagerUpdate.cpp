#include "coreengine/Diagnostics/AbsentHook.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/DeveloperKeys.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameVideo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/App/UserManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameScene.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr float kEndAcknowledgeDelay = 2.0f;
constexpr float kExitToMenusDelay = 1.0f;

bool IsInPlay(const IGameMenu* menu)
{
    if (!menu)
        return false;
    const int state = menu->GetState();
    return state == IGameMenu::kStatePlaying || state == IGameMenu::kStatePaused ||
           menu->IsInHistory(IGameMenu::kStatePaused);
}

// The menu a failed or left event returns to: the last remembered one when it is the leaderboards,
// the main menu or the clip browser, else the stages.
int MenuAfterLeftEvent(IGameMenu& menu)
{
    if (menu.IsHistoryEmpty())
        return IGameMenu::kStateStagesAlternate;
    const int last = menu.PopHistory();
    if (last == IGameMenu::kStateLeaderboards || last == IGameMenu::kStateMainMenu ||
        last == IGameMenu::kStateDrobbleTV)
        return last;
    return IGameMenu::kStateStagesAlternate;
}

} // namespace

// Marks the current event finished: the completed flag, and the first star when it is missing. The
// bests stay as they are; they belong to the runs that set them.
void MarkEventCompleted(CUserLevelPerformance& record)
{
    record.Complete = 1;
    if (!record.Star1)
        record.Star1 = 1;
}

int CGameManager::Update()
{
    // A scripted run's input of this update goes in before the game reads its input.
    StepInputScript();
    PreUpdate();
    UnbindDevice();
    if (IGameAudio* audio = GetGameAudio())
        audio->SetInPlay(IsInPlay(m_pGameMenu) ? 1 : 0);
    UpdateOnlineServices();
    UpdateAudio();
    if (UpdateOverlayStep())
        return 0;
    AdvanceClock();
    if (AreAssetsReady() && !UpdateLoadedGame())
        return 0;
    // The loader writes the title video until it has published the first assets.
    if (GetLoadingStage() >= LOADING_FIRST_ASSETS && m_pFrontEndVideo)
        m_pFrontEndVideo->Update(1);

    switch (m_nGameState)
    {
    case GAME_STATE_INTRO:
        UpdateIntro();
        return 0;
    case GAME_STATE_IN_STAGE:
        if (!m_pScene && !LoadCurrentStage())
            m_nGameState = GAME_STATE_INTRO;
        break;
    default:
        return 0;
    }
    UpdateEndOfEvent();
    if (m_fTotalTime > m_fExitToMenusTime + kExitToMenusDelay)
        ExitToMenus();
    UpdateScene();
    return 0;
}

void CGameManager::UpdateOnlineServices()
{
    IUserManager* users = GetUserManager();
    if (m_nGameState == GAME_STATE_INTRO)
    {
        if (users)
            users->Update();
        return;
    }
    BeginStatsSessionWhenReady();
    if (users)
        users->Update();
    if (AreAssetsReady() && m_pUserInformation)
        m_pUserInformation->UpdateUGC();
}

// While the service's overlay covers the game, only the intro runs and the clock stands still.
int CGameManager::UpdateOverlayStep()
{
    IUserManager* users = GetUserManager();
    if (!users || !users->IsOverlayActive())
    {
        m_bOverlayActive = 0;
        return 0;
    }
    m_bOverlayActive = 1;
    if (m_nGameState == GAME_STATE_INTRO)
        UpdateIntro();
    StopGamepadVibration();
    return 1;
}

void CGameManager::AdvanceClock()
{
    ++m_nFrameCount;
    m_fFrameStep = kGameFrameStep;
    m_fTotalTime += kGameFrameStep;
}

// The menus, the crowd and the restart handling once loading has finished; 0 when a paused scene
// ends the step.
int CGameManager::UpdateLoadedGame()
{
    if (InstalledOrReported(m_pGameMenu, "IGameMenu"))
        m_pGameMenu->Update();
    if (m_pCrowd)
        m_pCrowd->Update();
    if (!m_pScene)
        return 1;
    m_pScene->HandleRestartRequest();
    if (!m_pScene->IsPaused())
        return 1;
    if (m_pScene->m_pHUD)
        m_pScene->m_pHUD->Update();
    StopGamepadVibration();
    if (m_pScene->IsSharedClipPlayback())
        m_pScene->UpdateCamera();
    return 0;
}

void CGameManager::UpdateEndOfEvent()
{
    if (!m_bStageEndRequest || (m_pGameMenu && m_pGameMenu->IsTransitionBusy()))
        return;
    m_bStageEndRequest = 0;
    const int menuState = m_pGameMenu ? m_pGameMenu->GetState() : 0;
    const bool fromStagesMenu =
        menuState == IGameMenu::kStateStagesAlternate || menuState == IGameMenu::kStateStages;
    if (!fromStagesMenu && m_bStageCompleted)
    {
        CUserLevelPerformance* record =
            m_pUserInformation ? m_pUserInformation->GetCurrentLevelRecord() : nullptr;
        if (record)
            MarkEventCompleted(*record);
        UpdateProgress();
        if (m_pUserInformation)
            m_pUserInformation->Save();
        if (m_pGameMenu)
        {
            m_pGameMenu->PushHistory(IGameMenu::kStateScore);
            const bool unlockPending = m_pGameMenu->GetPendingNotification() != IGameMenu::kNoNotification;
            m_pGameMenu->SetState(unlockPending ? IGameMenu::kStateThemes : IGameMenu::kStateStagesAlternate,
                                  0);
        }
    }
    else if (!fromStagesMenu && m_pGameMenu)
        m_pGameMenu->SetState(MenuAfterLeftEvent(*m_pGameMenu), 0);

    if (m_pScene)
    {
        m_pScene->m_bRoundEndAcknowledged = 1;
        m_pScene->m_fEventEndTime = m_pScene->m_fRealTime + kEndAcknowledgeDelay;
    }
    SetVCRMode(0);
}

void CGameManager::UpdateScene()
{
    if (!m_pScene)
        return;
    // The screenshot chord replays every round, losing the attempt in play: a developer's key only.
    if (AreDeveloperKeysOn() && IsKeyPressed('A') && IsKeyDown(VK_MENU) && IsKeyDown(VK_CONTROL) &&
        !m_pScene->m_bEditMode)
        m_pScene->SaveRoundScreenshots();
    // F12 hands the stage to the level editor of a game started with --edit, and back.
    if (m_nGameState == GAME_STATE_IN_STAGE && m_pScene->m_pEditorHook && IsKeyPressed(VK_F12))
        m_pScene->SetEditMode(!m_pScene->m_bEditMode);
    if (m_nGameState == GAME_STATE_IN_STAGE)
        m_pScene->Update();
    m_pScene->PostStepUpdate();
}
