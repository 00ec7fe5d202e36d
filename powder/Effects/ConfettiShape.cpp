/*
 * Turns outlines into bursts of confetti. Outlines from drawing files, or the built-in circle and
 * star, are appended to one list of points with running lengths beside it; FinishOutlines then
 * takes the total length and makes the emitter, and until that is done Emit refuses to throw. Emit
 * walks the running lengths at even spacing, places each point in the world through m_Transform
 * and gives a piece the velocity that leads there from the centre. Colour and transform are read
 * at emission, so they have to be set before it.
 */
#include "powder/Effects/ConfettiShape.h"

#include "coreengine/FileIO/FileExists.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/RandomUnitVector3.h"
#include "powder/Lines/LineLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// A drawing of 1024 x 1024 pixels, y down, maps onto [-1, 1] x [-1, 1], y up.
constexpr float kPixelToUnit = 0.001953125f;
constexpr int kOutlineMinPoints = 2;
constexpr float kReachTime = 0.5f;
constexpr float kShortestOffset = 1e-6f;
constexpr std::uint32_t kPieceAlpha = 0xDCu;
constexpr unsigned kColourJitter = 64;
constexpr int kColourJitterDown = 16;
constexpr float kMostLightening = 0.9f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kCirclePoints = 32;
constexpr int kStarPoints = 11;
constexpr float kStarInner = 0.4f;

// The emitter every shape throws with.
constexpr float kEmitterWeight = 1.0f;
constexpr float kEmitterWeightSpread = 0.1f;
constexpr float kEmitterSize = 1.75f;
constexpr float kEmitterSizeSpread = 1.5f;
constexpr float kEmitterLife = 100.0f;
constexpr float kEmitterVelSpread = 50.0f;
constexpr float kEmitterPosSpread = 5.0f;

int Channel(std::uint32_t dwColor, int nShift)
{
    return static_cast<int>((dwColor >> nShift) & 0xFFu);
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t)
{
    return D3DXVECTOR3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
} // namespace

CConfettiShape::CConfettiShape()
{
    D3DXMatrixIdentity(&m_Transform);
}

CConfettiShape::~CConfettiShape()
{
    delete m_pEmitter;
}

// Keeps m_Lengths[k] as the distance travelled up to point k + 1, so the very first point adds no
// entry. Two outlines of two points, 2 and 3 units long, give the lengths 2, 2, 5; the repeated 2
// is the join between them.
void CConfettiShape::AppendOutline(const D3DXVECTOR3* pPoints, int nCount)
{
    float fTotal = m_Lengths.IsEmpty() ? 0.0f : m_Lengths[m_Lengths.GetSize() - 1];
    for (int i = 0; i < nCount; ++i)
    {
        const D3DXVECTOR3& p = pPoints[i];
        // The first point of an outline joins the last one of the outline before without length.
        if (!m_Points.IsEmpty())
        {
            if (i > 0)
            {
                const D3DXVECTOR3& q = m_Points[m_Points.GetSize() - 1];
                fTotal += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                    (p.z - q.z) * (p.z - q.z));
            }
            m_Lengths.Add(fTotal);
        }
        m_Points.Add(p);
    }
}

bool CConfettiShape::Load(const String& dataFolder, const char* pszName, float fScale)
{
    const String base = dataFolder + "Shapes/" + pszName;
    char szNumber[16];
    std::snprintf(szNumber, sizeof(szNumber), "%d.XML", 0);
    // Either file is enough to go on. With the picture alone the loop below stops at k = 0, and a
    // shape that had no points gets an emitter but no length, so the result is still false.
    if (!FileExists((base + ".JPG").c_str()) && !FileExists((base + szNumber).c_str()))
        return false;
    for (int k = 0;; ++k)
    {
        std::snprintf(szNumber, sizeof(szNumber), "%d.XML", k);
        CLineLoader loader;
        if (!loader.LoadOutline((base + szNumber).c_str(), kOutlineMinPoints))
            break;
        AppendOutlinePixels(loader.GetPoints(), fScale);
    }
    FinishOutlines();
    return !IsEmpty();
}

