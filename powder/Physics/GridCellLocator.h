#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/GridCell.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        :
#if defined(__SSE2__)
          m_vMin(_mm_setr_ps(fMinX, fMinY, 0.0f, 0.0f)),
          m_vInvCell(_mm_setr_ps(fInvCellW, fInvCellH, 0.0f, 0.0f)),
          m_vCells(_mm_setr_ps(static_cast<float>(nCellsX), static_cast<float>(nCellsY), 0.0f, 0.0f)),
#else
          m_fMinX(fMinX), m_fMinY(fMinY), m_fInvCellW(fInvCellW), m_fInvCellH(fInvCellH),
          m_fCellsX(static_cast<float>(nCellsX)), m_fCellsY(static_cast<float>(nCellsY)),
#endif
          m_nCellsX(static_cast<std::size_t>(nCellsX)), m_pCells(pCells)
    {
    }

    // The cell holding the point and its place in the tiling, or null outside the grid. (Truncation
    // equals the floor here: negative coordinates are outside.)
    const GridCell* Find(const D3DXVECTOR2& p, std::uint32_t& nTile) const
    {
#if defined(__SSE2__)
        // Both axes in one register: the same subtractions, products and tests, and one branch for all
        // four bounds (a lane that is not a number fails both tests, as it fails the scalar ones).
        const __m128 s = _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(p.x, p.y, 0.0f, 0.0f), m_vMin), m_vInvCell);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(s, _mm_setzero_ps()), _mm_cmplt_ps(s, m_vCells));
        if ((_mm_movemask_ps(inside) & 3) != 3)
            return nullptr;
        // The checked range fits an int; the lanes convert together.
        const __m128i xy = _mm_cvttps_epi32(s);
        const std::uint32_t x = static_cast<std::uint32_t>(_mm_cvtsi128_si32(xy));
        const std::uint32_t y = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(xy, 4)));
#else
        const float sx = (p.x - m_fMinX) * m_fInvCellW;
        const float sy = (p.y - m_fMinY) * m_fInvCellH;
        if (!(sx >= 0.0f && sx < m_fCellsX && sy >= 0.0f && sy < m_fCellsY))
            return nullptr;
        // Through int: the checked range fits, and the conversion to an unsigned 64-bit integer takes
        // a compare and a branch on this processor.
        const std::uint32_t x = static_cast<std::uint32_t>(static_cast<int>(sx));
        const std::uint32_t y = static_cast<std::uint32_t>(static_cast<int>(sy));
#endif
        nTile = x % kTileSide + (y % kTileSide) * kTileSide;
        return &m_pCells[x + static_cast<std::size_t>(y) * m_nCellsX];
    }

private:
#if defined(__SSE2__)
    // (x, y) lanes of the grid's origin, reciprocal cell size and cell counts (the other two lanes
    // are never tested).
    __m128 m_vMin = _mm_setzero_ps();
    __m128 m_vInvCell = _mm_setzero_ps();
    __m128 m_vCells = _mm_setzero_ps();
#else
    float m_fMinX = 0.0f;
    float m_fMinY = 0.0f;
    float m_fInvCellW = 0.0f;
    float m_fInvCellH = 0.0f;
    float m_fCellsX = 0.0f;
    float m_fCellsY = 0.0f;
#endif
    std::size_t m_nCellsX = 0;
    const GridCell* m_pCells = nullptr;
};
