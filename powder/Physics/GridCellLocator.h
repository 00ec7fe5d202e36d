#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/GridCell.h"

#include <cstddef>
#include <cstdint>

// Finds the grid cell holding a point from the grid's numbers, copied once (GridHolder::GetCellLocator).
// A loop that finds a cell for every ball while it writes the balls' floats keeps the copy in registers;
// read through the grid, the numbers would be read again for every ball, since the compiler cannot tell
// those writes from the grid's own floats. A default locator finds no cell.
class CCellLocator
{
public:
    // Cells that lie close together never share a place in a tiling of the grid by squares of
    // kTileSide x kTileSide cells (GridHolder::FindCellAt).
    static constexpr std::uint32_t kTileSide = 4;

    CCellLocator() = default;
    CCellLocator(float fMinX, float fMinY, float fInvCellW, float fInvCellH, int nCellsX, int nCellsY,
                 const GridCell* pCells)
        : m_fMinX(fMinX), m_fMinY(fMinY), m_fInvCellW(fInvCellW), m_fInvCellH(fInvCellH),
          m_fCellsX(static_cast<float>(nCellsX)), m_fCellsY(static_cast<float>(nCellsY)),
          m_nCellsX(static_cast<std::size_t>(nCellsX)), m_pCells(pCells)
    {
    }

    // The cell holding the point and its place in the tiling, or null outside the grid. (Truncation
    // equals the floor here: negative coordinates are outside.)
    const GridCell* Find(const D3DXVECTOR2& p, std::uint32_t& nTile) const
    {
        const float sx = (p.x - m_fMinX) * m_fInvCellW;
        const float sy = (p.y - m_fMinY) * m_fInvCellH;
        if (!(sx >= 0.0f && sx < m_fCellsX && sy >= 0.0f && sy < m_fCellsY))
            return nullptr;
        // Through int: the checked range fits, and the conversion to an unsigned 64-bit integer takes
        // a compare and a branch on this processor.
        const std::uint32_t x = static_cast<std::uint32_t>(static_cast<int>(sx));
        const std::uint32_t y = static_cast<std::uint32_t>(static_cast<int>(sy));
        nTile = x % kTileSide + (y % kTileSide) * kTileSide;
        return &m_pCells[x + static_cast<std::size_t>(y) * m_nCellsX];
    }

private:
    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fInvCellW = 0.0f;
    float m_fInvCellH = 0.0f;
    float m_fCellsX = 0.0f;
    float m_fCellsY = 0.0f;
    std::size_t m_nCellsX = 0;
    const GridCell* m_pCells = nullptr;
};
