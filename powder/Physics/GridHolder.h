#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/GridCell.h"
#include "powder/Physics/GridCellLocator.h"
#include "powder/Physics/GridCellRange.h"
#include "powder/Physics/LineData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class CBasicBall;
class CLineObject;

// The broad phase: a uniform grid over the level in which every ball and every collision segment is
// registered in the cells its padded box covers. The collision pass reads the one cell that holds a
// ball's sweep start. Cells never refuse an entry (see GridCell), so there is no overflow list to miss.
//
// Registration state lives in the objects: a ball's m_GridRange and m_vGridPos, a segment's
// SegmentGridInfo in its line object. Coordinates outside the grid are clamped into the border cells.
// Inserting and removing happen on the main thread; cells may be read concurrently while nothing
// changes them.
class GridHolder
{
public:
    // Padding of a ball's box beyond its radius.
    static constexpr float kBallPadding = 5.0f;
    // Default reach of a segment: a cell is registered for a segment when some point of the cell lies
    // within line radius + reach of it, so a ball whose radius plus travel in one step stays within the
    // reach finds the segment from the cell of its sweep start.
    static constexpr float kDefaultSegmentReach = 15.0f;

    GridHolder(float fMinX, float fMinY, float fMaxX, float fMaxY, int nCellsX, int nCellsY);
    ~GridHolder();
    GridHolder(const GridHolder&) = delete;
    GridHolder& operator=(const GridHolder&) = delete;

    // Asserts the column and row are inside the grid (and answers with the nearest cell otherwise).
    GridCell& GetCell(int x, int y);
    const GridCell& GetCell(int x, int y) const;
    // The cell holding the point; false (and nothing written) when the point lies outside the grid.
    bool FindCell(const D3DXVECTOR2& p, int& x, int& y) const;
    // The same lookup in one inline step, for the collision pass, which makes it for every ball in
    // every step: the cell holding the point, or null outside the grid. (Truncation equals the floor
    // here: negative coordinates are outside.)
    const GridCell* FindCellAt(const D3DXVECTOR2& p) const
    {
        std::uint32_t nTile = 0;
        return FindCellAt(p, nTile);
    }
    // The same, and the cell's place in a tiling of the grid by squares of kTileSide x kTileSide cells
    // (column and row modulo the side): cells that lie close together never share a place, so caches
    // of a few recently read cells can be indexed by it. Balls visited in a row come back only to cells
    // a few apart, so four by four places keep every hit of a larger tiling while the collision pass's
    // column cache stays small enough for the first-level data cache.
    static constexpr std::uint32_t kTileSide = CCellLocator::kTileSide;
    const GridCell* FindCellAt(const D3DXVECTOR2& p, std::uint32_t& nTile) const
    {
        return GetCellLocator().Find(p, nTile);
    }
    // The lookup of FindCellAt with the grid's numbers copied, for loops over many points.
    CCellLocator GetCellLocator() const
    {
        return CCellLocator(m_fMinX, m_fMinY, m_fInvCellW, m_fInvCellH, m_NumGridCellsX, m_NumGridCellsY,
                            m_pCells);
    }

    // Box over the ball's previous and current position grown by radius + 5.
    void GetBallCellRange(const CBasicBall& ball, TCellRange& range) const;
    // Box around a and b grown by the segment reach (for the scene's segment queries).
    void GetSegmentCellRange(const D3DXVECTOR2& a, const D3DXVECTOR2& b, TCellRange& range) const;
    // Box around the segment's current and previous end points grown by line radius + reach.
    void GetSweptSegmentCellRange(const CLineObject& line, std::uint32_t i, TCellRange& range) const;
    // The cell of one point; false when it had to be clamped into the grid.
    bool GetPointCellRange(const D3DXVECTOR2& p, TCellRange& range) const;

    // recompute: take the ball's range from its positions first, else use its stored m_GridRange.
    void InsertBall(CBasicBall* pBall, int recompute);
    // Takes the ball out of every cell of its range; a ball registered nowhere is left alone.
    void RemoveBall(CBasicBall* pBall);
    // Re-registers the ball when its range changed.
    void UpdateBall(CBasicBall* pBall);
    // Asks for what MoveBall(&ball, range) will write: the cells the ball leaves and enters (which
    // every thread of the collision pass read) and the ball's own registration.
    void PrefetchMove(const CBasicBall& ball, const TCellRange& range) const;
    // Whether the ball's range (then in range) differs from the one it is registered in. Reads only the
    // ball, so threads may ask for their own balls at once.
    bool BallRangeChanged(const CBasicBall& ball, TCellRange& range) const;
    // Re-registers the ball in the cells of range.
    void MoveBall(CBasicBall* pBall, const TCellRange& range);

    // allCells: every cell of the swept box; otherwise only cells that come within the line radius +
    // reach of the segment's current or previous position. Segments marked removed are not inserted.
    void InsertSegment(CLineObject* pLine, std::uint32_t i, int allCells);
    void RemoveSegment(CLineObject* pLine, std::uint32_t i);
    void UpdateSegment(CLineObject* pLine, std::uint32_t i);

    // Levels with larger balls or faster steps raise the reach (before segments are inserted).
    void SetSegmentReach(float fReach) { m_fSegmentReach = fReach; }
    float GetSegmentReach() const { return m_fSegmentReach; }

    float GetMinX() const { return m_fMinX; }
    float GetMinY() const { return m_fMinY; }
    float GetMaxX() const { return m_fMaxX; }
    float GetMaxY() const { return m_fMaxY; }
    float GetCellWidth() const { return m_fCellW; }
    float GetCellHeight() const { return m_fCellH; }
    int GetCellsX() const { return m_NumGridCellsX; }
    int GetCellsY() const { return m_NumGridCellsY; }

private:
    // Unchecked: ranges are clamped into the grid when they are computed.
    const GridCell& CellAt(int x, int y) const
    {
        return m_pCells[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m_NumGridCellsX];
    }
    GridCell& CellAt(int x, int y) { return const_cast<GridCell&>(std::as_const(*this).CellAt(x, y)); }
    void RangeOfBox(float fLoX, float fLoY, float fHiX, float fHiY, TCellRange& range) const;
    // The box of a cell; border cells reach far beyond the grid.
    void CellBox(int x, int y, D3DXVECTOR2& lo, D3DXVECTOR2& hi) const;
    bool CellNearSegment(int x, int y, const CLineObject& line, std::uint32_t i) const;

    float m_fMinX;
    float m_fMinY;
    float m_fMaxX;
    float m_fMaxY;
    float m_fInvCellW;
    float m_fInvCellH;
    float m_fCellW;
    float m_fCellH;
    int m_NumGridCellsX;
    int m_NumGridCellsY;
    // The cells live in plain heap bytes aligned by hand (see the constructor).
    std::unique_ptr<std::byte[]> m_pCellBytes;
    GridCell* m_pCells = nullptr;
    std::size_t m_nCells = 0;
    float m_fSegmentReach = kDefaultSegmentReach;
};
