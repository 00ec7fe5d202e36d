#pragma once

#include "platform/d3d9/D3D9Structs.h"

#include <vector>

// The squares of a pixel box that some rectangles reach, handed back as few rectangles: the marked
// squares of each row, neighbours merged, clipped to the box.
class CJellyTiles
{
public:
    CJellyTiles(LONG nTile, const D3DRECT& box);
    // Marks the squares the rectangle reaches inside the box.
    void Mark(const D3DRECT& rect);
    void MarkAll();
    std::vector<D3DRECT> Rects() const;

private:
    LONG m_nTile;
    D3DRECT m_Box;
    LONG m_nColumns;
    LONG m_nRows;
    std::vector<unsigned char> m_Marked;
};
