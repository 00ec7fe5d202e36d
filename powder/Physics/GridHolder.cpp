#include "powder/Physics/GridHolder.h"

#include "coreengine/ProcessMemory.h"
#include "platform/win32/AssertReport.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/SegmentBoxDistance.h"

#include <cmath>
#include <memory>

namespace
{

// Border cells stand for everything beyond the grid: their boxes reach this far out.
constexpr float kBorderExtent = 1.0e6f;

// Clamps a scaled coordinate to [0, n - 1] as a float, then truncates (NaN gives 0).
int ClampedCell(float s, int n)
{
    if (!(s > 0.0f))
        return 0;
    if (s >= static_cast<float>(n - 1))
        return n - 1;
    return static_cast<int>(s);
}

// Truncates a scaled coordinate, adds nExtra, then clamps to [0, n - 1]. The float is limited first
// so the conversion cannot overflow; that does not change the clamped result.
int TruncatedCell(float s, int nExtra, int n)
{
    if (!(s > -1.0f))
        s = -1.0f;
    if (s > static_cast<float>(n))
        s = static_cast<float>(n);
    const int c = static_cast<int>(s) + nExtra;
    return c < 0 ? 0 : (c > n - 1 ? n - 1 : c);
}

float Smaller(float a, float b)
{
    return a < b ? a : b;
}

float Larger(float a, float b)
{
    return a > b ? a : b;
}

// Rules out the boxes that lie well beyond reach of the whole line through a segment, which no part of
// the segment comes nearer to. The line's distance is worked out in a few steps, so the bound is cheap
// beside the exact test; its margin lies far beyond the rounding of either distance, so a box it rules
// out is one the exact test refuses too. Made without a segment (or for one of no length) it rules out
// nothing.
class CFarFromLine
{
public:
    CFarFromLine() = default;
    CFarFromLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float fReach)
    {
        const float fLength = std::hypot(b.x - a.x, b.y - a.y);
        if (!(fLength > 0.0f) || !std::isfinite(fLength) || !std::isfinite(fReach))
            return;
        m_vNormal = D3DXVECTOR2(-(b.y - a.y) / fLength, (b.x - a.x) / fLength);
        m_fOffset = m_vNormal.x * a.x + m_vNormal.y * a.y;
        m_fReach = fReach;
        m_bUsable = std::isfinite(m_fOffset);
    }

    bool RulesOut(const D3DXVECTOR2& lo, const D3DXVECTOR2& hi) const
    {
        if (!m_bUsable)
            return false;
        const float cx = 0.5f * (lo.x + hi.x);
        const float cy = 0.5f * (lo.y + hi.y);
        const float hx = 0.5f * (hi.x - lo.x);
        const float hy = 0.5f * (hi.y - lo.y);
        const float fDistance = std::fabs(m_vNormal.x * cx + m_vNormal.y * cy - m_fOffset) -
                                (std::fabs(m_vNormal.x) * hx + std::fabs(m_vNormal.y) * hy);
        // One unit, and more for large numbers, whose rounding grows with them.
        const float fMargin =
            kFarMargin + kFarMarginPerUnit * (std::fabs(cx) + std::fabs(cy) + hx + hy + std::fabs(m_fOffset));
        return fDistance > m_fReach + fMargin;
    }

private:
    static constexpr float kFarMargin = 1.0f;
    static constexpr float kFarMarginPerUnit = 1.0e-4f;

    D3DXVECTOR2 m_vNormal{0.0f, 0.0f};
    float m_fOffset = 0.0f;
    float m_fReach = 0.0f;
    bool m_bUsable = false;
};

template <typename Visit> void ForEachCell(const TCellRange& range, Visit&& visit)
{
    for (int y = range.y0; y <= range.y1; ++y)
    {
        for (int x = range.x0; x <= range.x1; ++x)
            visit(x, y);
    }
}

} // namespace

