#include "powder/Physics/LineObject.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/win32/AssertReport.h"
#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PhysicsConstants.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

// Answer of an accessor whose index check failed and whose assertion handler returned.
const D3DXVECTOR2 kNoPoint;
SegmentGridInfo gNoGridInfo;

// d / length, or zero for a segment too short to have a direction.
D3DXVECTOR2 DirectionOf(const D3DXVECTOR2& d, float fLength)
{
    if (!(fLength > kDegenerateSegmentLength))
        return D3DXVECTOR2();
    return D3DXVECTOR2(d.x / fLength, d.y / fLength);
}

} // namespace

CLineObject::CLineObject()
{
    D3DXMatrixIdentity(&m_matTransform);
    D3DXMatrixIdentity(&m_matInitialInverse);
    D3DXMatrixIdentity(&m_matPrevInverse);
}

CLineObject::~CLineObject() = default;

bool CLineObject::CheckSegmentIndex(std::uint32_t i) const
{
    const bool bValid = i < m_dwNumLines;
    RUNTIME_ASSERT_AT(bValid, "i<m_dwNumLines", "powder/Physics");
    return bValid;
}

void CLineObject::FreePoints()
{
    m_pLocalPoints.reset();
    m_pPoints.reset();
    m_pPrevPoints.reset();
    m_pDirections.reset();
    m_pLengths.reset();
    m_pGeometry.reset();
    m_pGridInfo.reset();
    m_dwNumLines = 0;
}

void CLineObject::AllocatePoints(std::uint32_t dwNumPoints)
{
    m_dwNumLines = dwNumPoints - 1;
    m_pPoints = std::make_unique<D3DXVECTOR2[]>(dwNumPoints);
    m_pPrevPoints = std::make_unique<D3DXVECTOR2[]>(dwNumPoints);
    m_pDirections = std::make_unique<D3DXVECTOR2[]>(m_dwNumLines);
    m_pLengths = std::make_unique<float[]>(m_dwNumLines);
    m_pGeometry = std::make_unique<TSegmentGeometry[]>(m_dwNumLines);
    m_pGridInfo = std::make_unique<SegmentGridInfo[]>(m_dwNumLines);
}

void CLineObject::SetPoints(const D3DXVECTOR2* pPoints, std::uint32_t dwNumPoints, float fRadius)
{
    RUNTIME_ASSERT_AT(dwNumPoints >= 2, "dwNumPoints >= 2", "powder/Physics");
    if (dwNumPoints < 2 || !pPoints)
        return;
    FreePoints();
    AllocatePoints(dwNumPoints);
    m_fRadius = fRadius;
    for (std::uint32_t k = 0; k < dwNumPoints; ++k)
    {
        m_pPoints[k] = pPoints[k];
        m_pPrevPoints[k] = pPoints[k];
    }
    ComputeSegmentGeometry();
    BuildLocalPointsOnce();
}

void CLineObject::RebuildSegments()
{
    if (!m_pPoints)
        return;
    for (std::uint32_t k = 0; k <= m_dwNumLines; ++k)
        m_pPrevPoints[k] = m_pPoints[k];
    ComputeSegmentGeometry();
    BuildLocalPointsOnce();
}

void CLineObject::BuildLocalPointsOnce()
{
    if (m_pLocalPoints)
        return;
    m_pLocalPoints = std::make_unique<D3DXVECTOR3[]>(m_dwNumLines + 1);
    for (std::uint32_t k = 0; k <= m_dwNumLines; ++k)
        m_pLocalPoints[k] = D3DXVECTOR3(m_pPoints[k].x, m_pPoints[k].y, 0.0f);
}

void CLineObject::ComputeSegmentGeometry()
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
    {
        const D3DXVECTOR2 d = m_pPoints[i + 1] - m_pPoints[i];
        m_pLengths[i] = std::sqrt(d.x * d.x + d.y * d.y);
        m_pDirections[i] = DirectionOf(d, m_pLengths[i]);
    }
    CacheSegmentGeometry();
}

void CLineObject::RefreshDirectionsKeepingLengths()
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
        m_pDirections[i] = DirectionOf(m_pPoints[i + 1] - m_pPoints[i], m_pLengths[i]);
    CacheSegmentGeometry();
}

