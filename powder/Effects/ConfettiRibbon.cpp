/*
 * Makes a ribbon that trails behind one confetti particle. Each update reads the particle, lets
 * Steer twist and push it and write it back, then BuildStrip drags a chain of sections after the
 * head and uploads them as a two-vertex-wide strip, which Render draws. The ribbons are listed in
 * the scene and share one effect, whose lifetime depends on that list, so they should be made and
 * destroyed through CreateConfettiRibbon and ReleaseConfettiRibbon.
 */
#include "powder/Effects/ConfettiRibbon.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr char kRibbonEffect[] = "Ribbon.fx";
constexpr float kLink = 5.0f;
constexpr float kShortestLinkSq = 0.1f;
// The square of kLink: a link stretched beyond its rest length sags no more than one at that
// length.
constexpr float kLongestSagSq = 25.0f;
constexpr float kSag = 5.0f;
constexpr float kSideRelaxAbove = 0.95f;
constexpr float kSideRelax = 0.2f;
constexpr float kHeadHalfWidth = 2.0f;
constexpr float kTailHalfWidth = 1.5f;
constexpr float kLastSection = 1.0f / 29.0f;
constexpr float kTwistRandom = 0.2f;
constexpr float kTwistPerSpeed = 0.01f;
constexpr float kTwistYoung = 0.06f;
constexpr float kLiftRandom = 4.0f;
constexpr float kLiftPerSpeed = 0.2f;
constexpr float kLiftFalling = 1.0f;
constexpr float kShortestSq = 1e-12f;

// Shared by every ribbon; the first loads it, the last releases it.
CBaseEffect* gRibbonEffect = nullptr;

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

D3DXVECTOR3 Scaled(const D3DXVECTOR3& v, float k)
{
    return D3DXVECTOR3(v.x * k, v.y * k, v.z * k);
}

// The unit vector of v, or the fallback when v is too short to have a direction.
D3DXVECTOR3 UnitOr(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback)
{
    const float fLengthSq = Dot(v, v);
    // Written as a negation so that a length that is not a number also takes the fallback.
    if (!(fLengthSq > kShortestSq))
        return fallback;
    return Scaled(v, 1.0f / std::sqrt(fLengthSq));
}

// The alpha goes into the top byte and must not exceed 255, or its upper bits are lost.
std::uint32_t WithAlpha(std::uint32_t dwColor, std::uint32_t alpha)
{
    return (dwColor & 0x00FFFFFFu) | (alpha << 24);
}

TRenderVertex StripVertex(const D3DXVECTOR3& p, const D3DXVECTOR3& n, std::uint32_t dwColor,
                          const TRenderVertex& old)
{
    // Starting from the old vertex keeps the fields not set here as the grid made them.
    TRenderVertex v = old;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    v.color = dwColor;
    return v;
}

CBaseEffect* SharedEffect()
{
    // A failed load leaves the pointer null, so the next ribbon tries again.
    if (!gRibbonEffect)
    {
        CGraphicsDevice* graphics = GetGraphicsDevice();
        gRibbonEffect =
            graphics && graphics->GetDeviceWrapper() ? graphics->GetEffect(kRibbonEffect) : nullptr;
    }
    return gRibbonEffect;
}
} // namespace

