// The camera's life and the operations gameplay calls: modes, targets, aiming and the default view.
#include "powder/Effects/FloatingCamera.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/CameraFocusSprite.h"
#include "powder/Effects/FloatingCameraRules.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDriftRadius = 150.0f;
constexpr float kLingerSeconds = 0.5f;
constexpr float kReturnSeconds = 1.5f;
constexpr float kFocusOrbitDistance = 580.0f;
constexpr float kFocusBlend = 0.05f;
constexpr int kSpecialFocusKind = 6;
constexpr float kActionRecentSeconds = 1.6f;
// AimAtPoint: below this blend the points move straight towards the centre; above it they swing.
constexpr float kSwingStart = 0.15f;
constexpr float kSwingRate = 10.0f;
constexpr float kSwingSize = 0.1f;
// The overview of the intros of event types 30 and 50 starts closer and eases out after 6.5 s.
constexpr float kIntroCloser = 400.0f;
constexpr float kIntroEaseStart = 6.5f;
constexpr float kIntroEaseRate = 100.0f;
} // namespace

CFloatingCamera::CFloatingCamera()
{
    // The matrices can be read before the first update, so they start as identity.
    D3DXMatrixIdentity(&m_matView);
    D3DXMatrixIdentity(&m_matProjection);
    LoadCamPosition();
}

CFloatingCamera::~CFloatingCamera()
{
    DropActionSound();
}

void CFloatingCamera::DropActionSound()
{
    if (m_pActionSound)
        StopAndReleaseVoice(m_pActionSound);
}

CPowderGroup* CFloatingCamera::OnGroupRemoved(CPowderGroup* pGroup)
{
    CPowderGroup* pPrevious = m_pTarget;
    // Only the followed group matters here. The mode stays on follow with no target while the
    // linger time is set, and the caller still gets the old pointer because it was read first.
    if (m_nMode == kCameraModeFollow && pGroup && pGroup == m_pTarget)
    {
        m_fModeTime = 0.0f;
        m_fLinger = kLingerSeconds;
        m_pTarget = nullptr;
    }
    return pPrevious;
}

void CFloatingCamera::ReleaseTarget()
{
    m_fModeTime = 0.0f;
    if (m_nMode == kCameraModeFollow)
    {
        m_fLinger = kLingerSeconds;
        m_pTarget = nullptr;
        return;
    }
    m_pTarget = nullptr;
    m_nMode = kCameraModeDefault;
    m_bSpecialFocus = 0;
}

void CFloatingCamera::RandomizeDrift()
{
    const float a = DCR_GetRandomUnit() * 2.0f * D3DX_PI;
    // The offset lies on a circle in the xy-plane; z stays 0, so drift never changes the eye
    // height.
    m_vDrift = D3DXVECTOR3(kDriftRadius * FastCos(a), kDriftRadius * FastSin(a), 0.0f);
}

void CFloatingCamera::FollowGroup(CPowderGroup* pGroup, float fSeconds)
{
    if (m_nMode != kCameraModeDefault && m_nMode != kCameraModeReturn)
        return;
    // A blend of 0 puts the look-at point exactly on the group's centre and the eye straight above
    // it at the full orbit reach.
    if (pGroup)
        AimAtPoint(D3DXVECTOR3(pGroup->m_vCentre.x, pGroup->m_vCentre.y, 0.0f), 0.0f, 1.0f);
    m_fModeTime = 0.0f;
    m_pTarget = pGroup;
    m_nMode = kCameraModeFollow;
    m_fModeDuration = fSeconds;
}

int CFloatingCamera::BeginReturn()
{
    const int nPrevious = m_nMode;
    // A return already under way is left alone, so repeated calls do not restart its clock.
    if (m_nMode == kCameraModeDefault || m_nMode == kCameraModeReturn)
        return nPrevious;
    m_fModeDuration = kReturnSeconds;
    m_pTarget = nullptr;
    m_fModeTime = 0.0f;
    m_nMode = kCameraModeReturn;
    m_bSpecialFocus = 0;
    return nPrevious;
}

