/*
 * Turns the selected event into a running scene. StartStage checks that the map exists, loads a
 * scene and parks it as pending; ActivatePendingScene later makes it the current one and enters
 * the in-stage state. LoadCurrentStage is the direct way, used by Update when that state has no
 * scene. Each scene has one owner at a time, passed on by moving the raw pointer and clearing the
 * old one.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "powder/App/FramePacing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTimer.h"
#include "powder/App/LevelEditorInstall.h"
#include "powder/App/UserInformation.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Scene/GameScene.h"

#include <memory>

namespace
{

constexpr char kSource[] = "GameManager";
constexpr int kSoundStageStart = 190;

} // namespace

// Without an event (an empty catalogue, a theme without stages, a stage without events) there is no
// map to find either; both say so in the same error box.
int CGameManager::FindCurrentMap()
{
    const CGameLevelData* event = GetCurrentLevelData();
    if (event)
    {
        m_strMapFolder = MapFolderOf(event->m_strMapName);
        m_strMapPath = m_strMapsFolder + event->m_strMapName;
        // The map's folder and the map file must both exist. The message below names the folder
        // even when only the file is missing.
        if (FileExists(m_strMapFolder.c_str()) && FileExists(m_strMapPath.c_str()))
            return 1;
    }
    String message;
    message.Format("Map %s not found", m_strMapFolder.c_str());
    DebugLogAt("CGameManager::StartStage", kSource, __LINE__, "%s", message.c_str());
    ShowErrorMessage(message.c_str());
    return 0;
}

CGameScene* CGameManager::CreateLoadedScene(int bPlayback)
{
    // Should loading throw, the scene is deleted on the way out; on success the caller owns it.
    std::unique_ptr<CGameScene> scene(new CGameScene());
    scene->m_pEditorHook = GetInstalledLevelEditor();
    // Set before LoadLevel, so the load already sees that this is a playback.
    if (bPlayback)
        scene->m_bPlaybackRequest = 1;
    scene->LoadLevel();
    return scene.release();
}

void CGameManager::StartStage(int bPlayback)
{
    if (!bPlayback && m_pUserInformation)
        m_pUserInformation->RecalculateProgress(1);
    if (m_pGameMenu)
        m_pGameMenu->ShowClipPlaybackHint();
    if (FindCurrentMap())
    {
        if (IGameAudio* audio = GetGameAudio())
            audio->PlaySound(kSoundStageStart, 1.0f, 1.0f, 0.0f);
        // Cancels an exit to the menus scheduled earlier, which would otherwise end the new stage.
        m_fExitToMenusTime = FLT_MAX;
        m_fStageStartTime = m_fTotalTime;
        m_bStageStarting = 1;
        if (GetBillboardManagerIfExists())
            DestroyBillboardManager();
        // A scene loaded before and never run is replaced, not leaked.
        delete m_pPendingScene;
        m_pPendingScene = nullptr;
        m_bPendingSceneReady = 0;
        m_pPendingScene = CreateLoadedScene(bPlayback);
        // Raised only after the load has returned, because ActivatePendingScene takes the scene on
        // this flag alone.
        m_bPendingSceneReady = 1;
    }
    // Comes after the load, so pacing starts afresh from here, even when no map was found.
    ResetFramePacing();
}

int CGameManager::LoadCurrentStage()
{
    if (!FindCurrentMap())
        return 0;
    // The pointer is overwritten without a delete, so no scene may be current; Update checks this
    // first.
    m_pScene = CreateLoadedScene(0);
    return 1;
}

void CGameManager::ActivatePendingScene()
{
    if (!m_bPendingSceneReady)
        return;
    m_nGameState = GAME_STATE_IN_STAGE;
    delete m_pScene;
    m_pScene = m_pPendingScene;
    // The scene now belongs to the current slot; a pointer left here would make the next
    // StartStage delete it.
    m_pPendingScene = nullptr;
    m_bStageStarting = 0;
    m_bPendingSceneReady = 0;
    gGameTimers[kTimerSceneActivated].Start(0.0f, 1);
    PlayLevelMusic(-1);
}
