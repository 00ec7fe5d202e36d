/*
 * Stores a cell's segments and balls in its inline arrays first and puts the overflow in a heap
 * block made on first need. Adding picks the part from the count before raising it; removal
 * searches both parts through one index, so the counts and spill sizes must change together.
 */
#include "powder/Physics/GridCell.h"

#include "coreengine/Templates/DynArray.h"

struct TCellSpill
{
    DynArray<LineData> lines;
    DynArray<CBasicBall*> balls;
};

GridCell::GridCell() = default;
// Defined where TCellSpill is complete, because destroying m_pSpill needs the full type.
GridCell::~GridCell() = default;

const LineData& GridCell::GetSpilledSegment(int i) const
{
    // Needs kInlineSegments <= i < count; the spill pointer is not tested.
    return m_pSpill->lines[i - kInlineSegments];
}

CBasicBall* GridCell::GetSpilledBall(int i) const
{
    return m_pSpill->balls[i - kInlineBalls];
}

int GridCell::GetSpilledSegmentCount() const
{
    return m_pSpill ? m_pSpill->lines.GetSize() : 0;
}

int GridCell::GetSpilledBallCount() const
{
    return m_pSpill ? m_pSpill->balls.GetSize() : 0;
}

LineData& GridCell::SegmentAt(int i)
{
    return i < kInlineSegments ? m_Inline.aLines[i] : m_pSpill->lines[i - kInlineSegments];
}

CBasicBall*& GridCell::BallAt(int i)
{
    return i < kInlineBalls ? m_pBalls[i] : m_pSpill->balls[i - kInlineBalls];
}

TCellSpill& GridCell::Spill()
{
    // Once made, the block stays until the cell dies, even when emptied.
    if (!m_pSpill)
        m_pSpill = std::make_unique<TCellSpill>();
    return *m_pSpill;
}

void GridCell::AddSegment(const LineData& segment)
{
    if (m_dwNumLines < kInlineSegments)
        m_Inline.aLines[m_dwNumLines] = segment;
    else
        Spill().lines.Add(segment);
    ++m_dwNumLines;
}

bool GridCell::RemoveSegment(const LineData& segment)
{
    const int nCount = GetSegmentCount();
    for (int i = 0; i < nCount; ++i)
    {
        if (!(SegmentAt(i) == segment))
            continue;
        const int nLast = nCount - 1;
        SegmentAt(i) = SegmentAt(nLast);
        // The copy above must come first, as this drops its source: with 26 segments, nLast is 25,
        // spill slot 1, and one spilled entry remains.
        if (nLast >= kInlineSegments)
            m_pSpill->lines.Resize(nLast - kInlineSegments);
        --m_dwNumLines;
        return true;
    }
    // An ordinary result: GridHolder::RemoveSegment visits the whole range, including cells
    // InsertSegment skipped as too far.
    return false;
}

void GridCell::AddBall(CBasicBall* pBall)
{
    if (m_dwNumBalls < kInlineBalls)
        m_pBalls[m_dwNumBalls] = pBall;
    else
        Spill().balls.Add(pBall);
    ++m_dwNumBalls;
}

bool GridCell::RemoveBall(const CBasicBall* pBall)
{
    const int nCount = GetBallCount();
    for (int i = 0; i < nCount; ++i)
    {
        if (BallAt(i) != pBall)
            continue;
        const int nLast = nCount - 1;
        BallAt(i) = BallAt(nLast);
        // From 41 balls the spill shrinks to 0; from 40, nLast is 39 and only the count changes.
        if (nLast >= kInlineBalls)
            m_pSpill->balls.Resize(nLast - kInlineBalls);
        --m_dwNumBalls;
        return true;
    }
    return false;
}
