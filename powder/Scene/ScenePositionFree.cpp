#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
// Outlines of four segments or fewer never count as enclosing.
constexpr std::uint32_t kFewestOutlineSegments = 5;

// Sum of the turns, in degrees, of the direction from p to the outline's points; about +-360 when p
// lies inside the closed outline and about 0 outside. The direction's angle is taken straight from
// the offset, which gives the normalised offset's angle and 0 for a point on a vertex.
float WindingDegrees(const CLineObject& line, const D3DXVECTOR2& p)
{
    const D3DXVECTOR2* pPoints = line.m_pPoints.get();
    auto angleOf = [&](std::uint32_t i)
    { return std::atan2(pPoints[i].y - p.y, pPoints[i].x - p.x) * kDegreesPerRadian; };
    float fSum = 0.0f;
    float fPrevious = angleOf(0);
    for (std::uint32_t i = 1; i <= line.m_dwNumLines; ++i)
    {
        const float fAngle = angleOf(i);
        float fStep = fAngle - fPrevious;
        if (fStep > 180.0f)
            fStep -= 360.0f;
        else if (fStep < -180.0f)
            fStep += 360.0f;
        fSum += fStep;
        fPrevious = fAngle;
    }
    return fSum;
}

bool IsInsideSolid(const CLineObject& line, const D3DXVECTOR2& p)
{
    if (line.m_dwNumLines < kFewestOutlineSegments || !line.m_pPoints)
        return false;
    const float fWinding = std::fabs(WindingDegrees(line, p));
    // A coloured outline's inside is open space: there the outside is the solid part.
    return line.m_bHasColor ? fWinding < 180.0f : fWinding > 180.0f;
}
} // namespace

int CGameScene::IsPositionFree(const D3DXVECTOR2& vPos, float fRadius) const
{
    for (const CLineObject* pLine : m_LineObjects)
    {
        if (IsInsideSolid(*pLine, vPos))
            return 0;
    }
    return HasSegmentWithin(vPos, fRadius) ? 0 : 1;
}

int CGameScene::HasSegmentWithin(const D3DXVECTOR2& vPos, float fRadius) const
{
    if (!m_pGrid)
        return 0;
    // Every segment closer than the radius is registered in a cell of this box: the cell that holds
    // its nearest point to vPos.
    TCellRange range;
    m_pGrid->GetSegmentCellRange(vPos - D3DXVECTOR2(fRadius, fRadius), vPos + D3DXVECTOR2(fRadius, fRadius),
                                 range);
    for (int y = range.y0; y <= range.y1; ++y)
    {
        for (int x = range.x0; x <= range.x1; ++x)
        {
            const GridCell& cell = m_pGrid->GetCell(x, y);
            for (int i = 0; i < cell.GetSegmentCount(); ++i)
            {
                const LineData& segment = cell.GetSegment(i);
                if (fRadius > segment.m_pLine->DistanceToSegment(segment.m_dwIndex, vPos))
                    return 1;
            }
        }
    }
    return 0;
}

int CGameScene::IsInPlayArea(const D3DXVECTOR2& vPoint) const
{
    const float fLeft = std::min(m_fLeft, m_fRight);
    const float fRight = std::max(m_fLeft, m_fRight);
    const float fBottom = std::min(m_fBottom, m_fTop);
    const float fTop = std::max(m_fBottom, m_fTop);
    return vPoint.x >= fLeft && vPoint.x <= fRight && vPoint.y >= fBottom && vPoint.y <= fTop ? 1 : 0;
}
