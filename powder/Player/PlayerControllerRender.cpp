#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/ControllerPresentation.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/SceneLineBatch.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Dashes of 20 units start every 40 units along the aim, up to 400 units from the anchor; they flow
// outwards as the charge grows.
constexpr float kDashLength = 20.0f;
constexpr float kDashPeriod = 40.0f;
constexpr float kDashReach = 400.0f;
constexpr float kDashFlow = 800.0f;
constexpr float kDashFadeIn = 5.0f;
constexpr float kDashWidth = 2.0f;
constexpr std::uint32_t kDashColor = 0x00FFFF00u;
constexpr float kAirStrikeDashRate = 5.0f;
constexpr float kBallisticDashRate = 15.0f;

constexpr float kCursorDepth = 3.0f;
constexpr float kCursorScale = 0.24f;
constexpr std::uint32_t kCursorColor = 0xFFFFFFFFu;
constexpr char kOwnVideoTechnique[] = "ZVDAlphaTechnique";
constexpr char kOtherVideoTechnique[] = "BinkAlphaTechnique";

// The glow trail: a square every 4 units of the end point's travel since the last glow pass.
constexpr float kGlowSquaresPerUnit = 0.25f;
constexpr int kMaxGlowSquares = 100;
constexpr int kGlowBrightCount = 10;
constexpr float kGlowPerSquare = 0.02f;
constexpr float kGlowSize = 40.0f;
constexpr float kGlowBehind = 20.0f;

float SmoothStep(float x)
{
    return x * x * (3.0f - 2.0f * x);
}

// A colour channel 0..255 from its value, to the nearest.
std::uint32_t Channel(float f)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 255.0f)));
}

std::uint32_t Argb(float a, float r, float g, float b)
{
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

std::uint32_t GlowColor(const CPowderGroup* pGroup, float a)
{
    if (pGroup && pGroup->m_nState == GROUP_STATE_AFTER_ACTION)
    {
        const float a2 = std::clamp(2.0f * a, 0.0f, 1.0f);
        return Argb(255.0f, 75.0f * a2, 35.0f * a2, 255.0f * a2);
    }
    return Argb(255.0f, 245.0f * a, 255.0f * a, 155.0f * a);
}
} // namespace

float CPlayerController::DashClock() const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (m_fChargeStart != -1.0f)
        return pScene ? pScene->m_fSceneTime - m_fChargeStart : 0.0f;
    if (m_pGroup->m_nActionMode == ACTION_MODE_AIR_STRIKE)
        return m_pGroup->m_fActionTime * kAirStrikeDashRate;
    if (m_pGroup->m_nActionMode == ACTION_MODE_BALLISTIC)
        return m_pGroup->m_fActionTime * kBallisticDashRate;
    return -1.0f;
}

void CPlayerController::DrawDashes()
{
    if (!m_pGroup || !m_bShowAim)
        return;
    const float b = DashClock();
    if (b < 0.0f)
        return;
    const float fAlpha = SmoothStep(std::clamp(kDashFadeIn * b, 0.0f, 1.0f)) * 255.0f;
    IStuntLines& lines = GetSceneLines();
    for (float s = std::fmod(kDashFlow * b * b, kDashPeriod); s < kDashReach; s += kDashPeriod)
    {
        const float e = std::min(s + kDashLength, kDashReach);
        const float fMid = 0.5f * (s + e);
        const std::uint32_t dwColor = Channel(fAlpha * (1.0f - fMid / kDashReach)) << 24 | kDashColor;
        const D3DXVECTOR2 vFrom = m_vAnchor + m_vAimDir * s;
        const D3DXVECTOR2 vTo = m_vAnchor + m_vAimDir * e;
        const D3DXVECTOR3 points[2] = {D3DXVECTOR3(vFrom.x, vFrom.y, 0.0f), D3DXVECTOR3(vTo.x, vTo.y, 0.0f)};
        lines.AddPolyline(points, 2, dwColor, kDashWidth);
    }
}

// The aim's dashes, into the scene's lines; the main pass draws them with the stunt displayers' lines.
void CPlayerController::RenderAim()
{
    DrawDashes();
}

// The cursor at the end of the aim, in the frame's composition; the dashes were drawn by RenderAim in the
// main pass of the same frame, so they are not drawn twice.
void CPlayerController::Render()
{
    IControllerPresentation* pPresentation = GetControllerPresentation();
    if (!m_bShowAim || !m_pGroup || !pPresentation || !m_pCursorText)
        return;
    TCursorQuadDraw draw;
    draw.vPos = m_vLineEnd;
    draw.fDepth = kCursorDepth;
    draw.vAxis = D3DXVECTOR2(-m_vAimDir.y, m_vAimDir.x);
    draw.dwColor = kCursorColor;
    draw.fScale = kCursorScale;
    draw.pszTechnique = m_pCursorSprite && pPresentation->IsOwnVideoFormat(m_pCursorSprite)
                            ? kOwnVideoTechnique
                            : kOtherVideoTechnique;
    pPresentation->DrawCursorQuad(m_pCursorText, draw);
}

void CPlayerController::RenderGlow()
{
    DrawDashes();
    IControllerPresentation* pPresentation = GetControllerPresentation();
    if (m_bShowAim && pPresentation)
    {
        const D3DXVECTOR2 vTravel = m_vLineEnd - m_vPrevLineEnd;
        const float fTravel = std::sqrt(vTravel.x * vTravel.x + vTravel.y * vTravel.y);
        const float fCount = fTravel * kGlowSquaresPerUnit;
        int n = fCount >= 1.0f ? static_cast<int>(std::min(fCount, static_cast<float>(kMaxGlowSquares))) : 0;
        if (n == 1)
            n = 2;
        const float a = static_cast<float>(std::min(n, kGlowBrightCount)) * kGlowPerSquare;
        const std::uint32_t dwColor = GlowColor(m_pGroup, a);
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const D3DXVECTOR2 vAt = m_vPrevLineEnd + vTravel * t - m_vAimDir * kGlowBehind;
            pPresentation->DrawGlowSquare(vAt, kGlowSize, dwColor);
        }
    }
    m_vPrevLineEnd = m_vLineEnd;
}
