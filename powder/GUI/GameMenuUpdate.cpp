// The menu manager's step and frame: which input the menus take, the loading and playing states, the
// pause overlay, and the drawing of the roots, the current menu and the box over everything.

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/DeveloperKeys.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/ClipPlaybackOverlay.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/GUI/RankBar.h"
#include "powder/GUI/SettingsMenu.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>

namespace
{

constexpr char kLogSource[] = "GUI\\GameMenuUpdate.cpp";
constexpr float kMaxPauseClockStep = 0.2f;
// Measured on m_fPauseClock, which runs at twice the GUI frame time, so the limit is passed after
// about 1.0 of frame time, not 2.0.
constexpr float kPauseHoldClock = 2.0f;
// Change of m_fFrontEndBlend per unit of frame time: the full way from 0 to 1 takes 0.2.
constexpr float kFrontEndBlendRate = 5.0f;
constexpr int kSoundPause = 186;
constexpr float kTalentDelaySeconds = 1.5f;
constexpr int kTalentCount = 12;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

CGameScene* Scene()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentScene() : nullptr;
}

int KeyPressed(int nKey)
{
    return gGlobalGameManager && gGlobalGameManager->IsKeyPressed(nKey);
}

// The texture holding the alpha plane (in its alpha) of the clip's current frame, or null for a clip
// without one.
CTextureHandle* AlphaPlaneOf(CVideoWrapper* pVideo)
{
    // The cast gives null both for a null pVideo and for a wrapper of another kind, so callers may
    // pass a root's m_pVideo untested.
    auto* pClip = dynamic_cast<CVideoWrapper_ZVI*>(pVideo);
    if (!pClip || !pClip->IsOpen() || !pClip->HasAlpha())
        return nullptr;
    // The read set serves as the base index of the current frame's planes, and kLumaAlpha is the
    // offset of the wanted plane from it. The index must be taken anew for each frame, since the
    // read set can move on.
    return pClip->GetPlaneTexture(static_cast<int>(pClip->GetReadSet()) + CVideoWrapper_ZVI::kLumaAlpha);
}

} // namespace

void GameMenu::SaveWaiting()
{
    if (!m_bSaveWaiting)
        return;
    // Cleared before the save runs, so a request raised during the save would stay set for the
    // next step instead of being wiped.
    m_bSaveWaiting = 0;
    SaveProfileThenSettings();
}

// One step of the menus. The shared parts (reader, box fade, transition, trophy cursor, rank bar)
// run first and in every state; an open message box then ends the step early, and otherwise the
// front root, the pause overlay and the current menu follow in that order.
void GameMenu::Update()
{
    SaveWaiting();
    CGameManager* pManager = Manager();
    if (pManager)
        pManager->ApplyLetterbox16x9();
    // The conditional applies to the whole "or" expression. The result is 0 only when play is both
    // the present and the next state and no pause overlay shows; PLAYING with PAUSE requested
    // already counts as active.
    m_bMenusActive = !(m_eState == GMS_PLAYING && m_eNextState == GMS_PLAYING) || m_bPauseVisible ? 1 : 0;
    if (m_bMenusActive)
    {
        if (pManager && pManager->m_pCrowd)
            pManager->m_pCrowd->FadeOutPlaying();
        if (m_eState == GMS_MAIN || m_eState == GMS_THEMES)
            ReadDebugKeys();
    }
    m_LeaderboardReader.Update();
    UpdateMessageBoxFade();
    UpdateTransition();
    UpdateTrophyCursor();
    if (m_pRankBar)
        m_pRankBar->Update();
    // An open box takes the step for itself: the front root, the current menu and the pause
    // request are not reached. The pause overlay still runs, so its clock and its hold on the
    // scene go on behind the box.
    if (m_bMessageBoxOpen)
    {
        UpdateMessageBox();
        UpdatePauseOverlay();
        return;
    }
    if (m_pFrontRoot)
    {
        m_pFrontRoot->Update();
        m_fFrontX = m_pFrontRoot->m_vPosition.x;
    }
    UpdatePauseOverlay();
    // Sampled before the menu slot runs, because a state change made there could start the front
    // root. UpdatePauseRequest needs the value from before that.
    const int bFrontWasPlaying = m_pFrontRoot ? m_pFrontRoot->m_bPlaying : 0;
    if (!(m_eState == GMS_NONE && m_eNextState == GMS_NONE))
        UpdateCurrentMenuSlot(bFrontWasPlaying);
    if (m_pFrontRoot)
        m_pFrontRoot->FlushVertices();
    if (pManager)
        pManager->ResetViewport(0);
}

