/*
 * Runs one modal popup at a time over the game scene, through a single manager that this code
 * owns. Opening places a sprite near a given body, slows the scene, moves the camera and pauses
 * announcement videos; closing undoes these and lets the sprite fade. Update polls for acceptance
 * and closes the popup. Showing and dismissing are recorded as clip events, and during clip
 * playback those events take the place of the player's input. The pointer m_pPopupSprite is the
 * open flag: while it is set, no second popup opens.
 */
#include "powder/Overlays/BillboardManager.h"

#include "coreengine/Graphics/Text/WideText.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTimer.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Clips/RecorderEvent.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Owned here: creating, installing or destroying a manager deletes the previous one, so pointers
// obtained earlier must not be kept across those calls.
CBillboardManager* gBillboardManager = nullptr;

constexpr float kPopupDistance = 150.0f;
constexpr float kPopupDepth = 100.0f;
constexpr float kPopupFadeTime = 0.5f;
constexpr float kPopupScaleMargin = 0.1f;
constexpr float kPopupSizeFactor = 0.45f;
constexpr float kPopupSlowMotion = 0.005f;
constexpr unsigned kPopupRampOut = 20;
constexpr unsigned kPopupHold = 0xFFFFFF;
constexpr float kOrbitCloser = 150.0f;
constexpr int kOpenSound = 115;
constexpr int kCloseSound = 118;
constexpr int kPopupTimer = 33;
constexpr int kNoSkipAppearKind = 9;
constexpr int kSkipFrames = 6000;
constexpr std::uint32_t kKeyShown = 0;
constexpr std::uint32_t kKeyDismissed = 1;
constexpr float kOpeningAge = 1e-6f;

// Does nothing unless the scene is recording. The key tells a showing from a dismissal, and the
// type travels in the first extra word, where ReplayRecordedBillboard reads it back.
void RecordBillboard(CGameScene& scene, const D3DXVECTOR2& vBody, int nType, std::uint32_t dwKey)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    CRecorderEvent event(CLIP_EVENT_BILLBOARD, vBody.x, vBody.y);
    event.m_dwWords[CRecorderEvent::kWordExtra0] = static_cast<std::uint32_t>(nType);
    event.m_dwWords[CRecorderEvent::kWordKey] = dwKey;
    scene.m_pRecorder->RecordEvent(event);
}

CTextureHandle* BlackTexture()
{
    return gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kSharedBlackTexture] : nullptr;
}

// Without a game manager or a menu the answer is false, so replay is not held up.
bool IsMenuTransitionBusy()
{
    const IGameMenu* pMenu = gGlobalGameManager ? gGlobalGameManager->m_pGameMenu : nullptr;
    return pMenu && pMenu->IsTransitionBusy();
}

const CPlayerController* FirstController(const CGameScene& scene)
{
    return scene.m_nControllers > 0 ? scene.m_apControllers[0] : nullptr;
}
} // namespace

// Creates the manager on first use; code that only wants to look should call
// GetBillboardManagerIfExists.
CBillboardManager* GetBillboardManager()
{
    if (!gBillboardManager)
        gBillboardManager = new CBillboardManager();
    return gBillboardManager;
}

CBillboardManager* GetBillboardManagerIfExists()
{
    return gBillboardManager;
}

void CreateBillboardManager()
{
    delete gBillboardManager;
    gBillboardManager = new CBillboardManager();
}

void DestroyBillboardManager()
{
    delete gBillboardManager;
    gBillboardManager = nullptr;
}

void InstallBillboardManager(CBillboardManager* pManager)
{
    // Installing the current manager again must do nothing, or the delete below would destroy the
    // object about to be kept.
    if (pManager == gBillboardManager)
        return;
    delete gBillboardManager;
    gBillboardManager = pManager;
}

CTempSprite* GetActiveBillboardSprite()
{
    const CBillboardManager* pManager = GetBillboardManagerIfExists();
    return pManager ? pManager->m_pPopupSprite : nullptr;
}

