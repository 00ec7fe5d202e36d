// The HUD's tip panel: one control tip at a time slides in at the top right and fades out again. Tips
// come from the round's HUD tips and from the level intro (fast-forward, for players new to the game).
#include "coreengine/Graphics/TextureHandle.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneRoundState.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>

namespace
{

// Horizontal pixel offset, measured from the right-hand anchor, at which a tip starts; its resting
// offset is 0.
constexpr int kTipSlideFrom = 400;
constexpr float kTipSlideSeconds = 0.5f;
constexpr float kTipFadeSeconds = 0.16f;
constexpr int kTipShownSound = 209;
constexpr int kTipHiddenSound = 210;
constexpr int kWatchIntroTip = 15;
constexpr int kSkipIntroTip = 16;
// How long the watch-the-intro tip may stay up.
constexpr float kWatchIntroSeconds = 5.0f;

// Treats the intro tips as one range, 15 to 17, so the watch, skip and fast-forward numbers have
// to stay consecutive with kFastForwardHUDTip at the top end. These tips appear and leave silently
// and hold back the round tips.
bool IsIntroTip(int nTip)
{
    return nTip >= kWatchIntroTip && nTip <= kFastForwardHUDTip;
}

// Tips 16 and 17 belong to the intro and its clip, which run outside the round's play.
bool IsIntroOnlyTip(int nTip)
{
    return nTip == kSkipIntroTip || nTip == kFastForwardHUDTip;
}

void PlayTipSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

// HideTip and UpdateTips combine this with the colour's alpha byte: at rest with alpha 0 means a
// finished fade, at rest with alpha above 0 means a tip that can be hidden.
bool IsLayerAtRest(const CGUILayer& layer)
{
    return !layer.m_bAnimating && !layer.m_bFading;
}

bool IsClipRunningWithoutPlayer(const CGameScene& scene)
{
    return (scene.m_bRecording || scene.m_bPlaying) && !scene.m_bLiveDuringClip;
}

bool HasIntroClip(const CGameScene& scene)
{
    return scene.m_pCurrentRound && scene.m_pCurrentRound->m_pHowToClip;
}

// The round's intro (how-to) clip is being shown.
bool ShowsIntroClip(const CGameScene& scene)
{
    return scene.m_bPlaying && scene.m_bHowToClip && scene.m_nClipKind == kClipHowTo;
}

// Guards the intro tips: started once a round's intro tip was asked for, reset at each round start.
CGameTimer& IntroTipTimer()
{
    return gGameTimers[kTimerHUDRound];
}

} // namespace

// Walks from theme to stage to event, checking each array's size before indexing it. A missing
// link counts as not locked, and UpdateTips then does not ask for the fast-forward tip.
bool IsFastForwardEventLocked()
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || pManager->m_Themes.GetSize() <= kFastForwardTheme)
        return false;
    const CGameTheme* pTheme = pManager->m_Themes[kFastForwardTheme];
    if (!pTheme || pTheme->m_Stages.GetSize() <= kFastForwardStage)
        return false;
    const CGameStage* pStage = pTheme->m_Stages[kFastForwardStage];
    if (!pStage || pStage->m_Events.GetSize() <= kFastForwardEvent)
        return false;
    const CGameLevelData* pEvent = pStage->m_Events[kFastForwardEvent];
    return pEvent && pEvent->m_bLocked;
}

