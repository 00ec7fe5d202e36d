// What keeps the camera's picture on the level: the level bounds the overview centres on, the fit to
// the main layer, the look-at correction against screen margins the main layer leaves uncovered, the
// background placed behind the level, and the roll of the up vector.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Physics/LineObject.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace
{
// A first line object of exactly this many points is the level's frame and stays out of the bounds.
constexpr std::uint32_t kFramePoints = 4;
// The guarded screen margin grows as the camera comes closer than 2250 units.
constexpr float kMarginReach = 1500.0f;
constexpr float kMarginShare = 0.3f;
constexpr float kMarginOffset = 0.2f;
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kCorrectionPerHeight = 1.0f / 3000000.0f;
// Eye heights below the near plane are taken as the near plane: the margin never divides by 0.
constexpr float kLowestEyeHeight = 1.0f;
constexpr float kBackgroundSize = 7000.0f;
constexpr float kBackgroundDepth = 6500.0f;
constexpr float kBackgroundGrowth = 2e-6f;
constexpr float kRollPerTilt = 0.04f;
constexpr float kSpecialTiltKeep = 0.95f;
constexpr float kSpecialTilt = 2.0f;

struct TScreenRect
{
    float x0, x1, y0, y1;
};

// The back buffer's size, the pixels projections are measured in.
D3DXVECTOR2 ScreenSize()
{
    if (const CGraphicsDevice* graphics = GetGraphicsDevice())
    {
        const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
        if (back.Width != 0 && back.Height != 0)
            return D3DXVECTOR2(static_cast<float>(back.Width), static_cast<float>(back.Height));
    }
    return D3DXVECTOR2(kReferenceWidth, kReferenceHeight);
}

// The game's viewport (letterboxed by now), or the screen when there is none.
D3DXVECTOR2 ViewportSize()
{
    if (const CGameManager* pManager = gGlobalGameManager)
    {
        if (pManager->m_Viewport.Width != 0 && pManager->m_Viewport.Height != 0)
            return D3DXVECTOR2(static_cast<float>(pManager->m_Viewport.Width),
                               static_cast<float>(pManager->m_Viewport.Height));
    }
    return ScreenSize();
}

// The bounding box on screen of a layer's quad (centre and half size) through the matrix.
TScreenRect ProjectQuad(const D3DXMATRIX& wvp, const D3DXVECTOR3& c, const D3DXVECTOR3& h)
{
    const D3DXVECTOR2 screen = ScreenSize();
    TScreenRect r{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    const float signs[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& s : signs)
    {
        D3DXVECTOR2 pixel;
        if (!ProjectToScreen(wvp, D3DXVECTOR3(c.x + s[0] * h.x, c.y + s[1] * h.y, c.z), screen.x, screen.y,
                             pixel))
            continue;
        r.x0 = std::min(r.x0, pixel.x);
        r.x1 = std::max(r.x1, pixel.x);
        r.y0 = std::min(r.y0, pixel.y);
        r.y1 = std::max(r.y1, pixel.y);
    }
    return r;
}

// A part of the guarded rectangle that the layer leaves uncovered: its area, counted in pixels of a
// 1280-wide screen, and the unit direction that moves the layer over it.
struct TMargin
{
    float fArea;
    D3DXVECTOR2 n;
};

// The eight parts of the guarded rectangle S around the layer's rectangle L: above, below, left and
// right of it, then the four corners. A part the layer covers has no area.
std::array<TMargin, 8> UncoveredMargins(const TScreenRect& S, const TScreenRect& L, float fViewportWidth)
{
    const float ax0 = std::max(S.x0, L.x0);
    const float ax1 = std::min(S.x1, L.x1);
    const float ay0 = std::max(S.y0, L.y0);
    const float ay1 = std::min(S.y1, L.y1);
    const float lx0 = std::min(S.x0, L.x0);
    const float lx1 = std::min(S.x1, L.x0);
    const float rx0 = std::max(S.x0, L.x1);
    const float rx1 = std::max(S.x1, L.x1);
    const float uy0 = std::min(S.y0, L.y0);
    const float uy1 = std::min(S.y1, L.y0);
    const float by0 = std::max(S.y0, L.y1);
    const float by1 = std::max(S.y1, L.y1);
    const struct
    {
        TScreenRect rect;
        D3DXVECTOR2 d;
    } parts[8] = {{{ax0, ax1, uy0, uy1}, {0.0f, 1.0f}},  {{ax0, ax1, by0, by1}, {0.0f, -1.0f}},
                  {{lx0, lx1, ay0, ay1}, {1.0f, 0.0f}},  {{rx0, rx1, ay0, ay1}, {-1.0f, 0.0f}},
                  {{lx0, lx1, uy0, uy1}, {1.0f, 1.0f}},  {{lx0, lx1, by0, by1}, {1.0f, -1.0f}},
                  {{rx0, rx1, uy0, uy1}, {-1.0f, 1.0f}}, {{rx0, rx1, by0, by1}, {-1.0f, -1.0f}}};
    std::array<TMargin, 8> margins{};
    for (int i = 0; i < 8; ++i)
    {
        const TScreenRect& r = parts[i].rect;
        margins[i].fArea = (r.x1 - r.x0) * (r.y1 - r.y0) * kReferenceWidth / fViewportWidth;
        D3DXVec2Normalize(&margins[i].n, &parts[i].d);
    }
    return margins;
}

void SetSceneMatrices(CGameScene& scene, const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    scene.m_matView = view;
    scene.m_matProj = projection;
    scene.m_matViewProj = scene.m_matWorld * view * projection;
}

bool IsFinite(const D3DXVECTOR2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

void CFloatingCamera::ComputeLevelBounds()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (m_bBoundsValid || !pScene)
        return;
    m_vBoundsMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, 0.0f);
    m_vBoundsMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, 0.0f);
    auto widen = [this](const D3DXVECTOR2& lo, const D3DXVECTOR2& hi)
    {
        m_vBoundsMin.x = std::min(m_vBoundsMin.x, lo.x);
        m_vBoundsMin.y = std::min(m_vBoundsMin.y, lo.y);
        m_vBoundsMax.x = std::max(m_vBoundsMax.x, hi.x);
        m_vBoundsMax.y = std::max(m_vBoundsMax.y, hi.y);
    };
    for (int i = 0; i < pScene->m_LineObjects.GetSize(); ++i)
    {
        const CLineObject* pLine = pScene->m_LineObjects[i];
        const std::uint32_t n = pLine->GetNumPoints();
        if (i == 0 && n == kFramePoints)
            continue;
        for (std::uint32_t k = 0; k < n; ++k)
            widen(pLine->m_pPoints[k], pLine->m_pPoints[k]);
    }
    if (const CScoreBoard* pBoards = pScene->m_pScoreBoard)
    {
        for (int b = 0; b < kBoardCount; ++b)
            widen(pBoards->GetBoard(b).vMin, pBoards->GetBoard(b).vMax);
    }
    m_bBoundsValid = 1;
}

