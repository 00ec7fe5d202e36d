// Starting an event from the menus: the scene in play is left (its last picture kept as the still
// behind the menus), the loader is waited for, and the new scene loads while the front root travels
// into the game.

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/ClipPlaybackOverlay.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <chrono>
#include <thread>

namespace
{

constexpr char kLogSource[] = "GUI\\GameMenuStageStart.cpp";
constexpr int kSoundTravelIntoGame = 165;
constexpr int kTravelSegment = 8;
constexpr int kTravelEndMarker = 9;
constexpr int kStillGlowPasses = 20;
constexpr auto kLoaderPoll = std::chrono::milliseconds(10);
constexpr auto kLoaderWaitReport = std::chrono::seconds(5);

// Waits for the loader thread to finish everything, doing the GPU work it hands to the main thread
// meanwhile (it would wait for this thread otherwise); a long wait is logged once.
void WaitForLoader(CGameManager& manager)
{
    const auto start = std::chrono::steady_clock::now();
    bool bReported = false;
    while (manager.GetLoadingStage() < LOADING_DONE)
    {
        if (manager.ServeMainThreadWork())
            continue;
        if (!bReported && std::chrono::steady_clock::now() - start > kLoaderWaitReport)
        {
            DebugLogAt("GameMenu::StartStage", kLogSource, __LINE__,
                       "still waiting for the loader (stage %d) after 5 s", manager.GetLoadingStage());
            bReported = true;
        }
        std::this_thread::sleep_for(kLoaderPoll);
    }
}

} // namespace

void GameMenu::StartStage(int nReplay)
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    if (CGameScene* pScene = pManager->GetCurrentScene())
    {
        if (pScene->m_pParticles)
            pScene->m_pParticles->WaitForConfettiUpdate();
        CaptureSceneStill();
        pManager->ScheduleExitToMenus();
        pManager->ExitToMenus();
    }
    WaitForLoader(*pManager);
    if (!nReplay)
    {
        m_nLastTheme = pManager->m_nCurrentTheme;
        m_nLastStage = pManager->m_nCurrentStage;
        m_nLastEvent = pManager->m_nCurrentEvent;
        SavedSelectionOf(GMS_THEMES) = m_nLastTheme;
        StageSelectionOf(m_nLastTheme) = m_nLastStage;
        EventSelectionOf(m_nLastTheme, m_nLastStage) = m_nLastEvent;
    }
    // A cued clip is watched under the clip playback overlay.
    if (nReplay && m_pClipOverlay && pManager->m_pEventRecorder)
        m_pClipOverlay->BeginPlayback();
    pManager->StartStage(nReplay);
    SetState(GMS_LOADING, 0);
    if (m_pFrontRoot)
    {
        m_pFrontRoot->PlayVideoSegment(kTravelSegment, 0);
        m_pFrontRoot->SetVideoSegmentEnd(kTravelEndMarker, 0);
        m_pFrontRoot->PlayToNextMarker(0);
    }
    PlaySceneSound(kSoundTravelIntoGame, 1.0f, 1.0f);
}

void GameMenu::CaptureSceneStill()
{
    CGameManager* pManager = gGlobalGameManager;
    CGameScene* pScene = pManager ? pManager->GetCurrentScene() : nullptr;
    CWGraphicsDevice* pDevice = pManager ? pManager->GetGraphicsDevice() : nullptr;
    CBaseRenderTarget* pStill = pManager ? pManager->GetRenderTarget(GAME_RT_SNAPSHOT) : nullptr;
    CBaseRenderTarget* pSceneTarget = pManager ? pManager->GetRenderTarget(GAME_RT_MAIN_SCENE) : nullptr;
    if (!pScene || !pDevice || !pStill || !pSceneTarget)
        return;
    pDevice->BeginScene();
    pStill->Begin(0);
    pManager->m_bCapturingStill = 1;
    for (int i = 0; i < kStillGlowPasses; ++i)
        pScene->RenderGlowPass();
    pSceneTarget->Begin(0);
    pScene->Render();
    pSceneTarget->End();
    pManager->RenderFinalPass();
    pManager->DrawLetterboxBars(1.0f, kGUIWideAspect);
    pManager->m_bCapturingStill = 0;
    pDevice->EndScene();
    pStill->End();
    pManager->m_bStillReady = 1;
    pManager->m_fStillBlend = 1.0f;
}