GridHolder::GridHolder(float fMinX, float fMinY, float fMaxX, float fMaxY, int nCellsX, int nCellsY)
    : m_fMinX(fMinX), m_fMinY(fMinY), m_fMaxX(fMaxX), m_fMaxY(fMaxY),
      m_NumGridCellsX(nCellsX > 0 ? nCellsX : 1), m_NumGridCellsY(nCellsY > 0 ? nCellsY : 1)
{
    m_fCellW = (m_fMaxX - m_fMinX) / static_cast<float>(m_NumGridCellsX);
    m_fCellH = (m_fMaxY - m_fMinY) / static_cast<float>(m_NumGridCellsY);
    m_fInvCellW = 1.0f / m_fCellW;
    m_fInvCellH = 1.0f / m_fCellH;
    // Not an over-aligned new: the C library never hands a freed over-aligned block this large (a
    // level's grid is about 18 MB) to the next over-aligned request, so every level load took fresh
    // pages, each faulted in, and the heap grew by a grid a load. Plain bytes are reused.
    m_nCells = static_cast<std::size_t>(m_NumGridCellsX) * static_cast<std::size_t>(m_NumGridCellsY);
    m_pCellBytes =
        std::make_unique_for_overwrite<std::byte[]>(m_nCells * sizeof(GridCell) + alignof(GridCell));
    void* pFirst = m_pCellBytes.get();
    std::size_t nSpace = m_nCells * sizeof(GridCell) + alignof(GridCell);
    std::align(alignof(GridCell), m_nCells * sizeof(GridCell), pFirst, nSpace);
    m_pCells = static_cast<GridCell*>(pFirst);
    // The visits read cells all over the grid: large pages keep their page-table walks few.
    AdviseLargePages(m_pCells, m_nCells * sizeof(GridCell));
    std::uninitialized_default_construct_n(m_pCells, m_nCells);
}

GridHolder::~GridHolder()
{
    std::destroy_n(m_pCells, m_nCells);
}

GridCell& GridHolder::GetCell(int x, int y)
{
    RUNTIME_ASSERT_AT(x >= 0 && x < m_NumGridCellsX, "x>=0 && x<m_NumGridCellsX", "powder/Physics");
    RUNTIME_ASSERT_AT(y >= 0 && y < m_NumGridCellsY, "y>=0 && y<m_NumGridCellsY", "powder/Physics");
    x = x < 0 ? 0 : (x >= m_NumGridCellsX ? m_NumGridCellsX - 1 : x);
    y = y < 0 ? 0 : (y >= m_NumGridCellsY ? m_NumGridCellsY - 1 : y);
    return CellAt(x, y);
}

const GridCell& GridHolder::GetCell(int x, int y) const
{
    return const_cast<GridHolder*>(this)->GetCell(x, y);
}

bool GridHolder::FindCell(const D3DXVECTOR2& p, int& x, int& y) const
{
    const float sx = std::floor((p.x - m_fMinX) * m_fInvCellW);
    const float sy = std::floor((p.y - m_fMinY) * m_fInvCellH);
    if (!(sx >= 0.0f && sx < static_cast<float>(m_NumGridCellsX) && sy >= 0.0f &&
          sy < static_cast<float>(m_NumGridCellsY)))
        return false;
    x = static_cast<int>(sx);
    y = static_cast<int>(sy);
    return true;
}

void GridHolder::GetBallCellRange(const CBasicBall& ball, TCellRange& range) const
{
    const float fPad = ball.m_fRadius + kBallPadding;
    const float fLoX = Smaller(ball.m_vPrevPos.x, ball.m_vPos.x) - fPad;
    const float fHiX = Larger(ball.m_vPrevPos.x, ball.m_vPos.x) + fPad;
    const float fLoY = Smaller(ball.m_vPrevPos.y, ball.m_vPos.y) - fPad;
    const float fHiY = Larger(ball.m_vPrevPos.y, ball.m_vPos.y) + fPad;
    range.x0 = ClampedCell((fLoX - m_fMinX) * m_fInvCellW, m_NumGridCellsX);
    range.x1 = ClampedCell((fHiX - m_fMinX) * m_fInvCellW, m_NumGridCellsX);
    range.y0 = ClampedCell((fLoY - m_fMinY) * m_fInvCellH, m_NumGridCellsY);
    range.y1 = ClampedCell((fHiY - m_fMinY) * m_fInvCellH, m_NumGridCellsY);
}