void GameMenu::UpdateCurrentMenuSlot(int bFrontWasPlaying)
{
    if (m_eState != GMS_PLAYING && m_pMenu)
        m_pMenu->Update();
    // m_eState is read again after the menu's own step, so a menu that changes the state to
    // loading or playing gets that state's step in the same pass.
    if (m_eState == GMS_LOADING)
        UpdateLoadingState();
    else if (m_eState == GMS_PLAYING)
        UpdatePlayingState(bFrontWasPlaying);
}

// The loaded scene becomes current; the event begins once the travel into it has ended.
void GameMenu::UpdateLoadingState()
{
    CGameManager* pManager = Manager();
    if (!pManager)
        return;
    // Called on every loading step, and the game state is tested only afterwards, so a scene that
    // becomes current here can start play in this same step.
    pManager->ActivatePendingScene();
    const bool bTravelling = m_pFrontRoot && m_pFrontRoot->m_bPlaying;
    // Play waits for three things together: the manager is in the stage, the front root has
    // finished playing, and no transition runs. Until then the loading state simply repeats.
    if (pManager->m_nGameState != GAME_STATE_IN_STAGE || bTravelling || m_bTransition)
        return;
    SetState(GMS_PLAYING, 1);
    if (IGameAudio* pAudio = GetGameAudio())
    {
        // Both tracks get the same four values. For the menu music they are volume 0 at rate 2.0
        // and pitch 1.0 at rate 2.5, so it fades out instead of being cut.
        pAudio->SetLevelMusicTarget(0.0f, 2.0f, 1.0f, 2.5f);
        pAudio->SetMenuMusicTarget(0.0f, 2.0f, 1.0f, 2.5f);
    }
}

void GameMenu::UpdatePlayingState(int bFrontWasPlaying)
{
    CGameScene* pScene = Scene();
    // Playback of a shared clip replaces the whole playing step: no pause request is read and no
    // talent is granted while it lasts.
    if (pScene && pScene->IsSharedClipPlayback())
    {
        if (m_pClipOverlay)
            m_pClipOverlay->Update();
        return;
    }
    // The overlay outlives the pause state until its root has finished playing and no transition
    // or other state is pending. This comes before UpdatePauseRequest, which refuses while
    // m_bPauseVisible is set, so the step that drops the overlay can already accept a new pause.
    if (m_bPauseVisible && (!m_pPauseRoot || !m_pPauseRoot->m_bPlaying) && !m_bTransition &&
        m_eNextState == GMS_PLAYING)
        m_bPauseVisible = 0;
    UpdatePauseRequest(bFrontWasPlaying);
    UpdateTalentUnlock();
}

void GameMenu::UpdatePauseRequest(int bFrontWasPlaying)
{
    CGameScene* pScene = Scene();
    // A pad lost in play pauses as Start would, so a player on the pad alone is not left running.
    const bool bPadLost = Manager() && Manager()->m_MergedPad.bJustLost;
    if ((!KeyPressed(VK_ESCAPE) && !bPadLost) || m_bTransition || m_eNextState != GMS_PLAYING)
        return;
    // Ignored while the intro runs. The intro's clock is read by its elapsed time: its one-step crossing
    // test would allow a pause in that single step alone.
    const CGameTimer& intro = gGameTimers[kTimerLevelIntro];
    // An intro that was never started does not block the pause. An elapsed time equal to the
    // duration still does.
    if (pScene && pScene->m_pLevelIntro && intro.IsStarted() &&
        intro.GetElapsedTime() <= pScene->m_pLevelIntro->m_fDuration)
        return;
    const bool bPauseRootPlaying = m_pPauseRoot && m_pPauseRoot->m_bPlaying;
    // Without a scene the pause is allowed. An m_fEventEndTime of FLT_MAX means that no end time
    // has been set; once the event has one, the pause is refused.
    const bool bSceneAllows =
        !pScene || (!pScene->m_bEditMode && pScene->m_fEventEndTime == FLT_MAX && !pScene->IsClipPlayback());
    if (!bSceneAllows || bPauseRootPlaying || bFrontWasPlaying || m_bPauseVisible)
        return;
    // An open popup is closed instead; the pause needs a second press.
    if (CBillboardManager* pBillboards = GetBillboardManagerIfExists();
        pBillboards && GetActiveBillboardSprite() && pBillboards->CloseBillboard())
        return;
    PlaySceneSound(kSoundPause, 1.0f, 1.0f);
    SetState(GMS_PAUSE, 1);
}