// Puts m_nCurrentTip on the tip layer, so the caller sets that number first. The layer is created
// once and reused; m_pActiveTipLayer points to it only while a tip is up or fading, which is how
// the other methods know that a tip is present.
void CGameHUD::ShowTip()
{
    if (!m_pTipLayer)
        m_pTipLayer = CGUILayer::Create();
    m_pActiveTipLayer = m_pTipLayer;
    const char* pszName = HUDTipPictureName(m_nCurrentTip);
    // Both numbers are cleared when there is nothing to show. If the pending number stayed,
    // UpdateTips would find no current tip and try the same one again at each update.
    if (m_nCurrentTip == kNoHUDTip || !pszName || !m_pTipLayer)
    {
        m_nCurrentTip = 0;
        m_nPendingTip = 0;
        m_pActiveTipLayer = nullptr;
        return;
    }
    CGameManager* pManager = gGlobalGameManager;
    CTextureHandle* pTexture = nullptr;
    if (pManager)
    {
        const String file =
            String("HUDTips/") + pszName + (pManager->m_bPadInputMode ? "_Controller.dds" : "_Keyboard.dds");
        pManager->LoadGUITexture(file, &pTexture, 1);
    }
    m_pTipLayer->SetTexture(pTexture);
    m_pTipLayer->SetPixelPosition(kTipSlideFrom, 0, 1.0f, GUIANCHOR_RIGHT, 0);
    m_pTipLayer->AnimateToPixelPosition(0, 0, 1.0f, GUIANCHOR_RIGHT, 0, kTipSlideSeconds);
    // The layer may come back from an earlier fade, so full alpha has to be restored; UpdateTips
    // would otherwise take the new tip for a faded one once it is at rest.
    m_pTipLayer->SetColor(0xFFFFFFFFu);
    m_pTipLayer->Show();
    // The layer holds its own reference.
    if (pTexture)
        pTexture->Release();
    if (!IsIntroTip(m_nCurrentTip))
        PlayTipSound(kTipShownSound);
}

// Only starts the fade. The tip number and the active layer remain until UpdateTips sees the fade
// completed. A layer that is still sliding, already fading or invisible is left alone, so repeated
// calls neither restart the fade nor repeat the sound.
void CGameHUD::HideTip()
{
    CGUILayer* pLayer = m_pActiveTipLayer;
    if (!pLayer || !IsLayerAtRest(*pLayer) || (pLayer->GetColor() >> 24) == 0)
        return;
    if (!IsIntroTip(m_nCurrentTip))
        PlayTipSound(kTipHiddenSound);
    pLayer->FadeOut(kTipFadeSeconds);
    // The pending number still holds the shown tip, because UpdateTips does not clear it on
    // showing. Without this line the same tip would slide in again after its fade.
    m_nPendingTip = 0;
}

// There is one pending slot, so a later request replaces an earlier one. The tip appears from
// UpdateTips, after the current one has gone.
void CGameHUD::RequestTip(int nTip, int nValue)
{
    // This has to come before the pending number is written, since HideTip clears it. It also
    // precedes the playback test, so a refused request can still send the current tip away.
    if (m_pActiveTipLayer)
        HideTip();
    const CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->IsClipPlayback() && !IsIntroOnlyTip(nTip))
        return;
    // The value and round are kept for UpdateRoundTips, which uses them to decide whether an
    // unlinked tip may take over.
    m_nTipValue = nValue;
    m_nTipRound = pScene ? pScene->m_nCurrentRound : 0;
    m_nPendingTip = nTip;
}

// Runs the tip's life once per update: finish a fade, show the pending tip, hide what no longer
// fits the scene, then let the intro ask for tips before the round does. The early returns keep
// that priority.
void CGameHUD::UpdateTips()
{
    if (m_pActiveTipLayer)
    {
        m_pActiveTipLayer->Update();
        // The fade is over, so the number and the active pointer are released together. The layer
        // object stays in m_pTipLayer for the next tip.
        if (IsLayerAtRest(*m_pActiveTipLayer) && (m_pActiveTipLayer->GetColor() >> 24) == 0)
        {
            m_pActiveTipLayer = nullptr;
            m_nCurrentTip = 0;
        }
    }
    // Waiting for the current number to become 0 lets the old tip fade out completely before the
    // next slides in.
    if (m_nPendingTip != 0 && m_nCurrentTip == 0)
    {
        m_nCurrentTip = m_nPendingTip;
        ShowTip();
    }
    const CGameManager* pManager = gGlobalGameManager;
    if (pManager && pManager->m_pGameMenu && pManager->m_pGameMenu->IsTransitionBusy())
    {
        HideTip();
        return;
    }
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    if ((!pScene->m_pCurrentRound || IsClipRunningWithoutPlayer(*pScene)) && !IsIntroOnlyTip(m_nCurrentTip))
        HideTip();
    const CLevelIntro* pIntro = pScene->m_pLevelIntro;
    // While the intro is not yet near its end, the fast-forward tip is the one on offer, and the
    // return keeps the round tips waiting. The request repeats until tip 17 is current, which
    // makes this condition false.
    if (pIntro && !pIntro->IsNearEnd() && !IsIntroOnlyTip(m_nCurrentTip))
    {
        if (IsFastForwardEventLocked())
            RequestTip(kFastForwardHUDTip, 0);
        return;
    }
    if (pIntro && pIntro->IsNearEnd() && m_nCurrentTip == kFastForwardHUDTip)
        HideTip();
    const bool bRoundTips = UpdateIntroClipTips(*pScene);
    const CPlayerController* pController = pScene->m_nControllers > 0 ? pScene->m_apControllers[0] : nullptr;
    // The advice to watch the intro ends after its 5 seconds or as soon as the first controller
    // has made a move in the round, whichever comes first.
    const bool bWatchOver = IntroTipTimer().IsExpired() || (pController && pController->m_nRoundMoves > 0);
    if (m_nCurrentTip == kWatchIntroTip && bWatchOver)
        HideTip();
    // A false result means an intro tip was requested in this update. Going on could let a round
    // tip overwrite it in the single pending slot.
    if (IsIntroTip(m_nCurrentTip) || !bRoundTips)
        return;
    UpdateRoundTips(*pScene);
}