// Steps 150 units from the body toward the centre of the view, then keeps the point in the middle
// half of each axis. In a view of 0..800 by 0..600, a body at (0, 300) gives (150, 300), and the
// clamp to 200..600 moves it to (200, 300).
D3DXVECTOR2 PlacePopup(const D3DXVECTOR2& vBody, float fLeft, float fRight, float fBottom, float fTop)
{
    const float w = fRight - fLeft;
    const float h = fTop - fBottom;
    const D3DXVECTOR2 vCentre((fLeft + fRight) * 0.5f, (fBottom + fTop) * 0.5f);
    D3DXVECTOR2 d = vCentre - vBody;
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    // A body on the centre has no way toward it: the popup goes straight up.
    d = fLength > 0.0f ? d / fLength : D3DXVECTOR2(0.0f, 1.0f);
    D3DXVECTOR2 q = vBody + d * kPopupDistance;
    // std::clamp requires its lower bound not to exceed the upper one; the std::max keeps that
    // true even for an inverted view.
    q.x = std::clamp(q.x, fLeft + w * 0.25f, std::max(fLeft + w * 0.25f, fRight - w * 0.25f));
    q.y = std::clamp(q.y, fBottom + h * 0.25f, std::max(fBottom + h * 0.25f, fTop - h * 0.25f));
    return q;
}

CBillboardManager::CBillboardManager() = default;

int CBillboardManager::ShowBillboard(int nType, const D3DXVECTOR2& vBody)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (m_pPopupSprite || !pScene)
        return 0;
    // The event stores the body's position and not the popup's, so playback works out the
    // placement again from the view of that moment.
    RecordBillboard(*pScene, vBody, nType, kKeyShown);
    const D3DXVECTOR2 q =
        PlacePopup(vBody, pScene->m_fLeft, pScene->m_fRight, pScene->m_fBottom, pScene->m_fTop);
    // A popup closed a moment ago may still be fading, since CloseBillboard does not delete it; it
    // is removed before the new one appears.
    if (pScene->m_pSprites)
        pScene->m_pSprites->KillKind(kSpriteKindPopup);
    const bool bInvisible = nType == kPopupInvisible || nType == kPopupKeyboardOnlyInvisible;
    // An invisible type gets size 0 but still goes through the slow motion, camera and sound
    // below. At level scale 1.0 a visible one gets (1.0 - 0.1) * 0.45 = 0.405.
    const float fSize = bInvisible ? 0.0f : (pScene->m_fLevelScale - kPopupScaleMargin) * kPopupSizeFactor;
    // The life of FLT_MAX keeps the sprite up until CloseBillboard shortens it.
    m_pPopupSprite = new CTempSprite(BlackTexture(), D3DXVECTOR3(q.x, q.y, kPopupDepth), FLT_MAX, fSize,
                                     kPopupFadeTime, 0.0f);
    m_pPopupSprite->m_fFadeIn = 0.0f;
    m_pPopupSprite->SetKind(kSpriteKindPopup);
    pScene->SetSlowMotion(kPopupSlowMotion, 0, kPopupRampOut, kPopupHold);
    if (CFloatingCamera* pCamera = pScene->m_pCamera)
    {
        pCamera->FocusOnSprite(m_pPopupSprite);
        pCamera->SetOrbitDistance(pCamera->GetOrbitReach() - kOrbitCloser);
    }
    PlaySceneSound(kOpenSound, 1.0f, 1.0f);
    if (pScene->m_pSprites)
        pScene->m_pSprites->PauseKindVideos(kSpriteKindAnnouncement);
    if (gGameTimers.GetSize() > kPopupTimer)
        gGameTimers[kPopupTimer].Start(0.0f, 1);
    m_nPopupType = nType;
    m_nPopupMode = kPopupMode;
    m_nPopupStep = kPopupStepOpen;
    return 1;
}

void CBillboardManager::ShowBillboard(int nType, const char* pszText, const D3DXVECTOR2& vBody)
{
    // A null text is stored as an empty string.
    Utf8ToWideText(m_szText, kPopupTextCapacity, pszText ? pszText : "");
    ShowBillboard(nType, vBody);
}

// Opens nothing when the element has no tip bubble; otherwise the bubble's position serves as the
// body.
void CBillboardManager::OpenPopup(int nType, CTutorialElement* pAt)
{
    const CTipTalkBubble* pTip = FindTipTalkBubbleFor(pAt);
    if (pTip)
        ShowBillboard(nType, "", pTip->m_vPos);
}

int CBillboardManager::NextQueuedBillboard()
{
    return 0;
}

int CBillboardManager::IsKeyboardOnlyPopupOpen() const
{
    return m_pPopupSprite &&
                   (m_nPopupType == kPopupKeyboardOnly || m_nPopupType == kPopupKeyboardOnlyInvisible)
               ? 1
               : 0;
}