void CFloatingCamera::FocusOnSprite(CTempSprite* pSprite)
{
    FocusOnSpriteView(CameraFocusOf(pSprite));
}

void CFloatingCamera::FocusOnSpriteView(const ICameraFocusSprite* pSprite)
{
    m_pFocusSprite = pSprite;
    m_nMode = kCameraModeSpriteFocus;
    m_fModeTime = 0.0f;
    // The flag is set anew on every focus, so an ordinary or null sprite clears what an earlier
    // special one left.
    m_bSpecialFocus = pSprite && pSprite->GetFocusKind() == kSpecialFocusKind ? 1 : 0;
    RandomizeDrift();
    m_fOrbitDistance = kFocusOrbitDistance;
    // The blend of 0.05 is below the swing start, so the targets are set by the straight branch of
    // AimAtPointAtHeight.
    if (pSprite)
        AimAtPointAtDistance(pSprite->GetFocusPosition(), kFocusBlend, kFocusOrbitDistance);
}

void CFloatingCamera::SetOrbitDistance(float fDistance)
{
    m_fOrbitDistance = fDistance;
}

float CFloatingCamera::GetOrbitReach() const
{
    return m_fDistance + m_vDefaultPos.z;
}

bool CFloatingCamera::IsActionCamRecent() const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    // The start time is on the scene's clock, so a start at 10 s counts as recent up to and
    // including 11.6 s.
    return pScene && pScene->m_fSceneTime <= m_fActionStartTime + kActionRecentSeconds;
}

bool CFloatingCamera::IsInSpecialMode() const
{
    return m_bSpecialFocus != 0;
}

bool CFloatingCamera::IsInFocusMode() const
{
    return m_bAttentionLock != 0;
}

float CFloatingCamera::GetFocusWeight() const
{
    return m_fAttentionWeight;
}

void CFloatingCamera::ResetForRound()
{
    m_bActionCamUsed = 0;
    m_bFinalShot = 0;
    m_fActionStartTime = 0.0f;
}

void CFloatingCamera::ResetForRestart()
{
    m_bActionCamUsed = 0;
    m_bFinalShot = 0;
    m_nMode = kCameraModeDefault;
    m_bFirstUpdate = 1;
    // A restart takes every group out of play; the camera keeps no pointer to one.
    m_pTarget = nullptr;
}

void CFloatingCamera::MarkRestarted()
{
    ResetForRestart();
}

void CFloatingCamera::AimAtPoint(const D3DXVECTOR3& vPoint, float d, float e)
{
    AimAtPointAtHeight(vPoint, d, vPoint.z + GetOrbitReach() * e);
}

void CFloatingCamera::AimAtPointAtDistance(const D3DXVECTOR3& vPoint, float d, float fDistance)
{
    AimAtPointAtHeight(vPoint, d, vPoint.z + fDistance);
}

void CFloatingCamera::AimAtObject(const CPowderGroup* pGroup, float d, float e)
{
    if (pGroup)
        AimAtPoint(D3DXVECTOR3(pGroup->m_vCentre.x, pGroup->m_vCentre.y, 0.0f), d, e);
}

void CFloatingCamera::AimAtFocusSprite(float d, float e)
{
    if (m_pFocusSprite)
        AimAtPoint(m_pFocusSprite->GetFocusPosition(), d, e);
}