void GridHolder::RangeOfBox(float fLoX, float fLoY, float fHiX, float fHiY, TCellRange& range) const
{
    range.x0 = TruncatedCell((fLoX - m_fMinX) * m_fInvCellW, 0, m_NumGridCellsX);
    range.x1 = TruncatedCell((fHiX - m_fMinX) * m_fInvCellW, 1, m_NumGridCellsX);
    range.y0 = TruncatedCell((fLoY - m_fMinY) * m_fInvCellH, 0, m_NumGridCellsY);
    range.y1 = TruncatedCell((fHiY - m_fMinY) * m_fInvCellH, 1, m_NumGridCellsY);
}

void GridHolder::GetSegmentCellRange(const D3DXVECTOR2& a, const D3DXVECTOR2& b, TCellRange& range) const
{
    RangeOfBox(Smaller(a.x, b.x) - m_fSegmentReach, Smaller(a.y, b.y) - m_fSegmentReach,
               Larger(a.x, b.x) + m_fSegmentReach, Larger(a.y, b.y) + m_fSegmentReach, range);
}

void GridHolder::GetSweptSegmentCellRange(const CLineObject& line, std::uint32_t i, TCellRange& range) const
{
    const D3DXVECTOR2& a = line.GetSegmentStart(i);
    const D3DXVECTOR2& b = line.GetSegmentEnd(i);
    const D3DXVECTOR2& pa = line.GetPrevSegmentStart(i);
    const D3DXVECTOR2& pb = line.GetPrevSegmentEnd(i);
    const float fPad = line.m_fRadius + m_fSegmentReach;
    RangeOfBox(Smaller(Smaller(a.x, b.x), Smaller(pa.x, pb.x)) - fPad,
               Smaller(Smaller(a.y, b.y), Smaller(pa.y, pb.y)) - fPad,
               Larger(Larger(a.x, b.x), Larger(pa.x, pb.x)) + fPad,
               Larger(Larger(a.y, b.y), Larger(pa.y, pb.y)) + fPad, range);
}

bool GridHolder::GetPointCellRange(const D3DXVECTOR2& p, TCellRange& range) const
{
    const float sx = (p.x - m_fMinX) * m_fInvCellW;
    const float sy = (p.y - m_fMinY) * m_fInvCellH;
    range.x0 = range.x1 = ClampedCell(sx, m_NumGridCellsX);
    range.y0 = range.y1 = ClampedCell(sy, m_NumGridCellsY);
    int x = 0;
    int y = 0;
    return FindCell(p, x, y);
}

void GridHolder::InsertBall(CBasicBall* pBall, int recompute)
{
    if (recompute)
        GetBallCellRange(*pBall, pBall->m_GridRange);
    ForEachCell(pBall->m_GridRange, [&](int x, int y) { CellAt(x, y).AddBall(pBall); });
    pBall->m_vGridPos = D3DXVECTOR4(pBall->m_vPos.x, pBall->m_vPos.y, pBall->m_vVel.x, pBall->m_vVel.y);
}

void GridHolder::RemoveBall(CBasicBall* pBall)
{
    if (!pBall->m_GridRange.IsRegistered())
        return;
    ForEachCell(pBall->m_GridRange, [&](int x, int y) { CellAt(x, y).RemoveBall(pBall); });
    pBall->m_GridRange.Clear();
}

void GridHolder::UpdateBall(CBasicBall* pBall)
{
    TCellRange range;
    if (BallRangeChanged(*pBall, range))
        MoveBall(pBall, range);
}

bool GridHolder::BallRangeChanged(const CBasicBall& ball, TCellRange& range) const
{
    GetBallCellRange(ball, range);
    return range != ball.m_GridRange;
}