// Handles the skip and watch tips of the round's intro clip. Returns false when it has just
// requested a tip under the timer's guard, and true when round tips may be considered.
bool CGameHUD::UpdateIntroClipTips(const CGameScene& scene)
{
    const bool bShowsClip = ShowsIntroClip(scene);
    if (bShowsClip && !scene.m_bRecording && !IsIntroOnlyTip(m_nCurrentTip))
    {
        HideTip();
        RequestTip(kSkipIntroTip, 0);
    }
    if (m_nCurrentTip == kSkipIntroTip && !bShowsClip)
        HideTip();
    CGameTimer& timer = IntroTipTimer();
    // A started timer, even an expired one, means the round's intro tip was already dealt with.
    // Rounds without a clip leave here too.
    if (!HasIntroClip(scene) || timer.IsStarted())
        return true;
    const CLevelIntro* pIntro = scene.m_pLevelIntro;
    if (!scene.m_bPlaying && pIntro && pIntro->IsNearEnd())
    {
        // The player may watch the round's intro clip: said once, for a few seconds.
        timer.Start(kWatchIntroSeconds, 1);
        HideTip();
        RequestTip(kWatchIntroTip, 0);
        return false;
    }
    if (scene.m_bPlaying && bShowsClip && m_nCurrentTip != kSkipIntroTip)
    {
        HideTip();
        RequestTip(kSkipIntroTip, 0);
        // The timer serves as a mark here: it counts as started but practically never runs out, so
        // the watch tip is not offered later in the round.
        timer.Start(FLT_MAX, 1);
        return false;
    }
    return true;
}

// Linked tips come first and can push out another tip; unlinked ones wait for an idle scene and a
// free panel.
void CGameHUD::UpdateRoundTips(const CGameScene& scene)
{
    const int nLinked = GetActiveHUDTipType();
    // A change to a linked tip takes several updates: the old tip is hidden first, and the request
    // follows once the active layer is gone. The value 1 marks the tip as linked.
    if (nLinked != kNoHUDTip && nLinked != m_nCurrentTip)
    {
        if (m_pActiveTipLayer)
            HideTip();
        else
            RequestTip(nLinked, 1);
    }
    const int nUnlinked = GetUnlinkedHUDTipType();
    const bool bRoundChanged = m_nTipRound != scene.m_nCurrentRound;
    // A linked tip requested in round 3 has value 1, so while its layer is up in round 3 an
    // unlinked tip must wait. When round 4 becomes current the rounds differ and the panel counts
    // as free. A tip with value 0 can be replaced at once.
    const bool bFree = !m_pActiveTipLayer || m_nTipValue == 0 || bRoundChanged;
    if (nUnlinked != kNoHUDTip && scene.m_pCurrentRound && scene.IsIdle() && !scene.m_bRoundFailed &&
        nUnlinked != m_nCurrentTip && bFree && !IsClipRunningWithoutPlayer(scene))
        RequestTip(nUnlinked, 0);
}