void CFloatingCamera::FitToMainLayer()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr;
    if (!pMain)
        return;
    const D3DXVECTOR3& C = pMain->GetCenter();
    const D3DXVECTOR3& H = pMain->GetHalfSize();
    D3DXVECTOR3 e;
    D3DXVECTOR3 a;
    ComputeDefaultView(e, a);
    const float t = std::tan(m_fFovY * 0.5f);
    const float fFit =
        std::min((H.x - std::fabs(e.x - C.x)) / (m_fAspect * t), (H.y - std::fabs(e.y - C.y)) / t);
    // A default point beyond the layer's edge gives no height at which the layer fills the view: the
    // camera then stays at the overview's height rather than on or behind the level.
    if (std::isfinite(fFit) && fFit > 0.0f)
        m_fFitDistance = fFit;
    else if (!(m_fFitDistance > 0.0f))
        m_fFitDistance = GetOrbitReach() > 0.0f ? GetOrbitReach() : m_fDistance;
    m_vLookAt = a;
    m_vLookAtTarget = a;
    m_vConstrainedLookAt = a;
    m_vLookAtVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vEye = D3DXVECTOR3(a.x, a.y, m_fFitDistance);
    m_vEyeTarget = m_vEye;
    m_vEyeVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vDrift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_fBlend = 0.0f;
}

void CFloatingCamera::ConstrainLookAtTarget()
{
    m_vConstrainedLookAt = m_vLookAtTarget;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    const D3DXVECTOR3 vUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&m_matView, &m_vEyeTarget, &m_vLookAtTarget, &vUp);
    SetSceneMatrices(*pScene, m_matView, m_matProjection);
    const CGraphicsLayer* pMain = pScene->GetMainLayer();
    if (!pMain)
        return;
    const TScreenRect L = ProjectQuad(pScene->m_matViewProj, pMain->GetCenter(), pMain->GetHalfSize());
    const float z = std::max(kLowestEyeHeight, m_vEyeTarget.z);
    const float m = std::max(0.0f, kMarginReach / z * kMarginShare - kMarginOffset);
    const D3DXVECTOR2 viewport = ViewportSize();
    const TScreenRect S{-kReferenceWidth * m, viewport.x + kReferenceWidth * m, -kReferenceHeight * m,
                        viewport.y + kReferenceHeight * m};
    D3DXVECTOR2 P(0.0f, 0.0f);
    for (const TMargin& margin : UncoveredMargins(S, L, viewport.x))
    {
        P.x += margin.fArea * -margin.n.x;
        P.y += margin.fArea * margin.n.y;
    }
    // A view that cannot be built (the eye on the look-at point) corrects nothing.
    if (!IsFinite(P))
        return;
    const float k = m_vEyeTarget.z * kCorrectionPerHeight;
    m_vConstrainedLookAt =
        D3DXVECTOR3(m_vLookAtTarget.x - k * P.x, m_vLookAtTarget.y - k * P.y, m_vLookAtTarget.z);
}