CConfettiRibbon::CConfettiRibbon(CParticleSystem& system, int nIndex) : m_nParticle(nIndex), m_System(system)
{
    D3DXVECTOR3 vHead(0.0f, 0.0f, 0.0f);
    m_System.GetParticlePosition(PARTICLE_CONFETTI, nIndex, &vHead);
    // The whole trail starts folded up at the head; it unrolls section by section as the head
    // moves away.
    for (int k = 0; k < kSections; ++k)
    {
        m_vTrail[k] = vHead;
        m_vSide[k] = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    }
    // Two vertices per section: BuildStrip relies on section k owning vertices 2k and 2k + 1.
    m_Mesh.CreateGrid(2, kSections, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                      D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    if (CBaseEffect* pEffect = SharedEffect())
        m_Mesh.SetEffect(pEffect);
    if (gGlobalPointerToScene)
        m_Mesh.SetTexture(gGlobalPointerToScene->m_pDropHeightMap);
}

CConfettiRibbon::~CConfettiRibbon()
{
    RetireParticleOwner(this);
    // The ribbon must already be off the scene's list here, otherwise it counts itself and the
    // effect is not released.
    if (!HasConfettiRibbons() && gRibbonEffect)
    {
        gRibbonEffect->Release();
        gRibbonEffect = nullptr;
    }
}

int CConfettiRibbon::Update()
{
    const float T = GetParticleStepTime();
    D3DXVECTOR3 vHead = m_vTrail[0];
    m_System.GetParticlePosition(PARTICLE_CONFETTI, m_nParticle, &vHead);
    m_vTrail[0] = vHead;
    D3DXVECTOR3 vVel(0.0f, 0.0f, 0.0f);
    m_System.GetParticleVelocity(PARTICLE_CONFETTI, m_nParticle, &vVel);
    float fAge = 0.0f;
    m_System.GetParticleAge(PARTICLE_CONFETTI, m_nParticle, &fAge);
    // Steer moves the head and must run before BuildStrip, which hangs the trail from it. vVel
    // keeps the velocity from before the push.
    Steer(vVel, fAge, T);
    D3DXVECTOR3 vAxis(0.0f, 0.0f, 1.0f);
    m_System.GetParticleSpinAxis(PARTICLE_CONFETTI, m_nParticle, &vAxis);
    std::uint32_t dwColor = 0;
    m_System.GetParticleColor(PARTICLE_CONFETTI, m_nParticle, &dwColor);
    // The trail hangs behind the piece: against its flight, or down while it rests.
    const D3DXVECTOR3 vHeadward = UnitOr(vVel, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    BuildStrip(vAxis, vHeadward, dwColor, fAge, T);
    return 1;
}

// Turns the ribbon's normal about the line of flight and pushes the particle along it, so that the
// piece flutters in a spiral. The normal is kept between steps, so the turns add up.
void CConfettiRibbon::Steer(const D3DXVECTOR3& vVel, float fAge, float T)
{
    const float fSpeed = std::sqrt(Dot(vVel, vVel));
    // A piece at rest has no line of flight: it is neither turned nor pushed, and the division
    // below is avoided.
    if (!(fSpeed > 0.0f))
        return;
    const D3DXVECTOR3 d = Scaled(vVel, 1.0f / fSpeed);
    // The normal lies across the flight, turning about it.
    D3DXVECTOR3 n = m_vNormal - Scaled(d, Dot(m_vNormal, d));
    // If the old normal ran along the flight nothing is left of it, and a direction across the
    // flight and the z axis replaces it.
    n = UnitOr(n, UnitOr(Cross(d, D3DXVECTOR3(0.0f, 0.0f, 1.0f)), D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    // At speed 100, age 0, a draw of 0.5 and T 0.01 this is (0.1 + 1 + 0.06) * 0.01 * 2, about
    // 0.023 radians. The last term fades with age.
    const float fAngle =
        (kTwistRandom * DCR_GetRandomUnit() + kTwistPerSpeed * fSpeed + kTwistYoung / (6.0f * fAge + 1.0f)) *
        T * 2.0f;
    // Turned by -angle about d (n is square to d).
    const float c = std::cos(-fAngle);
    const float s = std::sin(-fAngle);
    m_vNormal = Scaled(n, c) + Scaled(Cross(d, n), s);

    const float fLift = kLiftRandom * DCR_GetRandomUnit() + kLiftPerSpeed * fSpeed;
    // Falls from 0.15 at age 0 to 0.1 at age 1 and towards 0.05 later, so young pieces are pushed
    // hardest.
    const float fYoung = 1.0f / ((fAge + 1.0f) * 10.0f) + 0.05f;
    D3DXVECTOR3 vLift = Scaled(m_vNormal, fLift * fYoung);
    if (d.y < 0.0f)
        vLift.y -= kLiftFalling;
    m_vTrail[0] += Scaled(vLift, T);
    D3DXVECTOR3 vNow = vVel;
    m_System.GetParticleVelocity(PARTICLE_CONFETTI, m_nParticle, &vNow);
    const D3DXVECTOR3 vLifted = vNow + vLift;
    m_System.SetParticleVelocity(PARTICLE_CONFETTI, m_nParticle, &vLifted);
    // The moved head goes back to the system, because the next Update takes the head from there.
    m_System.SetParticlePosition(PARTICLE_CONFETTI, m_nParticle, &m_vTrail[0]);
}

// Works from head to tail, since each section is placed relative to the one before it, already
// moved in this step. Without vertices the trail still moves, only nothing is written to the mesh.
void CConfettiRibbon::BuildStrip(const D3DXVECTOR3& vAxis, const D3DXVECTOR3& vHeadward,
                                 std::uint32_t dwColor, float fAge, float T)
{
    TRenderVertex* pVertices = m_Mesh.GetVertices();
    const D3DXVECTOR3& vHead = m_vTrail[0];
    // While the trail is folded up, or its first link runs along the axis, the cross product
    // vanishes and the previous side stays.
    m_vSide[0] = UnitOr(Cross(vAxis, m_vTrail[1] - vHead), m_vSide[0]);
    if (pVertices)
    {
        pVertices[0] = StripVertex(vHead - Scaled(m_vSide[0], kHeadHalfWidth), vAxis, dwColor, pVertices[0]);
        pVertices[1] = StripVertex(vHead + Scaled(m_vSide[0], kHeadHalfWidth), vAxis, dwColor, pVertices[1]);
    }
    // Sagging grows in over the first second of the particle's age.
    const float fSagAge = std::min(fAge, 1.0f);
    D3DXVECTOR3 vNormal = vAxis;
    // Behind the head until a link gives the trail a direction of its own.
    D3DXVECTOR3 vLink = Scaled(vHeadward, -1.0f);
    for (int k = 1; k < kSections; ++k)
    {
        const D3DXVECTOR3 D = m_vTrail[k] - m_vTrail[k - 1];
        const float fLengthSq = Dot(D, D);
        // Links shorter than about 0.32 units have no reliable direction: the section stays where
        // it is and the normal uses the last good direction.
        if (fLengthSq > kShortestLinkSq)
        {
            vLink = Scaled(D, 1.0f / std::sqrt(fLengthSq));
            // Sets the link to kLink whether it was longer or shorter, so the trail neither
            // stretches nor bunches up once unrolled.
            m_vTrail[k] = m_vTrail[k - 1] + Scaled(vLink, kLink);
            // Uses the normal of the section before. Normal straight up gives 0 and no sag; a
            // horizontal one gives 1 and the full sag, 1.25 units for T 0.01, age 1 and a squared
            // length of 25 or more.
            const float fFlat = 1.0f - std::fabs(vNormal.y);
            m_vTrail[k].y -= T * kSag * fSagAge * std::min(fLengthSq, kLongestSagSq) * fFlat * fFlat;
        }
        // Sides more than about 18 degrees apart are blended a fifth of the way towards the
        // section in front, which passes a twist down the trail gradually.
        if (Dot(m_vSide[k], m_vSide[k - 1]) < kSideRelaxAbove)
            m_vSide[k] = UnitOr(m_vSide[k] + Scaled(m_vSide[k - 1] - m_vSide[k], kSideRelax), m_vSide[k - 1]);
        vNormal = Cross(vLink, m_vSide[k]);
        // Opacity falls with the square: section 10 gets alpha 109 and section 29 gets 0.
        const float fFade = 1.0f - static_cast<float>(k) * kLastSection;
        const auto alpha = static_cast<std::uint32_t>(std::max(0.0f, fFade * fFade * 255.0f));
        if (pVertices)
        {
            const std::uint32_t dwFaded = WithAlpha(dwColor, alpha);
            TRenderVertex& left = pVertices[2 * k];
            TRenderVertex& right = pVertices[2 * k + 1];
            left = StripVertex(m_vTrail[k] - Scaled(m_vSide[k], kTailHalfWidth), vNormal, dwFaded, left);
            right = StripVertex(m_vTrail[k] + Scaled(m_vSide[k], kTailHalfWidth), vNormal, dwFaded, right);
        }
    }
    m_Mesh.UploadGeometry(1, 0);
}

void CConfettiRibbon::Render(int bGlow)
{
    CBaseEffect* pEffect = m_Mesh.GetEffect();
    if (!pEffect)
        return;
    // Chosen on each draw because the effect is shared, and another ribbon may have left the other
    // technique set.
    pEffect->SetTechniqueByName(bGlow ? "Glow" : "Standard");
    m_Mesh.Render(1);
}

// Returns null without a scene, as there is no list to hold the ribbon.
CConfettiRibbon* CreateConfettiRibbon(CParticleSystem& system, int nIndex)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return nullptr;
    auto* pRibbon = new CConfettiRibbon(system, nIndex);
    pScene->m_Ribbons.Add(pRibbon);
    return pRibbon;
}

// Takes the ribbon off the list before deleting it, since the destructor looks at that list to
// decide whether to release the shared effect.
void ReleaseConfettiRibbon(CConfettiRibbon* pRibbon)
{
    if (!pRibbon)
        return;
    if (CGameScene* pScene = gGlobalPointerToScene)
    {
        DynArray<CConfettiRibbon*>& ribbons = pScene->m_Ribbons;
        for (int i = 0; i < ribbons.GetSize(); ++i)
        {
            if (ribbons[i] == pRibbon)
            {
                // The last ribbon fills the gap, so removal does not keep the list's order.
                ribbons[i] = ribbons[ribbons.GetSize() - 1];
                ribbons.Resize(ribbons.GetSize() - 1);
                break;
            }
        }
    }
    delete pRibbon;
}

// Also false when there is no scene.
bool HasConfettiRibbons()
{
    return gGlobalPointerToScene && !gGlobalPointerToScene->m_Ribbons.IsEmpty();
}