// An event that teaches a talent grants it once its scene has run a moment without the round ending.
void GameMenu::UpdateTalentUnlock()
{
    CGameManager* pManager = Manager();
    CGameScene* pScene = Scene();
    IUserInformation* pUser = pManager ? pManager->GetUserInfo() : nullptr;
    const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
    // Unlock numbers 0 to 11 name a talent; a negative number or one from 12 up means that the
    // event teaches none.
    if (!pScene || !pUser || !pEvent || pEvent->m_nAbilityUnlock < 0 ||
        pEvent->m_nAbilityUnlock >= kTalentCount)
        return;
    // HasTalent makes the grant happen once: this runs on every playing step, and after the grant
    // it returns here.
    if (pScene->m_fRealTime <= kTalentDelaySeconds || pScene->m_bRoundOver ||
        pUser->HasTalent(pEvent->m_nAbilityUnlock))
        return;
    pUser->GrantTalent(pEvent->m_nAbilityUnlock);
    pUser->DeriveStuntFlags();
}

void GameMenu::ReadDebugKeys()
{
    CGameManager* pManager = Manager();
    IUserInformation* pUser = pManager ? pManager->GetUserInfo() : nullptr;
    // pUser is non-null only when there is a manager, so the last test can use pManager without a
    // check of its own. The early return also keeps the keys below dead without Ctrl held.
    if (!pUser || !AreDeveloperKeysOn() || !pManager->IsKeyDown(VK_CONTROL))
        return;
    if (KeyPressed('L'))
        pUser->UnlockLevels(0);
    if (KeyPressed('U'))
        pUser->UnlockAll();
}

void GameMenu::UpdatePauseOverlay()
{
    CGameScene* pScene = Scene();
    if (!m_bPauseVisible)
    {
        m_fPauseClock = 0.0f;
        // The hold is released only if this overlay took it, which m_bPauseHolding records. The
        // flag is cleared even when the scene has gone, so the next pause starts from a clean
        // state.
        if (m_bPauseHolding && pScene)
            pScene->SetPauseHolder(m_pPauseRoot, 0);
        m_bPauseHolding = 0;
        return;
    }
    if (m_pPauseRoot)
        m_pPauseRoot->Update();
    // A frame time of 0.016 adds 0.032, while one of 0.5 adds the cap of 0.2 instead of 1.0.
    m_fPauseClock += std::min(kMaxPauseClockStep, 2.0f * GUIFrameTime());
    // The hold is taken once per pause. With no scene the flag stays clear, so the step tries
    // again as long as the overlay shows.
    if (m_fPauseClock > kPauseHoldClock && pScene && !m_bPauseHolding)
    {
        pScene->SetPauseHolder(m_pPauseRoot, 1);
        m_bPauseHolding = 1;
    }
}

void GameMenu::Render()
{
    CGameManager* pManager = Manager();
    if (CWGraphicsDevice* pDevice = pManager ? pManager->GetGraphicsDevice() : nullptr)
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (m_eState == GMS_NONE && m_eNextState == GMS_NONE)
        return;
    // Runs of plain layers that share effect, technique and texture reach the device as one draw.
    const CQuadBatchScope batch;
    if (pManager)
        pManager->ApplyLetterbox16x9();
    const CGameScene* pScene = Scene();
    if (m_pClipOverlay && pScene && pScene->IsSharedClipPlayback())
        m_pClipOverlay->Render();
    int bDrew = 0;
    // The calls below are in drawing order, back to front: the pause root, the front root, the
    // current menu, the rank bar, the message box, then the trophy tip and cursor. Moving a call
    // changes what covers what.
    if (m_bPauseVisible && m_pPauseRoot)
    {
        m_pPauseRoot->Render(1.0f);
        bDrew = 1;
    }
    // During play the front root is drawn only while it is still playing, that is, on its way out
    // or in; in the other states it is drawn at rest too.
    if (m_pFrontRoot && (m_pFrontRoot->m_bPlaying || m_eState != GMS_PLAYING))
    {
        m_pFrontRoot->Render(1.0f);
        bDrew = 1;
    }
    UpdateGUIAlpha();
    if (m_pMenu)
    {
        m_pMenu->DrawText(1.0f);
        m_pMenu->Render(1.0f);
        m_pMenu->DrawHighlights();
    }
    if (m_pRankBar)
        m_pRankBar->Render();
    DrawMessageBox(1.0f);
    DrawTrophyTipAndCursor();
    if (!pManager)
        return;
    const float step = kFrontEndBlendRate * GUIFrameTime();
    // Rises while a root was drawn in this frame and falls otherwise. With a frame time of 0.02
    // the step is 0.1, so the bars need ten frames from nothing to full.
    pManager->m_fFrontEndBlend = std::clamp(pManager->m_fFrontEndBlend + (bDrew ? step : -step), 0.0f, 1.0f);
    pManager->ResetViewport(0);
    pManager->DrawLetterboxBars(pManager->m_fFrontEndBlend, kGUIWideAspect);
}