void CFloatingCamera::PlaceBackgroundLayer()
{
    CGameScene* pScene = gGlobalPointerToScene;
    CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr;
    if (!pMain || pScene->m_Layers.IsEmpty())
        return;
    CGraphicsLayer* pBack = pScene->m_Layers[0];
    D3DXVECTOR3 s;
    D3DXVec3Normalize(&s, &pMain->GetHalfSize());
    s *= kBackgroundSize;
    D3DXVECTOR3 vDefaultEye;
    D3DXVECTOR3 vDefaultLookAt;
    ComputeDefaultView(vDefaultEye, vDefaultLookAt);
    const D3DXVECTOR3 p(vDefaultEye.x, vDefaultEye.y, GetOrbitReach() - kBackgroundDepth);
    pBack->SetQuad(p, s);
    SetSceneMatrices(*pScene, m_matView, m_matProjection);
    const TScreenRect L = ProjectQuad(pScene->m_matViewProj, p, s);
    const D3DXVECTOR2 viewport = ViewportSize();
    const TScreenRect S{0.0f, viewport.x, 0.0f, viewport.y};
    D3DXVECTOR2 P(0.0f, 0.0f);
    for (const TMargin& margin : UncoveredMargins(S, L, viewport.x))
    {
        P.x += std::fabs(margin.fArea * margin.n.x);
        P.y += std::fabs(margin.fArea * margin.n.y);
    }
    // A background that leaves part of the screen uncovered is enlarged.
    if (IsFinite(P) && (P.x > 0.0f || P.y > 0.0f))
        pBack->SetQuad(p, s * (std::max(P.x, P.y) * kBackgroundGrowth + 1.0f));
}

void CFloatingCamera::UpdateUpVector(D3DXVECTOR3& vUp)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    float r = 0.0f;
    if (pScene && pScene->m_bSlowMotion)
    {
        const unsigned nTotal = pScene->m_nSlowRampIn + pScene->m_nSlowHold + pScene->m_nSlowRampOut;
        if (nTotal > 0 && pScene->m_nSlowFrame < nTotal)
            r = static_cast<float>(nTotal - pScene->m_nSlowFrame) / static_cast<float>(nTotal);
    }
    // 1 as a slow motion starts, 0.5 a quarter of the way through, 0 at its end and without one.
    const float k = 0.5f * (r < 0.75f ? r * (4.0f / 3.0f) : (r - 0.75f) * 4.0f + 1.0f);
    if (m_bSpecialFocus)
    {
        if (m_fTiltSign == 0.0f)
            m_fTiltSign = DCR_GetRandomUnit() > 0.5f ? 1.0f : -1.0f;
        m_fTiltTarget =
            kSpecialTiltKeep * m_fTiltTarget + (1.0f - kSpecialTiltKeep) * kSpecialTilt * m_fTiltSign;
    }
    else if (k > 0.0f)
    {
        if (m_fTiltSign == 0.0f)
        {
            const CPlayerController* pController = FirstPlayerController(pScene);
            const bool bMovesRight =
                pController && pController->m_pGroup && pController->m_pGroup->m_vVelocity.x > 0.0f;
            m_fTiltSign = bMovesRight ? 1.0f : -1.0f;
        }
        // A bump from 0 to 1 and back over the slow motion.
        D3DXVECTOR2 x;
        if (k < 0.5f)
        {
            const D3DXVECTOR2 a(0.0f, 0.0f), ta(0.5f, 0.0f), b(1.0f, 0.0f), tb(0.0f, 0.0f);
            D3DXVec2Hermite(&x, &a, &ta, &b, &tb, 2.0f * k);
        }
        else
        {
            const D3DXVECTOR2 a(1.0f, 0.0f), ta(0.0f, 0.0f), b(0.0f, 0.0f), tb(-0.5f, 0.0f);
            D3DXVec2Hermite(&x, &a, &ta, &b, &tb, 2.0f * (k - 0.5f));
        }
        m_fTiltTarget = m_fTiltSign * x.x;
    }
    else
    {
        m_fTiltSign = 0.0f;
        m_fTiltTarget = 0.0f;
    }
    vUp.x -= kRollPerTilt * m_fTilt;
    D3DXVec3Normalize(&vUp, &vUp);
}