// Pixel (0, 0) lands at (-fScale, fScale), the top left, and pixel (512, 512) at the origin.
void CConfettiShape::AppendOutlinePixels(const DynArray<D3DXVECTOR2>& pixels, float fScale)
{
    DynArray<D3DXVECTOR3> points;
    points.Resize(pixels.GetSize());
    for (int i = 0; i < pixels.GetSize(); ++i)
        points[i] = D3DXVECTOR3((pixels[i].x * kPixelToUnit - 1.0f) * fScale,
                                (1.0f - pixels[i].y * kPixelToUnit) * fScale, 0.0f);
    AppendOutline(points.GetData(), points.GetSize());
}

void CConfettiShape::FinishOutlines()
{
    m_fTotalLength = m_Lengths.IsEmpty() ? 0.0f : m_Lengths[m_Lengths.GetSize() - 1];
    CreateEmitter();
}

void CConfettiShape::BuildCircle()
{
    D3DXVECTOR3 points[kCirclePoints];
    for (int i = 0; i < kCirclePoints; ++i)
    {
        // Dividing by one less than the point count puts the last point a full turn on, back at
        // the first, so the 32 points close the ring with 31 segments.
        const float a = static_cast<float>(i) / static_cast<float>(kCirclePoints - 1) * kTwoPi;
        points[i] = D3DXVECTOR3(std::cos(a), std::sin(a), 0.0f);
    }
    AppendOutline(points, kCirclePoints);
    FinishOutlines();
}

void CConfettiShape::BuildStar()
{
    D3DXVECTOR3 points[kStarPoints];
    // Five tips and five notches, from the top round, closed on the first tip.
    for (int i = 0; i < kStarPoints; ++i)
    {
        // Sine for x and cosine for y start at the top, (0, 1), and run clockwise. Point 1 is a
        // notch at 36 degrees, about (0.235, 0.324); point 10 is even and so a tip again, which
        // closes the star.
        const float a = static_cast<float>(i) / static_cast<float>(kStarPoints - 1) * kTwoPi;
        const float r = (i % 2 == 0) ? 1.0f : kStarInner;
        points[i] = D3DXVECTOR3(std::sin(a) * r, std::cos(a) * r, 0.0f);
    }
    AppendOutline(points, kStarPoints);
    FinishOutlines();
}

// Starts from the fixed values each time, so a life given by SetParticleLife to the emitter before
// is lost and has to be set again.
void CConfettiShape::CreateEmitter()
{
    delete m_pEmitter;
    m_pEmitter = new CBaseEmitter();
    CBaseEmitter& emitter = *m_pEmitter;
    emitter.m_nType = PARTICLE_CONFETTI;
    emitter.m_fWeight = kEmitterWeight;
    emitter.m_fWeightSpread = kEmitterWeightSpread;
    emitter.m_fSize = kEmitterSize;
    emitter.m_fSizeSpread = kEmitterSizeSpread;
    emitter.m_fLife = kEmitterLife;
    emitter.m_fLifeSpread = 0.0f;
    emitter.m_fRate = 0.0f;
    emitter.m_fRateSpread = 0.0f;
    emitter.m_dwFlags = 0;
    emitter.m_fStartAge = 0.0f;
    emitter.m_Color = m_Color;
    emitter.m_fVelSpread = kEmitterVelSpread;
    emitter.m_fPosSpread = kEmitterPosSpread;
}

void CConfettiShape::PlaceAt(const D3DXVECTOR3& vAt, float fScale)
{
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, fScale, fScale, fScale);
    D3DXMatrixTranslation(&move, vAt.x, vAt.y, vAt.z);
    // Scaling comes first so that vAt itself is not scaled: with scale 50 and vAt (10, 20, 0),
    // outline point (1, 0, 0) goes to (60, 20, 0).
    D3DXMatrixMultiply(&m_Transform, &scale, &move);
}

void CConfettiShape::SetParticleLife(float fLife, float fSpread)
{
    if (!m_pEmitter)
        return;
    m_pEmitter->m_fLife = fLife;
    m_pEmitter->m_fLifeSpread = fSpread;
}

std::uint32_t CConfettiShape::PieceColor() const
{
    int rgb[3] = {Channel(m_Color, 16), Channel(m_Color, 8), Channel(m_Color, 0)};
    // Each channel shifts on its own by -16 to 47: 100 with a draw of 40 becomes 124. The clamp
    // keeps the value within the channel's eight bits.
    for (int& c : rgb)
        c = std::clamp(c + static_cast<int>(DCR_GetRangedInteger(kColourJitter)) - kColourJitterDown, 0, 255);
    // One draw serves all three channels, so they move towards white together. Squaring it favours
    // slight lightening: a draw of 0.5 gives v = 0.45 and about 20 percent of the way to 255,
    // taking a channel at 100 to 131.
    const float v = kMostLightening * DCR_GetRandomUnit();
    std::uint32_t dwColor = kPieceAlpha << 24;
    for (int k = 0; k < 3; ++k)
    {
        const auto c = static_cast<float>(rgb[k]);
        const auto lit = static_cast<std::uint32_t>((255.0f - c) * v * v + c);
        dwColor |= std::min(lit, 255u) << (16 - 8 * k);
    }
    return dwColor;
}

