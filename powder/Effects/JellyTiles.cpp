/*
 * Lays a grid of squares over a pixel box and keeps one byte a square, row after row. Mark and
 * MarkAll set bytes and Rects turns runs of set bytes into rectangles. Marks only accumulate, so
 * overlapping rectangles merge and the order of marking does not matter.
 */
#include "powder/Effects/JellyTiles.h"

#include <algorithm>

namespace
{
// Rounds up, so 100 pixels in tiles of 32 give 4. An empty or inverted side gives 0, and the grid
// then has no squares.
LONG TilesOver(LONG nPixels, LONG nTile)
{
    return nPixels > 0 ? (nPixels + nTile - 1) / nTile : 0;
}
} // namespace

// The tile size is a divisor and is therefore at least 1. The initialisers use earlier members, so
// the declaration order in the class matters.
CJellyTiles::CJellyTiles(LONG nTile, const D3DRECT& box)
    : m_nTile(std::max<LONG>(1, nTile)), m_Box(box), m_nColumns(TilesOver(box.x2 - box.x1, m_nTile)),
      m_nRows(TilesOver(box.y2 - box.y1, m_nTile)),
      m_Marked(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows), 0)
{
}

void CJellyTiles::Mark(const D3DRECT& rect)
{
    const LONG x1 = std::max(rect.x1, m_Box.x1);
    const LONG y1 = std::max(rect.y1, m_Box.y1);
    const LONG x2 = std::min(rect.x2, m_Box.x2);
    const LONG y2 = std::min(rect.y2, m_Box.y2);
    // Clipping comes first because the indexes below are not checked against the grid.
    if (x2 <= x1 || y2 <= y1)
        return;
    // Right and bottom edges are exclusive: with tiles of 32 from 0, a rectangle ending at 32
    // reaches column 31 / 32 = 0 only.
    const LONG c2 = (x2 - 1 - m_Box.x1) / m_nTile;
    const LONG r2 = (y2 - 1 - m_Box.y1) / m_nTile;
    for (LONG r = (y1 - m_Box.y1) / m_nTile; r <= r2; ++r)
    {
        auto row = m_Marked.begin() + static_cast<std::ptrdiff_t>(r * m_nColumns);
        std::fill(row + (x1 - m_Box.x1) / m_nTile, row + c2 + 1, 1);
    }
}

void CJellyTiles::MarkAll()
{
    std::fill(m_Marked.begin(), m_Marked.end(), 1);
}

std::vector<D3DRECT> CJellyTiles::Rects() const
{
    std::vector<D3DRECT> rects;
    for (LONG r = 0; r < m_nRows; ++r)
    {
        const unsigned char* row = m_Marked.data() + static_cast<std::ptrdiff_t>(r * m_nColumns);
        for (LONG c = 0; c < m_nColumns;)
        {
            if (!row[c])
            {
                ++c;
                continue;
            }
            const LONG first = c;
            while (c < m_nColumns && row[c])
                ++c;
            // The last square may stick out of the box, so in a box 100 wide columns 2 and 3 give
            // 64 to 100, not 128.
            rects.push_back(D3DRECT{m_Box.x1 + first * m_nTile, m_Box.y1 + r * m_nTile,
                                    std::min(m_Box.x2, m_Box.x1 + c * m_nTile),
                                    std::min(m_Box.y2, m_Box.y1 + (r + 1) * m_nTile)});
        }
    }
    return rects;
}