// Outside clip playback this reads m_pPopupSprite unchecked, so a popup must be open; Update tests
// that first.
bool CBillboardManager::IsAccepted()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return false;
    if (pScene->IsClipPlayback())
        return pScene->m_pRecorder->FindEventNow(CLIP_EVENT_BILLBOARD, kKeyDismissed) != nullptr;
    // The sprite must have aged a little first, so a press in the frame that opened the popup does
    // not close it at once.
    if (!(m_pPopupSprite->m_fAge > kOpeningAge))
        return false;
    const CPlayerController* pPlayer = FirstController(*pScene);
    if (!pPlayer)
        return false;
    // Decided before the tip bubble is looked at, so an open keyboard-only popup takes just the
    // keyboard's continue press and skips no tip.
    if (IsKeyboardOnlyPopupOpen() && m_nPopupStep == kPopupStepOpen)
        return pPlayer->IsKeyboardContinuePressed() != 0;
    CTipTalkBubble* pTip = FindActiveTipTalkBubble();
    // With an unskipped tip the first press only advances it: moving the start back 6000 frames
    // makes it count as long begun. m_bSkipped then lets a later press accept the popup. Appear
    // kind 9 bypasses this step.
    if (pTip && !pTip->m_bSkipped && pTip->m_nAppearKind != kNoSkipAppearKind)
    {
        if (pPlayer->IsContinuePressed())
        {
            pTip->m_nStartFrame -= kSkipFrames;
            pTip->m_bSkipped = 1;
        }
        return false;
    }
    return pPlayer->IsContinuePressed() != 0;
}

void CBillboardManager::Update()
{
    if (!m_pPopupSprite || !IsAccepted())
        return;
    CGameScene* pScene = gGlobalPointerToScene;
    // Must come before CloseBillboard, which resets m_nPopupType; the event would otherwise carry
    // kPopupNone.
    if (pScene)
        RecordBillboard(*pScene, D3DXVECTOR2(0.0f, 0.0f), m_nPopupType, kKeyDismissed);
    CloseBillboard();
}

// Returns 0 when nothing is open. Without a scene the sprite and the popup state are still
// released, so a later popup can open.
int CBillboardManager::CloseBillboard()
{
    if (!m_pPopupSprite)
        return 0;
    if (m_nPopupType != kPopupNone)
        PlaySceneSound(kCloseSound, 1.0f, 1.0f);
    if (CTempSprite* pAttached = m_pPopupSprite->GetAttachedObject())
        pAttached->m_fLife = pAttached->m_fFadeTime;
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene)
        pScene->EndSlowMotionHold();
    // The sprite is not deleted here: its life drops from FLT_MAX to its fade time, and forgetting
    // the pointer frees the slot for the next popup.
    m_pPopupSprite->m_fLife = m_pPopupSprite->m_fFadeTime;
    m_pPopupSprite = nullptr;
    if (pScene && pScene->m_pSprites)
        pScene->m_pSprites->ResumeKindVideos(kSpriteKindAnnouncement);
    if (pScene && pScene->m_pCamera)
        pScene->m_pCamera->BeginReturn();
    m_nPopupMode = kPopupMode;
    m_nPopupStep = kPopupStepClosed;
    m_nPopupType = kPopupNone;
    return 1;
}

// Reopens a popup at its recorded moment, in clip playback only. The event holds type and body but
// no text, so m_szText stays as it is.
void CBillboardManager::ReplayRecordedBillboard()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (m_pPopupSprite || !pScene || !pScene->IsClipPlayback())
        return;
    if (IsMenuTransitionBusy())
        return;
    // Looks for a showing event that is due before PlayNextEvent is asked for one, so a dismissal
    // alone opens nothing.
    if (!pScene->m_pRecorder->FindEventNow(CLIP_EVENT_BILLBOARD, kKeyShown))
        return;
    const CRecorderEvent* pEvent = pScene->m_pRecorder->PlayNextEvent(CLIP_EVENT_BILLBOARD);
    if (!pEvent)
        return;
    const D3DXVECTOR2 vBody(pEvent->GetFloat(CRecorderEvent::kWordValue0),
                            pEvent->GetFloat(CRecorderEvent::kWordValue1));
    ShowBillboard(static_cast<int>(pEvent->m_dwWords[CRecorderEvent::kWordExtra0]), vBody);
}
