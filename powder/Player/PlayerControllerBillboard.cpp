#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Player/ControllerBillboard.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// The popup keeps this far (degrees) from the aim, more when the aim is steep.
constexpr float kAimGap = 60.0f;
constexpr float kAimGapSteep = 30.0f;
// ... and no further than this from the direction to the level's centre.
constexpr float kCentreLimit = 1.2217305f;
constexpr float kMinRadius = 80.0f;
constexpr float kWidthShare = 0.9f;
constexpr float kHeightShare = 0.6f;
constexpr float kEase = 0.05f;
constexpr float kFadeWhilePopupOpen = 0.8f;
constexpr float kAlphaKeep = 0.9f;
constexpr float kAlphaRise = 25.5f;

// Directions are angles from the +y axis: (sin t, cos t).
float AngleOf(const D3DXVECTOR2& v)
{
    return std::atan2(v.x, v.y);
}

D3DXVECTOR2 DirectionOf(float t)
{
    return D3DXVECTOR2(std::sin(t), std::cos(t));
}

// The signed angle from b to a, in (-pi, pi].
float SignedAngle(float a, float b)
{
    float d = std::remainder(a - b, 2.0f * std::numbers::pi_v<float>);
    if (d <= -std::numbers::pi_v<float>)
        d += 2.0f * std::numbers::pi_v<float>;
    return d;
}

float SideOf(float fSigned)
{
    return fSigned < 0.0f ? -1.0f : 1.0f;
}

D3DXVECTOR2 Normalised(const D3DXVECTOR2& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
    return fLength > 0.0f ? v / fLength : D3DXVECTOR2(0.0f, 1.0f);
}

// Turns the popup's direction out of the aim's way, towards the level's centre, and out of the aim's
// way again when the centre pulled it back in.
float PopupAngle(float t, float tAim, float tCentre, float fGap)
{
    const float fFromAim = SignedAngle(t, tAim);
    if (std::fabs(fFromAim) < fGap)
        t = tAim + SideOf(fFromAim) * fGap;
    const float fFromCentre = SignedAngle(t, tCentre);
    if (std::fabs(fFromCentre) > kCentreLimit)
        t = tCentre + SideOf(fFromCentre) * kCentreLimit;
    const float fStillFromAim = SignedAngle(t, tAim);
    if (std::fabs(fStillFromAim) < 0.5f * fGap)
        t = tAim + SideOf(fStillFromAim) * fGap;
    return t;
}
} // namespace

void CPlayerController::EndBillboard()
{
    if (!m_pBillboard)
        return;
    if (IControllerBillboard* pBillboard = GetControllerBillboard())
        pBillboard->EndPopup(m_pBillboard);
    m_pBillboard = nullptr;
}

void CPlayerController::PlaceBillboard()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    IControllerBillboard* pAccess = GetControllerBillboard();
    if (!pScene || !m_pGroup || !pAccess)
        return;
    const D3DXVECTOR2 c = m_pGroup->m_vCentre;
    const D3DXVECTOR2 vLevelCentre(0.5f * (pScene->m_fLeft + pScene->m_fRight),
                                   0.5f * (pScene->m_fBottom + pScene->m_fTop));
    const D3DXVECTOR2 vAim = Normalised(m_vCursor - m_vAnchor);
    const float fGap = (kAimGap + kAimGapSteep * std::fabs(vAim.y)) * kDegrees;
    const float t =
        PopupAngle(AngleOf(m_vBillboardDir), AngleOf(vAim), AngleOf(Normalised(vLevelCentre - c)), fGap);
    m_vBillboardDir = DirectionOf(t);

    const TBillboardPlacement placement = pAccess->GetPlacement(m_pBillboard);
    const float r = std::max(m_pGroup->m_fRadius, kMinRadius);
    const D3DXVECTOR2 vTarget(
        c.x + m_vBillboardDir.x * (r + kWidthShare * placement.fWidth * placement.fScale),
        c.y + m_vBillboardDir.y * (r + kHeightShare * placement.fHeight * placement.fScale));
    D3DXVECTOR3 vPos = placement.vPos;
    vPos.x = (1.0f - kEase) * vPos.x + kEase * vTarget.x;
    vPos.y = (1.0f - kEase) * vPos.y + kEase * vTarget.y;
    const float fAlpha = GetActiveBillboardSprite() ? placement.fAlpha * kFadeWhilePopupOpen
                                                    : placement.fAlpha * kAlphaKeep + kAlphaRise;
    pAccess->SetPlacement(m_pBillboard, vPos, fAlpha);
}