int CConfettiShape::Emit(const D3DXVECTOR3& vCentre, int nCount, float fOffset)
{
    // IsEmpty also covers the emitter dereferenced below, and the count check keeps the spacing
    // from dividing by zero.
    if (IsEmpty() || nCount < 1 || m_Lengths.IsEmpty())
        return -1;
    CBaseEmitter& emitter = *m_pEmitter;
    const float fSpacing = m_fTotalLength / static_cast<float>(nCount);
    float l = fSpacing * DCR_GetRandomUnit();
    emitter.m_fStartAge = 0.0f;
    const int nSegments = m_Lengths.GetSize();
    int k = 0;
    int nResult = -1;
    for (int n = 0; n < nCount; ++n)
    {
        // The start lies within the first spacing, so the last piece ends at the total at most and
        // only rounding can carry l past it. The search below moves forward only, hence the
        // restart at segment 0.
        if (l > m_fTotalLength)
        {
            l -= m_fTotalLength;
            k = 0;
        }
        // Since l only grows, one pass over the segments serves all pieces. With lengths 2, 2, 5
        // and l = 2.5 it passes segment 0 and the join and stops at k = 2, where t = 0.5 / 3; a
        // join after a segment with length is never chosen.
        while (k + 1 < nSegments && m_Lengths[k] < l)
            ++k;
        const float fStart = k > 0 ? m_Lengths[k - 1] : 0.0f;
        const float fLength = m_Lengths[k] - fStart;
        const float t = fLength > 0.0f ? std::clamp((l - fStart) / fLength, 0.0f, 1.0f) : 0.0f;
        const D3DXVECTOR3 q = Lerp(m_Points[k], m_Points[k + 1], t);
        D3DXVECTOR3 w;
        D3DXVec3TransformCoord(&w, &q, &m_Transform);
        // An outline point 50 units from the centre gives a speed of 100.
        const D3DXVECTOR3 vVel((w.x - vCentre.x) / kReachTime, (w.y - vCentre.y) / kReachTime,
                               (w.z - vCentre.z) / kReachTime);
        const D3DXVECTOR3 vAxis = DCR_GetRandomUnitVector3();
        D3DXVECTOR3 vAt = vCentre;
        const float fSpeed = std::sqrt(vVel.x * vVel.x + vVel.y * vVel.y + vVel.z * vVel.z);
        // A piece aimed at the centre itself has no direction to be moved along and starts there.
        // The velocity is not shortened for the offset: at speed 100 with an offset of 10, a piece
        // flying freely is 60 units out after half a second.
        if (fOffset > kShortestOffset && fSpeed > 0.0f)
        {
            const float s = fOffset / fSpeed;
            vAt = D3DXVECTOR3(vCentre.x + vVel.x * s, vCentre.y + vVel.y * s, vCentre.z + vVel.z * s);
        }
        emitter.m_Color = PieceColor();
        nResult = emitter.EmitParticle(vAt, vVel, vAxis, 0);
        l += fSpacing;
    }
    return nResult;
}

void LoadConfettiShapeTable(const String& dataFolder, DynArray<CConfettiShape*>& table)
{
    for (const char* pszName : kConfettiShapeNames)
    {
        auto* pShape = new CConfettiShape();
        // The result is ignored so that every name takes a slot and, in a table that started
        // empty, the index matches kConfettiShapeNames.
        pShape->Load(dataFolder, pszName, 1.0f);
        table.Add(pShape);
    }
}

CConfettiShape* GetRandomConfettiShape(const DynArray<CConfettiShape*>& table)
{
    if (table.IsEmpty())
        return nullptr;
    // The free generator: which shape a burst takes only changes the picture.
    return table[static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(table.GetSize())))];
}

void DeleteConfettiShapeTable(DynArray<CConfettiShape*>& table)
{
    table.DeleteAll();
}