// Sets only the two targets; the real eye and look-at points are not touched. The look-at point
// moves from p towards the centre c by the share d, while the eye moves outwards by d times the
// remaining offset. With c at the origin, p = (100, 0, 0), d = 0.1 and h = 1000, the look-at
// target is (90, 0, 0) and the eye target (109, 0, 1000).
void CFloatingCamera::AimAtPointAtHeight(const D3DXVECTOR3& p, float d, float h)
{
    const D3DXVECTOR3 c = GetBoundsCentre();
    const D3DXVECTOR3 vAbove(p.x, p.y, h);
    if (d < kSwingStart)
    {
        m_vLookAtTarget = p - (p - c) * d;
        m_vEyeTarget = vAbove + (m_vLookAtTarget - c) * d;
        return;
    }
    // Past the start of the swing the two points circle in opposite directions in the xy-plane, on an
    // ellipse that shrinks as 1/a once a passes 1.
    const D3DXVECTOR3 vLookAt0 = p - (p - c) * kSwingStart;
    const D3DXVECTOR3 u = vLookAt0 - c;
    const D3DXVECTOR3 vEye0 = vAbove + u * kSwingStart;
    const float a = kSwingRate * (d - kSwingStart);
    // The size holds at a tenth of u until d = 0.25, where a is 1; at d = 0.35, a is 2 and the
    // size has halved.
    const D3DXVECTOR3 w = u * (kSwingSize * (a > 1.0f ? 1.0f / a : 1.0f));
    // C runs from 0 to 1 and S from -1 to 1, so the path is half as wide along w as across it.
    const float C = (1.0f - std::cos(a)) * 0.5f;
    const float S = std::sin(a);
    m_vLookAtTarget = vLookAt0 + w * C + D3DXVECTOR3(-w.y, w.x, 0.0f) * S;
    m_vEyeTarget = vEye0 - w * C + D3DXVECTOR3(w.y, -w.x, 0.0f) * S;
}

void CFloatingCamera::ComputeDefaultView(D3DXVECTOR3& vEye, D3DXVECTOR3& vLookAt) const
{
    const D3DXVECTOR3 c = GetBoundsCentre();
    vLookAt = D3DXVECTOR3(c.x + m_vDefaultPos.x, c.y + m_vDefaultPos.y, c.z);
    float k = 0.0f;
    const CGameScene* pScene = gGlobalPointerToScene;
    // Adding k to the usual height puts the eye at the fit distance less 400. In other modes k
    // stays 0 and the height is unchanged.
    if (pScene && (pScene->m_nGameMode == GAME_MODE_FREESTYLE || pScene->m_nGameMode == GAME_MODE_COMBO_RUSH))
        k = m_fFitDistance - kIntroCloser - (vLookAt.z + GetOrbitReach());
    float k2 = k;
    const CGameTimer& intro = gGameTimers[kTimerLevelIntro];
    if (intro.IsStarted())
    {
        const float fElapsed = intro.GetElapsedTime();
        if (fElapsed >= kIntroEaseStart)
            k2 = k + kIntroEaseRate * (fElapsed - kIntroEaseStart);
    }
    // The clamp lets a negative k ease up to 0 and no further: with k = -300 the offset is -300 at
    // 6.5 s, -100 at 8.5 s and 0 from 9.5 s on. A positive k is kept as it is.
    vEye = D3DXVECTOR3(vLookAt.x, vLookAt.y, vLookAt.z + GetOrbitReach() + std::max(std::min(k2, 0.0f), k));
}

void CFloatingCamera::AimAtDefaultView()
{
    ComputeDefaultView(m_vEyeTarget, m_vLookAtTarget);
}

void CFloatingCamera::SnapToGroup(const CPowderGroup* pGroup)
{
    if (!pGroup)
        return;
    AimAtPoint(D3DXVECTOR3(pGroup->m_vCentre.x, pGroup->m_vCentre.y, 0.0f), kSwingStart, 1.0f);
    // Copying the targets into the real points skips the springs, and the velocities must be
    // zeroed or the old motion would carry the view off the group.
    m_vEye = m_vEyeTarget;
    m_vLookAt = m_vLookAtTarget;
    m_vEyeVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vLookAtVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_nMode = kCameraModeSnap;
}

float CFloatingCamera::GetFollowBlend() const
{
    if (m_nMode != kCameraModeFollow || !m_pTarget)
        return 0.0f;
    const float t = m_fModeTime;
    // Rises and then falls: 0.4 at 0.1 s, 1 at 0.25 s, 0.5 at 0.5 s, and 0 from 0.75 s on.
    if (t <= 0.25f)
        return 4.0f * t;
    return std::clamp(1.0f - 2.0f * (t - 0.25f), 0.0f, 1.0f);
}

void CFloatingCamera::RecomputeDistance()
{
    // Reads the stored aspect, so that must be up to date before the call; GetOrbitReach and the
    // heights built on it change with the result.
    m_fDistance = CameraDistanceForAspect(m_fAspect);
}