void GridHolder::PrefetchMove(const CBasicBall& ball, const TCellRange& range) const
{
    __builtin_prefetch(&ball.m_GridRange, 1);
    for (const TCellRange* pRange : {&ball.m_GridRange, &range})
    {
        if (!pRange->IsRegistered())
            continue;
        ForEachCell(*pRange,
                    [&](int x, int y)
                    {
                        const GridCell& cell = CellAt(x, y);
                        // The count and the first entries; a cell mostly holds a handful of balls.
                        __builtin_prefetch(&cell, 1);
                        __builtin_prefetch(reinterpret_cast<const char*>(&cell) + 64, 1);
                    });
    }
}

void GridHolder::MoveBall(CBasicBall* pBall, const TCellRange& range)
{
    RemoveBall(pBall);
    pBall->m_GridRange = range;
    InsertBall(pBall, 0);
}

void GridHolder::CellBox(int x, int y, D3DXVECTOR2& lo, D3DXVECTOR2& hi) const
{
    lo = D3DXVECTOR2(m_fMinX + static_cast<float>(x) * m_fCellW, m_fMinY + static_cast<float>(y) * m_fCellH);
    hi = D3DXVECTOR2(m_fMinX + static_cast<float>(x + 1) * m_fCellW,
                     m_fMinY + static_cast<float>(y + 1) * m_fCellH);
    if (x == 0)
        lo.x -= kBorderExtent;
    if (y == 0)
        lo.y -= kBorderExtent;
    if (x == m_NumGridCellsX - 1)
        hi.x += kBorderExtent;
    if (y == m_NumGridCellsY - 1)
        hi.y += kBorderExtent;
}

bool GridHolder::CellNearSegment(int x, int y, const CLineObject& line, std::uint32_t i) const
{
    D3DXVECTOR2 lo;
    D3DXVECTOR2 hi;
    CellBox(x, y, lo, hi);
    const float fReach = line.m_fRadius + m_fSegmentReach;
    const float fNow = SegmentBoxDistanceSq(line.GetSegmentStart(i), line.GetSegmentEnd(i), lo, hi);
    // A segment that did not move (every line of a level as it loads) was as near as it is: the same
    // distance is not worked out twice.
    if (!line.SegmentMoved(i))
        return fNow <= fReach * fReach;
    const float fBefore =
        SegmentBoxDistanceSq(line.GetPrevSegmentStart(i), line.GetPrevSegmentEnd(i), lo, hi);
    return Smaller(fNow, fBefore) <= fReach * fReach;
}

void GridHolder::InsertSegment(CLineObject* pLine, std::uint32_t i, int allCells)
{
    SegmentGridInfo& info = pLine->GetGridInfo(i);
    if (info.m_bRemoved || i >= pLine->m_dwNumLines)
        return;
    GetSweptSegmentCellRange(*pLine, i, info.m_Range);
    const LineData entry{pLine, i};
    // Most cells of a long segment's box lie far off its line: a cheap bound refuses them first.
    const CFarFromLine far = pLine->SegmentMoved(i)
                                 ? CFarFromLine()
                                 : CFarFromLine(pLine->GetSegmentStart(i), pLine->GetSegmentEnd(i),
                                                pLine->m_fRadius + m_fSegmentReach);
    ForEachCell(info.m_Range,
                [&](int x, int y)
                {
                    if (allCells)
                    {
                        CellAt(x, y).AddSegment(entry);
                        return;
                    }
                    D3DXVECTOR2 lo;
                    D3DXVECTOR2 hi;
                    CellBox(x, y, lo, hi);
                    if (!far.RulesOut(lo, hi) && CellNearSegment(x, y, *pLine, i))
                        CellAt(x, y).AddSegment(entry);
                });
}

void GridHolder::RemoveSegment(CLineObject* pLine, std::uint32_t i)
{
    SegmentGridInfo& info = pLine->GetGridInfo(i);
    if (!info.m_Range.IsRegistered())
        return;
    const LineData entry{pLine, i};
    ForEachCell(info.m_Range, [&](int x, int y) { CellAt(x, y).RemoveSegment(entry); });
    info.m_Range.Clear();
}

void GridHolder::UpdateSegment(CLineObject* pLine, std::uint32_t i)
{
    RemoveSegment(pLine, i);
    InsertSegment(pLine, i, 1);
}