void GameMenu::RenderCurrentMenu(float fAlpha)
{
    if (!m_pMenu)
        return;
    // The text pass needs an alpha of exactly 1; at 0.99 the menu's layers are still drawn,
    // without it.
    if (fAlpha == 1.0f)
        m_pMenu->DrawText(fAlpha);
    m_pMenu->Render(fAlpha);
}

void GameMenu::SetMenusShown(int bShow)
{
    m_bShowMenus = bShow;
    // Applied at once, so the change does not wait for the next Update.
    UpdateTransition();
}

int GameMenu::GetEventTargetKind(int nIndex) const
{
    constexpr int kUnnumberedTarget = 4;
    const CGameManager* pManager = Manager();
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    // Gives 4 for an event of target type 4. Any other event, a bad index or a lost stage falls
    // through to the Detail setting held to 0..3 (a Detail of 5 gives 3), so the two kinds of
    // answer cannot collide.
    if (pStage && nIndex >= 0 && nIndex < pStage->m_Events.GetSize() &&
        pStage->m_Events[nIndex]->m_nTargetType == kUnnumberedTarget)
        return kUnnumberedTarget;
    return std::clamp(static_cast<int>(gGameSettings.Detail), 0, 3);
}

// Returns the alpha plane of the video behind the menus and writes the part of it to use as left,
// top, right, bottom. The rectangle is filled in on every path, also when the result is null;
// pUVRect itself may be null.
CTextureHandle* GameMenu::GetBackgroundVideoFrame(float* pUVRect)
{
    const auto setUV = [pUVRect](float u1)
    {
        if (!pUVRect)
            return;
        pUVRect[0] = 0.0f;
        pUVRect[1] = 0.0f;
        pUVRect[2] = u1;
        pUVRect[3] = 1.0f;
    };
    const bool bFrontShown =
        (m_eState != GMS_PLAYING && m_eState != GMS_PAUSE) || (m_pFrontRoot && m_pFrontRoot->m_bPlaying);
    if (bFrontShown)
    {
        setUV(1.0f);
        return m_pFrontRoot ? AlphaPlaneOf(m_pFrontRoot->m_pVideo) : nullptr;
    }
    if (m_bPauseVisible && m_pPauseRoot && m_pPauseRoot->m_pVideo && m_pPauseRoot->m_pVideo->GetWidth() > 0)
    {
        // The right edge is the share of the clip's width that the reference width covers: a clip
        // twice as wide as the reference gives 0.5. The width test above also keeps this division
        // from a zero.
        setUV(kGUIReferenceWidth / static_cast<float>(m_pPauseRoot->m_pVideo->GetWidth()));
        return AlphaPlaneOf(m_pPauseRoot->m_pVideo);
    }
    setUV(1.0f);
    return nullptr;
}

void GameMenu::RequestStageEnd()
{
    if (CGameManager* pManager = Manager())
        pManager->RequestStageEnd(0);
}

void GameMenu::SetMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    if (IGameAudio* pAudio = GetGameAudio())
        pAudio->SetMenuMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

void GameMenu::ShowMessage(const char* pszTitle, const char* pszText)
{
    String text;
    // Null parts become empty strings, and the blank line between title and text stays even then:
    // "A" and "B" give "A", an empty line, "B".
    text.Format("%s\n\n%s", pszTitle ? pszTitle : "", pszText ? pszText : "");
    // This buffer lives on the stack and is gone once ShowMessage returns.
    char16_t szText[kMessageTextCapacity] = {};
    Utf8ToWideText(szText, kMessageTextCapacity, text.c_str());
    ShowMessageBox(szText, MSGBTN_OK);
}

void GameMenu::ShowClipPlaybackHint()
{
    if (m_pClipOverlay)
        m_pClipOverlay->ShowButtons();
}

int GameMenu::AreClipButtonsHidden() const
{
    return m_pClipOverlay ? m_pClipOverlay->AreButtonsHidden() : 0;
}

int GameMenu::IsClipPlaybackBarOpen() const
{
    return m_pClipOverlay ? m_pClipOverlay->IsBarOpen() : 0;
}

void GameMenu::RefreshRankBar()
{
    if (m_pRankBar)
        m_pRankBar->Refresh();
}
