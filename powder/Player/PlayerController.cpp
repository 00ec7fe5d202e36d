#include "powder/Player/PlayerController.h"

#include "coreengine/math/Random.h"
#include "powder/App/GameTimer.h"
#include "powder/App/GameVideo.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/ControllerPresentation.h"
#include "powder/Player/PlayerControllerRules.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
constexpr int kIdleVoice = 25;
constexpr float kIdleVoiceRate = 1.0f;
// The next idle voice comes 8 to 15 s after the last, later when the player lingered longer.
constexpr float kIdleVoiceBase = 8.0f;
constexpr float kIdleVoiceSpread = 7.0f;
constexpr float kIdleVoiceGapShare = 0.75f;

bool HasNaN(const D3DXVECTOR2& v)
{
    return std::isnan(v.x) || std::isnan(v.y);
}

float NextIdleVoiceTime(float t, float fGap)
{
    return t + kIdleVoiceBase + kIdleVoiceSpread * DCR_GetRandomUnit() + kIdleVoiceGapShare * fGap;
}

// The colour the player last played with: that of the group's last powder ball that is no bomb.
int LastPlayerColor(const CPowderGroup& group, int nPrevious)
{
    for (int i = group.m_Powders.GetSize() - 1; i >= 0; --i)
    {
        if (!group.m_Powders[i]->IsBomb())
            return group.m_Powders[i]->m_nColorID;
    }
    return nPrevious;
}
} // namespace

CPlayerController::CPlayerController(int nPlayer, int nColorFilter)
    : m_nPlayer(nPlayer), m_nColorFilter(nColorFilter)
{
    gGameTimers[kTimerControllerSelection].Start(kControllerSelectionDelay, 1);
    ShowCursorSprite(CURSOR_SPRITE_IDLE, IGameVideo::kLoop);
    if (IControllerPresentation* pPresentation = GetControllerPresentation())
    {
        m_pCursorText = pPresentation->CreateCursorQuad();
        if (m_pCursorText)
            pPresentation->ShowVideo(m_pCursorText, m_pCursorSprite);
    }
}

CPlayerController::~CPlayerController()
{
    Release();
}

void CPlayerController::Release()
{
    m_pCursorSprite = nullptr;
    if (!m_pCursorText)
        return;
    if (IControllerPresentation* pPresentation = GetControllerPresentation())
        pPresentation->ReleaseCursorQuad(m_pCursorText);
    m_pCursorText = nullptr;
}

void CPlayerController::SetActive(int bOn)
{
    if (bOn && !m_bActive)
        ShowCursorSprite(CURSOR_SPRITE_ACTIVATE, IGameVideo::kPlayOnce);
    else if (!bOn && m_bActive)
        ShowCursorSprite(CURSOR_SPRITE_DEACTIVATE, IGameVideo::kPlayOnce);
    m_bActive = bOn ? 1 : 0;
}

void CPlayerController::OnGroupRemoved(CPowderGroup* pGroup)
{
    if (m_pGroup == pGroup)
        SelectGroup(nullptr, 0);
}

void CPlayerController::ResetMoves()
{
    m_nMoves = 0;
    m_nRoundMoves = 0;
    m_fNextIdleVoice = FLT_MAX;
    m_fLastIdleVoice = FLT_MAX;
}

void CPlayerController::StampInputTime()
{
    if (gGlobalPointerToScene)
        m_fLastInputTime = gGlobalPointerToScene->m_fRealTime;
}

void CPlayerController::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    m_fChargeTime = ProfileHasTalent(TALENT_AIR_STRIKE) ? kChargeTimeWithAirStrike : kChargeTime;
    UpdateIdleVoice(*pScene);
    m_bInputSeen = 1;
    if (m_pBillboard)
    {
        if (m_pGroup)
            PlaceBillboard();
        else
            EndBillboard();
    }
    // A pad that went away leaves the cursor to the mouse, which shows it active.
    if (IsPadJustLost() && !IsPadConnected() && !m_bActive)
    {
        ShowCursorSprite(CURSOR_SPRITE_ACTIVATE, IGameVideo::kPlayOnce);
        m_bActive = 1;
    }
    KeepGroupInHand();
    if (pScene->m_bEditMode)
        return;
    UpdateAim();
    if (pScene->IsClipPlayback())
    {
        PlayRecordedLaunch(*pScene);
        UpdateSwitch();
    }
    else if (!GetActiveBillboardSprite() && !GetControllerFrontEnd().IsLaunchLocked() && m_pGroup)
    {
        if (m_fChargeStart == -1.0f)
            TakeLaunchInput(*pScene);
        else
            TakeChargeInput(*pScene);
        UpdateSwitch();
    }
    UpdateCursorSprite();
    UpdateLineEnd(*pScene);
    UpdateShowAim(*pScene);
}

void CPlayerController::UpdateIdleVoice(const CGameScene& scene)
{
    const float t = scene.m_fRealTime;
    if (!m_pGroup)
    {
        m_fNextIdleVoice = FLT_MAX;
        m_fLastIdleVoice = FLT_MAX;
    }
    else if (t > m_fNextIdleVoice)
    {
        m_pGroup->PlayVoice(kIdleVoice, kIdleVoiceRate);
        const float fGap = m_fLastIdleVoice < FLT_MAX ? t - m_fLastIdleVoice : 0.0f;
        m_fNextIdleVoice = NextIdleVoiceTime(t, fGap);
        m_fLastIdleVoice = t;
    }
    else if (m_fNextIdleVoice == FLT_MAX)
    {
        m_fNextIdleVoice = NextIdleVoiceTime(t, 0.0f);
        m_fLastIdleVoice = t;
    }
    // A recorded or replayed round keeps its idle voices quiet.
    if (IsRoundClipRunning(scene))
        RescheduleIdleVoice();
}

void CPlayerController::RescheduleIdleVoice()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const float t = pScene ? pScene->m_fRealTime : 0.0f;
    m_fNextIdleVoice = NextIdleVoiceTime(t, 0.0f);
    m_fLastIdleVoice = t;
}

void CPlayerController::KeepGroupInHand()
{
    if (m_pGroup)
    {
        if (m_pGroup->m_dwNumNormalPowders == 0)
        {
            SelectNextGroup();
        }
        else
        {
            m_nLastColorID = LastPlayerColor(*m_pGroup, m_nLastColorID);
            m_vAnchor = m_pGroup->m_vCentre;
        }
    }
    if (HasNaN(m_vAnchor) || HasNaN(m_vLineEnd))
    {
        m_vLineEnd = D3DXVECTOR2(0.0f, 0.0f);
        m_vAimDir = D3DXVECTOR2(1.0f, 0.0f);
    }
    CGameTimer& timer = gGameTimers[kTimerControllerSelection];
    const bool bChoose = m_pGroup ? m_pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT : timer.IsExpired() != 0;
    if (!bChoose)
        return;
    SelectNextGroup();
    if (!m_pGroup)
        timer.Start(kControllerRetryDelay, 1);
}
