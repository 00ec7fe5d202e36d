/*
 * Lays a grid of points over the box around a body's balls and ties each point to one of the
 * body's area elements. Build measures the box, places the points by their share of each side and
 * gives each to BindToNearestElement, which compares clamped distances. Update then recomputes the
 * positions from those ties, so Build has to come first and again when the grid size changes.
 */
#include "powder/Bodies/PowderTextureGrid.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"

#include <cfloat>
#include <cmath>

namespace
{
struct TGridBox
{
    float fLeft;
    float fBottom;
    float fWidth;
    float fHeight;
};

TGridBox DiscBox(const CPowderBall& body)
{
    // The reversed extremes let the first ball set all four sides. Without a ball the box would
    // stay inside out, so Build returns early for an empty body.
    float fLeft = FLT_MAX;
    float fRight = -FLT_MAX;
    float fBottom = FLT_MAX;
    float fTop = -FLT_MAX;
    for (const CBasicBall* pBall : body.m_Balls)
    {
        fLeft = std::fmin(fLeft, pBall->m_vPos.x - pBall->m_fRadius);
        fRight = std::fmax(fRight, pBall->m_vPos.x + pBall->m_fRadius);
        fBottom = std::fmin(fBottom, pBall->m_vPos.y - pBall->m_fRadius);
        fTop = std::fmax(fTop, pBall->m_vPos.y + pBall->m_fRadius);
    }
    return TGridBox{fLeft, fBottom, fRight - fLeft, fTop - fBottom};
}

// The share k / (n - 1) of a side; a single point sits at the start.
float Share(int k, int n)
{
    // Five points get 0, 0.25, 0.5, 0.75 and 1, so the last lies on the far side. The test also
    // avoids dividing by zero for n = 1.
    return n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
}

// Squared distance from vPoint to where the weights, clamped onto the triangle, put it.
float ClampedDistanceSq(const D3DXVECTOR2& vPoint, const CBallAreaElement& element, float u, float v)
{
    u = std::fmax(0.0f, u);
    v = std::fmax(0.0f, v);
    // Scaling both weights down keeps their ratio: 0.9 and 0.6 become 0.6 and 0.4. For a point
    // inside the element nothing is clamped and the distance is zero up to rounding.
    if (u + v > 1.0f)
    {
        const float fSum = u + v;
        u /= fSum;
        v /= fSum;
    }
    const D3DXVECTOR2& v1 = element.m_pBall0->m_vPos;
    const D3DXVECTOR2 vOnFace =
        v1 + (element.m_pBall1->m_vPos - v1) * u + (element.m_pBall2->m_vPos - v1) * v;
    const D3DXVECTOR2 d = vOnFace - vPoint;
    return d.x * d.x + d.y * d.y;
}

void BindToNearestElement(TPointOnFace& point, const D3DXVECTOR2& vPoint, const CPowderBall& body)
{
    const CBallAreaElement* pBest = nullptr;
    float fBest = FLT_MAX;
    for (const CBallAreaElement* pElement : body.m_Elements)
    {
        float u = 0.0f;
        float v = 0.0f;
        if (!BarycentricWeights(vPoint, pElement->m_pBall0->m_vPos, pElement->m_pBall1->m_vPos,
                                pElement->m_pBall2->m_vPos, &u, &v))
            continue;
        const float fDistanceSq = ClampedDistanceSq(vPoint, *pElement, u, v);
        // The strict comparison keeps the earlier element on a tie, which happens where a point
        // lies on an edge shared by two elements.
        if (!pBest || fDistanceSq < fBest)
        {
            pBest = pElement;
            fBest = fDistanceSq;
        }
    }
    point.m_vPoint = vPoint;
    point.m_pOwner = &body;
    if (pBest)
        point.Bind(vPoint, &pBest->m_pBall0->m_vPos, &pBest->m_pBall1->m_vPos, &pBest->m_pBall2->m_vPos);
}
} // namespace

void CPowderTextureGrid::Build(const CPowderBall& body, int nColumns, int nRows)
{
    // Emptied before the checks, so that a refused call leaves an empty grid and not the one of an
    // earlier call.
    m_Points.Resize(0);
    m_nColumns = 0;
    m_nRows = 0;
    if (body.m_Balls.IsEmpty() || nColumns <= 0 || nRows <= 0)
        return;
    m_nColumns = nColumns;
    m_nRows = nRows;
    m_Points.Resize(nColumns * nRows);
    // Resetting each point drops ties left from an earlier Build, which matters for points that
    // find no element this time.
    for (TPointOnFace& point : m_Points)
        point = TPointOnFace();
    const TGridBox box = DiscBox(body);
    for (int j = 0; j < nRows; ++j)
    {
        for (int k = 0; k < nColumns; ++k)
        {
            const D3DXVECTOR2 vPoint(box.fLeft + box.fWidth * Share(k, nColumns),
                                     box.fBottom + box.fHeight * Share(j, nRows));
            BindToNearestElement(m_Points[j * nColumns + k], vPoint, body);
        }
    }
}

void CPowderTextureGrid::Update()
{
    for (TPointOnFace& point : m_Points)
        point.m_vPoint = point.Evaluate();
}
