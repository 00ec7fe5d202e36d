#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/NotBuiltYet.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr char kSource[] = "GameManager";
constexpr int kSoundVCRSwitch = 114;

// A true modulo into [0, count): any index, negative or beyond the end, selects an entry; 0 for an
// empty list.
int WrapIndex(int index, int count)
{
    if (count <= 0)
        return 0;
    const int wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

} // namespace

// The selection's indices. The selection's folders, map and level description come with the catalogue;
// an empty catalogue selects index 0 of nothing, which every getter answers with null.
void CGameManager::SelectTheme(int nIndex)
{
    const int count = m_Themes.GetSize();
    if (count == 0)
        DebugLogAt("CGameManager::SelectTheme", kSource, __LINE__, "no themes to select %d from", nIndex);
    m_nCurrentTheme = WrapIndex(nIndex, count);
}

void CGameManager::SelectStage(int nIndex)
{
    CGameTheme* theme = GetCurrentTheme();
    m_nCurrentStage = WrapIndex(nIndex, theme ? theme->m_Stages.GetSize() : 0);
}

void CGameManager::SelectEvent(int nIndex)
{
    CGameStage* stage = GetCurrentStage();
    m_nCurrentEvent = WrapIndex(nIndex, stage ? stage->m_Events.GetSize() : 0);
}

CGameTheme* CGameManager::GetCurrentTheme() const
{
    return m_nCurrentTheme >= 0 && m_nCurrentTheme < m_Themes.GetSize() ? m_Themes[m_nCurrentTheme] : nullptr;
}

CGameStage* CGameManager::GetCurrentStage() const
{
    CGameTheme* theme = GetCurrentTheme();
    if (!theme || m_nCurrentStage < 0 || m_nCurrentStage >= theme->m_Stages.GetSize())
        return nullptr;
    return theme->m_Stages[m_nCurrentStage];
}

CGameLevelData* CGameManager::GetCurrentLevelData() const
{
    CGameStage* stage = GetCurrentStage();
    if (!stage || m_nCurrentEvent < 0 || m_nCurrentEvent >= stage->m_Events.GetSize())
        return nullptr;
    return stage->m_Events[m_nCurrentEvent];
}

int CGameManager::LoadCurrentStage()
{
    if (!GetCurrentLevelData())
    {
        DebugLogAt("CGameManager::LoadCurrentStage", kSource, __LINE__,
                   "Map %s not found: no event %d of stage %d of theme %d", m_strMapFolder.c_str(),
                   m_nCurrentEvent + 1, m_nCurrentStage + 1, m_nCurrentTheme + 1);
        return 0;
    }
    NOT_BUILT_YET("CGameManager::LoadCurrentStage");
    return 0;
}

void CGameManager::ExitToMenus()
{
    delete m_pScene;
    m_pScene = nullptr;
    m_nGameState = GAME_STATE_FRONT_END;
    m_fExitTime = m_fTotalTime;
    gGameTimers[kTimerLeftStage].Start(0.0f, 1);
}

int CGameManager::SetVCRMode(int nMode)
{
    if (nMode == m_nVCRMode)
        return 0;
    if (IGameAudio* audio = GetGameAudio())
        audio->PlaySound(kSoundVCRSwitch, 1.0f, 0.9f + 0.2f * DCR_GetRandomUnit2(), 0.0f);
    gGameTimers[kTimerVCRSwitch].Start(0.0f, 1);
    m_fVCRSwitchTime = m_fTotalTime;
    m_nVCRTargetMode = nMode;
    return 1;
}

void CGameManager::BeginStatsSessionWhenReady()
{
    if (m_nStatsSessionSerial != -1)
    {
        IUserManager* users = GetUserManager();
        if (users && !users->IsStatsSessionOpen())
            m_nStatsSessionSerial = -1;
        return;
    }
    if (!m_pScene || m_pScene->IsSharedClipPlayback() || m_nPendingAttemptSerial == -1 ||
        m_pScene->m_bRoundOver)
        return;
    if (!m_pGameMenu || m_pGameMenu->GetState() != IGameMenu::kStatePlaying ||
        m_pGameMenu->GetNextState() != IGameMenu::kStatePlaying || m_pGameMenu->IsTransitionBusy())
        return;
    NOT_BUILT_YET("CGameManager::BeginStatsSessionWhenReady");
}

// Progress and unlocks walk the catalogue; the profile's totals are recounted in any case.
void CGameManager::UpdateProgress(int*)
{
    if (m_pUserInformation)
        m_pUserInformation->RecalculateProgress(0);
}

void CGameManager::RequestStageEnd(int bCompleted)
{
    m_bStageCompleted = bCompleted;
    m_bStageEndRequest = 1;
}

void CGameManager::UpdateAudio()
{
    IGameAudio* audio = GetGameAudio();
    if (!audio)
        return;
    audio->SetWindowVolume(m_bWindowActive ? 1.0f : 0.0f);
    audio->Update();
}
