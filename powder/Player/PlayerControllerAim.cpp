#include "powder/App/GameVideo.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/ControllerPresentation.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/PlayerControllerRules.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// A stick pushed beyond this (squared length) turns the cursor; one at rest dims it.
constexpr float kStickActiveSquared = 0.5f;
// Pixels of cursor movement of a fully pushed stick in one update.
constexpr float kStickReach = 50.0f;
constexpr float kMinOffsetLength = 1e-6f;
// A smaller change of the aim (squared) keeps the previous direction exactly.
constexpr float kAimChangeSquared = 1e-12f;

// The aim end point follows its target slowly after a choice, then at once.
constexpr float kBlendRamp = 0.2f;
constexpr float kBlendRampEnd = 0.4f;
constexpr float kBlendSecondRise = 5.0f * 0.8f;
constexpr float kAimReach = 55.0f;
constexpr float kReachPerPowder = 3.5f;
constexpr float kReachPerRadius = 0.75f;
constexpr std::uint32_t kBigGroupPowders = 8;
constexpr float kBigGroupShare = 0.2f;
constexpr float kBigGroupMaxShare = 0.8f;

bool HasNaN(const D3DXVECTOR2& v)
{
    return std::isnan(v.x) || std::isnan(v.y);
}

bool IsFinite(const D3DXVECTOR2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

float LengthOf(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float BlendSince(float d)
{
    if (d < 0.0f)
        return 0.0f;
    if (d < kBlendRamp)
        return d;
    if (d < kBlendRampEnd)
        return kBlendRamp + (d - kBlendRamp) * kBlendSecondRise;
    return 1.0f;
}

// How far ahead of the anchor the cursor is drawn: by powder count for a few powder balls, by the
// radius for large groups, and a mix of both in between.
float AimReach(const CPowderGroup& group)
{
    const std::uint32_t n = group.m_dwNumPowders;
    const float a = n < kBigGroupPowders
                        ? 0.0f
                        : std::clamp(static_cast<float>(n - (kBigGroupPowders - 1)) * kBigGroupShare, 0.0f,
                                     kBigGroupMaxShare);
    const float fByPowders = kReachPerPowder * static_cast<float>(n);
    const float fByRadius = kReachPerRadius * group.m_fRadius;
    const float fBig = std::max(fByPowders, fByRadius);
    const float fSmall = std::min(fByPowders, fByRadius);
    return kAimReach + fBig * (1.0f - a) + fSmall * a;
}

bool IsAimEvent(const CRecorderEvent* pEvent)
{
    return pEvent && pEvent->GetType() == CLIP_EVENT_AIM;
}
} // namespace

void CPlayerController::UpdateAim()
{
    CGameScene& scene = *gGlobalPointerToScene;
    IControllerFrontEnd& frontEnd = GetControllerFrontEnd();
    if (!frontEnd.IsInputBlocked() && !scene.IsClipPlayback())
    {
        D3DXVECTOR2 vMove = m_nPlayer == 0 ? ReadMouseMovement() : D3DXVECTOR2(0.0f, 0.0f);
        if (IsPadConnected() && IsPadInputMode())
        {
            const D3DXVECTOR2 vStick = ReadLeftStick();
            if (vStick.x * vStick.x + vStick.y * vStick.y <= kStickActiveSquared)
            {
                if (frontEnd.IsStickReleaseOn())
                {
                    if (m_bActive)
                        ShowCursorSprite(CURSOR_SPRITE_DEACTIVATE, IGameVideo::kPlayOnce);
                    m_bActive = 0;
                    m_bInputSeen = 0;
                }
            }
            else
            {
                vMove.x += kStickReach * vStick.x;
                vMove.y -= kStickReach * vStick.y;
                SetActive(1);
                m_bInputSeen = 1;
            }
        }
        m_vCursorOffset += vMove * frontEnd.GetMouseSpeed();
        const float fLength = LengthOf(m_vCursorOffset);
        if (fLength > kMinOffsetLength)
            m_vCursorOffset *= kCursorReach / fLength;
        m_vCursor = D3DXVECTOR2(m_vAnchor.x + m_vCursorOffset.x, m_vAnchor.y - m_vCursorOffset.y);
    }

    // A cursor on the anchor gives no direction, like a broken position.
    const D3DXVECTOR2 vToCursor = m_vCursor - m_vAnchor;
    const float fToCursor = LengthOf(vToCursor);
    const D3DXVECTOR2 vAim = fToCursor > 0.0f ? vToCursor / fToCursor : D3DXVECTOR2(NAN, NAN);
    if (HasNaN(vAim))
    {
        m_vAimDir = D3DXVECTOR2(1.0f, 0.0f);
        m_vLineEnd = D3DXVECTOR2(0.0f, 0.0f);
    }
    else
    {
        const D3DXVECTOR2 vChange = vAim - m_vAimDir;
        if (vChange.x * vChange.x + vChange.y * vChange.y >= kAimChangeSquared)
            m_vAimDir = vAim;
    }

    if (scene.m_bRecording && scene.m_pRecorder)
    {
        CRecorderEvent aim(CLIP_EVENT_AIM, m_vAimDir.x, m_vAimDir.y);
        scene.m_pRecorder->RecordEvent(aim);
    }

    if (scene.IsClipPlayback())
    {
        if (!m_bActive)
            ShowCursorSprite(CURSOR_SPRITE_ACTIVATE, IGameVideo::kPlayOnce);
        m_bActive = 1;
        m_bInputSeen = 1;
        const CRecorderEvent* pAim = scene.m_pRecorder->PlayNextEvent(CLIP_EVENT_AIM);
        // Before the first aim of the clip there is none to repeat.
        if (IsAimEvent(pAim))
            SetAimFromClip(D3DXVECTOR2(pAim->GetFloat(3), pAim->GetFloat(4)), 0);
    }
}

bool CPlayerController::SetAimFromClip(const D3DXVECTOR2& vAim, int bSwitch)
{
    if (!IsFinite(vAim))
    {
        // A clip that aims nowhere does not belong to this play.
        gGlobalPointerToScene->m_pRecorder->m_bDesync = 1;
        return false;
    }
    m_vAimDir = vAim;
    m_vCursor = bSwitch ? m_vAnchor - vAim : m_vAnchor + vAim;
    return true;
}

void CPlayerController::UpdateLineEnd(const CGameScene& scene)
{
    if (!m_pGroup)
        return;
    float fBlend = BlendSince(scene.m_fSceneTime - m_fSelectTime);
    if (scene.m_fSceneTime < kBlendRamp)
        fBlend = 1.0f;
    const D3DXVECTOR2 vTarget = m_vAnchor + m_vAimDir * AimReach(*m_pGroup);
    m_vLineEnd = m_vLineEnd * (1.0f - fBlend) + vTarget * fBlend;
    m_fLineBlend = fBlend;
    if (HasNaN(m_vLineEnd) || HasNaN(m_vAimDir))
    {
        m_vLineEnd = D3DXVECTOR2(0.0f, 0.0f);
        m_vAimDir = D3DXVECTOR2(1.0f, 0.0f);
    }
}

void CPlayerController::UpdateShowAim(const CGameScene& scene)
{
    const CPowderGroup* pGroup = m_pGroup;
    m_bShowAim = pGroup ? 1 : 0;
    if (pGroup && pGroup->m_nState == GROUP_STATE_AFTER_ACTION)
    {
        m_bShowAim = pGroup->CanUseTalent10() || pGroup->m_nActionMode == ACTION_MODE_RELAUNCH ? 1 : 0;
    }
    else if (pGroup && pGroup->m_nState == GROUP_STATE_NORMAL && pGroup->m_bActed)
    {
        // Mid-air: the aim shows while the next talent action may still be taken.
        if (!pGroup->m_bTalent9Used)
            m_bShowAim = pGroup->CanUseTalent9();
        else if (!pGroup->m_bTalent11Used)
            m_bShowAim = pGroup->m_nActionMode == ACTION_MODE_NONE ? pGroup->CanUseTalent11() : 0;
        else
            m_bShowAim = pGroup->m_nActionMode != ACTION_MODE_NONE ? 1 : 0;
    }
    if (IsCinematicPlayback(scene))
    {
        m_bShowAim = 0;
        GetControllerFrontEnd().ClearPlaybackAimHint();
    }
    if (!m_bShowAim)
        m_vPrevLineEnd = m_vLineEnd;
}