void CLineObject::CacheSegmentGeometry()
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
    {
        TSegmentGeometry& g = m_pGeometry[i];
        g.vStart = m_pPoints[i];
        g.vEnd = m_pPoints[i + 1];
        g.vDirection = m_pDirections[i];
        g.fLength = m_pLengths[i];
        g.vPrevStart = m_pPrevPoints[i];
        g.vPrevEnd = m_pPrevPoints[i + 1];
    }
}

const D3DXVECTOR2& CLineObject::GetSegmentStart(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pPoints[i] : kNoPoint;
}

const D3DXVECTOR2& CLineObject::GetSegmentEnd(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pPoints[i + 1] : kNoPoint;
}

bool CLineObject::SegmentMoved(std::uint32_t i) const
{
    return std::memcmp(&m_pPoints[i], &m_pPrevPoints[i], 2 * sizeof(D3DXVECTOR2)) != 0;
}

const D3DXVECTOR2& CLineObject::GetPrevSegmentStart(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pPrevPoints[i] : kNoPoint;
}

const D3DXVECTOR2& CLineObject::GetPrevSegmentEnd(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pPrevPoints[i + 1] : kNoPoint;
}

const D3DXVECTOR2& CLineObject::GetDirection(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pDirections[i] : kNoPoint;
}

D3DXVECTOR2 CLineObject::GetNormal(std::uint32_t i) const
{
    const D3DXVECTOR2& d = GetDirection(i);
    return D3DXVECTOR2(d.y, -d.x);
}

float CLineObject::GetLength(std::uint32_t i) const
{
    return CheckSegmentIndex(i) ? m_pLengths[i] : 0.0f;
}

SegmentGridInfo& CLineObject::GetGridInfo(std::uint32_t i)
{
    if (!CheckSegmentIndex(i))
    {
        gNoGridInfo = SegmentGridInfo();
        return gNoGridInfo;
    }
    return m_pGridInfo[i];
}

const SegmentGridInfo& CLineObject::GetGridInfo(std::uint32_t i) const
{
    return const_cast<CLineObject*>(this)->GetGridInfo(i);
}

float CLineObject::DistanceToSegment(std::uint32_t i, const D3DXVECTOR2& p) const
{
    if (!CheckSegmentIndex(i))
        return FLT_MAX;
    const D3DXVECTOR2& d = m_pDirections[i];
    const D3DXVECTOR2 rel = p - m_pPoints[i];
    const float e = d.x * rel.x + d.y * rel.y;
    if (e > m_pLengths[i])
    {
        const D3DXVECTOR2 off = p - m_pPoints[i + 1];
        return std::sqrt(off.x * off.x + off.y * off.y);
    }
    if (e <= 0.0f)
        return std::sqrt(rel.x * rel.x + rel.y * rel.y);
    return std::fabs(d.x * rel.y - d.y * rel.x);
}

void CLineObject::RegisterSegments(GridHolder& grid)
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
        grid.InsertSegment(this, i, 0);
}

void CLineObject::UnregisterSegments(GridHolder& grid)
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
        grid.RemoveSegment(this, i);
}

void CLineObject::ReRegisterSegments(GridHolder& grid)
{
    for (std::uint32_t i = 0; i < m_dwNumLines; ++i)
        grid.UpdateSegment(this, i);
}

void CLineObject::MarkSegmentRemoved(std::uint32_t i, GridHolder* pGrid)
{
    if (!CheckSegmentIndex(i))
        return;
    if (pGrid)
        pGrid->RemoveSegment(this, i);
    m_pGridInfo[i].m_bRemoved = 1;
}

bool CLineObject::IsSegmentRemoved(std::uint32_t i) const
{
    return CheckSegmentIndex(i) && m_pGridInfo[i].m_bRemoved != 0;
}

void CLineObject::Translate(float dx, float dy, GridHolder* pGrid)
{
    if (!m_pPoints)
        return;
    // A jump, not a motion: the previous points move too, so the line sweeps nothing and its segments
    // are registered where they now are.
    for (std::uint32_t k = 0; k <= m_dwNumLines; ++k)
    {
        m_pPoints[k] += D3DXVECTOR2(dx, dy);
        m_pPrevPoints[k] += D3DXVECTOR2(dx, dy);
    }
    CacheSegmentGeometry();
    if (pGrid)
        ReRegisterSegments(*pGrid);
}
